// The key script test aid: its lines read into passes and keys (names, scan codes, comments, bad lines),
// and a real run of the program whose script presses Escape on the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/app/key_script.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "platform/input.h"
#include "tests/game/support/menu_harness.h"
#include "tests/support/network_confinement.h"

namespace {

namespace scan = platform::scan;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;

// Checks the key script at two levels. The first test hands single lines straight to the parser
// and compares the one step, or the one skipped line, that each gives. The fixture's tests write a
// script file, name it in RACING_KEY_SCRIPT and then run the real menus, while a MenuScript checks
// which screen the script has reached. The variable must be set before runMenus, and the checks
// queued on the MenuScript run inside that call.
TEST(KeyScript, LinesGiveKeysClicksAndWaits) {
  using Kind = ScriptStep::Kind;
  struct Case {
    const char* text;
    // Compared only when a step is expected; rows with a null path carry Key as a filler.
    Kind kind;
    uint32_t pass;
    int scanCode;  // Key
    int x, y;      // Click
    int screen;    // WaitScreen
    // Null means that the line gives no step at all, while "" means a step whose path stays empty.
    const char* path;  // WaitFile
    int skipped;
  };
  constexpr Kind K = Kind::Key, C = Kind::Click, S = Kind::WaitScreen, F = Kind::WaitFile;
  // The refused rows sit around the accepted forms: scan code 208 is taken but 0 and 256 are not,
  // and screen 20 is taken but 1000 is not. Blank and comment lines give no step and don't count
  // as skipped.
  const Case cases[] = {
      {"12 Escape", K, 12, scan::kEscape, 0, 0, 0, "", 0},
      {"  3\tReturn  # the join button", K, 3, scan::kEnter, 0, 0, 0, "", 0},
      {"7 tab", K, 7, scan::kTab, 0, 0, 0, "", 0},
      {"9 208", K, 9, scan::kDown, 0, 0, 0, "", 0},
      {"40 click 525 132", C, 40, 0, 525, 132, 0, "", 0},
      {"0 click 0 0 # a corner", C, 0, 0, 0, 0, 0, "", 0},
      {"screen 20", S, 0, 0, 0, 0, 20, "", 0},
      {"  screen\t0", S, 0, 0, 0, 0, 0, "", 0},
      {"file /tmp/go-on", F, 0, 0, 0, 0, 0, "/tmp/go-on", 0},
      {"# a comment only", K, 0, 0, 0, 0, 0, nullptr, 0},
      {"", K, 0, 0, 0, 0, 0, nullptr, 0},
      {"Escape 12", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 NoSuchKey", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 Escape Return", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"-1 Escape", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 0", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 256", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 click 5", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 click 5 -6", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 click 5 6 7", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"12 click 12345 6", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"click 5 6", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"screen", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"screen twenty", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"screen 1000", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"screen 20 21", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"file", K, 0, 0, 0, 0, 0, nullptr, 1},
      {"file a b", K, 0, 0, 0, 0, 0, nullptr, 1},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a parser that leaves the count unwritten fails even on rows that expect
    // 0.
    int skipped = -1;
    const std::vector<ScriptStep> steps = parseKeyScript(c.text, &skipped);
    EXPECT_EQ(skipped, c.skipped) << c.text;
    if (c.path == nullptr) {
      EXPECT_TRUE(steps.empty()) << c.text;
      continue;
    }
    // Stops the test here on a wrong count, since the next line indexes the first step.
    ASSERT_EQ(steps.size(), 1u) << c.text;
    const ScriptStep& step = steps[0];
    EXPECT_EQ(step.kind, c.kind) << c.text;
    EXPECT_EQ(step.pass, c.pass) << c.text;
    EXPECT_EQ(step.scanCode, c.scanCode) << c.text;
    EXPECT_EQ(step.x, c.x) << c.text;
    EXPECT_EQ(step.y, c.y) << c.text;
    EXPECT_EQ(step.screen, c.screen) << c.text;
    EXPECT_EQ(step.path, c.path) << c.text;
  }
  int skipped = 0;
  // Windows line ends must not stick to the last word. Of the six lines only "nonsense" is
  // skipped, which leaves five steps.
  EXPECT_EQ(parseKeyScript("1 A\r\n2 B\r\nnonsense\r\n3 C\r\nscreen 4\r\n5 click 1 2\r\n", &skipped).size(), 5u);
  EXPECT_EQ(skipped, 1);
}

class KeyScriptRun : public MenuProgram {
 protected:
  // The environment outlives a test within one process, so both the variable and the loaded script
  // are cleared before the next test starts the program.
  void TearDown() override {
    unsetenv("RACING_KEY_SCRIPT");
    resetKeyScript();
    MenuProgram::TearDown();
  }
};

TEST_F(KeyScriptRun, TheScriptsEscapeOpensTheQuitPage) {
  {
    // The inner block closes the stream, so the text is on disk before the program reads it.
    std::ofstream script("keys.txt");
    script << "# open the quit page\n6 Escape\n";
  }
  setenv("RACING_KEY_SCRIPT", "keys.txt", 1);
  MenuScript s;
  // Looks before pass 6, with the main menu still up; the wait of 6 more then goes past the
  // Escape.
  s.wait(4).check([] {
    EXPECT_EQ(gGameScreen, 1);
    EXPECT_EQ(keyScript().size(), 1u);
  });
  s.wait(6).check([] { EXPECT_EQ(gGameScreen, 15); });
  EXPECT_EQ(runMenus(s), 0);
}

// Clicks and waits in a real run (the sample's 1024 x 768 screen): the quit page's back button, a click
// dropped because the screen it waited for came first, a wait for a file the test writes, and the main
// menu's join entry.
TEST_F(KeyScriptRun, ClicksFollowTheScreensAndTheFileTheScriptWaitsFor) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  {
    std::ofstream script("keys.txt");
    script << "6 Escape          # the quit page\n"
              "screen 15\n"
              "5 click 647 742   # its back button\n"
              "40 click 512 222  # dropped: the main menu shows first\n"
              "screen 1\n"
              "file go-on\n"
              "5 click 512 222   # the join entry\n";
  }
  setenv("RACING_KEY_SCRIPT", "keys.txt", 1);
  MenuScript s;
  s.wait(4).check([] {
    // The script's clicks are screen positions, so they only hit their buttons at this size.
    EXPECT_EQ(gScreen.width, 1024);
    EXPECT_EQ(gScreen.height, 768);
    EXPECT_EQ(keyScript().size(), 7u);
  });
  // The dropped click aims at the join entry too. Had it fired, screen 18 would be showing here
  // instead of 1.
  s.wait(70).check([] { EXPECT_EQ(gGameScreen, 1); });
  // The temporary stream closes at the end of the statement. The file's appearance ends the
  // script's wait, and the 20 passes after it leave room for the click due at 5.
  s.then([] { std::ofstream("go-on") << "go\n"; });
  s.wait(20).check([] { EXPECT_EQ(gGameScreen, 18); });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
