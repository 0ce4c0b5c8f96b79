// A client's network race through the real program: this program joined a LAN host and sits in slot 1,
// the host ("Rider A") in slot 0, and the race is set up by InitNewGame with the start handshake left
// out. The fixture puts the session back as it found it.
#pragma once

#include <cstdio>

#include "game/net/lobby_kind.h"
#include "game/net/session_players.h"
#include "game/race/race_hooks.h"
#include "game/race/race_start.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "tests/game/race/race_program_fixture.h"

namespace client_race_testing {

class ClientRaceProgram : public race_testing::RaceProgram {
 protected:
  void TearDown() override {
    gNetworkGame = 0;
    gIsSessionHost = 0;
    lanServerPicked = 0;
    gOwnSessionSlot = -1;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    race_testing::RaceProgram::TearDown();
  }
};

// Sets up the session (one lap on Bear Junction, "Rider B" in slot 1) and starts the client's race;
// the race hooks are as they were before the call.
inline bool startClientRace() {
  gIsSessionHost = 0;
  lanServerPicked = 1;
  gNetworkGame = 1;
  gOwnSessionSlot = 1;
  const char* names[2] = {"Rider A", "Rider B"};
  for (int slot = 0; slot < 2; ++slot) {
    SessionPlayer& p = gSessionPlayers[slot];
    p = SessionPlayer{};
    std::snprintf(p.name, sizeof p.name, "%s", names[slot]);
    p.connected = 1;
    p.teamIndex = static_cast<uint8_t>(slot);
  }
  std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", names[1]);
  setupFreeForAll();
  RaceParams& params = gSessionRaceParams;
  std::snprintf(params.venue, sizeof params.venue, "%s", "Bear Junction");
  params.raceStyle = 0;
  params.laps = 1;
  params.isSet = 1;
  const RaceHooks kept = gRaceHooks;
  gRaceHooks.syncNetworkGameStart = [] { return true; };
  const bool started = InitNewGame();
  gRaceHooks = kept;
  return started;
}

}  // namespace client_race_testing
