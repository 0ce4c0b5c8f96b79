/*
 * Tests the text helpers by feeding them short strings and checking the result, the return value
 * and how much input was used. Two tests switch the process to a comma locale: the in-place point
 * fixer must follow that locale, while the number scanner and formatter must ignore it. The log
 * file test works on the global file table, which it leaves empty.
 */
#include "game/settings/text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/game_hooks.h"
#include "tests/game/support/comma_locale.h"

namespace {

TEST(FixDecimalPoint, ChangesNothingUnderTheDefaultLocale) {
  char text[] = "1.5 and 10.0.0.1";
  fixDecimalPoint(text);
  EXPECT_STREQ(text, "1.5 and 10.0.0.1");
}

TEST(FixDecimalPoint, UsesTheLocalesPointOnlyBetweenDigits) {
  testing_support::CommaLocale comma;
  // Without an installed comma locale the text would stay unchanged and the cases would fail for
  // no fault of the function, so the test is skipped.
  if (!comma.active()) GTEST_SKIP() << "no comma locale on this machine";
  struct Case {
    const char* in;
    const char* out;
  };
  // A point changes only with a digit on both sides, so "1." and ".5" stay. In "1.2.3" the 2
  // counts as neighbour for both points.
  const Case cases[] = {{"1.5", "1,5"}, {".5", ".5"}, {"1.", "1."}, {"a.b", "a.b"}, {"x 2.25 y", "x 2,25 y"},
                        {"1.2.3", "1,2,3"}, {"", ""}, {".", "."}};
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    fixDecimalPoint(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(CompareLevelNames, UnsignedBytes) {
  EXPECT_EQ(compareLevelNames("Alpine", "Alpine"), 0);
  EXPECT_EQ(compareLevelNames("Alpine", "Bear"), -1);
  EXPECT_EQ(compareLevelNames("Bear", "Alpine"), 1);
  EXPECT_EQ(compareLevelNames("Bear", "Bear Junction"), -1);
  EXPECT_EQ(compareLevelNames("Bear Junction", "Bear"), 1);
  EXPECT_EQ(compareLevelNames("a", "B"), 1);  // no case folding
  // 0xE5 is 229 unsigned, above 'z' at 122. Compared as signed char it would be -27 and sort
  // first.
  EXPECT_EQ(compareLevelNames("\xE5land", "zoo"), 1);  // a byte above 127 sorts after ASCII
  EXPECT_EQ(compareLevelNames("", ""), 0);
}

TEST(CloseLogFiles, ClosesAndForgetsOpenFiles) {
  gDebugLogFiles[1] = std::tmpfile();
  ASSERT_NE(gDebugLogFiles[1], nullptr);
  closeLogFiles();
  for (FILE* file : gDebugLogFiles) EXPECT_EQ(file, nullptr);
  closeLogFiles();  // nothing open: nothing happens
  debugLogTextNoop("ignored");
  debugTraceNoop("%d", 1);
}

TEST(ScanDecimalNumber, ReadsLikeFormattedInputWithEitherPoint) {
  struct Case {
    const char* text;
    double value;
    size_t consumed;
  };
  // The consumed count starts at the beginning of the text, so "   80" gives 3 + 2 = 5. A comma is
  // a decimal point, not a thousands separator. An exponent without digits is left unread: "2e+"
  // consumes only the 2.
  const Case cases[] = {
      {"80", 80, 2},        {"   80", 80, 5},     {"\t80.9", 80.9, 5}, {"-3", -3, 2},     {"+7", 7, 2},
      {"80abc", 80, 2},     {"0.5", 0.5, 3},      {"0,5", 0.5, 3},     {".5", 0.5, 2},    {"-.5", -0.5, 3},
      {"5.", 5, 2},         {"1e3", 1000, 3},     {"1E-2x", 0.01, 4},  {"2e", 2, 1},      {"2e+", 2, 1},
      {"10.0.0.1", 10.0, 4}, {"1,024", 1.024, 5}, {"1024.000000", 1024, 11},
  };
  for (const auto& c : cases) {
    double value = -999;
    const char* end = nullptr;
    ASSERT_TRUE(scanDecimalNumber(c.text, &value, &end)) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
  }
  for (const char* text : {"", "   ", "abc", "-", ".", ",", "+.", "inf", "nan", "e5", "1e999999"}) {
    // The value is preset to -999 to show that a failed scan leaves the caller's variable alone,
    // also on overflow as with 1e999999.
    double value = -999;
    EXPECT_FALSE(scanDecimalNumber(text, &value)) << text;
    EXPECT_EQ(value, -999) << text;
  }
}

TEST(ScanDecimalNumber, IgnoresTheProcessLocale) {
  testing_support::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma locale on this machine";
  double value = 0;
  ASSERT_TRUE(scanDecimalNumber("0.25", &value));
  EXPECT_DOUBLE_EQ(value, 0.25);
  ASSERT_TRUE(scanDecimalNumber("0,25", &value));
  EXPECT_DOUBLE_EQ(value, 0.25);
  char buffer[kFixedNumberBufferSize];
  formatFixedNumber(0.5, buffer);
  EXPECT_STREQ(buffer, "0.500000");
}

TEST(ScanDecimalInt, ThirtyTwoBitsOnly) {
  int32_t value = 0;
  const char* end = nullptr;
  ASSERT_TRUE(scanDecimalInt(" -12 7", &value, &end));
  EXPECT_EQ(value, -12);
  EXPECT_STREQ(end, " 7");
  ASSERT_TRUE(scanDecimalInt("2147483647", &value));
  EXPECT_EQ(value, 2147483647);
  ASSERT_TRUE(scanDecimalInt("-2147483648", &value));
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_FALSE(scanDecimalInt("2147483648", &value));
  // Twenty digits exceed even 64 bits, so a wider intermediate integer that wraps round would not
  // be enough to catch this.
  EXPECT_FALSE(scanDecimalInt("99999999999999999999", &value));
  EXPECT_FALSE(scanDecimalInt("x1", &value));
  EXPECT_FALSE(scanDecimalInt("-", &value));
}

TEST(FormatFixedNumber, SixDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1024, "1024.000000"}, {0.5, "0.500000"}, {-3, "-3.000000"},
                        {static_cast<double>(0.4f), "0.400000"}, {1e20, "100000000000000000000.000000"}};
  for (const auto& c : cases) {
    char buffer[kFixedNumberBufferSize];
    EXPECT_EQ(formatFixedNumber(c.value, buffer), std::strlen(c.text));
    EXPECT_STREQ(buffer, c.text);
  }
  char buffer[kFixedNumberBufferSize];
  formatFixedNumber(-1.7976931348623157e308, buffer);
  // One sign, 309 integer digits, the point and six decimals make 317. The buffer needs one more
  // for the terminator.
  EXPECT_EQ(std::strlen(buffer), 317u);
}

}  // namespace
