/*
 * Checks the string helpers: bounded copying and appending, number formatting, comparison,
 * searching, name trimming and length-prefixed texts, along with a mask bit counter and a window
 * rectangle tracker. Failures are reported through the global error code, not by exceptions, so
 * tests read that code after a call and clear it before the next one. The fixture resets the
 * shared doubles on both sides of each test. Many helpers edit the caller's buffer in place, which
 * is why literals are first copied into arrays.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/strings.h"
#include "tests/doubles/game_doubles.h"

namespace {

class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override { game_doubles::resetGameDoubles(); }
  void TearDown() override { game_doubles::resetGameDoubles(); }
};

TEST_F(StringsTest, CopyAndAppend) {
  char buffer[64];
  EXPECT_EQ(qv_strcpy(buffer, "Terrain"), 7);
  EXPECT_STREQ(buffer, "Terrain");

  // The filler makes stray writes visible: with a maximum of 3 the copy writes a, b, c and the
  // terminator, so index 4 must still be x.
  std::memset(buffer, 'x', sizeof buffer);
  qv_strcpyMax(buffer, "abcdef", 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'x');  // max + 1 bytes written, no more
  qv_strcpyMax(buffer, "ab", 3);
  EXPECT_STREQ(buffer, "ab");

  qv_strcpy(buffer, "snow");
  qv_strcat(buffer, "mobile");
  EXPECT_STREQ(buffer, "snowmobile");
  // The limit counts the characters appended, not the total length, and the terminator comes on
  // top.
  qv_strcatMax(buffer, "12345", 2);
  EXPECT_STREQ(buffer, "snowmobile12");
  qv_strcatChar(buffer, '!');
  EXPECT_STREQ(buffer, "snowmobile12!");
  qv_strcatInt(buffer, -45);
  EXPECT_STREQ(buffer, "snowmobile12!-45");
  // Replaces both occurrences of o, not just the first.
  qv_ReplaceChar(buffer, 'o', '0');
  EXPECT_STREQ(buffer, "sn0wm0bile12!-45");

  EXPECT_EQ(qv_strlen("abc"), 3);
  EXPECT_EQ(qv_strlen(""), 0);
  EXPECT_EQ(qv_strlenMax("abcdef", 4), 4);
  EXPECT_EQ(qv_strlenMax("ab", 4), 2);
}

TEST_F(StringsTest, IntToString) {
  // INT32_MIN is the hard case, as its positive counterpart does not fit in 32 bits. Its text has
  // 11 characters, so with the terminator a caller needs at least 12 bytes.
  const std::pair<int32_t, const char*> cases[] = {
      {-1200, "-1200"}, {0, "0"}, {7, "7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}, {-1, "-1"}};
  for (const auto& [value, text] : cases) {
    char out[16];
    qv_IntToString(out, value);
    EXPECT_STREQ(out, text);
  }
}

TEST_F(StringsTest, NullArgumentsReport106) {
  char buffer[8] = "x";
  // Checks the code and clears it at once, so that each call is judged by its own report and not
  // by one left from before.
  auto expect106 = [](const char* what) {
    EXPECT_EQ(gErrorCode, qv_NILPointerInParameter) << what;
    qv_ClearError();
  };
  EXPECT_EQ(qv_strcpy(nullptr, "a"), 0);
  expect106("strcpy");
  qv_strcpyMax(buffer, nullptr, 3);
  expect106("strcpyMax");
  qv_strcat(nullptr, "a");
  expect106("strcat");
  EXPECT_EQ(qv_strlen(nullptr), 0);
  expect106("strlen");
  EXPECT_EQ(qv_strcomp_Alphabetical(nullptr, UINT32_MAX, "a", true, true), 0);
  expect106("strcomp");
  EXPECT_FALSE(qv_StringsEqual("a", nullptr, true));
  expect106("StringsEqual");
  // A null argument returns 0, not the -1 of a failed search, and 0 is also a match at the start;
  // only the error code tells them apart.
  EXPECT_EQ(qv_FindString(nullptr, "a", true), 0);
  expect106("FindString");
  qv_IntToString(nullptr, 5);
  expect106("IntToString");
  EXPECT_EQ(qv_StripExtension(nullptr), 0);
  expect106("StripExtension");
  EXPECT_EQ(qv_CtoPString(nullptr), nullptr);
  expect106("CtoPString");
  // The refused copy above must not have altered the destination.
  EXPECT_STREQ(buffer, "x");
}

TEST_F(StringsTest, Compare) {
  // count limits how many characters of a are compared. With whole set, b must also end at that
  // point: "ab" against "abc" gives 0 without it and -1 with it.
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive, whole;
    uint32_t count;
    int16_t want;
  } cases[] = {
      {"abc", "ABD", false, true, UINT32_MAX, -1},
      {"abd", "ABC", false, true, UINT32_MAX, 1},
      {"ab", "abc", false, false, UINT32_MAX, 0},
      {"ab", "abc", false, true, UINT32_MAX, -1},
      {"abc", "ab", false, true, UINT32_MAX, 1},
      {"abc", "ABC", true, true, UINT32_MAX, 1},    // 'a' > 'A' with case
      {"abcX", "abcY", true, false, 3, 0},          // count reached before the difference
      {"abcX", "abcY", true, true, 3, -1},          // ... but b goes on at that place
      {"abcX", "abcY", true, false, 4, -1},
      {"[", "a", false, true, UINT32_MAX, 1},       // '[' (91) folds nothing; 'a' becomes 'A' (65)
      {"\xE9", "a", true, true, UINT32_MAX, -1},    // 128 and up sort below 0..127
      {"", "", true, true, UINT32_MAX, 0},
      {"", "x", true, false, UINT32_MAX, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_strcomp_Alphabetical(c.a, c.count, c.b, c.caseSensitive, c.whole), c.want)
        << '"' << c.a << "\" vs \"" << c.b << '"';
  }
  EXPECT_TRUE(qv_StringsEqual("Rider", "rider", false));
  EXPECT_FALSE(qv_StringsEqual("Rider", "rider", true));
  EXPECT_FALSE(qv_StringsEqual("Rider", "Riders", false));
  // A prefix is enough here because the last argument does not ask for the whole text.
  EXPECT_TRUE(qv_StringsCompare("Rid", UINT32_MAX, "Rider", true, false));

  // A code left pending makes the comparison false even on equal texts.
  gErrorCode = qv_OutOfMemory;
  EXPECT_FALSE(qv_StringsEqual("a", "a", true));
  qv_ClearError();
}

TEST_F(StringsTest, Find) {
  EXPECT_EQ(qv_FindString("Terrain_01", "rain", true), 3);
  EXPECT_EQ(qv_FindString("Terrain", "rainy", true), -1);
  EXPECT_EQ(qv_FindString("Terrain", "RAIN", true), -1);
  EXPECT_EQ(qv_FindString("Terrain", "RAIN", false), 3);
  // At index 0 the match fails on the third character, and the search must resume at index 1, not
  // after the characters already matched.
  EXPECT_EQ(qv_FindString("aaab", "aab", true), 1);
  EXPECT_EQ(qv_FindString("", "a", true), -1);
  // Only the first 4 characters of the pattern count, so "rain" is searched for. The last argument
  // limits the start positions, and a match at 3 needs a limit of at least 4.
  EXPECT_EQ(qv_FindSubString("Terrain_01", "rainbow", 4, true, INT32_MAX), 3);
  EXPECT_EQ(qv_FindSubString("Terrain_01", "rain", 4, true, 3), -1);  // starts 0..2 only
  EXPECT_EQ(qv_FindSubString("Terrain_01", "rain", 4, true, 4), 3);
}

TEST_F(StringsTest, Names) {
  // result is the length of the name that remains. A four-letter extension such as jpeg is
  // removed, while the six-letter backup stays part of the name; only the last dot is considered,
  // so "a.b.jpeg" keeps "a.b".
  struct Case {
    const char* in;
    const char* out;
    int32_t result;
  } extensions[] = {
      {"snow.bmp", "snow", 4},
      {"archive.backup", "archive.backup", 14},
      {".hidden", ".hidden", 7},
      {"", "", 0},
      {"a.b.jpeg", "a.b", 3},
      {"noext", "noext", 5},
      {"x.", "x", 1},
  };
  for (const Case& c : extensions) {
    char name[32];
    std::strcpy(name, c.in);
    EXPECT_EQ(qv_StripExtension(name), c.result) << c.in;
    EXPECT_STREQ(name, c.out);
  }

  // A prefix is removed only when digits are followed by a dot: digits alone or a leading dot
  // change nothing, and "7." leaves an empty name.
  const std::pair<const char*, const char*> prefixes[] = {
      {"54.LevelBalls.dat", "LevelBalls.dat"}, {"54LevelBalls", "54LevelBalls"}, {"12.Terrain", "Terrain"},
      {".Terrain", ".Terrain"}, {"Terrain", "Terrain"}, {"7.", ""}};
  for (const auto& [in, out] : prefixes) {
    char name[32];
    std::strcpy(name, in);
    qv_StripPrefix(name);
    EXPECT_STREQ(name, out) << in;
  }
  const char* text = "same";
  // Compares the pointers, so the very same string must come back and not a copy.
  EXPECT_EQ(qv_OSString(text), text);
}

TEST_F(StringsTest, LengthPrefixedTexts) {
  const uint8_t* p = qv_CtoPString("abc");
  ASSERT_NE(p, nullptr);
  // The length sits in the first byte and the characters follow it.
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(std::memcmp(p + 1, "abc", 3), 0);
  EXPECT_STREQ(qv_PtoCString(p), "abc");

  // 255 is the largest length one byte can hold; a text of 256 is refused with null and an error
  // code instead of being cut short.
  std::string longest(255, 'x');
  ASSERT_NE(qv_CtoPString(longest.c_str()), nullptr);
  std::string tooLong(256, 'x');
  EXPECT_EQ(qv_CtoPString(tooLong.c_str()), nullptr);
  EXPECT_EQ(gErrorCode, qv_CtoPStringSizeOverflow);
}

TEST_F(StringsTest, CountMaskBits) {
  // 0x00F00F00 holds two separate runs of four bits and yields 4, not 8: just one run is counted,
  // as suits a colour channel mask.
  const std::pair<uint32_t, int16_t> cases[] = {
      {0x0000F800, 5}, {0x000007E0, 6}, {0x00F00F00, 4}, {0, 0}, {0xFFFFFFFF, 32}, {0x7C00, 5}, {1, 1}};
  for (const auto& [mask, bits] : cases) EXPECT_EQ(qv_CountMaskBits(mask), bits) << std::hex << mask;
}

TEST_F(StringsTest, TrackWindowRectRedrawsOnChangeOnly) {
  int window = 0;
  qvu_TrackWindowRect(&window);  // different from the initial -1s
  EXPECT_EQ(game_doubles::state().redrawCalls, 1);
  qvu_TrackWindowRect(&window);
  EXPECT_EQ(game_doubles::state().redrawCalls, 1);
  // The doubles supply the client rectangle, so changing it here stands for the window being moved
  // or resized. The second call above saw the same rectangle and did not redraw.
  game_doubles::state().clientRect = {10, 10, 650, 490};
  qvu_TrackWindowRect(&window);
  EXPECT_EQ(game_doubles::state().redrawCalls, 2);
  qvu_TrackWindowRect(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

}  // namespace
