// The race and simulation hooks that the session fills answer from the player table.
#include "game/net/session_race_link.h"

#include <cstring>

#include "game/net/clock_sync_state.h"
#include "game/net/join_state.h"
#include "game/net/lobby_kind.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/race/game_event_queue.h"
#include "game/race/highscore_store.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"
#include "game/race/race_hooks.h"
#include "game/race/race_records.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/net/session_harness.h"

namespace {

using SessionRaceLinkTest = SessionTest;

TEST_F(SessionRaceLinkTest, TheRaceAsksTheTable) {
  installSessionRaceHooks();
  hostWith(2, kStateChatRoom);
  gSessionPlayers[2].sledModel = 2;
  gSessionPlayers[2].sledVariant = 1;
  gSessionPlayers[2].status = kPlayerVenueMissing;
  EXPECT_TRUE(raceNetIsHost());
  EXPECT_EQ(raceNetLocalSlot(), 0);
  EXPECT_TRUE(raceNetSessionSlotInUse(2));
  EXPECT_FALSE(raceNetSessionSlotInUse(3));
  EXPECT_FALSE(raceNetSessionSlotInUse(-1));
  EXPECT_STREQ(raceNetPlayerName(1), "Rider1");
  EXPECT_EQ(gRaceHooks.playerSledModel(2), 2);
  EXPECT_EQ(gRaceHooks.playerSkinVariant(2), 1);
  EXPECT_EQ(gRaceHooks.playerSessionState(2), kPlayerVenueMissing);
  uint8_t* team = raceNetTeamIndexOf(2);
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team, &gSessionPlayers[2].teamIndex);
  EXPECT_EQ(raceNetTeamIndexOf(11), nullptr);

  // The race set-up's session steps reach the state machine: 5 -> 6 frees the waiting players.
  gSessionPlayers[3].reserved = 1;
  gRaceHooks.setSessionState(kStateLoading);
  EXPECT_EQ(gSessionState, kStateLoading);
  EXPECT_EQ(gSessionPlayers[3].reserved, 0);
  gRaceHooks.setSessionState(kStateRacing);
  EXPECT_EQ(gSessionState, kStateRacing);

  // Single play: every racer is active for the simulation; a network game asks the table.
  gNetworkGame = 0;
  EXPECT_TRUE(simNetworkPlayerActive(5));
  gNetworkGame = 1;
  EXPECT_FALSE(simNetworkPlayerActive(5));
  EXPECT_TRUE(simNetworkPlayerActive(1));
  gNetworkGame = 0;
  gRaceHooks = RaceHooks{};
  gSimHooks.networkPlayerActive = nullptr;
}

// The race end's session calls land in the lobby's own values: the waiting room's entry mode is the
// results status the chat room shows, and the world records' sled models are 255 only on a host
// without a live connection to the online service.
TEST_F(SessionRaceLinkTest, TheRaceEndsSessionCallsUseTheLobbysValues) {
  installSessionRaceHooks();
  hostWith(1, kStateChatRoom);
  gRaceHooks.setWaitingRoomEntryMode(5);  // a host that is not registered
  EXPECT_EQ(gOnlineResultsStatus, kResultsHostNotRegistered);
  gRaceHooks.setWaitingRoomEntryMode(1);  // a client
  EXPECT_EQ(gOnlineResultsStatus, kResultsCalculating);

  WorldRecordTable& world = highScoreStore().world;
  world.clear();
  ASSERT_NE(world.setRaceTimeForLaps("Bear Junction", 3, 95.5f, "Ann", 2, "SE", ""), nullptr);
  ASSERT_NE(world.setBestLapTime("Bear Junction", 30.25f, "Ola", 1, "NO", ""), nullptr);
  const auto hostType = gGameSettings.host_type;
  RaceParams& p = gSessionRaceParams;
  p = RaceParams{};
  std::strcpy(p.venue, "Bear Junction");
  p.laps = 3;
  const struct {
    uint8_t host;
    uint8_t lan;
    uint8_t recordsOnline;  // the service answered the host's login with the world records
    bool models255;
  } cases[] = {
      {1, 0, 1, false},  // Internet host connected to the service
      {1, 0, 0, true},   // Internet host the service never answered
      {1, 1, 1, true},   // a LAN host does not reach the service
      {0, 0, 0, false},  // a client shows what the host sent
  };
  for (const auto& c : cases) {
    gIsSessionHost = c.host;
    gGameSettings.host_type = c.lan ? 1 : 0;
    lanServerPicked = c.lan;
    gWorldRecordsOnline = c.recordsOnline;
    EXPECT_EQ(gRaceHooks.recordDatabaseConnected(), c.host && !c.lan && c.recordsOnline);
    ASSERT_TRUE(loadRaceRecords());
    EXPECT_STREQ(p.raceRecordHolder, "Ann");
    EXPECT_EQ(p.raceRecordModel, c.models255 ? 255 : 2) << int(c.host) << int(c.lan) << int(c.recordsOnline);
    EXPECT_EQ(p.lapRecordModel, c.models255 ? 255 : 1) << int(c.host) << int(c.lan) << int(c.recordsOnline);
  }
  world.clear();
  p = RaceParams{};
  gWorldRecordsOnline = 0;
  gGameSettings.host_type = hostType;
  lanServerPicked = 0;
  gOnlineResultsStatus = kResultsNone;
  gRaceHooks = RaceHooks{};
  gSimHooks.networkPlayerActive = nullptr;
}

// A client's race that hears nothing from its host: the race's own time-out, counted on the host's
// clock (the client's own runs 7.25 s behind it here) from the newest state of its own racer the host
// sent back, ends the race with the lost-contact box once a minute has passed, never before, at either
// pass rate; a question the player had open gives way to it, and the box's OK leaves the session.
TEST_F(SessionRaceLinkTest, AClientsRaceUnheardFromItsHostForAMinuteShowsTheLostContactBox) {
  installSessionRaceHooks();
  gRaceHooks.closeOpenDialog = closeCurrentDialog;  // as the program's start-up sets it
  ASSERT_TRUE(initGameEventPools());
  for (const double pass : {1.0 / 30.0, 1.0 / 120.0}) {
    SCOPED_TRACE(pass);
    clientOf(1, kStateRacing);
    gNetworkGame = 1;
    gRaceRunning = 1;
    gMenuActive = 0;
    gRace = RaceContext{};
    gRace.clockSynchronised = 1;
    resetGameEvents();
    GameObject racers[2];
    gPlayerList = nullptr;
    for (int i = 1; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      racers[i].kind = i == 1 ? kRacerLocal : kRacerNetwork;
      insertRacer(&gPlayerList, &racers[i]);
    }
    gLocalPlayer = &racers[1];
    indexRacersBySlot();
    gHostClockOffset = 7.25f;
    const double start = platform::clockSeconds() + 1.0;
    setTime(start);
    const float heard = gFrameTime + gHostClockOffset;  // the host's clock when it last sent
    for (GameObject& r : racers) r.net.lastStateTime = heard;
    ShowLeaveRaceDialog();  // the player is asking whether to leave
    double shownAt = -1.0;
    for (double t = start; t < start + 90.0 && shownAt < 0.0; t += pass) {
      setTime(t);
      checkRacerTimeouts();
      if (gCurrentDialog != nullptr && gCurrentDialog->kind == kDialogJoinFailure) shownAt = t - start;
    }
    ASSERT_GT(shownAt, 0.0) << "no lost-contact box in 90 s";
    EXPECT_GT(shownAt, 60.0);
    EXPECT_LT(shownAt, 60.0 + 2.0 * pass);
    EXPECT_EQ(gJoinFailureReason, kFailureLostContact);
    EXPECT_EQ(gRaceRunning, 0) << "the race goes on behind the box";
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 38);
    EXPECT_EQ(gLocalPlayer->net.silent, 1) << "BAD CONNECTION before it";
    // The box stays until its OK, which leaves the session through the leaving page.
    checkRacerTimeouts();
    ASSERT_NE(gCurrentDialog, nullptr);
    gCurrentDialog->fireFirstHandler();
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 32) << "the leaving page";
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    peers_.clear();
    ClearClientSessionFlags();
  }
  resetGameEvents();
  gRace = RaceContext{};
  gHostClockOffset = 0.0f;
  gNetworkGame = 0;
  gRaceHooks = RaceHooks{};
  gSimHooks.networkPlayerActive = nullptr;
}

TEST_F(SessionRaceLinkTest, TheLobbyResetClearsTheJoinAndSyncFlags) {
  gTimeSyncRequestNumber = 9;
  gTimeSyncSampleCount = 4;
  gClockSyncing = 1;
  gJoinRefused = 1;
  gJoinAccepted = 1;
  ResetJoinAndSyncFlags();
  EXPECT_EQ(gTimeSyncRequestNumber, 0);
  EXPECT_EQ(gTimeSyncSampleCount, 0);
  EXPECT_EQ(gClockSyncing, 0);
  EXPECT_EQ(gJoinRefused, 0);
  EXPECT_EQ(gJoinAccepted, 1);  // not one of them
  std::strcpy(gSessionHostName, "Snow Hill");
  EXPECT_STREQ(GetSessionHostName(), "Snow Hill");
  gSessionHostName[0] = '\0';
  gJoinAccepted = 0;
}

}  // namespace
