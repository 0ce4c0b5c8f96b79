/*
 * Fills a lobby entry by initDefault or init, formats it into the caller's buffers and compares
 * the texts, then reads back the setters' results and the cleared flags.
 */
#include "game/net/lobby_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LobbyEntry, DefaultEntryLineAndStatusWords) {
  LobbyEntry e;
  e.initDefault("Frost");
  EXPECT_EQ(e.isUsed(), 1);
  EXPECT_EQ(e.id(), -1);
  char line[300];
  e.formatLine(3, line, sizeof line);
  EXPECT_STREQ(line, "3 Frost (N/A, N/A, N/A)");

  // Statuses 0 and 3 lie just outside the two named ones, so both edges of the range must give the
  // fallback text.
  const struct {
    int32_t status;
    const char* text;
  } cases[] = {{0, "7 UNKNOWN STATUS (OUTSIDE?)"}, {1, "7 Join"}, {2, "7 Chat"}, {3, "7 UNKNOWN STATUS (OUTSIDE?)"}};
  for (const auto& c : cases) {
    e.status = c.status;
    e.formatStatus(7, line, sizeof line);
    EXPECT_STREQ(line, c.text);
  }
  // The loop leaves status at 3, so the zero below can come only from clearAll.
  e.clearAll();
  EXPECT_EQ(e.isUsed(), 0);
  EXPECT_EQ(e.status, 0);
}

TEST(LobbyEntry, InitKeepsFieldOrderAndCutsLongTexts) {
  LobbyEntry e;
  const std::string longName(80, 'n');
  e.init(42, "a", "b", longName.c_str(), "fourth", "fifth", "sixth", 9);
  EXPECT_EQ(e.id(), 42);
  EXPECT_EQ(e.value(), 9);
  EXPECT_EQ(std::string(e.nameText()), longName.substr(0, 63));
  EXPECT_STREQ(e.firstText, "a");
  EXPECT_STREQ(e.secondText, "b");
  char line[300];
  e.formatLine(-1, line, sizeof line);
  // The last three texts print in reverse order of init's arguments, and the 80-letter name keeps
  // 63.
  EXPECT_EQ(std::string(line), "-1 " + longName.substr(0, 63) + " (sixth, fifth, fourth)");
  char small[8];
  e.formatLine(1, small, sizeof small);  // cut to the caller's buffer
  EXPECT_STREQ(small, "1 nnnnn");

  EXPECT_EQ(e.setValue(-5), -5);
  EXPECT_EQ(e.setUsed(0), 0);
  EXPECT_EQ(e.setUsed(1), 1);
  e.clearUsed();
  EXPECT_EQ(e.isUsed(), 0);
}

}  // namespace
