// The key script test aid: its lines read into passes and keys (names, scan codes, comments, bad lines),
// and a real run of the program whose script presses Escape on the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/app/key_script.h"
#include "game/settings/startup_flags.h"
#include "platform/input.h"
#include "tests/game/support/menu_harness.h"

namespace {

namespace scan = platform::scan;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;

TEST(KeyScript, LinesGiveAPassAndAKey) {
  struct Case {
    const char* text;
    uint32_t pass;
    int scanCode;
    int skipped;
  };
  const Case cases[] = {
      {"12 Escape", 12, scan::kEscape, 0},
      {"  3\tReturn  # the join button", 3, scan::kEnter, 0},
      {"7 tab", 7, scan::kTab, 0},
      {"9 208", 9, scan::kDown, 0},
      {"# a comment only", 0, 0, 0},
      {"", 0, 0, 0},
      {"Escape 12", 0, 0, 1},
      {"12 NoSuchKey", 0, 0, 1},
      {"12", 0, 0, 1},
      {"12 Escape Return", 0, 0, 1},
      {"-1 Escape", 0, 0, 1},
      {"12 0", 0, 0, 1},
      {"12 256", 0, 0, 1},
  };
  for (const Case& c : cases) {
    int skipped = -1;
    const std::vector<ScriptedKey> keys = parseKeyScript(c.text, &skipped);
    EXPECT_EQ(skipped, c.skipped) << c.text;
    if (c.scanCode == 0) {
      EXPECT_TRUE(keys.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(keys.size(), 1u) << c.text;
    EXPECT_EQ(keys[0].pass, c.pass) << c.text;
    EXPECT_EQ(keys[0].scanCode, c.scanCode) << c.text;
  }
  int skipped = 0;
  EXPECT_EQ(parseKeyScript("1 A\r\n2 B\r\nnonsense\r\n3 C", &skipped).size(), 3u);
  EXPECT_EQ(skipped, 1);
}

class KeyScriptRun : public MenuProgram {
 protected:
  void TearDown() override {
    unsetenv("RACING_KEY_SCRIPT");
    resetKeyScript();
    MenuProgram::TearDown();
  }
};

TEST_F(KeyScriptRun, TheScriptsEscapeOpensTheQuitPage) {
  {
    std::ofstream script("keys.txt");
    script << "# open the quit page\n6 Escape\n";
  }
  setenv("RACING_KEY_SCRIPT", "keys.txt", 1);
  MenuScript s;
  s.wait(4).check([] {
    EXPECT_EQ(gGameScreen, 1);
    EXPECT_EQ(keyScript().size(), 1u);
  });
  s.wait(6).check([] { EXPECT_EQ(gGameScreen, 15); });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
