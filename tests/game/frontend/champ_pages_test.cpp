// The championship standings page's status: qualification, the season's end, and which unlock
// messages a round shows (only what the player has not yet won; a season won opens the next).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/text_controls.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

// Builds a front end with three identical twelve-race championships and a user named Pat, then
// checks what the championship total page shows after a round. The test sets the record directly
// (flags won, season, race index), records a result for each of the three riders, and calls the
// page's fill function. It then reads the line counts and the season setting. The championship
// set, the user record and the settings are globals, so teardown clears the set and resets the
// record.
class ChampPages : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so this check keeps
    // the rest from running on a half-built front end.
    if (HasFatalFailure()) return;
    gChampionshipSet.clear();
    std::string twelve = "ai_name Ann\nai_name Bob\nnumber_of_riders 2\n";
    // Place 2 is needed to qualify and three riders race, so only a third place fails.
    for (int k = 0; k < 12; ++k) twelve += "race_qualify_position 2\nrace_end\n";
    for (const char* name : {"Easy", "Medium", "Hard"}) gChampionshipSet.addDefinition(twelve.c_str(), name, 0);
    createChampMenus();
    resetUserProgress();
    std::strcpy(gChampionshipSet.getUserProgress()->userName, "Pat");
  }
  void TearDown() override {
    deleteChampMenus();
    gChampionshipSet.clear();
    resetUserProgress();
    FrontEndFixture::TearDown();
  }
};

TEST_F(ChampPages, StatusShowsOnlyWhatIsStillToWin) {
  struct Case {
    const char* what;
    int season, round;
    int userPlace;
    std::vector<int> wonVenues;
    std::vector<int> wonSleds;
    bool tuningWon;
    int lines;
    int seasonStep;
  };
  // The sums in the lines column add up blocks of messages. Easy round 6 gives 3 + 2 + 2 + 2 = 9
  // lines and moves the season on by 1; with sled 0 already won, 3 + 2 remain and the season
  // stays.
  const Case cases[] = {
      {"easy round 2", 0, 1, 1, {}, {}, false, 3 + 2, 0},
      {"easy round 2, its circuit won before", 0, 1, 1, {9}, {}, false, 3, 0},
      {"easy round 6", 0, 5, 1, {}, {}, false, 3 + 2 + 2 + 2, 1},
      {"easy round 6, the 440 won before", 0, 5, 1, {}, {0}, false, 3 + 2, 0},
      {"medium round 9", 1, 8, 1, {}, {}, false, 3 + 2 + 2 + 2 + 2, 1},
      {"medium round 9, sled and tuning won", 1, 8, 1, {}, {2}, true, 3 + 2, 0},
      {"hard last round", 2, 11, 1, {}, {}, false, 4 + 6 + 2 + 2 + 5 + 1 + 3, 1},
      {"hard last round, circuits 7 and 16 won", 2, 11, 1, {7, 16}, {}, false, 4 + 4 + 5 + 1 + 3, 0},
      {"not qualified", 0, 1, 3, {}, {}, false, 3, 0},
      {"not qualified in the last round", 2, 11, 3, {}, {}, false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserChampionshipProgress& p = *gChampionshipSet.getUserProgress();
    p.setDefaults();
    for (int v : c.wonVenues) p.venueUnlocked[v] = 1;
    for (int m : c.wonSleds) p.sledUnlocked[m] = 1;
    p.tuningUnlocked = c.tuningWon ? 1 : 0;
    p.startChampionship(c.season);
    p.getCurrentChampionship()->setRaceIndex(c.round);
    int place = 1;
    for (const char* rider : {"Ann", "Bob"}) {
      // Leaves the user's place free: with Pat first, Ann and Bob get 2 and 3; with Pat third,
      // they get 1 and 2.
      if (place == c.userPlace) ++place;
      p.recordRaceResult(rider, place++, 50.0f);
    }
    p.recordRaceResult("Pat", c.userPlace, 40.0f);
    gGameSettings.champ_season = c.season;
    fillChampTotalPage();
    const auto* status = dynamic_cast<ScrollTextTerminal*>(champControl(gChampTotalMenu, kChampTotalStatus));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->lineCount, c.lines);
    EXPECT_EQ(gGameSettings.champ_season, c.season + c.seasonStep);
    const auto* standings = dynamic_cast<ScrollTextTerminal*>(champControl(gChampTotalMenu, kChampTotalStandings));
    ASSERT_EQ(standings->lineCount, 3);
    EXPECT_EQ(std::string(standings->GetLine(0)->text()).substr(0, 8), c.userPlace == 1 ? "  1  Pat" : "  1  Ann");
  }
}

}  // namespace
