// A single race's records and its saved game through the real program on the sample game root, by
// mouse and keyboard events: a one-lap race on Bear Junction without computer riders, restarted from
// the in-race menu a few seconds after its start and then ridden to the finish; on the results table
// the race is saved (the save button goes), and the venue's best race holds the run on the race clock,
// its last gate at the race's time; the main menu's records button: the lap-time page lists the race's
// best lap and the race-time page (one lap) its race time, both as the player's own line too and as the
// results table showed them; the single-play page's opponents are then set to the ghost; the
// saved-games menu lists the race by its venue's localized name and loads it by its file: the replay
// is the race that was saved (its one racer with the name, team, sled and colours it raced with, the
// poses recorded after the restart and nothing of the attempt before it, drawn frame by frame where
// the file has them) and finishes in the race's time; it begins, as every race, with the wait on the
// start line that the space bar ends with the countdown, and 5 s after its RACE OVER it plays again
// from the countdown; leaving it through the in-race menu returns to
// the saved-games menu. The ghost race then started from the single-play page: the ghost finishes in
// the race's time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>
#include <string>
#include <utility>

#include "engine/base/game_clock.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/results_table.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/venue_names.h"
#include "game/race/replay_store.h"
#include "platform/paths.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/race/highscore_files.h"
#include "game/race/race_time_text.h"
#include "game/race/replay_playback.h"
#include "game/race/run_record_codec.h"
#include "game/race/teams.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/pose_transform.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/single_play_clicks.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
using menu_testing::clickOn;
namespace scan = platform::scan;

AbstractControl* mainButton(uint16_t key) {
  return gMainMenu != nullptr ? gMainMenu->findPage(0)->findControl(key) : nullptr;
}

std::string timeText(float seconds) {
  char text[16];
  FormatHighscoreTime(seconds, text, sizeof text);
  return text;
}

// What a racer looks like: its name, and the team, sled model, sled colour and skin set its team
// member gave it.
struct Look {
  std::string name;
  int32_t team = -1, model = -1, skin = -1, skinSet = -1;
  bool operator==(const Look&) const = default;
};
Look lookOf(const GameObject* r) {
  Look l;
  l.name = r->name;
  if (const TeamMember* m = r->teamMember) {
    l.team = m->team() != nullptr ? m->team()->index() : -1;
    l.model = m->sledModel;
    l.skin = m->skin;
    l.skinSet = m->skinSets[m->sledModel >= 0 && m->sledModel <= 2 ? m->sledModel : 0];
  }
  return l;
}
std::ostream& operator<<(std::ostream& out, const Look& l) {
  return out << l.name << " team " << l.team << " model " << l.model << " skin " << l.skin << " set " << l.skinSet;
}

int32_t angleGap(int32_t a, int32_t b) { return std::abs(static_cast<int16_t>(static_cast<uint16_t>(a - b))); }

using RecordsEndToEnd = MenuProgram;

TEST_F(RecordsEndToEnd, AOneLapRaceIsListedOnTheRecordsPagesSavedLoadedAndReplayed) {
  writeConfig(program_test::kSmallestScreen);
  drawWithoutPixelWork();  // it reads the pages' and the race's state, no pixel
  static race_testing::RaceAutopilot* autopilot = nullptr;
  race_testing::RaceAutopilot pilot;
  autopilot = &pilot;
  static float raceTime = 0.0f, bestLap = 0.0f;
  static Look raced;
  static std::vector<ReplaySample> recorded;  // the race's poses as the replay store held them
  static Vector3 restartedAt;
  static std::string resultsLine;

  MenuScript s;
  s.wait(3);
  clickOn(s, [] { return mainButton(1); });
  s.wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
  menu_testing::chooseSinglePlayRow(s, kRowDuration, 0, 4);   // one lap
  menu_testing::chooseSinglePlayRow(s, kRowOpponents, 0, 9);  // no computer riders
  clickOn(s, [] { return singlePlayPage()->findControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30, {});
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(1.0 / 30.0);
  s.press(scan::kSpace);
  // A few seconds into the race, the in-race menu's restart: the countdown again.
  s.until([] { return gGameClock >= 5.0f; }, 30 * 30, [] { autopilot->step(gLocalPlayer); }).check([] {
    autopilot->release();
    restartedAt = gLocalPlayer->body->position;
  });
  s.press(scan::kEscape).wait(1).check([] { ASSERT_EQ(gGameScreen, 35); });
  clickOn(s, [] { return gInRaceMenuRows[2]; });
  s.wait(1).check([] {
    EXPECT_EQ(gMenuActive, 0);
    EXPECT_LT(gGameClock, -5.0f) << "restarted";
  });
  s.until([] { return gLocalPlayer != nullptr && gLocalPlayer->finished != 0; }, 30 * 120,
          [] { autopilot->step(gLocalPlayer); });
  s.check([] {
    autopilot->release();
    raceTime = gLocalPlayer->lastGateTime;
    bestLap = gLocalPlayer->bestLap;
    raced = lookOf(gLocalPlayer);
    EXPECT_GT(raceTime, 0.0f);
  });
  s.until([] { return gGameScreen == 13; }, 30 * 15, {}).wait(2).check([] {
    ASSERT_NE(gResultsSaveButton, nullptr);
    EXPECT_EQ(gResultsSaveButton->visible, 1);
    ASSERT_EQ(gResultsText->lineCount, 1);
    resultsLine = gResultsText->GetLine(0)->text();
    EXPECT_NE(resultsLine.find(FormatRaceTime(raceTime)), std::string::npos) << resultsLine;
  });
  // Save: the button goes and the game is in "Saved games".
  clickOn(s, [] { return gResultsSaveButton; });
  s.wait(2).check([] {
    EXPECT_EQ(gReplaySaved, 1);
    EXPECT_EQ(gResultsSaveButton->visible, 0);
    std::vector<platform::FolderEntry> files;
    ASSERT_TRUE(platform::listFolder("Saved games", files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name.substr(0, 14), "Bear Junction ");
    // The recording began again at the restart: the first pose on the start line at the countdown's
    // start, the times rising from there, nothing of the ride before it.
    for (int32_t slot = 1; slot < kReplaySlots; ++slot) EXPECT_EQ(gReplayStore.racers[slot].count, 0) << slot;
    const ReplayTrack& t = gReplayStore.racers[0];
    recorded.assign(t.samples, t.samples + t.count);
    ASSERT_GT(recorded.size(), 8u * 20u);
    EXPECT_LT(recorded.front().time, -5.0f);
    for (size_t i = 1; i < recorded.size(); ++i) ASSERT_GT(recorded[i].time, recorded[i - 1].time) << "sample " << i;
    const float moved = std::hypot(static_cast<float>(recorded.front().x) - restartedAt.x,
                                   static_cast<float>(recorded.front().y) - restartedAt.y);
    EXPECT_GT(moved, 500.0f) << "the restart put the sled back on the start line";
    // The best race: its finish time, and its last gate at that time on the race clock (a ghost of it
    // finishes when the race did).
    std::vector<uint8_t> best;
    ASSERT_TRUE(platform::readWholeFile("Best Races\\Bear Junction\\1.best_races.dat", best));
    RunFileHeader h;
    ASSERT_EQ(readRunFileHeader(best.data(), best.size(), true, &h), RunFileError::kNone);
    EXPECT_EQ(h.time, raceTime);
    ASSERT_GT(h.marks, 0);
    const size_t lastMark = kBestRaceHeaderBytes + static_cast<size_t>(h.samples) * kRunSampleBytes +
                            static_cast<size_t>(h.events) * kRunEventBytes + static_cast<size_t>(h.marks - 1) * kRunMarkBytes;
    EXPECT_EQ(RaceTimeTotalHundredths(decodeRunMark(best.data() + lastMark)), RaceTimeTotalHundredths(raceTime));
    const float firstSample = decodeRunSample(best.data() + kBestRaceHeaderBytes).time;
    EXPECT_GE(firstSample, 0.0f);
    EXPECT_LT(firstSample, 0.1f);
  });
  clickOn(s, [] { return gPageBackButton; });
  s.wait(1).press(scan::kEscape).wait(1).check([] { ASSERT_EQ(gGameScreen, 1); });

  // The records button: the lap-time page first.
  clickOn(s, [] { return mainButton(7); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 8);
    const ScrollTextTerminal* laps = recordsList(recordsLapTimePage());
    ASSERT_NE(laps, nullptr);
    ASSERT_EQ(laps->lineCount, 1);
    const std::string line = laps->GetLine(0)->text();
    EXPECT_EQ(line.substr(0, 4), " 1. ");
    EXPECT_EQ(line.substr(4, std::strlen(gGameSettings.player_name)), gGameSettings.player_name);
    EXPECT_EQ(line.substr(43), timeText(bestLap));
    EXPECT_EQ(line.substr(43), FormatRaceTime(bestLap)) << "as the results table shows it";
    EXPECT_EQ(std::string(recordsOwnLine(recordsLapTimePage())->Text()).substr(43), timeText(bestLap));
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "records_lap_times"));
  });
  // The race-time tab, its lap-count row on one lap.
  s.then([] { gRecordsMenu->selectTab(1); }, 1).wait(2).check([] {
    MenuPage* page = recordsRaceTimePage();
    ConfigOption* laps = recordsTerminal(page)->FindOption(1);
    laps->Select(0);
    recordsTerminal(page)->selectedRow = 1;
    gRecordsRaceTimeHandler.handleEvent(page, kRecordsTerminal, true, 160);
    const ScrollTextTerminal* races = recordsList(page);
    ASSERT_EQ(races->lineCount, 1);
    const std::string shown = std::string(races->GetLine(0)->text()).substr(43);
    EXPECT_EQ(shown, timeText(raceTime));
    EXPECT_NE(resultsLine.find(shown), std::string::npos) << "the results table showed " << resultsLine;
  });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 1); });

  // The single-play page's opponents become the ghost: the saved race must not change with them.
  clickOn(s, [] { return mainButton(1); });
  s.wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
  menu_testing::chooseSinglePlayRow(s, kRowOpponents, kGhostChoice, 9);
  s.check([] { EXPECT_EQ(gGameSettings.ghost_mode, 1); });
  s.press(scan::kEscape).wait(2).check([] { ASSERT_EQ(gGameScreen, 1); });

  // Saved games: the list, its line chosen with a click, load.
  static float replayStartX = 0.0f;
  clickOn(s, [] { return mainButton(6); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 4);
    EXPECT_EQ(gSavedGamesSubPage, 2);
    ASSERT_EQ(gSavedGamesList->lineCount, 1);
    const std::string localized = venueKeyFromName("Bear Junction", false);
    const std::string line = gSavedGamesList->GetLine(0)->text();
    // The whole name, venue and the time it was saved, so that two games of one venue read apart.
    EXPECT_EQ(line.substr(0, localized.size()), localized);
    ASSERT_EQ(gSavedGameFiles.size(), 1u);
    EXPECT_NE(gSavedGameFiles[0].find(line.substr(localized.size())), std::string::npos) << line;
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "saved_games_list"));
  });
  s.then([] {
    const ScrollTextTerminal* list = gSavedGamesList;
    platform::input_testing::pushMouseMotion(list->port.screenX + 20 - gMenuPointer.x, list->port.screenY + 3 - gMenuPointer.y);
  }, 1).wait(1).click().wait(1).check([] { EXPECT_EQ(gSavedGamesList->selected, 0); });
  clickOn(s, [] { return gLoadPlayButton; });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 60, {}).check([] {
    EXPECT_EQ(gReplayPlaying, 1);
    EXPECT_EQ(gReplaySaved, 1);
    ASSERT_NE(gLocalPlayer, nullptr);
    // The race that was saved: its one racer as it raced, no ghost.
    int32_t racers = 0;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) ++racers;
    EXPECT_EQ(racers, 1);
    EXPECT_EQ(gLocalPlayer->slot, 0);
    EXPECT_EQ(gLocalPlayer->kind, kRacerReplay);
    EXPECT_EQ(gGhostRace, 0);
    EXPECT_EQ(lookOf(gLocalPlayer), raced);
    // Its poses as recorded, within the file's hundredths of a second, whole units and 64ths of a turn.
    const ReplayTrack& t = gReplayStore.racers[0];
    ASSERT_EQ(t.count, static_cast<int32_t>(recorded.size()));
    for (int32_t i = 0; i < t.count; ++i) {
      const ReplaySample &read = t.samples[i], &was = recorded[static_cast<size_t>(i)];
      ASSERT_NEAR(read.time, was.time, 0.011f) << "sample " << i;
      ASSERT_NEAR(read.x, was.x, 1) << "sample " << i;
      ASSERT_NEAR(read.y, was.y, 1) << "sample " << i;
      ASSERT_NEAR(read.z, was.z, 1) << "sample " << i;
      for (int k = 0; k < 3; ++k) ASSERT_LE(angleGap(read.angles[k], was.angles[k]), 64) << "sample " << i;
    }
  });
  // A replay begins as every race does, with the wait on the start line, which the space bar ends (once
  // its first five seconds are over) with the countdown.
  s.check([] {
    EXPECT_EQ(gRace.preStart, 1) << "the wait before the start";
    EXPECT_LT(gGameClock, -61.0f);
  });
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(1.0 / 30.0);
  s.press(scan::kSpace).wait(1).check([] {
    EXPECT_EQ(gRace.preStart, 0) << "the space bar ends the replay's wait";
    EXPECT_GE(gGameClock, -6.0f);
    EXPECT_LT(gGameClock, -5.0f);
  });
  // The replay plays to its end, the sled drawn at the file's pose for the clock every frame, and the
  // racer finishes in the race's time.
  static int32_t drawnChecks = 0;
  s.frameSeconds(0.5).until([] { return gReplayFinished != 0 && gLocalPlayer->finished != 0; }, 400, [] {
    if (gGameClock < 0.5f && gLocalPlayer != nullptr) replayStartX = gLocalPlayer->body->position.x;
    if (gLocalPlayer == nullptr || gLocalPlayer->sim.onScriptedPath != 0 || gGameClock < 0.5f) return;
    Vector3 at;
    OrientedObject o;
    ASSERT_TRUE(InterpolateReplaySample(gLocalPlayer, 0.0f, &at, &o));
    const qv_Pos& drawn = gLocalPlayer->instance.pos;
    EXPECT_NEAR(drawn.x, at.x, 1.0f) << "at " << gGameClock;
    EXPECT_NEAR(drawn.y, at.y, 1.0f) << "at " << gGameClock;
    EXPECT_NEAR(drawn.z, at.z, 1.0f) << "at " << gGameClock;
    ++drawnChecks;
  }).frameSeconds(1.0 / 30.0).check([] {
    ASSERT_NE(gLocalPlayer, nullptr);
    EXPECT_NE(gLocalPlayer->body->position.x, replayStartX) << "the replayed sled moves";
    EXPECT_GT(drawnChecks, 2 * 20);
    EXPECT_EQ(gLocalPlayer->laps, 1);
    EXPECT_EQ(FormatRaceTime(gLocalPlayer->lastGateTime), FormatRaceTime(raceTime));
  });
  // At its end RACE OVER shows, and 5 s later the replay plays again from the countdown, not the wait.
  s.frameSeconds(0.5).until([] { return gRace.raceOver != 0; }, 60).frameSeconds(1.0 / 30.0);
  s.until([] { return gRace.raceOver == 0; }, 30 * 10).check([] {
    EXPECT_EQ(gRaceRunning, 1);
    EXPECT_EQ(gReplayPlaying, 1);
    EXPECT_EQ(gRace.preStart, 0);
    EXPECT_GE(gGameClock, -6.0f);
    EXPECT_LT(gGameClock, -5.0f) << "the replay goes on from the countdown";
  });
  // Leave through the in-race menu, by its keys: Enter takes the first row it opens on and asks (the
  // replay runs on behind the menu, and its spectator key once took the Enter from the menu), then YES:
  // back on the saved-games menu.
  s.press(scan::kEscape).wait(1).check([] { ASSERT_EQ(gGameScreen, 35); });
  s.press(scan::kEnter).wait(1).check([] { ASSERT_NE(gCurrentDialog, nullptr); });
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 4);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gSavedGamesList->lineCount, 1);
  });

  // The ghost race the single-play page now starts: the ghost rides the race's run and finishes in its
  // time (the player's sled stays on the line).
  s.press(scan::kEscape).wait(2).check([] { ASSERT_EQ(gGameScreen, 1); });
  clickOn(s, [] { return mainButton(1); });
  s.wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
  clickOn(s, [] { return singlePlayPage()->findControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30, {});
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(1.0 / 30.0);
  s.press(scan::kSpace);
  static GameObject* ghost = nullptr;
  s.check([] {
    ghost = nullptr;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r->kind == kRacerComputer) ghost = r;
    }
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(gGhostRace, 1);
  });
  s.until([] { return ghost != nullptr && ghost->finished != 0; }, 30 * 120, {}).check([] {
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(FormatRaceTime(ghost->lastGateTime), FormatRaceTime(raceTime));
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 30 * 400), 0);
  autopilot = nullptr;
}

}  // namespace
