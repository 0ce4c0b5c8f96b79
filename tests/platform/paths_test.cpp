/*
 * Checks how game-style names, with backslashes and any letter case, are turned into host paths
 * below a game root, and that the file calls accept those same names. The fixture builds a small
 * folder tree before each test and makes it the root, so an expected path is root_ plus a tail in
 * the host's spelling. Some tests also change the tree directly through std::filesystem or a
 * stream, then check that the platform calls see the disk as it now is.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::freshScratchFolder();
    platform::setGameRoot(root_);
    fs::create_directories(root_ + "/Levels/Sub");
    fs::create_directories(root_ + "/Saved Games");
    // Later tests depend on these contents: A.txt holds five bytes for the size and range checks.
    // Each temporary stream closes at the end of its statement, so the bytes are written before a
    // test reads them.
    std::ofstream(root_ + "/Levels/Bear Junction.mrg") << "abc";
    std::ofstream(root_ + "/Levels/b.txt") << "";
    std::ofstream(root_ + "/Levels/A.txt") << "12345";
  }
  std::string root_;
};

TEST_F(PathsTest, ResolvesWindowsFormsIgnoringCase) {
  struct Case {
    const char* game;
    const char* host;  // relative to the root
  } cases[] = {
      {"LEVELS\\Bear Junction.mrg", "/Levels/Bear Junction.mrg"},
      {"levels\\bear junction.MRG", "/Levels/Bear Junction.mrg"},
      {".\\Saved Games", "/Saved Games"},
      {".\\saved games\\", "/Saved Games"},
      {"\\LEVELS\\b.txt", "/Levels/b.txt"},
      {"Levels/sub", "/Levels/Sub"},
      {"LEVELS\\New Folder\\x.dat", "/Levels/New Folder/x.dat"},  // missing parts keep their names
      {".\\NewFile.TXT", "/NewFile.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::resolvePath(c.game), root_ + c.host) << c.game;
  }
}

TEST_F(PathsTest, NativeAbsolutePathsStayAsTheyAre) {
  // The root is already in host form; the tail below it is still matched without regard to case.
  EXPECT_EQ(platform::resolvePath(root_ + "/levels/A.TXT"), root_ + "/Levels/A.txt");
  EXPECT_EQ(platform::resolvePath("/nonexistent-racing/x"), "/nonexistent-racing/x");
}

TEST_F(PathsTest, ExistenceAndSizes) {
  EXPECT_TRUE(platform::fileExists("LEVELS\\a.txt"));
  EXPECT_FALSE(platform::fileExists("LEVELS"));
  EXPECT_TRUE(platform::folderExists("levels"));
  EXPECT_FALSE(platform::folderExists("LEVELS\\missing"));
  EXPECT_FALSE(platform::fileExists("LEVELS\\missing.txt"));
  EXPECT_EQ(platform::fileSize("levels\\a.txt"), 5);
  EXPECT_EQ(platform::fileSize("levels\\missing.txt"), -1);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(platform::readWholeFile("levels\\missing.txt", bytes));
  EXPECT_TRUE(platform::readWholeFile("LEVELS\\A.TXT", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
  EXPECT_TRUE(platform::readFileRange("levels\\a.txt", 3, 2, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "45");
  // Offset 4 plus 2 bytes ends at 6, past the five in the file: the read fails instead of giving
  // the one byte left.
  EXPECT_FALSE(platform::readFileRange("levels\\a.txt", 4, 2, bytes));
}

TEST_F(PathsTest, CreationKeepsTheGivenNameAndMatchesExistingParents) {
  ASSERT_TRUE(platform::createFolder(".\\SKINS\\Default"));
  EXPECT_TRUE(fs::is_directory(root_ + "/SKINS/Default"));
  ASSERT_TRUE(platform::createFolder("levels\\Downloads"));  // existing "Levels" is reused
  EXPECT_TRUE(fs::is_directory(root_ + "/Levels/Downloads"));
  EXPECT_FALSE(fs::exists(root_ + "/levels"));
  const char text[] = "hi";
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Config.CFG", text, 2));
  EXPECT_TRUE(fs::exists(root_ + "/Levels/Config.CFG"));
  EXPECT_TRUE(platform::createFolder("levels"));  // already there
}

TEST_F(PathsTest, NamesInAnotherCaseFollowChangesToTheFolder) {
  EXPECT_EQ(platform::resolvePath("levels\\late.DAT"), root_ + "/Levels/late.DAT");
  std::ofstream(root_ + "/Levels/Late.dat") << "x";  // made right after the folder was read
  EXPECT_EQ(platform::resolvePath("levels\\late.DAT"), root_ + "/Levels/Late.dat");
  fs::remove(root_ + "/Levels/Late.dat");
  // The same name in a third spelling: an answer remembered from Late.dat would now point at a
  // removed file.
  std::ofstream(root_ + "/Levels/LATE.dat") << "x";
  EXPECT_TRUE(platform::fileExists("levels\\late.dat"));
}

TEST_F(PathsTest, ListingGivesPlainFilesByName) {
  fs::create_symlink(root_ + "/Levels/A.txt", root_ + "/Levels/link.txt");
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::listFolder("LEVELS", entries));
  // The folder Sub is left out, and the link counts as a file with its target's size. Order is by
  // byte value: 'B' (66) puts Bear Junction.mrg before b.txt, whose 'b' is 98.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "A.txt");
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[1].name, "Bear Junction.mrg");
  EXPECT_EQ(entries[2].name, "b.txt");
  EXPECT_EQ(entries[3].name, "link.txt");
  EXPECT_EQ(entries[3].size, 5u);
  EXPECT_FALSE(platform::listFolder("NoSuchFolder", entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
