// The chat room's main pane: the host's settings rows (lap and minute texts outside 1-60, the score
// limit that skips "none", the maximum players only on a dedicated host, an unknown venue refused,
// every change sent and mirrored on the host page), the world-record ticker (racing alternates, the
// stunt style holds its record), the tuning list held to the preset table, the Ready button and the
// dedicated host's automation on the manual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room_main_pane.h"
#include "game/net/chat_room_panes.h"
#include "game/net/chat_wire.h"
#include "game/net/reliable_delivery.h"
#include "game/race/race_setup.h"
#include "game/race/race_time_text.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"
#include "tests/game/net/chat_room_fixture.h"

namespace {

class ChatRoomMainPaneTest : public chat_room_test::ChatRoomFixture {
 protected:
  void SetUp() override {
    ChatRoomFixture::SetUp();
    if (HasFatalFailure()) return;
    gMenuKeyboardMode = 1;
    savedSettings_ = gGameSettings;
    savedPresetCount_ = gTuningPresetCount;
    std::memcpy(savedPresets_, gTuningPresets, sizeof savedPresets_);
    gIsSessionHost = 1;
    gOwnSessionSlot = 0;
    player(0, "Host");
    gSessionOptionsTerminal->active = 1;
    ClearReliableTable();
    clearHostListBox(kHostListLog);
    platform::setManualClock(true);
  }
  void TearDown() override {
    ClearReliableTable();
    resetHostRequests();
    gGameSettings = savedSettings_;
    gTuningPresetCount = savedPresetCount_;
    std::memcpy(gTuningPresets, savedPresets_, sizeof savedPresets_);
    platform::setManualClock(false);
    ChatRoomFixture::TearDown();
  }
  // A frame of the pane with a key (0: none); its answer.
  bool frame(uint8_t key = 0) { return ChatRoomMainPane(key != 0, 1000, key, &gChatControl, false); }
  // Settings row n gets these choices, the given one selected and the row made active.
  void rowChoices(int16_t n, std::initializer_list<const char*> choices, int16_t selected) {
    ConfigOption* row = gSessionOptionsTerminal->GetOption(n);
    clearConfigChoices(row);
    int16_t i = 0;
    for (const char* c : choices) row->AddChoice(i++, c);
    row->Select(selected);
    gSessionOptionsTerminal->selectedRow = n;
    gChatControl = 2;
  }
  // Steps the active row one choice right.
  void stepRight() { frame(kKeyCodeRight); }

  GameSettings savedSettings_{};
  int32_t savedPresetCount_ = 0;
  TuningPreset savedPresets_[kTuningPresetCapacity];
};

TEST_F(ChatRoomMainPaneTest, LapAndMinuteTextsOutsideOneToSixtyBecomeTen) {
  struct Case {
    int16_t row;
    const char* next;
    int32_t laps;
    int32_t seconds;
  };
  const Case cases[] = {{2, "0", 10, -1}, {2, "99", 10, -1}, {2, "5 laps", 5, -1},
                        {5, "0", -1, 600}, {5, "99 minutes", -1, 600}, {5, "15 minutes", -1, 900}};
  for (const Case& c : cases) {
    gSessionRaceParams.raceStyle = c.row == 2 ? 0 : 1;
    rowChoices(1, {"Racing", "Stunts"}, gSessionRaceParams.raceStyle);
    rowChoices(4, {"time", "score"}, 0);
    rowChoices(c.row, {"3 laps", c.next}, 0);
    gHostSettingsChanged = 0;
    gSettingsListRefresh = 0;
    gWorldRecordTicker.phase = 1;
    stepRight();
    if (c.laps >= 0) {
      EXPECT_EQ(gSessionRaceParams.laps, c.laps) << c.next;
      EXPECT_EQ(gGameSettings.host_laplimit, c.laps);
      EXPECT_EQ(gRaceLapCount, c.laps);
    } else {
      EXPECT_EQ(gGameSettings.host_timelimit * 60, c.seconds) << c.next;
      EXPECT_EQ(gRaceTimeLimit, static_cast<float>(c.seconds));
    }
    EXPECT_EQ(gHostSettingsChanged, 1);
    EXPECT_EQ(gSettingsListRefresh, 1);
    EXPECT_EQ(gWorldRecordTicker.phase, 2) << "the ticker moves on";
    EXPECT_EQ(gHostSettingsTerminal->GetOption(static_cast<int16_t>(c.row + 1))->selected, 1) << "mirrored";
  }
}

TEST_F(ChatRoomMainPaneTest, ScoreLimitSkipsNoneAndPlayersChangeOnlyOnADedicatedHost) {
  gSessionRaceParams.raceStyle = 1;
  rowChoices(1, {"Racing", "Stunts"}, 1);
  gGameSettings.host_stuntmode = 1;
  gSessionRaceParams.scoreLimitChoice = 4;
  gGameSettings.host_scorelimit = 4;
  rowChoices(4, {"time", "score"}, 1);
  rowChoices(6, {"none", "a", "b", "c", "d"}, 4);
  stepRight();  // 4 -> none -> 1
  EXPECT_EQ(gSessionOptionsTerminal->GetOption(6)->selected, 1);
  EXPECT_EQ(gSessionRaceParams.scoreLimitChoice, 1);
  EXPECT_EQ(gGameSettings.host_scorelimit, 1);
  frame(kKeyCodeLeft);  // 1 -> none -> 4
  EXPECT_EQ(gSessionRaceParams.scoreLimitChoice, 4);
  EXPECT_EQ(gSessionRaceParams.timeLimit, 900);

  gSessionRaceParams.maxRacers = 4;
  rowChoices(8, {"1", "2", "3", "4", "5", "6", "7", "8"}, 3);
  stepRight();
  EXPECT_EQ(gSessionRaceParams.maxRacers, 4);
  EXPECT_EQ(gSessionOptionsTerminal->GetOption(8)->selected, 3) << "a playing host's row goes back";
  gDedicatedHost = 1;
  stepRight();
  EXPECT_EQ(gSessionRaceParams.maxRacers, 5);
}

TEST_F(ChatRoomMainPaneTest, AnUnknownVenueChoiceNeverReachesTheSession) {
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "Bear Junction");
  std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "Bear Junction");
  for (const char* hostile : {"../x", "C:\\x", "/x", "Nowhere"}) {
    rowChoices(0, {"Bear Junction", hostile}, 0);
    stepRight();
    EXPECT_STREQ(gSessionRaceParams.venue, "Bear Junction") << hostile;
    EXPECT_STREQ(gGameSettings.host_venue, "Bear Junction") << hostile;
  }
}

TEST_F(ChatRoomMainPaneTest, TickerAlternatesWhenRacingAndHoldsItsRecordInTheStuntStyle) {
  RaceParams& s = gSessionRaceParams;
  s.laps = 3;
  s.raceRecordValue = 1234500;
  std::snprintf(s.raceRecordHolder, sizeof s.raceRecordHolder, "Ace");
  s.raceRecordModel = 2;
  s.lapRecordValue = 0;
  s.lapRecordModel = 0;
  // Runs the pane from `from` to `to` seconds in 0.1 s frames; the texts shown, in order, without
  // repeats.
  auto run = [this](float from, float to) {
    std::string shown;
    for (float t = from; t < to; t += 0.1f) {
      gFrameTime = t;
      frame();
      const char c = static_cast<char>('0' + gWorldRecordTicker.shownText);
      if (shown.empty() || shown.back() != c) shown += c;
    }
    return shown;
  };
  rowChoices(1, {"Racing", "Stunts"}, 0);
  gChatControl = -1;
  EXPECT_EQ(run(10.0f, 30.0f), "0101") << "4 s held, 0.5 s fades";
  const std::string first = gWorldRecordTicker.texts[0];
  EXPECT_NE(first.find(getMenuString("ChatWorldRecordBestRaceTime")), std::string::npos) << first;
  EXPECT_NE(first.find(FormatRaceTime(123.45f)), std::string::npos) << first;
  EXPECT_NE(first.find("Ace"), std::string::npos) << first;
  EXPECT_STREQ(gWorldRecordTicker.texts[1], getMenuString("ChatWorldRecordNoBestLapTimeSet"));

  for (int16_t limit : {2, 0}) {
    gSessionOptionsTerminal->GetOption(1)->Select(1);
    gGameSettings.host_stuntmode = limit != 0 ? 1 : 0;
    gGameSettings.host_scorelimit = limit;
    s.scoreLimitChoice = limit;
    gWorldRecordTicker.enabled = 0;
    EXPECT_EQ(run(40.0f, 60.0f), limit != 0 ? "0" : "01") << limit;
    EXPECT_EQ(gWorldRecordTicker.shownText, limit != 0 ? 0 : 1) << "holds";
  }
  // Without the record database both texts say so.
  s.raceRecordModel = s.lapRecordModel = 255;
  buildWorldRecordTexts(0);
  EXPECT_STREQ(gWorldRecordTicker.texts[0], getMenuString("ChatWorldRecordNoContactWithDatabase"));
  EXPECT_STREQ(gWorldRecordTicker.texts[1], getMenuString("ChatWorldRecordNoContactWithDatabase"));
}

TEST_F(ChatRoomMainPaneTest, TuningSelectionIsHeldToThePresetTable) {
  clearTuningPresets();
  storeTuningPreset("Light", 0, 0, 0, 0, 0, 0);
  storeTuningPreset("Heavy", 2, 1, 1, 1, 1, 1);
  for (int32_t stored : {40, -1}) {
    gGameSettings.tuning_selection = stored;
    frame();
    EXPECT_EQ(gGameSettings.tuning_selection, stored < 0 ? 0 : 1) << stored;
    EXPECT_EQ(gTuningPresetTerminal->GetOption(0)->choiceCount, 2);
  }
  // The choices are made once per visit; later frames keep them.
  std::snprintf(gTuningPresets[0].name, sizeof gTuningPresets[0].name, "Renamed");
  frame();
  EXPECT_STREQ(gTuningPresetTerminal->GetOption(0)->choices->text(), "Light");
  // Choosing a preset puts it on the sled and into the own entry.
  gChatControl = 16;
  gTuningPresetTerminal->selectedRow = 0;
  gTuningPresetTerminal->GetOption(0)->Select(0);
  gGameSettings.tuning_selection = 0;
  frame(kKeyCodeRight);
  EXPECT_EQ(gGameSettings.tuning_selection, 1);
  EXPECT_EQ(gSledTuning.getModel(), 2);
  EXPECT_EQ(gSessionPlayers[0].sledModel, 2);
  EXPECT_EQ(gSessionPlayers[0].sledVariant, 1);
  EXPECT_EQ(gTuningListRefresh, 1);
  clearTuningPresets();
  EXPECT_EQ(applyChatTuningPreset(0), -1) << "an empty table applies nothing";
  frame();
}

TEST_F(ChatRoomMainPaneTest, AClientPressesReadyOnce) {
  gIsSessionHost = 0;
  gOwnSessionSlot = 2;
  player(2, "Guest").status = kPlayerNotReady;
  gReadyPending = 1;
  gChatControl = 11;
  frame(kChatKeySelect);
  EXPECT_EQ(gSessionPlayers[2].status, kPlayerReady);
  EXPECT_EQ(gReadyPending, 0);
  gSessionPlayers[2].status = kPlayerNotReady;
  frame(kChatKeySelect);
  EXPECT_EQ(gSessionPlayers[2].status, kPlayerNotReady) << "only once";
  EXPECT_EQ(gChatReadyButton->clickable, 0) << "the button stays disabled";
}

// The chat lines the host queued for the others.
int warnings() {
  int n = 0;
  for (const ReliableEntry& e : gReliableEntries) {
    if (e.inUse && e.message[0] == kMsgChatText &&
        std::strcmp(reinterpret_cast<const char*>(e.message + kChatTextOffset), kRaceStartWarning) == 0) {
      ++n;
    }
  }
  return n;
}

TEST_F(ChatRoomMainPaneTest, DedicatedHostCountsDownAnnouncesAndStarts) {
  gDedicatedHost = 1;
  gOwnSessionSlot = 8;
  gSessionPlayers[0] = SessionPlayer{};
  SessionPlayer& a = player(1, "A");
  SessionPlayer& b = player(2, "B");
  a.status = kPlayerReady;
  b.status = kPlayerNotReady;
  const uint32_t t0 = 5000;
  EXPECT_FALSE(stepAutomaticStart(t0));
  EXPECT_EQ(gAutoStart.countdownStart, t0);
  EXPECT_FALSE(stepAutomaticStart(t0 + 49999));
  EXPECT_EQ(warnings(), 0);
  EXPECT_FALSE(stepAutomaticStart(t0 + 50000));
  EXPECT_EQ(warnings(), 1);
  EXPECT_FALSE(stepAutomaticStart(t0 + 55000));
  EXPECT_EQ(warnings(), 1) << "once";
  EXPECT_TRUE(stepAutomaticStart(t0 + 60000));
  EXPECT_EQ(gAutoStart.countdownStart, 0u);
  EXPECT_EQ(gAutoStart.announced, 0);
  const auto& log = hostListBoxLines(kHostListLog);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Starting race");
  EXPECT_EQ(log[1], "-----------------------------------------");

  // The second becomes ready during the countdown: at once.
  EXPECT_FALSE(stepAutomaticStart(t0 + 70000));
  b.status = kPlayerReady;
  EXPECT_TRUE(stepAutomaticStart(t0 + 71000));
  // Fewer than half ready stops the countdown.
  a.status = kPlayerNotReady;
  b.status = kPlayerNotReady;
  player(3, "C").status = kPlayerReady;
  EXPECT_FALSE(stepAutomaticStart(t0 + 80000));
  EXPECT_EQ(gAutoStart.countdownStart, 0u);
  // One used slot that is ready starts at once.
  a = SessionPlayer{};
  b = SessionPlayer{};
  EXPECT_TRUE(stepAutomaticStart(t0 + 90000));
  gSessionPlayers[3] = SessionPlayer{};
  EXPECT_FALSE(stepAutomaticStart(t0 + 95000)) << "nobody there";
}

// The pane as a dedicated host runs it after entering: the chat line selected, whose mouse handler
// counts as a click every frame. The ready player's race starts all the same (Start selected, the log
// lines written); a window request to leave is not overridden by it.
TEST_F(ChatRoomMainPaneTest, DedicatedHostStartsWithTheChatLineSelected) {
  gDedicatedHost = 1;
  gOwnSessionSlot = 8;
  gSessionPlayers[0] = SessionPlayer{};
  player(1, "A").status = kPlayerReady;
  gChatControl = kChatEditControl;
  frame();
  EXPECT_EQ(gChatControl, 7);
  // This session names no venue: the start's venue check refuses it, and the log says so on top.
  const auto& log = hostListBoxLines(kHostListLog);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "The venue \"\" cannot be opened: the race does not start.");
  EXPECT_EQ(log[1], "Starting race");

  clearHostListBox(kHostListLog);
  gChatControl = kChatEditControl;
  gHostWindowExitRequest = 1;
  frame();
  EXPECT_EQ(gChatControl, 6);
  EXPECT_TRUE(hostListBoxLines(kHostListLog).empty());
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
}

TEST_F(ChatRoomMainPaneTest, DedicatedHostWindowRequestsAndTheMapCycle) {
  gDedicatedHost = 1;
  gOwnSessionSlot = 8;
  gSessionPlayers[0] = SessionPlayer{};
  gMapCycleAdvance = 1;
  frame();
  EXPECT_EQ(gMapCycleAdvance, 1) << "no map cycle in use";
  gSessionUseMapcycle = 1;
  gHostSettingsChanged = 0;
  frame();
  EXPECT_EQ(gMapCycleAdvance, 0);
  EXPECT_EQ(gHostSettingsChanged, 1);
  gHostWindowEndHostRequest = 1;
  frame();
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
}

// Between races the pane reads the window again when the operator touched it, and tells the players;
// with the race view (no window) it only forgets the touch. The reading writes the settings file, here
// into a scratch root.
TEST_F(ChatRoomMainPaneTest, DedicatedHostReadsItsWindowAgainBetweenRaces) {
  const std::string root = platform::gameRoot();
  platform::setGameRoot(testing_support::freshScratchFolder());
  const char* const configFile = gConfigFileName;
  gConfigFileName = "between.cfg";
  gDedicatedHost = 1;
  gOwnSessionSlot = 8;
  gSessionPlayers[0] = SessionPlayer{};
  for (const uint8_t view : {1, 0}) {
    SCOPED_TRACE(view != 0 ? "with the race view" : "with the window");
    gRenderAnyway = view;
    gHostSettingsChanged = 0;
    gHostWindowActivity = 1;
    frame();
    EXPECT_EQ(gHostWindowActivity, 0);
    EXPECT_EQ(gHostSettingsChanged, view != 0 ? 0 : 1);
    EXPECT_EQ(std::filesystem::exists(platform::gameRoot() + "/between.cfg"), view == 0) << "the settings file";
  }
  gRenderAnyway = 0;
  gConfigFileName = configFile;
  platform::setGameRoot(root);
}

}  // namespace
