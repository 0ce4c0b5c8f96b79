/*
 * Looks countries up in both directions, from a code or a name to an index and from an index back,
 * with index 0 as the answer for no match.
 */
#include "game/net/country_table.h"

#include <gtest/gtest.h>

namespace {

TEST(CountryTableTest, CodesNamesAndDefaults) {
  CountryTable table;
  table.fill();
  const struct {
    // Codes match whole and by case: "SE" gives 202, but "se" and "SEX" give 0.
    const char* code;
    uint8_t index;
  } codes[] = {{"AF", 8}, {"SE", 202}, {"ZW", 236}, {"se", 0}, {"", 0}, {"0", 0}, {"SEX", 0}, {"--", 0}};
  for (const auto& c : codes) EXPECT_EQ(table.indexOfCode(c.code), c.index) << c.code;
  EXPECT_EQ(table.indexOfCode(nullptr), 0);
  EXPECT_STREQ(table.name(0), "unknown country");
  EXPECT_STREQ(table.name(7), "unknown country");
  EXPECT_STREQ(table.name(255), "unknown country");
  // Index 237, one past "ZW", has an empty name and not the unknown text.
  EXPECT_STREQ(table.name(237), "");
  EXPECT_STREQ(table.name(8), "Afghanistan");
  EXPECT_STREQ(table.name(202), "Sweden");
  EXPECT_STREQ(table.name(table.indexOfCode("HN")), "Honduras ");
  EXPECT_STREQ(table.code(0), "--");
  EXPECT_STREQ(table.code(255), "--");
  EXPECT_STREQ(table.code(236), "ZW");
  EXPECT_EQ(table.indexOfName("United Kingdom"), table.indexOfCode("GB"));
  EXPECT_EQ(table.indexOfName(""), 0);
  initCountryTable();
  EXPECT_STREQ(gCountryTable.name(202), "Sweden");
}

}  // namespace
