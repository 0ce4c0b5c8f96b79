#include "game/net/lobby_screens.h"

#include "game/audio/sound.h"
#include "game/frontend/menu_state.h"
#include "game/input/keyboard_chars.h"
#include "game/net/clock_sync_state.h"
#include "game/net/master_server.h"
#include "game/net/join_state.h"
#include "game/net/lobby_flags.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/collision_hooks.h"

void StopRunningRace() {
  if (gRaceRunning == 0) return;
  stopAllSounds();
  gMenuActive = 1;
  ignoreHeldKey();
  gRaceRunning = 0;
}

void ReturnToJoinPage() {
  gGameScreen = 18;
  gGameSubPage = 1;
  SetSessionState(kStateBrowsing);
  ResetLobbyState();
}

void ResetLobbyState() {
  gIsSessionHost = 0;
  gNetworkGame = 0;
  gLobbyRefresh = 1;
  gJoinRefused = 0;
  gRaceSetupReceived = 0;
  gStartSignalReceived = 0;
  gGoSignalReceived = 0;
  gMasterListRequestPending = 1;
  gWaitingRoomLastTimeLeft = -1;
  ResetJoinAndSyncFlags();
}
