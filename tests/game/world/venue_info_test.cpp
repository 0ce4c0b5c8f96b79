// The venue info record: scrambling both ways, the byte layout, the archive byte sum of the sample
// venue (balanced, and refused after one flipped byte), the version and venue-id readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/racer/race_params.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

// Each snprintf is bounded by the size of its target array and always terminates it, so overlong
// text is already cut in the struct before the encoder sees it.
VenueInfo makeInfo(const char* name, const char* version, const char* requirement, const char* id, uint32_t sum) {
  VenueInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", name);
  std::snprintf(info.version, sizeof info.version, "%s", version);
  std::snprintf(info.requirement, sizeof info.requirement, "%s", requirement);
  std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", id);
  info.byteSum = sum;
  return info;
}

TEST(VenueInfoRecord, RoundTripKeepsEveryFieldAndSpreadsTheSumBytes) {
  // The four sum bytes all differ, so a byte stored at the wrong offset or read back in the wrong
  // order shows up in the checks below.
  const VenueInfo in = makeInfo("Bear Junction.mrg", "52", "none", "7   12", 0x12345678u);
  const auto record = encodeVenueInfo(in, {'a', 'b', 'c', 'd'});
  // Sum bytes, most significant first, at 42, 78, 0, 60; fillers at 1, 43, 61, 79.
  EXPECT_EQ(record[42], 0x12);
  EXPECT_EQ(record[78], 0x34);
  EXPECT_EQ(record[0], 0x56);
  EXPECT_EQ(record[60], 0x78);
  EXPECT_EQ(record[1], 'a');
  EXPECT_EQ(record[79], 'd');
  // The text fields are stored as printable letters, never in the clear.
  const std::string stored(record.begin() + 2, record.begin() + 42);
  // The range from 2 to 42 holds the name: 40 letters for at most 20 characters, two letters to a
  // character.
  EXPECT_EQ(stored.find("Bear"), std::string::npos);
  for (char c : stored) EXPECT_TRUE(c >= 'A' && c <= 'Z') << int(c);

  VenueInfo out;
  decodeVenueInfo(record.data(), kVenueInfoSize, &out);
  EXPECT_STREQ(out.name, "Bear Junction.mrg");
  EXPECT_STREQ(out.version, "52");
  EXPECT_STREQ(out.requirement, "none");
  EXPECT_STREQ(out.venueIdField, "7   12");
  EXPECT_EQ(out.byteSum, 0x12345678u);
  // The id is the number that opens the id field. In "7   12" it stops at the first space, and the
  // 12 is a separate value read by readVenueVersion.
  EXPECT_EQ(venueIdOf(out), 7);
  EXPECT_EQ(venueVersionOf(out), 52);
}

TEST(VenueInfoRecord, FieldsAreCutToTheirLengthAndTheCounterRunsThroughAllFields) {
  const VenueInfo in = makeInfo("A very long venue name.mrg", "123456789", "abcdefghij", "49", 0);
  const auto record = encodeVenueInfo(in, {0, 0, 0, 0});
  VenueInfo out;
  decodeVenueInfo(record.data(), kVenueInfoSize, &out);
  EXPECT_STREQ(out.name, "A very long venue na");
  EXPECT_STREQ(out.version, "12345678");
  EXPECT_STREQ(out.requirement, "abcdefgh");
  // The same text in another field scrambles differently (own mixing text, running counter).
  const VenueInfo same = makeInfo("52", "52", "52", "52", 0);
  const auto r = encodeVenueInfo(same, {0, 0, 0, 0});
  // Offsets 44, 62 and 80 are where the three eight-character fields begin. At two letters a
  // character, the four bytes compared cover just the "52" of each field.
  EXPECT_NE(std::memcmp(r.data() + 44, r.data() + 62, 4), 0);
  EXPECT_NE(std::memcmp(r.data() + 62, r.data() + 80, 4), 0);
}

TEST(VenueInfoRecord, ShortOrMissingRecordsDecodeToNothingAcceptable) {
  const auto record = encodeVenueInfo(makeInfo("X.mrg", "60", "", "1", 99), {0, 0, 0, 0});
  VenueInfo out;
  // A record one byte short is rejected as a whole. The name would still fit in the bytes given,
  // yet it comes back empty, and the version reads as 0.
  decodeVenueInfo(record.data(), kVenueInfoSize - 1, &out);
  EXPECT_STREQ(out.name, "");
  EXPECT_EQ(out.byteSum, 0u);
  EXPECT_EQ(venueVersionOf(out), 0);
  decodeVenueInfo(nullptr, 96, &out);
  EXPECT_STREQ(out.version, "");
}

TEST(VenueInfoRecord, WriterHelpers) {
  char padded[8] = "ab";
  // The size counts the terminator: a buffer of 8 gives 7 characters, here "ab" and five spaces.
  padVenueText(padded, 8);
  EXPECT_STREQ(padded, "ab     ");
  char number[9];
  // With base 'D' the whole result is "DEDFNDSS": 01 gives DE, 02 gives DF, A0 gives ND and FF
  // gives SS. It needs nine bytes, eight letters and the terminator.
  encodeVenueNumber(0x0102A0FFu, number);
  // Two characters a byte from the lowest byte upward, written from the end: base + high, base + low.
  EXPECT_EQ(std::strlen(number), 8u);
  EXPECT_EQ(number[7] - 'D', 0xF);   // low nibble of 0xFF
  EXPECT_EQ(number[6] - 'D', 0xF);   // high nibble of 0xFF
  EXPECT_EQ(number[5] - 'D', 0x0);   // low nibble of 0xA0
  EXPECT_EQ(number[4] - 'D', 0xA);
  EXPECT_EQ(number[0] - 'D', 0x0);   // high nibble of 0x01
  EXPECT_EQ(number[1] - 'D', 0x1);
}

TEST(VenueInfoRecord, NumbersAtTheStartOfAField) {
  // The second argument is the result when the field does not open with a number, as "x49" shows.
  // Leading spaces are skipped, reading stops at the first character that is not a digit, and too
  // large a value is held at INT32_MAX.
  EXPECT_EQ(venueNumberAt("7   12", -1), 7);
  EXPECT_EQ(venueNumberAt("  49x", -1), 49);
  EXPECT_EQ(venueNumberAt("x49", -1), -1);
  EXPECT_EQ(venueNumberAt("", 0), 0);
  EXPECT_EQ(venueNumberAt("99999999999999", 0), INT32_MAX);
  EXPECT_EQ(venueNumberAt("-3", 0), -3);
}

class VenueInfoArchive : public WorldFixture {
 protected:
  // Opens the sample venue without scanning the level folder: the name and path are written by
  // hand after the catalogue reset, then the archive is opened and its misc folder made current.
  // The record readers work on that current folder, so this has to run before them.
  void selectSampleMisc() {
    mountSampleData();
    resetLevelCatalogue();
    std::strcpy(gLevelNames[0], "Bear Junction");
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    ASSERT_TRUE(OpenLevelArchive());
    ASSERT_GT(qvu_SetCurrentExtFolder(gFolderMisc), 0);
  }
};

TEST_F(VenueInfoArchive, SampleVenueSumBalancesAndOneFlippedByteIsRefused) {
  selectSampleMisc();
  VenueInfo info;
  ASSERT_TRUE(loadCurrentVenueInfo(&info));
  EXPECT_STREQ(info.name, "Bear Junction.mrg");
  EXPECT_EQ(sumArchiveBytes("Bear Junction"), info.byteSum);
  EXPECT_TRUE(validateLevelArchive("Bear Junction", 0, nullptr, true));

  // A copy with one byte changed, in a scratch root.
  std::vector<uint8_t> bytes;
  // The bytes are read while the sample data is still the root. After useScratchRoot the same
  // relative path names a file in the scratch root.
  ASSERT_TRUE(platform::readWholeFile("LEVELS\\Bear Junction.mrg", bytes));
  CloseLevelArchive();
  useScratchRoot();
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Bear Junction.mrg", bytes.data(), bytes.size()));
  // The unchanged copy must pass first, so that a later refusal can only come from the flipped
  // byte and not from the move.
  EXPECT_TRUE(validateLevelArchive("Bear Junction", 0, nullptr, true));
  for (size_t at : {size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> flipped = bytes;
    // Flipping the lowest bit changes the byte by exactly one.
    flipped[at] ^= 0x01;
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Bear Junction.mrg", flipped.data(), flipped.size()));
    EXPECT_NE(sumArchiveBytes("Bear Junction"), info.byteSum) << at;
    if (at > 4096) {  // inside the files: the archive still mounts, only the sum check refuses it
      EXPECT_FALSE(validateLevelArchive("Bear Junction", 0, nullptr, true)) << at;
      EXPECT_TRUE(validateLevelArchive("Bear Junction", 0, nullptr, false)) << at;
    }
    // Drops any error left by the refused archive, so that it does not carry into the next offset.
    qv_ClearError();
  }
}

TEST_F(VenueInfoArchive, SumOfAMissingOrUnsafeArchiveIsZero) {
  mountSampleData();
  EXPECT_EQ(sumArchiveBytes("No Such Venue"), 0u);
  // A name that steps to the parent folder, with either slash, gives 0 just as an absent archive
  // or a null name does.
  EXPECT_EQ(sumArchiveBytes("..\\data"), 0u);
  EXPECT_EQ(sumArchiveBytes("../data"), 0u);
  EXPECT_EQ(sumArchiveBytes(nullptr), 0u);
}

TEST_F(VenueInfoArchive, CheckCurrentLevelInfoComparesTheArchivePathAndVersion) {
  selectSampleMisc();
  EXPECT_TRUE(checkCurrentLevelInfo(false));
  // Despite its name, this field is compared with the version in the record, which is 52 for the
  // sample, and only when the argument is true.
  gSessionRaceParams.venueId = 52;
  EXPECT_TRUE(checkCurrentLevelInfo(true));
  gSessionRaceParams.venueId = 51;
  EXPECT_FALSE(checkCurrentLevelInfo(true));
  EXPECT_TRUE(checkCurrentLevelInfo(false));
  // The record names "Bear Junction.mrg": another archive path does not match; letter case does not count.
  std::strcpy(gLevelArchivePath, "levels\\BEAR JUNCTION.MRG");
  EXPECT_TRUE(checkCurrentLevelInfo(false));
  std::strcpy(gLevelArchivePath, "Levels\\Other.mrg");
  EXPECT_FALSE(checkCurrentLevelInfo(false));
  // The session parameters are global and outlive the test, so the value is put back to 0.
  gSessionRaceParams.venueId = 0;
}

TEST_F(VenueInfoArchive, ReadVenueVersionAndTheSecondNumber) {
  selectSampleMisc();
  // 99 is a marker that shows whether the call wrote to the output at all.
  int16_t second = 99;
  EXPECT_EQ(readVenueVersion(&second), 52);
  EXPECT_EQ(second, 12);
  EXPECT_EQ(readVenueVersion(nullptr), 52);

  // The second number is read from the fifth character on: "12345678" gives 5678. A field that
  // ends before that leaves the output at 99, while text there that is not a number gives -1.
  struct Case {
    const char* idField;
    int16_t expected;
  } cases[] = {{"3   x", -1}, {"3", 99}, {"3  ", 99}, {"3   7", 7}, {"12345678", 5678}};
  for (const Case& c : cases) {
    tools::MergedArchiveWriter archive;
    const auto record = encodeVenueInfo(makeInfo("T.mrg", "61", "", c.idField, 0), {0, 0, 0, 0});
    archive.addFile("testmisc", "54.LevelBalls.dat", std::vector<uint8_t>(record.begin(), record.end()));
    const int32_t stream = mountArchive(archive);
    ASSERT_EQ(qvu_SetCurrentExtFolder("testmisc"), 1);
    int16_t out = 99;
    EXPECT_EQ(readVenueVersion(&out), 61) << c.idField;
    EXPECT_EQ(out, c.expected) << c.idField;
    // Every case mounts a folder of the same name, so the stream is released before the next one
    // is mounted.
    qvu_ReleaseExtFileStream(stream);
  }
}

TEST_F(VenueInfoArchive, MissingRecordGivesFalseAndVersionZero) {
  tools::MergedArchiveWriter archive;
  archive.addFile("testmisc", "55.Preview.bmp", world_testing::smallBmp(8, 8));
  archive.addFile("testmisc", "Notes.txt", {'x'});
  mountArchive(archive);
  ASSERT_EQ(qvu_SetCurrentExtFolder("testmisc"), 2);
  int16_t out = 5;
  // Without a record the version is 0 and the output keeps its old value, so callers must set it
  // beforehand.
  EXPECT_EQ(readVenueVersion(&out), 0);
  EXPECT_EQ(out, 5);
  EXPECT_FALSE(checkCurrentLevelInfo(false));
  // A missing record is an ordinary result and raises no engine error.
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
