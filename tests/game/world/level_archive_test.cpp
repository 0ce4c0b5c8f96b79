// The venue archive: mounting by level name (only names of the level table), releasing the previous
// one, the folder-name variables, the best-races folder, the default level name and the numbered-file
// helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/settings/game_settings.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

class LevelArchive : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    mountSampleData();
    resetLevelCatalogue();
    std::strcpy(gLevelNames[0], "Bear Junction");
    savedTraining_ = gGameSettings.training_venue;
    gGameSettings.training_venue[0] = '\0';
  }
  void TearDown() override {
    std::snprintf(gGameSettings.training_venue, sizeof gGameSettings.training_venue, "%s", savedTraining_.c_str());
    WorldFixture::TearDown();
  }
  int32_t mountedStreams() const {
    int32_t n = 0;
    for (const auto& s : gExtFileStreamTab) n += s.inUse ? 1 : 0;
    return n;
  }
  std::string savedTraining_;
};

TEST_F(LevelArchive, OpensTheListedLevelInTheLetterCaseOfTheFolderPath) {
  std::strcpy(gLevelFolderPath, "\\LEVELS\\bear JUNCTION");
  ASSERT_TRUE(OpenLevelArchive());
  EXPECT_STREQ(gLevelArchivePath, "Levels\\bear JUNCTION.mrg");
  EXPECT_EQ(gFolderMode, 1);
  EXPECT_STREQ(gFolderMisc, "misc");
  EXPECT_STREQ(gFolderAidataLaps, "aidata\\Laps");
  for (const char* folder : {gFolderAidata, gFolderMisc, gFolderShapes, gFolderTerrain, gFolderTextures,
                             gFolderAidataLaps}) {
    qvu_SetCurrentExtFolder(folder);
    EXPECT_EQ(gErrorCode, 0) << folder;
  }
}

TEST_F(LevelArchive, OpeningTwiceReleasesAndMountsAgain) {
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  const int32_t before = mountedStreams();
  ASSERT_TRUE(OpenLevelArchive());
  const int32_t first = gLevelArchiveStream;
  EXPECT_EQ(mountedStreams(), before + 1);
  ASSERT_TRUE(OpenLevelArchive());
  EXPECT_EQ(mountedStreams(), before + 1);
  EXPECT_EQ(gLevelArchiveStream, first);  // the released slot is taken again
  // A level that is not listed: the mounted one is released and nothing is mounted.
  std::strcpy(gLevelFolderPath, "LEVELS\\Unknown");
  EXPECT_FALSE(OpenLevelArchive());
  EXPECT_EQ(mountedStreams(), before);
  EXPECT_EQ(gLevelArchiveStream, -1);
}

// Names from the configuration, the network or files reach a path only once they are listed levels:
// a path-like name never mounts anything, even when a file of that name exists.
TEST_F(LevelArchive, NamesThatAreNotListedLevelsNeverReachAPath) {
  for (const char* path : {"LEVELS\\..", "LEVELS\\..\\data", "LEVELS\\", "LEVELS\\C:evil", "/etc/passwd"}) {
    std::strcpy(gLevelFolderPath, path);
    EXPECT_FALSE(OpenLevelArchive()) << path;
    EXPECT_EQ(gErrorCode, 0) << path;
  }
  // Even a listed entry that is not a plain name is never used.
  std::strcpy(gLevelNames[1], "..");
  std::strcpy(gLevelFolderPath, "LEVELS\\..");
  EXPECT_FALSE(OpenLevelArchive());
  EXPECT_EQ(findLevelName(".."), -1);
}

// The configured host venue builds the level folder path (below which the terrain cache is written):
// a path-like name keeps only the level folder itself.
TEST_F(LevelArchive, HostVenueBuildsTheLevelFolderPathOnlyFromAPlainName) {
  setLevelFolderPath("Bear Junction");
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bear Junction");
  for (const char* bad : {"..\\..\\home", "../etc", "C:\\Windows", "a/b", "..", "Far Too Long A Venue Name"}) {
    setLevelFolderPath(bad);
    EXPECT_STREQ(gLevelFolderPath, "LEVELS\\") << bad;
  }
}

TEST_F(LevelArchive, BestRacesFolderOnlyForAListedTrainingVenue) {
  const std::string root = useScratchRoot();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", bytes));
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Bear Junction.mrg", bytes.data(), bytes.size()));
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");

  std::strcpy(gGameSettings.training_venue, "Bear Junction");
  ASSERT_TRUE(OpenLevelArchive());
  EXPECT_STREQ(gBestRacesFolder, "Best Races\\Bear Junction");
  EXPECT_TRUE(platform::folderExists("Best Races\\Bear Junction"));

  for (const char* bad : {"..\\..\\outside", "../outside", "Somewhere Else", "C:\\x"}) {
    std::strcpy(gGameSettings.training_venue, bad);
    ASSERT_TRUE(OpenLevelArchive()) << bad;
    EXPECT_STREQ(gBestRacesFolder, "") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "outside"));
  EXPECT_FALSE(platform::folderExists("Best Races\\Somewhere Else"));
}

TEST_F(LevelArchive, DefaultLevelName) {
  std::strcpy(gLevelNames[1], "Zed");
  char name[kLevelNameSize] = "zed";
  SelectDefaultLevelName(name);
  EXPECT_STREQ(name, "zed");
  std::strcpy(name, "Nowhere");
  SelectDefaultLevelName(name);
  EXPECT_STREQ(name, "Bear Junction");
  resetLevelCatalogue();
  std::strcpy(gLevelNames[0], "");
  std::strcpy(name, "Nowhere");
  SelectDefaultLevelName(name);
  EXPECT_STREQ(name, "");
}

TEST_F(LevelArchive, NumberedFileHelpers) {
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  ASSERT_TRUE(OpenLevelArchive());
  EXPECT_EQ(GetHighestExtFileIndex(gFolderMisc), 55);
  EXPECT_EQ(GetExtFileIndexNumber("54.LEVELBALLS.DAT"), 54);
  EXPECT_EQ(GetExtFileIndexNumber("54.LevelBalls"), -1);
  EXPECT_EQ(GetHighestExtFileIndex(gFolderAidata), 0);
  qvu_SetCurrentExtFolder(gFolderTextures);
  EXPECT_EQ(GetExtFileIndexNumber("Snowfield.bmp"), -1);
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
