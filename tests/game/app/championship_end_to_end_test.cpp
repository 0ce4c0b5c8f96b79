// A championship on the real program and the sample game root, by mouse clicks: the main page's
// season chooser (a setting beyond the seasons, a locked season, a season missing a circuit), continue
// and retire without a saved season, then the easy season: its first race driven against computer
// riders on their recorded laps, the result and standings pages (their lines whole on the screen), the
// save dialog and the user file, the main page's saved-season line and continue after a retire; the
// other five rounds with scripted results and their unlock messages; the season's end; a failed
// qualification in the medium season; and the hard season's last round.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_state.h"
#include "game/race/race_time_text.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "engine/base/game_clock.h"
#include "game/shell/frame_clock.h"
#include "game/world/data_archives.h"
#include "platform/paths.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = platform::scan;

UserChampionshipProgress& user() { return *gChampionshipSet.getUserProgress(); }
const ChampionshipProgress& current() { return *user().getCurrentChampionship(); }

template <typename Control = AbstractControl>
Control* control(Menu* const& menu, uint16_t key) {
  return dynamic_cast<Control*>(champControl(menu, key));
}

std::vector<std::string> lines(const ScrollTextTerminal* list) {
  std::vector<std::string> out;
  for (int16_t i = 0; list != nullptr && i < list->lineCount; ++i) out.emplace_back(list->GetLine(i)->text());
  return out;
}
std::vector<std::string> mainDescription() { return lines(control<ScrollTextTerminal>(gChampMainMenu, kChampMainDescription)); }
std::vector<std::string> totalStatus() { return lines(control<ScrollTextTerminal>(gChampTotalMenu, kChampTotalStatus)); }
int32_t buttonState(Menu* const& menu, uint16_t key) { return control<OverlayButton>(menu, key)->state; }

// Every line of a page's list shows whole on the screen (the lines end in their numbers' last digits); the
// lines stand two text rows apart when the list is double spaced.
void expectListShown(Menu* const& menu, uint16_t key) {
  const ScrollTextTerminal* list = control<ScrollTextTerminal>(menu, key);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->lineCount, 0);
  const menu_testing::Frame frame = menu_testing::presentedFrame();
  for (int16_t i = 0; i < list->lineCount && i < list->visibleCount; ++i) {
    std::string line = list->GetLine(i)->text();
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(menu_testing::shownOnFrame(frame, list->port, i * (list->doubleSpacing ? 2 : 1), line), line) << "list " << key;
  }
}
std::string text(const char* key) { return getMenuString(key); }
std::string nextRow(int16_t row) {
  return control<ConfigTerminal>(gChampNextMenu, kChampNextTerminal)->FindOption(row)->SelectedText();
}

template <typename Find>
void clickOn(MenuScript& s, Find find) {
  s.then([find] {
    const AbstractControl* c = find();
    if (c == nullptr) {
      ADD_FAILURE() << "no control to click";
      return;
    }
    platform::input_testing::pushMouseMotion(c->x + c->width / 2 - gMenuPointer.x, c->y + c->height / 2 - gMenuPointer.y);
  }, 1).wait(1);
  s.click();
}

// The select key on a page's control, as its handler receives it.
void pressButton(Menu* menu, uint16_t key) {
  MenuPage* page = menu->findPage(0);
  for (int16_t i = 0; i < page->capacity; ++i) {
    if (page->entries[i].key == key) page->entries[i].handler->handleEvent(page, key, true, kKeyCodeEnter);
  }
}

// One click on the season row (each steps the choice on; the terminal takes one step per 300 ms).
void clickSeasonRow(MenuScript& s) {
  s.then([] {
    const ConfigTerminal* t = control<ConfigTerminal>(gChampMainMenu, kChampMainSeason);
    platform::input_testing::pushMouseMotion(t->port.screenX + 24 - gMenuPointer.x, t->port.screenY + 2 - gMenuPointer.y);
  }, 1).wait(1);
  s.then([] { platform::input_testing::pushMouseButton(1, true); }, 1);
  s.then([] { platform::input_testing::pushMouseButton(1, false); }, 12);
}

// The race end of a round without driving it: every row's result, the user at `userPlace`, and the
// two pages filled, as the race end leaves them.
void scriptedRound(int userPlace) {
  ChampionshipStandings* s = user().getCurrentChampionship()->getStandings();
  std::vector<std::string> others;
  for (int n = 1; n <= s->count(); ++n) {
    if (std::strcmp(s->row(n)->name, user().userName) != 0) others.emplace_back(s->row(n)->name);
  }
  int place = 1;
  for (const std::string& name : others) {
    if (place == userPlace) ++place;
    user().recordRaceResult(name.c_str(), place++, 70.0f);
  }
  user().recordRaceResult(user().userName, userPlace, 60.0f);
  fillChampTotalPage();
  gGameScreen = 11;
}

std::vector<std::string> unlockLines(const std::vector<int>& venues) {
  std::vector<std::string> out;
  for (int v : venues) {
    out.push_back(text("ChampScoreUnlockedCircuit") + " " +
                  (v == 9 ? std::string("Lumber Run") : std::string(kLocalizationError)));
    out.emplace_back("");
  }
  return out;
}

std::vector<std::string> texts(const char* prefix, int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(text((prefix + std::to_string(i)).c_str()));
  return out;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

using ChampionshipEndToEnd = MenuProgram;

TEST_F(ChampionshipEndToEnd, SeasonsFromTheMainPageThroughARaceToTheHardSeasonsEnd) {
  writeConfig(std::string(program_test::kSmallestScreen) + "champ_season 9\n");
  const std::string broken = "season_description_text Hidden.\r\nrace_circuit_name Nowhere Pass\r\nrace_end\r\n";
  ASSERT_TRUE(platform::createFolder(".\\Championships"));
  ASSERT_TRUE(platform::writeWholeFile(".\\Championships\\Broken Trail.txt", broken.data(), broken.size()));
  static race_testing::RaceAutopilot* autopilot = nullptr;
  race_testing::RaceAutopilot pilot;
  autopilot = &pilot;
  static int32_t progressBefore[2];

  MenuScript s;
  s.wait(3);
  clickOn(s, [] { return gMainMenu->findPage(0)->findControl(0); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 9);
    ASSERT_EQ(gChampionshipSet.count(), 5);
    EXPECT_EQ(gGameSettings.champ_season, 0) << "a chosen season beyond the seasons";
    EXPECT_EQ(mainDescription(), (std::vector<std::string>{"Six short races on the home hills.",
                                                           "Finish in the top four to go on."}));
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainStart), 0);
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainContinue), 1);
    EXPECT_EQ(lines(control<ScrollTextTerminal>(gChampMainMenu, kChampMainStatus)),
              std::vector<std::string>{text("ChampMainNoGameSaved")});
  });
  // The medium season is locked until the 440 sled is won; start does nothing.
  clickSeasonRow(s);
  s.check([] {
    EXPECT_EQ(gGameSettings.champ_season, 1);
    EXPECT_EQ(mainDescription(), std::vector<std::string>{text("ChampTermSeasonLocked")});
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainStart), 1);
  });
  // (A disabled button takes no click: its select arrives as the handler's event.)
  s.then([] { pressButton(gChampMainMenu, kChampMainStart); });
  s.wait(1).check([] { EXPECT_EQ(gGameScreen, 9) << "a locked season does not start"; });
  // The user's season naming a missing circuit shows only that.
  for (int i = 0; i < 3; ++i) clickSeasonRow(s);
  s.check([] {
    EXPECT_EQ(gGameSettings.champ_season, 4);
    EXPECT_EQ(mainDescription(), std::vector<std::string>{text("ChampTermSeasonCircuitMissing")});
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainStart), 1);
  });
  clickSeasonRow(s);
  // Continue without a saved season: the current progress; retire leaves it as it was.
  s.check([] {
    EXPECT_EQ(gGameSettings.champ_season, 0);
    progressBefore[0] = current().getRaceIndex();
    progressBefore[1] = current().getStandings()->count();
  });
  s.then([] { pressButton(gChampMainMenu, kChampMainContinue); });
  s.wait(1).check([] {
    EXPECT_EQ(gGameScreen, 10);
    EXPECT_EQ(nextRow(kChampRowRound), "1/6");
  });
  clickOn(s, [] { return control(gChampNextMenu, kChampNextRetire); });
  s.wait(1).check([] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogChampRetire);
  });
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 9);
    EXPECT_EQ(current().getRaceIndex(), progressBefore[0]);
    EXPECT_EQ(current().getStandings()->count(), progressBefore[1]);
  });

  // Start the easy season: the next race's page and its sled set-up.
  clickOn(s, [] { return control(gChampMainMenu, kChampMainStart); });
  s.wait(1).check([] {
    ASSERT_EQ(gGameScreen, 10);
    EXPECT_EQ(current().getStandings()->count(), 4);
    EXPECT_EQ(nextRow(kChampRowVenue), "Bear Junction");
    EXPECT_EQ(nextRow(kChampRowDuration), text("TrainingSetup1Laps"));
    EXPECT_EQ(nextRow(kChampRowWeather), text("TrainingSetupWeatherNone"));
    EXPECT_EQ(nextRow(kChampRowRound), "1/6");
    EXPECT_EQ(gSledTuning.getModel(), 1) << "the race's sled preset";
    EXPECT_EQ(nextRow(kChampRowTuning), text("TuningDflt600"));
  });
  // The race: computer riders named from the standings, on their recorded laps.
  clickOn(s, [] { return control(gChampNextMenu, kChampNextStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30).check([] {
    EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bear Junction");
    int racers = 0;
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      ++racers;
      if (r == gLocalPlayer) continue;
      EXPECT_STREQ(r->name, current().getStandings()->findRider(r->slot)->name);
      ASSERT_NE(r->runRecorder, nullptr);
      EXPECT_GT(r->runRecorder->runEndTime, 0.0f) << r->name << " rides a recorded lap";
    }
    EXPECT_EQ(racers, 4);
  });
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(1.0 / 30.0);
  s.press(scan::kSpace);
  s.until([] { return gLocalPlayer != nullptr && gLocalPlayer->finished != 0; }, 30 * 120,
          [] { autopilot->step(gLocalPlayer); });
  s.check([] { autopilot->release(); });
  s.until([] { return gGameScreen == 12; }, 30 * 15).wait(2).check([] {
    EXPECT_EQ(gRaceRunning, 0);
    const auto result = lines(control<ScrollTextTerminal>(gChampResultMenu, kChampResultLines));
    ASSERT_EQ(result.size(), 4u);
    const int points[] = {12, 8, 6, 4};
    for (int i = 0; i < 4; ++i) {
      char head[8];
      std::snprintf(head, sizeof head, "  %d  ", i + 1);
      EXPECT_EQ(result[i].substr(0, 5), head);
      EXPECT_EQ(result[i].substr(22, 1), "0") << "the race style";
      char tail[16];
      std::snprintf(tail, sizeof tail, " %7d", points[i]);
      EXPECT_EQ(result[i].substr(result[i].size() - 8), tail) << result[i];
      const std::string name = result[i].substr(5, 16);
      const int row = current().getStandings()->findRowIndex(name.substr(0, name.find_last_not_of(' ') + 1).c_str());
      ASSERT_GT(row, 0) << name;
      EXPECT_EQ(current().getStandings()->row(row)->points, points[i]);
    }
    expectListShown(gChampResultMenu, kChampResultLines);
  });
  clickOn(s, [] { return control(gChampResultMenu, kChampResultContinue); });
  s.wait(1).check([] {
    EXPECT_EQ(gGameScreen, 11);
    EXPECT_EQ(lines(control<ScrollTextTerminal>(gChampTotalMenu, kChampTotalStandings)).size(), 4u);
    EXPECT_EQ(totalStatus(), texts("ChampStatusQualified", 3));
    expectListShown(gChampTotalMenu, kChampTotalStandings);
  });
  // The first race is a save point: yes writes the user file.
  clickOn(s, [] { return control(gChampTotalMenu, kChampTotalContinue); });
  s.wait(1).check([] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogChampSave);
  });
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gGameScreen, 10);
    EXPECT_EQ(nextRow(kChampRowRound), "2/6");
    EXPECT_TRUE(user().hasSavedSlot(0));
    EXPECT_TRUE(platform::fileExists(userProgressFileName(gGameSettings.player_name)));
  });
  // Retired to the main page: the saved season's line shows, and continue (enabled) takes it up.
  clickOn(s, [] { return control(gChampNextMenu, kChampNextRetire); });
  s.wait(1);
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 9);
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainContinue), 0);
    const auto status = lines(control<ScrollTextTerminal>(gChampMainMenu, kChampMainStatus));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].substr(0, 16), "Lumber Run (2/6)") << status[0];
    expectListShown(gChampMainMenu, kChampMainStatus);
  });
  clickOn(s, [] { return control(gChampMainMenu, kChampMainContinue); });
  s.wait(1).check([] {
    EXPECT_EQ(gGameScreen, 10);
    EXPECT_EQ(nextRow(kChampRowRound), "2/6");
  });

  // Rounds 2 to 6 with scripted results; continue answers the save dialog of round 4 with no.
  static const std::vector<int> kUnlocked[] = {{}, {9}, {}, {5}, {}, {}};
  for (int round = 1; round < 6; ++round) {
    s.check([] { scriptedRound(1); });
    s.wait(1).check([round] {
      SCOPED_TRACE(round);
      if (round == 5) {
        EXPECT_EQ(totalStatus(), joined({texts("ChampStatusComplete", 3), {""}, unlockLines({4}),
                                         {text("ChampScoreSeasonMedium"), "", text("ChampScoreSled440"), ""}}));
        EXPECT_EQ(gGameSettings.champ_season, 1);
      } else {
        EXPECT_EQ(totalStatus(), joined({texts("ChampStatusQualified", 3), unlockLines(kUnlocked[round])}));
      }
    });
    clickOn(s, [] { return control(gChampTotalMenu, kChampTotalContinue); });
    if (round == 3) {
      s.wait(1).check([] { ASSERT_NE(gCurrentDialog, nullptr); });
      clickOn(s, [] { return gDialogNoButton; });
    }
    s.wait(1);
  }
  s.check([] {
    EXPECT_EQ(gGameScreen, 9) << "the season's end";
    EXPECT_EQ(gGameSettings.champ_season, 1);
    EXPECT_TRUE(user().isSledUnlocked(0, false));
    EXPECT_TRUE(user().isVenueUnlocked(4, false));
    EXPECT_EQ(buttonState(gChampMainMenu, kChampMainStart), 0) << "the medium season is open";
  });

  // The medium season: last place in its first round does not qualify.
  clickOn(s, [] { return control(gChampMainMenu, kChampMainStart); });
  s.wait(1).check([] {
    ASSERT_EQ(gGameScreen, 10);
    EXPECT_EQ(current().getChampionshipIndex(), 1);
    scriptedRound(5);
  });
  s.wait(1).check([] { EXPECT_EQ(totalStatus(), texts("ChampStatusNotQualified", 3)); });
  clickOn(s, [] { return control(gChampTotalMenu, kChampTotalContinue); });
  s.wait(1).check([] { EXPECT_EQ(gGameScreen, 9); });

  // The hard season's last round (its sled won, its first eleven rounds taken as driven).
  s.check([] {
    user().sledUnlocked[2] = 1;
    gGameSettings.champ_season = 2;
    refreshChampMainPage();
  });
  clickOn(s, [] { return control(gChampMainMenu, kChampMainStart); });
  s.wait(1).check([] {
    ASSERT_EQ(gGameScreen, 10);
    user().getCurrentChampionship()->setRaceIndex(11);
    scriptedRound(1);
  });
  s.wait(1).check([] {
    std::vector<std::string> circuit16 = unlockLines({16});
    EXPECT_EQ(totalStatus(), joined({texts("ChampStatusComplete", 3), {""}, unlockLines({7, 17, 0}), circuit16,
                                     {text("ChampScoreSeasonAll"), ""}, texts("ChampCheat", 5), {""},
                                     texts("ChampGoOnline", 3)}));
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 30 * 300), 0);
  autopilot = nullptr;
}

}  // namespace
