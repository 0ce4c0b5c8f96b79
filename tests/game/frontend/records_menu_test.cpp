// The records menu over highscore files written by races: the venue rows filled from the level table,
// the lists and the own line, the venue kept in step on both tabs, the lap-count row, the scroll
// position kept over frames, and the way back.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/records_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/race/highscore_files.h"
#include "game/settings/menu_string_table.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace {

using front_end_test::playedSounds;
using front_end_test::SingleRaceMenus;

// Drives the lap-time and race-time records pages without drawing them, through their tab
// handlers' updates and simulated row clicks, and reads back the list, the own line and what the
// handlers store. Records go in through InsertHighscore before frame(), which updates both pages
// and so brings them into the lists. A click through choose() refills the clicked page's list at
// once, while the other page's list is read after the next frame.
class RecordsPages : public SingleRaceMenus {
 protected:
  static MenuPage* lapPage() { return recordsLapTimePage(); }
  static MenuPage* racePage() { return recordsRaceTimePage(); }
  static ConfigOption* row(MenuPage* page, int16_t n) { return recordsTerminal(page)->FindOption(n); }
  static ScrollTextTerminal* list(MenuPage* page) { return recordsList(page); }
  static std::string line(MenuPage* page, int16_t n) { return list(page)->GetLine(n)->text(); }
  static std::string own(MenuPage* page) { return recordsOwnLine(page)->Text(); }
  static void frame() {
    gRecordsLapTimeTabHandler.update(lapPage());
    gRecordsRaceTimeTabHandler.update(racePage());
  }
  // The player picks choice `choice` of row `n` on the page with a click.
  static void choose(MenuPage* page, MenuControlHandler* handler, int16_t n, int16_t choice) {
    // The choice and the row must be in place before the event, because handleEvent is told only
    // which control was clicked, not which row or choice.
    ConfigTerminal* t = recordsTerminal(page);
    t->FindOption(n)->Select(choice);
    t->selectedRow = n;
    handler->handleEvent(page, kRecordsTerminal, true, 160);
  }
};

TEST_F(RecordsPages, AVenueWithoutRecordsShowsAnEmptyListAndABlankOwnLine) {
  frame();
  ConfigOption* venues = row(lapPage(), 0);
  ASSERT_EQ(venues->choiceCount, 3);
  // The row shows a localized name; passing true turns it back into the venue's key.
  EXPECT_STREQ(venueKeyFromName(venues->SelectedText(), true), "Bear Junction");
  EXPECT_EQ(list(lapPage())->lineCount, 0);
  EXPECT_EQ(list(racePage())->lineCount, 0);
  EXPECT_EQ(own(lapPage()), std::string(kHighscoreBlankLine, ' '));
  EXPECT_EQ(recordsOwnLine(lapPage())->editFocus, 0);
}

TEST_F(RecordsPages, ListsShowTheRaceTimesAndLapsWithTheOwnLine) {
  // Skier has the faster lap (26.5 against 27.0) but the slower race (83.456 against 80.0), so the
  // two pages must put different riders first.
  InsertHighscore("Skier", "Bear Junction", 0, 3, 0, 0, 83.456f, 26.5f, 0, 1);
  InsertHighscore("Other", "Bear Junction", 0, 3, 0, 0, 80.0f, 27.0f, 0, 2);
  InsertHighscore("Other", "Bear Junction", 0, 5, 0, 0, 140.0f, 27.0f, 0, 2);
  frame();
  // Three records went in, yet Other's two, with the same 27.0 lap, take one line here.
  ASSERT_EQ(list(lapPage())->lineCount, 2);
  EXPECT_EQ(line(lapPage(), 0).substr(0, 9), " 1. Skier");
  EXPECT_EQ(line(lapPage(), 0).substr(43), "00'26\"50");
  // The own line has four blanks where a list line has its rank.
  EXPECT_EQ(own(lapPage()).substr(0, 9), "    Skier");
  ASSERT_EQ(list(racePage())->lineCount, 2);  // 3 laps, the training lap count
  EXPECT_EQ(line(racePage(), 0).substr(0, 9), " 1. Other");
  // Hundredths are cut, not rounded: 83.456 s is 1 minute 23.456 s and ends in 45.
  EXPECT_EQ(own(racePage()).substr(43), "01'23\"45");
  // The lap-count row: 5 laps.
  choose(racePage(), &gRecordsRaceTimeHandler, 1, 2);
  EXPECT_EQ(gRecordsRaceTimeHandler.laps, 5);
  ASSERT_EQ(list(racePage())->lineCount, 1);
  // Only Other has a five-lap record, so Skier's own line goes blank.
  EXPECT_EQ(own(racePage()), std::string(kHighscoreBlankLine, ' '));
  // A refill that fell back to three laps would show two lines again.
  frame();
  EXPECT_EQ(list(racePage())->lineCount, 1) << "the next frame keeps the lap count";
}

TEST_F(RecordsPages, AVenueChosenOnOneTabIsChosenOnTheOther) {
  InsertHighscore("Skier", "Lake Rush", 0, 3, 0, 0, 90.0f, 29.0f, 0, 1);
  frame();
  choose(lapPage(), &gRecordsLapTimeHandler, 0, 2);
  // The other tab's row moves within the click itself, before any further frame.
  EXPECT_EQ(row(racePage(), 0)->selected, 2);
  EXPECT_STREQ(gRecordsLapTimeHandler.venue, "Lake Rush");
  EXPECT_EQ(list(lapPage())->lineCount, 1);
  frame();
  EXPECT_EQ(list(racePage())->lineCount, 1);
  choose(racePage(), &gRecordsRaceTimeHandler, 0, 1);
  EXPECT_EQ(row(lapPage(), 0)->selected, 1);
  // The records pages never change the training venue.
  EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
}

TEST_F(RecordsPages, AScrolledListStaysScrolledUntilTheVenueChanges) {
  for (int i = 0; i < 40; ++i) {
    const std::string rider = "Rider" + std::to_string(i);
    InsertHighscore(rider.c_str(), "Bear Junction", 0, 3, 0, 0, 100.0f + i, 30.0f + i * 0.1f, 0, 1);
  }
  frame();
  ScrollTextTerminal* laps = list(lapPage());
  ASSERT_EQ(laps->lineCount, 40);
  // The list must be longer than its window, or there would be nothing to scroll.
  ASSERT_LT(laps->visibleCount, 40);
  laps->firstVisible = 12;
  laps->selected = 14;
  frame();
  frame();
  EXPECT_EQ(laps->firstVisible, 12);
  EXPECT_EQ(laps->selected, 14);
  choose(lapPage(), &gRecordsLapTimeHandler, 0, 1);
  // A new venue starts at the top with no line selected, which is -1.
  EXPECT_EQ(laps->firstVisible, 0);
  EXPECT_EQ(laps->selected, -1);
}

TEST_F(RecordsPages, BackReturnsToTheMainMenusRecordsRow) {
  gGameScreen = 8;
  // Emptied so that the comparison below sees only the sound of this click.
  playedSounds().clear();
  gRecordsRaceTimeHandler.handleEvent(racePage(), kRecordsBack, true, 160);
  EXPECT_EQ(gGameScreen, 1);
  EXPECT_EQ(gGameSubPage, 5);
  EXPECT_EQ(gGameRow, 5);
  EXPECT_EQ(playedSounds(), std::vector<int>{89});
}

}  // namespace
