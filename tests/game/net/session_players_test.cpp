// The player table: slot allocation by role, viewers, reservations and counts, freeing, the send
// intervals and the results schedule.
#include "game/net/session_players.h"

#include <cstring>

#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "tests/game/net/session_harness.h"

namespace {

using SessionPlayersTest = SessionTest;

// The racer count that allocation and freeing maintain. Viewers, waiting players and a dedicated
// host's slot 8 are not part of it.
uint8_t joined() { return gSessionRaceParams.playerCount; }

// Where the tests check it, code comes back as 0 for a connected slot, 1 for one that is only
// reserved, and 2 when no slot is given and the result is -1.
int32_t allocate(const char* name, int32_t* code, bool remote = true) {
  return AllocateSessionPlayerSlot(name, remote, code);
}

TEST_F(SessionPlayersTest, TheMaximumCountsSlotsZeroToSevenEvenWithHigherSlotsFree) {
  gIsSessionHost = 1;
  gChatPhase = 1;
  // Lowers the fixture's limit of 8, so slots 4 to 7 stay free but must not be handed out.
  gSessionRaceParams.maxRacers = 4;
  int32_t code = -1;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(allocate("Rider", &code), i);
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(joined(), 4);
  EXPECT_EQ(allocate("Fifth", &code), -1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(gSessionPlayers[4].connected, 0);
  EXPECT_EQ(joined(), 4);
  EXPECT_EQ(gSessionSlotMap[3], 3);
  // An unused map entry reads 0, the same as the entry of slot 0, so the map alone cannot tell
  // whether a slot is taken.
  EXPECT_EQ(gSessionSlotMap[4], 0);
}

TEST_F(SessionPlayersTest, ViewersTakeSlotsNineAndTenWithoutCounting) {
  gIsSessionHost = 1;
  gChatPhase = 1;
  // One racer fills the limit, so the viewers that follow can get in only if they bypass it.
  gSessionRaceParams.maxRacers = 1;
  int32_t code = -1;
  EXPECT_EQ(allocate("Racer", &code), 0);
  EXPECT_EQ(allocate("WatcherRelay_5x1q4", &code), 9);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(allocate("WatcherRelay_5x1q4 and more", &code), 10);  // the first 17 characters decide
  // Both viewer slots and the single racer place are now taken, so a third viewer is refused.
  EXPECT_EQ(allocate("WatcherRelay_5x1q4", &code), -1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(joined(), 1);
  EXPECT_STREQ(gSessionPlayers[10].name, "WatcherRelay_5x1");  // 16 characters and the terminator

  // The viewer name is a setting; an empty one admits no viewer.
  FreeSessionPlayerSlot(9);
  EXPECT_EQ(joined(), 1);  // freeing a connected viewer leaves the racers' count alone
  // With the setting changed, the old viewer name no longer opens a viewer slot and meets the full
  // racer limit, although slot 9 is free.
  std::strcpy(gGameSettings.network_viewer_name, "Spectator");
  EXPECT_EQ(allocate("WatcherRelay_5x1q4", &code), -1);
  EXPECT_EQ(allocate("Spectator", &code), 9);
  gGameSettings.network_viewer_name[0] = '\0';
  // Slot 9 is emptied first, so the refusal below cannot come from a lack of viewer slots.
  FreeSessionPlayerSlot(9);
  EXPECT_EQ(allocate("", &code), -1);
}

TEST_F(SessionPlayersTest, ConnectOrReserveByRaceAndChatPhase) {
  struct Case {
    const char* what;
    uint8_t menuActive;
    uint8_t chatPhase;
    uint8_t dedicated;
    bool remote;
    int32_t slot;
    int32_t code;
    bool slotZeroTaken = false;
  };
  // The dedicated host's case has to stay last: the check after the loop relies on the table and
  // flags it leaves.
  const Case cases[] = {
      {"a race runs: every new player waits", 0, 1, 0, true, 0, 1},
      {"the chat room: connected", 1, 1, 0, true, 0, 0},
      {"outside the chat room: the host's own slot 0", 1, 0, 0, false, 0, 0},
      {"outside the chat room: another player waits", 1, 0, 0, true, 1, 1, true},
      {"outside the chat room: slot 0 is the host's, whoever takes it", 1, 0, 0, true, 0, 0},
      {"a dedicated host claims slot 8", 1, 0, 1, false, 8, 0},
  };
  for (const Case& c : cases) {
    ResetSessionPlayerTable();
    gIsSessionHost = 1;
    gMenuActive = c.menuActive;
    gChatPhase = c.chatPhase;
    gDedicatedHost = c.dedicated;
    gRenderAnyway = 1;
    // Occupies slot 0 by hand, which pushes the next player to slot 1 without touching the count.
    if (c.slotZeroTaken) gSessionPlayers[0].reserved = 1;
    int32_t code = -1;
    EXPECT_EQ(allocate("Player", &code, c.remote), c.slot) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    // Reserved and connected exclude each other: code 1 sets only the first, code 0 only the
    // second.
    EXPECT_EQ(gSessionPlayers[c.slot].reserved, c.code == 1 ? 1 : 0) << c.what;
    EXPECT_EQ(gSessionPlayers[c.slot].connected, c.code == 0 ? 1 : 0) << c.what;
    // Slot 8 is connected with code 0 yet leaves the count at 0, because only slots 0 to 7 are
    // racers.
    EXPECT_EQ(joined(), c.code == 0 && c.slot < 8 ? 1 : 0) << c.what;
  }
  // A dedicated host's slot 8 is taken once.
  int32_t code = -1;
  EXPECT_EQ(allocate("Host", &code, false), -1);
  EXPECT_EQ(code, 2);
  // TearDown does not assign these three flags, so the test puts them back itself.
  gMenuActive = 1;
  gDedicatedHost = 0;
  gRenderAnyway = 0;
}

TEST_F(SessionPlayersTest, FreeingCountsOnlyConnectedRacers) {
  gIsSessionHost = 1;
  gChatPhase = 1;
  int32_t code = -1;
  allocate("A", &code);
  allocate("B", &code);
  // A closed menu stands for a running race, so C is given a place but has to wait.
  gMenuActive = 0;
  EXPECT_EQ(allocate("C", &code), 2);  // reserved during the race
  gMenuActive = 1;
  EXPECT_EQ(joined(), 2);
  // Gives slot 1 values other than the defaults, so the checks after freeing show that each was
  // cleared.
  gSessionPlayers[1].pingMs = 80;
  gSessionPlayers[1].announceJoin = 1;
  gSessionPlayers[1].status = kPlayerReady;
  gPeerBlocks[1].address = SessionAddress{2, 5, kLoopback};
  gPeerBlocks[1].bigCount = 3;

  FreeSessionPlayerSlot(2);  // reserved: the count stays
  EXPECT_EQ(joined(), 2);
  EXPECT_EQ(gSessionPlayers[2].reserved, 0);
  FreeSessionPlayerSlot(1);  // connected: the count drops
  EXPECT_EQ(joined(), 1);
  EXPECT_EQ(gSessionPlayers[1].connected, 0);
  EXPECT_EQ(gSessionPlayers[1].pingMs, 0);
  EXPECT_EQ(gSessionPlayers[1].announceJoin, 0);
  EXPECT_EQ(gSessionPlayers[1].status, kPlayerNotReady);
  EXPECT_EQ(gPeerBlocks[1].address.ip, 0u);
  EXPECT_EQ(gPeerBlocks[1].bigCount, 0);
  EXPECT_EQ(gSessionSlotMap[1], 0);
  // Freeing a free slot or an index outside the table must not lower the count a second time; it
  // stays at 1 for A.
  FreeSessionPlayerSlot(1);   // already free
  FreeSessionPlayerSlot(-1);  // outside 0-10
  FreeSessionPlayerSlot(11);
  EXPECT_EQ(joined(), 1);

  // D and E arrive during a race and are only reserved, so releasing them leaves A connected and
  // the count at 1.
  gMenuActive = 0;
  allocate("D", &code);
  allocate("E", &code);
  gMenuActive = 1;
  FreeReservedSlots();
  for (int slot = 0; slot < kSessionSlots; ++slot) EXPECT_EQ(gSessionPlayers[slot].reserved, 0) << slot;
  EXPECT_EQ(joined(), 1);
}

TEST_F(SessionPlayersTest, AHostWithoutTheRaceViewListsItsPlayers) {
  gIsSessionHost = 1;
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  gChatPhase = 1;
  int32_t code = -1;
  allocate("Host", &code, false);
  allocate("Anna", &code);
  allocate("Ben", &code);
  // The host itself is not listed. Anna holds slot 0, as freeing that slot below removes her line
  // and keeps Ben's.
  EXPECT_EQ(hostListBoxLines(120), (std::vector<std::string>{"Anna", "Ben", ""}));
  FreeSessionPlayerSlot(0);
  EXPECT_EQ(hostListBoxLines(120), (std::vector<std::string>{"Ben"}));
  gDedicatedHost = 0;
}

TEST_F(SessionPlayersTest, ResetsOfTheTableAndTheRecordHolderNames) {
  gSessionPlayers[4].connected = 1;
  gSessionPlayers[4].status = kPlayerReady;
  // Differs from the reset value, which is the slot's own number, 4 here.
  gSessionPlayers[4].teamIndex = 0;
  std::strcpy(gSessionPlayers[4].name, "X");
  gSessionRaceParams.playerCount = 3;
  gPeerBlocks[4].lastHeard = 5.0f;
  ResetSessionPlayerTable();
  for (int slot = 0; slot < kSessionSlots; ++slot) {
    EXPECT_EQ(gSessionPlayers[slot].teamIndex, slot);
    EXPECT_EQ(gSessionPlayers[slot].teamIndexCopy, 0);
    EXPECT_EQ(gSessionPlayers[slot].status, kPlayerNotReady);
  }
  EXPECT_EQ(gSessionPlayers[4].connected, 0);
  EXPECT_STREQ(gSessionPlayers[4].name, "");
  EXPECT_EQ(gSessionRaceParams.playerCount, 0);
  EXPECT_EQ(gPeerBlocks[4].lastHeard, 0.0f);

  std::strcpy(gSessionRaceParams.raceRecordHolder, "Someone");
  std::strcpy(gSessionRaceParams.lapRecordHolder, "Other");
  gSessionRaceParams.raceRecordValue = 5;
  gSessionRaceParams.lapRecordValue = 6;
  ResetSessionPlayerNames();
  EXPECT_STREQ(gSessionRaceParams.raceRecordHolder, "");
  EXPECT_STREQ(gSessionRaceParams.lapRecordHolder, "");
  EXPECT_EQ(gSessionRaceParams.raceRecordValue, 0);
  EXPECT_EQ(gSessionRaceParams.lapRecordValue, 0);
  // The models go back to 255 rather than 0, unlike the record values above.
  EXPECT_EQ(gSessionRaceParams.raceRecordModel, 255);
  EXPECT_EQ(gSessionRaceParams.lapRecordModel, 255);
}

TEST_F(SessionPlayersTest, SendIntervalsAndTheResultsSchedule) {
  struct Case {
    int16_t speed;
    int32_t players;
    float interval;
  };
  // Only speed 0 stretches the interval, and only for 5 to 8 players; 9 players fall back to 0.125
  // s, as do the other speeds tried here.
  const Case cases[] = {{0, 4, 0.125f}, {0, 5, 0.215f}, {0, 6, 0.33f}, {0, 7, 0.455f},
                        {0, 8, 0.62f},  {0, 9, 0.125f}, {1, 8, 0.125f}, {2, 6, 0.125f}};
  for (const Case& c : cases) {
    gGameSettings.network_speed = c.speed;
    InitSendIntervals(c.players);
    EXPECT_FLOAT_EQ(gSendInterval, c.interval) << c.speed << " " << c.players;
  }
  // Both results fit half the host's milliseconds with a floor of 0.125 s: 900 gives 0.45, while
  // 200 would give 0.1 and is raised.
  SetSendIntervalFromHost(200);
  EXPECT_FLOAT_EQ(gSendInterval, 0.125f);
  SetSendIntervalFromHost(900);
  EXPECT_FLOAT_EQ(gSendInterval, 0.45f);

  setTime(10.0);
  gGameSettings.network_speed = 0;
  ScheduleSessionInfoSend(3);
  // The table holds absolute times: at frame time 10 the send is due at 17.25, and at speed 2
  // below at 15.75. The tolerance allows for float rounding.
  EXPECT_NEAR(gSessionInfoSendTimes[3] - gFrameTime, 7.25f, 1e-4);
  gGameSettings.network_speed = 2;
  ScheduleSessionInfoSend(3);
  EXPECT_NEAR(gSessionInfoSendTimes[3] - gFrameTime, 5.75f, 1e-4);
  ScheduleSessionInfoSend(11);  // outside the table: nothing

  gPlayerTableChanged = 1;
  // Taking the flag also clears it, so one change is reported once.
  EXPECT_TRUE(TakePlayerTableChanged());
  EXPECT_FALSE(TakePlayerTableChanged());
}

}  // namespace
