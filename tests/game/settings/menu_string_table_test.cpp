/*
 * Exercises a table of menu texts that is filled from lines of the form key;alignment letter and
 * width;text and read back by key as formatted C strings. The fixture builds a new table for each
 * of its tests, so numbering starts again at entry 1. A line goes in through parseLine, or through
 * loadMenuStringText for a whole text, and comes out through getMenuString, which applies the
 * layout stored with the entry. Refusals are checked twice over: by the return value, and by
 * firstFree or storedCount showing that no entry was used up. The last test runs the sample text
 * table through the same path.
 */
#include "game/settings/menu_string_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/samplegen/text_table.h"

namespace {

struct FormatCase {
  const char* line;
  const char* key;
  const char* expected;
};

class MenuStringTableTest : public ::testing::Test {
 protected:
  MenuStringTable table;
};

// Padding comes from the spare width. C7 with "abc" has 4 spare columns, 2 on each side; C6 has 3,
// and the odd one goes to the left. Left alignment cuts but does not pad, so L30 gives back plain
// "Hello".
TEST_F(MenuStringTableTest, FormatsByAlignmentAndWidth) {
  const FormatCase cases[] = {
      {"MenuOK;C10;OK", "MenuOK", "    OK    "},
      {"RightFit;R5;Racer", "RightFit", "Racer"},
      {"RightCut;R5;Racers", "RightCut", "Racer"},
      {"RightPad;R8;Go", "RightPad", "      Go"},
      {"LeftWide;L30;Hello", "LeftWide", "Hello"},
      {"LeftCut;L3;Hello", "LeftCut", "Hel"},
      {"CentreOdd;C7;abc", "CentreOdd", "  abc  "},
      {"CentreOddText;C6;abc", "CentreOddText", "  abc "},
      {"Semicolons;L20;a;b;c", "Semicolons", "a;b;c"},
      {"Empty;R4;", "Empty", "    "},
      {"WidestLeft;L257;x", "WidestLeft", "x"},
  };
  for (const auto& c : cases) {
    // All rows go into one table, so each needs a key of its own: a repeated key would be refused
    // here.
    ASSERT_TRUE(table.parseLine(c.line)) << c.line;
    EXPECT_STREQ(table.getMenuString(c.key), c.expected) << c.line;
  }
  // A right-aligned field of the widest width fills the whole output buffer.
  ASSERT_TRUE(table.parseLine("WidestRight;R257;end"));
  // Three letters in 257 columns leave 254 spaces in front, so "end" starts at offset 254.
  std::string widest = table.getMenuString("WidestRight");
  EXPECT_EQ(widest.size(), 257u);
  EXPECT_EQ(widest.substr(254), "end");
}

TEST_F(MenuStringTableTest, CutIsKeptInTheStoredText) {
  ASSERT_TRUE(table.parseLine("Name;R5;Racers"));
  const int index = table.findKey("Name");
  // An unknown key gives -1, which must not reach entry(), so the test stops here if the line was
  // not stored.
  ASSERT_GT(index, 0);
  EXPECT_EQ(table.entry(index).text, "Racers");
  // Called for its side effect: formatting shortens the stored text itself to the width, so the
  // sixth letter of "Racers" is lost for good.
  table.getMenuString("Name");
  EXPECT_EQ(table.entry(index).text, "Racer");
  EXPECT_EQ(table.getWidth(index), 5);
}

TEST_F(MenuStringTableTest, RefusedLinesUseNoEntry) {
  const char* refused[] = {
      "NoSemicolon",          // no ';' at all
      "OnlyOne;L10 text",     // no second ';'
      "BadLetter;X10;text",   // unknown alignment
      "LowerCase;l10;text",   // letters are upper case
      "NoLetter;;text",       // the second ';' right after the first
      "ZeroWidth;L0;text",    // width 0
      "NoWidth;L;text",       // reads as 0
      "Negative;L-5;text",    // below the buffer
      "TooWide;L258;text",    // one more than the buffer holds
      "Wraps;R65546;text",    // 65546 kept in 16 bits would be 10
      "Huge;C99999999999999999999;text",
  };
  for (const char* line : refused) {
    EXPECT_FALSE(table.parseLine(line)) << line;
    // Checked after every line, since an entry claimed before the width or letter was examined
    // would move this to 2.
    EXPECT_EQ(table.firstFree(), 1) << line;
  }
  EXPECT_STREQ(table.getMenuString("Wraps"), kMenuStringMissing);
}

TEST_F(MenuStringTableTest, FirstDefinitionWins) {
  ASSERT_TRUE(table.parseLine("Key;L10;first"));
  // The second line is refused whole. Its text does not replace the first one, and the count stays
  // at 1.
  EXPECT_FALSE(table.parseLine("Key;L10;second"));
  EXPECT_STREQ(table.getMenuString("Key"), "first");
  EXPECT_EQ(table.storedCount(), 1);
  // Keys compare exactly, with letter case.
  EXPECT_TRUE(table.parseLine("key;L10;lower"));
  EXPECT_STREQ(table.getMenuString("key"), "lower");
}

TEST_F(MenuStringTableTest, UnknownKeyAndEmptyTable) {
  EXPECT_STREQ(table.getMenuString("Nothing"), "Localization file Err");
  // A null key is answered like an unknown one, with the visible error text instead of a null
  // pointer.
  EXPECT_STREQ(table.getMenuString(nullptr), "Localization file Err");
  EXPECT_EQ(table.findKey("Nothing"), -1);
  EXPECT_EQ(table.firstFree(), 1);
}

TEST_F(MenuStringTableTest, HoldsExactly829Entries) {
  char line[64];
  // Entries are handed out in the order of parsing, so line i becomes entry i. Entry 0 is not
  // used, which leaves 1 to 829.
  for (int i = 1; i <= 829; ++i) {
    std::snprintf(line, sizeof line, "Key%d;L10;text %d", i, i);
    ASSERT_TRUE(table.parseLine(line)) << i;
  }
  // With the table full there is no free index to report, hence -1, and the next line must be
  // refused.
  EXPECT_EQ(table.firstFree(), -1);
  EXPECT_FALSE(table.parseLine("Key830;L10;one too many"));
  EXPECT_STREQ(table.getMenuString("Key830"), kMenuStringMissing);
  EXPECT_STREQ(table.getMenuString("Key829"), "text 829");
  EXPECT_EQ(table.findKey("Key1"), 1);
  EXPECT_EQ(table.findKey("Key829"), 829);
}

TEST_F(MenuStringTableTest, ReturnedPointersStayPutAndHashedLookupAgreesWithTheScan) {
  char line[64];
  for (int i = 1; i <= 400; ++i) {
    std::snprintf(line, sizeof line, "K%d;R6;%d", i, i);
    ASSERT_TRUE(table.parseLine(line));
  }
  // Taken when 400 entries are in. The 429 lines added below must not move it: EXPECT_EQ on two
  // char pointers compares addresses, while EXPECT_STREQ compares the characters.
  const char* first = table.getMenuString("K7");
  for (int i = 401; i <= 829; ++i) {
    std::snprintf(line, sizeof line, "K%d;R6;%d", i, i);
    ASSERT_TRUE(table.parseLine(line));
  }
  EXPECT_EQ(table.getMenuString("K7"), first);
  EXPECT_STREQ(first, "     7");
  for (int i = 1; i <= 829; ++i) {
    std::snprintf(line, sizeof line, "K%d", i);
    // The linear scan serves as the reference for findKey, and a full table is where the two have
    // the most keys to disagree on.
    ASSERT_EQ(table.findKey(line), table.findKeyLinear(line)) << line;
  }
}

TEST_F(MenuStringTableTest, SetLayoutChecksIndexAndWidth) {
  ASSERT_TRUE(table.parseLine("Key;L10;abc"));
  // Replaces the layout that came with the line: L10 becomes R5, so "abc" gets two spaces in
  // front.
  EXPECT_TRUE(table.setLayout(1, kAlignRight, 5));
  EXPECT_STREQ(table.getMenuString("Key"), "  abc");
  // Valid indices run from 1 to 829, and the widths 258 and -1 fall just outside what is accepted.
  EXPECT_FALSE(table.setLayout(0, kAlignLeft, 5));
  EXPECT_FALSE(table.setLayout(830, kAlignLeft, 5));
  EXPECT_FALSE(table.setLayout(1, kAlignLeft, 258));
  EXPECT_FALSE(table.setLayout(1, kAlignLeft, -1));
  // The alignment is not checked when it is set. A value that is no known alignment shows up at
  // lookup as "Unknown", which is not cut to the width of 5.
  EXPECT_TRUE(table.setLayout(1, 7, 5));
  EXPECT_STREQ(table.getMenuString("Key"), "Unknown");
}

TEST_F(MenuStringTableTest, ClearFreesEveryEntry) {
  ASSERT_TRUE(table.parseLine("Key;L10;abc"));
  table.clear();
  EXPECT_EQ(table.firstFree(), 1);
  EXPECT_STREQ(table.getMenuString("Key"), kMenuStringMissing);
  // The key must be forgotten along with the entry, or this line would be refused as a duplicate.
  EXPECT_TRUE(table.parseLine("Key;L10;again"));
  EXPECT_STREQ(table.getMenuString("Key"), "again");
}

TEST_F(MenuStringTableTest, LoadsATextFileLikeTheLoader) {
  // Mixes all three line ends (CR LF, LF and a lone CR) and leaves the last line without one. Four
  // lines count: First, Second, Third and Point. The comment line has a valid shape, so it is the
  // '#' that keeps it out.
  const std::string text =
      "# comment;L10;not a text\r\n"
      "\r\n"
      "First;L10;one\r\n"
      "Second;C5;two\n"
      "\n\n"
      "Third;R5;three\r"
      "Bad;X5;refused\r\n"
      "First;L10;duplicate\r\n"
      "Point;L10;1.5 laps";
  EXPECT_EQ(loadMenuStringText(table, text), 4);
  EXPECT_STREQ(table.getMenuString("First"), "one");
  EXPECT_STREQ(table.getMenuString("Second"), " two ");
  EXPECT_STREQ(table.getMenuString("Third"), "three");
  EXPECT_STREQ(table.getMenuString("Point"), "1.5 laps");
  EXPECT_STREQ(table.getMenuString("# comment"), kMenuStringMissing);
  // Loading the same file again adds nothing.
  EXPECT_EQ(loadMenuStringText(table, text), 0);
}

TEST(SampleTextTable, EveryLineIsStoredAndKeysAreUnique) {
  MenuStringTable table;
  std::set<std::string> keys;
  int textLines = 0;
  const std::vector<const char*> lines = samplegen::sampleTextLines();
  for (const char* line : lines) {
    if (line[0] == '#') continue;
    ++textLines;
    EXPECT_TRUE(table.parseLine(line)) << line;
    std::string text(line);
    // insert reports false for a key already in the set, which names the repeated line directly.
    EXPECT_TRUE(keys.insert(text.substr(0, text.find(';'))).second) << line;
  }
  // The same table as one text must bring no new key, so nothing is added to what the single lines
  // stored.
  EXPECT_EQ(loadMenuStringText(table, samplegen::sampleTextTable()), 0);
  EXPECT_EQ(table.storedCount(), textLines);
}

}  // namespace
