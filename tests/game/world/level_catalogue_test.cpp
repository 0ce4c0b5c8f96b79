// The level catalogue: the scan of the level folder, the venue check of each archive and the venue
// table; the sample venue and the two archives that must be refused; the refusals that keep the
// tables from overflowing and names out of paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

// The id and version are passed as text because the record stores them as text, so a test can hand
// in "-1" or "x" as easily as "49". snprintf cuts a value that is too long for its field and still
// ends it with a zero.
VenueInfo record(const std::string& name, const char* version, const char* id) {
  VenueInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
  std::snprintf(info.version, sizeof info.version, "%s", version);
  std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", id);
  return info;
}

// Tests build their venue folder in a fixed order: useScratchRoot() first, so that the writes land
// in the scratch folder, then the files, then mountLevels(), then scanLevelFolder() and, where the
// archives' contents matter, buildLevelTable().
class LevelCatalogue : public WorldFixture {
 protected:
  // A scratch game root whose "LEVELS" folder holds the given files, mounted as the start-up does.
  void mountLevels() {
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
    // An ASSERT leaves only this helper, which must return void for it; the calling test carries
    // on with the failure recorded.
    ASSERT_EQ(gErrorCode, 0);
  }
  // A venue archive with a misc folder holding the record.
  void writeVenue(const std::string& fileName, const VenueInfo& info) {
    // The file name and the name inside the record are separate arguments, so a test can make them
    // differ.
    tools::MergedArchiveWriter archive;
    const auto bytes = encodeVenueInfo(info, {0, 0, 0, 0});
    archive.addFile("misc", "54.LevelBalls.dat", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<uint8_t> out;
    ASSERT_TRUE(archive.build(out));
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\" + fileName, out.data(), out.size()));
  }
  void copySampleVenue() {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", bytes));
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Bear Junction.mrg", bytes.data(), bytes.size()));
  }
  // Skips the empty entries and keeps the table order, so comparing the result with a list checks
  // the sorting as well. A gap left by a dropped venue does not show here.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const auto& n : gLevelNames) {
      if (std::strcmp(n, kEmptyLevelName) != 0) names.emplace_back(n);
    }
    return names;
  }
  // Matches any part of a line, so a test depends on the venue name in the message and not on its
  // wording.
  bool logged(const std::string& part) const {
    for (const auto& line : logLines_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(LevelCatalogue, SampleVenueIsListedAndTheTwoTestArchivesAreDropped) {
  useScratchRoot();
  copySampleVenue();
  for (const char* name : {"Old Quarry.mrg", "Misnamed Pass.mrg"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::readWholeFile(world_testing::levelFixturesFolder() + "/LEVELS/" + name, bytes)) << name;
    ASSERT_TRUE(platform::writeWholeFile(std::string("LEVELS\\") + name, bytes.data(), bytes.size()));
  }
  mountLevels();
  // Set before the table is built, because the check of the archives works through this same path;
  // the last expectation shows that the old value comes back.
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  scanLevelFolder();
  // The scan goes by file names alone, so both bad archives are still listed here;
  // buildLevelTable() reads the records and drops them.
  EXPECT_EQ(listed(), (std::vector<std::string>{"Bear Junction", "Misnamed Pass", "Old Quarry"}));
  buildLevelTable();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Bear Junction"}));
  // The venue table is indexed by the id in the record, not by the position in the level list: the
  // sample venue is first in the list but sits in entry 1.
  EXPECT_EQ(gVenueTable[1].available, 1);
  EXPECT_EQ(gVenueTable[1].enabled, 0);
  EXPECT_STREQ(gVenueTable[1].name, "Bear Junction");
  EXPECT_EQ(gVenueTable[8].available, 0);  // Old Quarry (version 49)
  EXPECT_EQ(gVenueTable[9].available, 0);  // Misnamed Pass (names another archive)
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bear Junction");  // restored
}

TEST_F(LevelCatalogue, VersionFiftyIsAcceptedFortyNineIsNot) {
  useScratchRoot();
  // The record says "fifty.MRG" while the file is "Fifty.mrg": the two names are compared without
  // regard to letter case. Id 3 puts the venue in entry 3.
  writeVenue("Fifty.mrg", record("fifty.MRG", "50", "3"));
  writeVenue("Fortynine.mrg", record("Fortynine.mrg", "49", "4"));
  mountLevels();
  scanLevelFolder();
  buildLevelTable();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Fifty"}));
  EXPECT_EQ(gVenueTable[3].available, 1);
  EXPECT_EQ(gVenueTable[4].available, 0);
}

TEST_F(LevelCatalogue, ScanSortsByByteKeepsCaseVariantsAndNamesEgypt) {
  const std::string root = useScratchRoot();
  // Nine files give four names: both spellings of the data archive are left out, as are the three
  // files whose extension is not exactly mrg. "12.egypt.mrg" loses its number and is listed as
  // "Egypt". The content "x" is no archive, which does not matter to the scan.
  for (const char* name : {"b.mrg", "B.mrg", "a.MRG", "12.egypt.mrg", "Data.mrg", "DATA.MRG", "readme.txt", "noext",
                           "x.mrgz"}) {
    // Written past the path layer, which would find "b.mrg" for "B.mrg": both files exist.
    std::ofstream(root + "/LEVELS/" + name) << "x";
  }
  mountLevels();
  scanLevelFolder();
  // "B" < "Egypt" < "a" < "b" in byte order; the number prefix is stripped.
  EXPECT_EQ(listed(), (std::vector<std::string>{"B", "Egypt", "a", "b"}));
}

TEST_F(LevelCatalogue, FiftyFirstVenueArchiveStopsTheStart) {
  useScratchRoot();
  // One file more than the table holds: Venue0 to Venue49 fill the 50 entries, and the next one
  // meets a counter of 50.
  for (int i = 0; i < 51; ++i) {
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Venue" + std::to_string(i) + ".mrg", "x", 1));
  }
  mountLevels();
  const std::string message = fatalMessage([] { scanLevelFolder(); });
  EXPECT_EQ(message, "MaxExtLevels overflow:  worldCounter (50) >= MaxExtLevels (50)\n");
}

// Other files of the level folder (downloaded billboard pictures, notes) must not count toward the
// 50 venue archives: as written, the 51st file of any kind stopped the start.
TEST_F(LevelCatalogue, OtherFilesDoNotCountTowardTheFifty) {
  useScratchRoot();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Venue" + std::to_string(i) + ".mrg", "x", 1));
  }
  // Data.mrg matters most here: it has the venue extension, so counting it would make 51 and stop
  // the scan.
  for (const char* other : {"ReklamCompany1.jpg", "ReklamCompany2.jpg", "notes.txt", "Data.mrg"}) {
    ASSERT_TRUE(platform::writeWholeFile(std::string("LEVELS\\") + other, "x", 1));
  }
  mountLevels();
  // An empty message means that the scan returned without a fatal error.
  EXPECT_EQ(fatalMessage([] { scanLevelFolder(); }), "");
  EXPECT_EQ(listed().size(), 50u);
}

// A name longer than the table's 16 characters is left out (and logged) instead of overflowing the
// 17-byte entries.
TEST_F(LevelCatalogue, LongNamesAreLeftOutAndLogged) {
  useScratchRoot();
  // 16 characters and the closing zero fill a 17-byte entry exactly; the next name has 17
  // characters and would leave no room for the zero.
  writeVenue("Sixteen Chars Ok.mrg", record("Sixteen Chars Ok.mrg", "52", "1"));
  writeVenue("Seventeen Chars!!.mrg", record("Seventeen Chars!!.mrg", "52", "2"));
  mountLevels();
  scanLevelFolder();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Sixteen Chars Ok"}));
  EXPECT_TRUE(logged("Seventeen Chars!!.mrg"));
  for (const auto& n : gLevelNames) EXPECT_EQ(n[kLevelNameSize - 1], '\0');
}

// Venue ids outside 0 to 49 are refused (and logged) instead of writing past the venue table.
TEST_F(LevelCatalogue, VenueIdsOutsideTheTableAreRefused) {
  useScratchRoot();
  writeVenue("Low.mrg", record("Low.mrg", "52", "-1"));
  writeVenue("High.mrg", record("High.mrg", "52", "50"));
  writeVenue("Huge.mrg", record("Huge.mrg", "52", "99999999"));
  // An id that is no number must not pass as 0, which is a valid id and would get the venue
  // listed.
  writeVenue("NoId.mrg", record("NoId.mrg", "52", "x"));
  writeVenue("Top.mrg", record("Top.mrg", "52", "49"));
  mountLevels();
  scanLevelFolder();
  buildLevelTable();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Top"}));
  EXPECT_EQ(gVenueTable[49].available, 1);
  EXPECT_TRUE(logged("High"));
  EXPECT_TRUE(logged("Huge"));
}

// The list is sorted, so Beta is handled after Alpha and overwrites the name in entry 5. Both stay
// in the level list, since sharing an id is no reason to drop an archive.
TEST_F(LevelCatalogue, TwoArchivesWithOneVenueIdShareTheEntryAndTheLaterNameWins) {
  useScratchRoot();
  writeVenue("Alpha.mrg", record("Alpha.mrg", "52", "5"));
  writeVenue("Beta.mrg", record("Beta.mrg", "55", "5"));
  mountLevels();
  scanLevelFolder();
  buildLevelTable();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_STREQ(gVenueTable[5].name, "Beta");
}

TEST_F(LevelCatalogue, ArchiveWithoutRecordIsDropped) {
  useScratchRoot();
  tools::MergedArchiveWriter archive;
  // The misc folder exists but lacks the record file, unlike the archive in the next test that has
  // no misc folder at all.
  archive.addFile("misc", "55.Preview.bmp", world_testing::smallBmp(4, 4));
  std::vector<uint8_t> out;
  ASSERT_TRUE(archive.build(out));
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Bare.mrg", out.data(), out.size()));
  // Good sorts after Bare, so its listing shows that the check goes on past a dropped archive. Its
  // id 0 is the lowest one accepted.
  writeVenue("Good.mrg", record("Good.mrg", "52", "0"));
  mountLevels();
  scanLevelFolder();
  buildLevelTable();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Good"}));
}

TEST_F(LevelCatalogue, BrokenArchivesAreLeftOutWithALogLineAndTheStartGoesOn) {
  useScratchRoot();
  copySampleVenue();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", bytes));
  // Half of a valid archive: it starts like the real one, but the data breaks off.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Half Junction.mrg", bytes.data(), bytes.size()));
  std::vector<uint8_t> noise(3000);
  uint32_t seed = 7;
  // A fixed seed gives the same noise in every run. The unsigned arithmetic wraps at 32 bits and
  // the top byte is used: seed 7 becomes 3429651764, whose top byte is 204.
  for (auto& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Noise.mrg", noise.data(), noise.size()));
  tools::MergedArchiveWriter noMisc;
  noMisc.addFile("shapes", "1.Thing.shp", {1, 2, 3, 4});
  std::vector<uint8_t> out;
  ASSERT_TRUE(noMisc.build(out));
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\No Misc.mrg", out.data(), out.size()));
  mountLevels();
  scanLevelFolder();
  // Remembered to prove that buildLevelTable() leaves the same error handler installed, even after
  // archives that fail to open; otherwise later engine errors would end up in the wrong place.
  const qv_ErrorProc installed = gErrorProc;
  buildLevelTable();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gErrorProc, installed);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Bear Junction"}));
  EXPECT_EQ(gVenueTable[1].available, 1);
  for (const char* name : {"Half Junction", "Noise", "No Misc"}) EXPECT_TRUE(logged(name)) << name;
}

TEST_F(LevelCatalogue, PendingEngineErrorStopsTheScan) {
  useScratchRoot();
  mountLevels();
  // Set after mountLevels(), which itself expects no error. The scan must not run on top of an
  // error that is still pending.
  gErrorCode = 10113;
  EXPECT_EQ(fatalMessage([] { scanLevelFolder(); }), "qv_NewExtFolder error");
  // The error code is global, so it is cleared before it can reach the teardown or another test.
  qv_ClearError();
}

TEST(VenueNames, OnlyPlainFileNamesAreSafe) {
  // Two dots inside a name are fine, as in "x..y"; only a name that as a whole is "." or ".." is
  // refused for its dots.
  for (const char* good : {"Bear Junction", "a", "x..y", "Sixteen Chars Ok", "Egypt"}) {
    EXPECT_TRUE(isSafeVenueName(good)) << good;
  }
  // The separators of both kinds, the colon of a drive, a control character and a 17th character
  // each rule a name out.
  for (const char* bad : {"", ".", "..", "..\\data", "../data", "a\\b", "a/b", "C:", "C:evil", "\\LEVELS",
                          "/etc/passwd", "Seventeen Chars!!", "tab\there"}) {
    EXPECT_FALSE(isSafeVenueName(bad)) << bad;
  }
  EXPECT_FALSE(isSafeVenueName(nullptr));
}

}  // namespace
