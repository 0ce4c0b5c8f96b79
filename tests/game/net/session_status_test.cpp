// What the dedicated host tells its operator: the kind of session it opened and who can find it, and
// the session's status lines with its players.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/net/master_server.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/session_status.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

namespace {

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

TEST_F(SessionStatus, TheHostSaysWhichKindOfSessionItOpenedAndWhoCanFindIt) {
  gIsSessionHost = 1;
  gConfigName = "race1";
  struct Case {
    int16_t hostType;
    uint8_t registered;
    std::vector<std::string> pieces;
  };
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
  gSessionPlayers[2].reserved = 1;
  const std::vector<std::string> lines = sessionStatusLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "network session: chat room, LAN on port " + std::to_string(gSessionPort));
  EXPECT_EQ(lines[1], "race: Bear Junction, 3 laps, at most 4 players");
  EXPECT_EQ(lines[2], "session players: 2");
  EXPECT_EQ(lines[3], "  slot 0: Ann, ready, ping 40 ms");
  EXPECT_EQ(lines[4], "  slot 2: Bo, waiting for the race to end");
}

}  // namespace
