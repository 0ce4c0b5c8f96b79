// The race and simulation hooks that the session fills answer from the player table.
#include "game/net/session_race_link.h"

#include <cstring>

#include "game/net/clock_sync_state.h"
#include "game/net/join_state.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/race/race_hooks.h"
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
