// The pre-level info reader: key-0 lines set the flag, everything else is ignored, a key-0 line
// without its value ends the program; the reader of the current folder's file "1".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/world/pre_level_info.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

class PreLevelInfo : public WorldFixture {
 protected:
  void TearDown() override {
    gPreLevelFlag = 0;
    WorldFixture::TearDown();
  }
  static int32_t parsed(const std::string& text, int32_t before = 5) {
    gPreLevelFlag = before;
    parsePreLevelInfo(text.data(), text.size());
    return gPreLevelFlag;
  }
};

TEST_F(PreLevelInfo, KeyZeroLinesSetTheFlagAndOtherLinesAreIgnored) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    int32_t flag;  // from 5
  } cases[] = {
      {"", 5},
      {"# only comments\r\n#0 1\r\n", 5},
      {"3 1\r\n12 9\r\n", 5},         // other keys
      {"word 0 1\r\n-\r\n", 5},       // no key
      {"0 1\r\n", 1},
      {"# venue without backdrop\r\n0 1", 1},  // no line end at the end
      {"0 1\r\n0 0\r\n", 0},          // the last key-0 line wins
      {"0 -4 and more\n", -4},
      {"  0   3\r\n", 3},
      {"\r\n\r\n00 7\r\n\r\n", 7},
      {"0 2\0\r\n0 9"s, 2},            // a zero byte ends the text
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.flag) << '"' << c.text << '"';
}

TEST_F(PreLevelInfo, KeyZeroWithoutItsValueIsFatal) {
  for (const char* text : {"0\r\n", "0 x\r\n", "# fine\r\n1 1\r\n0"}) {
    EXPECT_EQ(fatalMessage([text] { parsed(text); }), "Format error in PreLevelInfo file!") << text;
  }
}

TEST_F(PreLevelInfo, ReaderTakesFileOneOfTheCurrentFolderWhenThereIsOne) {
  tools::MergedArchiveWriter archive;
  archive.addFile("with", "1.PreLevel.txt", {'0', ' ', '1', '\r', '\n'});
  archive.addFile("with", "3.LevelInfo.txt", {'#'});
  archive.addFile("without", "3.LevelInfo.txt", {'0', ' ', '1'});
  archive.addFile("without", "11.Other.txt", {'0', ' ', '1'});
  mountArchive(archive);
  qvu_SetCurrentExtFolder("without");
  gPreLevelFlag = 0;
  readPreLevelInfo();
  EXPECT_EQ(gPreLevelFlag, 0);
  qvu_SetCurrentExtFolder("with");
  readPreLevelInfo();
  EXPECT_EQ(gPreLevelFlag, 1);
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
