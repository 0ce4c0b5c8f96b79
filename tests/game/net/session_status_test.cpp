// What the dedicated host tells its operator: the kind of session it opened and who can find it, and
// the session's status lines with its players.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/net/master_server.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/session_status.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"

namespace {

// Puts the session, master server and race globals back to a plain idle state before and after
// each test. They are process-wide, so a flag or player slot left set by one case would otherwise
// appear in the status text of the next.
class SessionStatus : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    gIsSessionHost = 0;
    gSessionState = kStateIdle;
    gGameSettings.host_type = 0;
    gMasterServer.registered = 0;
    gRaceRunning = 0;
    gSessionRaceParams = RaceParams{};
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
  }
};

// Checks fragments rather than whole lines, so the port, the master server's address and the
// wording between the pieces stay free to change.
TEST_F(SessionStatus, TheHostSaysWhichKindOfSessionItOpenedAndWhoCanFindIt) {
  gIsSessionHost = 1;
  // The second case expects the hint "host_type 1 in race1.cfg", whose file name is built from
  // this value.
  gConfigName = "race1";
  struct Case {
    int16_t hostType;
    uint8_t registered;
    std::vector<std::string> pieces;
  };
  // Host type 1 is the LAN kind and 0 the Internet kind. For the Internet kind the registered flag
  // decides between the master server's listing and the message that it did not answer.
  const Case cases[] = {
      {1, 0, {"LAN session on port ", "LAN list"}},
      {0, 1, {"Internet session on port ", "listed by the master server at ", "never on a LAN list", "host_type 1 in race1.cfg"}},
      {0, 0, {"Internet session on port ", "did not answer, so no Internet list shows it", "never on a LAN list"}},
  };
  for (const Case& c : cases) {
    gGameSettings.host_type = c.hostType;
    gMasterServer.registered = c.registered;
    const std::string line = hostSessionKindLine();
    for (const std::string& piece : c.pieces) EXPECT_NE(line.find(piece), std::string::npos) << piece << "\n" << line;
  }
}

TEST_F(SessionStatus, TheStatusTellsTheSessionItsRaceAndItsPlayers) {
  // After the fixture's reset nobody hosts and the state is idle, so exactly one line comes back,
  // with no race or player lines.
  EXPECT_EQ(sessionStatusLines(), (std::vector<std::string>{"network session: none (idle)"}));
  gIsSessionHost = 1;
  gGameSettings.host_type = 1;
  gSessionState = kStateChatRoom;
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  gSessionRaceParams.laps = 3;
  gSessionRaceParams.maxRacers = 4;
  std::strcpy(gSessionPlayers[0].name, "Ann");
  gSessionPlayers[0].connected = 1;
  gSessionPlayers[0].status = kPlayerReady;
  gSessionPlayers[0].pingMs = 40;
  std::strcpy(gSessionPlayers[2].name, "Bo");
  // Slot 2 is reserved but not connected, yet it is listed and counted, giving 2 players. Slot 1
  // stays empty and is skipped, while the rows keep the real slot numbers 0 and 2.
  gSessionPlayers[2].reserved = 1;
  const std::vector<std::string> lines = sessionStatusLines();
  // Stops the test on a wrong count, since the checks below index up to lines[4].
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "network session: chat room, LAN on port " + std::to_string(gSessionPort));
  EXPECT_EQ(lines[1], "race: Bear Junction, 3 laps, at most 4 players");
  EXPECT_EQ(lines[2], "session players: 2");
  EXPECT_EQ(lines[3], "  slot 0: Ann, ready, ping 40 ms");
  EXPECT_EQ(lines[4], "  slot 2: Bo, waiting for the race to end");
}

// A racer under way: its lap and next checkpoint in a lap race, its stunt score in a stunt contest (a
// score no other field of the racer holds). The race's globals point at the test's racer only while the
// case runs: the fixture puts them back, also after a failed assertion.
class SessionStatusUnderWay : public SessionStatus {
 protected:
  void SetUp() override {
    SessionStatus::SetUp();
    savedOrder_ = gRaceOrder;
    savedPlayers_ = gPlayerList;
    savedStyle_ = gRaceStyle;
    savedPreStart_ = gRace.preStart;
  }
  // The test's racer is a local of the test body and is already destroyed here, so the list heads
  // must stop pointing at it before other code walks them. The base reset then clears
  // gRaceRunning.
  void TearDown() override {
    gRaceOrder = savedOrder_;
    gPlayerList = savedPlayers_;
    gRaceStyle = savedStyle_;
    gRace.preStart = savedPreStart_;
    gGameClock = 0.0f;
    SessionStatus::TearDown();
  }

 private:
  GameObject* savedOrder_ = nullptr;
  GameObject* savedPlayers_ = nullptr;
  int16_t savedStyle_ = 0;
  uint8_t savedPreStart_ = 0;
};

TEST_F(SessionStatusUnderWay, ARacerUnderWayIsToldByTheRacesStyle) {
  gIsSessionHost = 1;
  gSessionState = kStateRacing;
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  GameObject racer;
  std::snprintf(racer.name, sizeof racer.name, "Ann");
  // The field counts completed laps, so 1 is shown as "lap 2"; the next gate is printed unchanged
  // as checkpoint 4.
  racer.laps = 1;
  racer.nextGate = 4;
  FSMRider machine;
  RiderData rider;
  machine.owner = &racer;
  machine.stuntScore = 4321;
  // The stunt score lives in the state machine, so racer, rider and machine must be linked for the
  // status to reach it from the racer.
  rider.stateMachine = &machine;
  racer.rider = &rider;
  gRaceOrder = gPlayerList = &racer;
  gRaceRunning = 1;
  gRace.preStart = 0;
  gGameClock = 12.5f;
  struct Case {
    int16_t style;
    const char* row;
  };
  // The same racer carries both lap and score data, so each row shows that the style alone picks
  // what is told.
  for (const Case& c : {Case{0, "  1. Ann: lap 2, next checkpoint 4"}, Case{1, "  1. Ann: stunt score 4321"}}) {
    SCOPED_TRACE(c.style);
    gRaceStyle = c.style;
    const std::vector<std::string> lines = sessionStatusLines();
    // Guards the size() - 2 index below. The block is read from the end, so the number of session
    // lines before it does not matter.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "race under way: race clock 12.5 s");
    EXPECT_EQ(lines.back(), c.row);
  }
}

}  // namespace
