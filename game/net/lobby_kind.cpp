#include "game/net/lobby_kind.h"

#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"

uint8_t lanServerPicked = 0;

bool IsLanGame() {
  if (gIsSessionHost != 0) return gGameSettings.host_type == 1;
  return lanServerPicked != 0;
}

bool IsInternetGame() { return !IsLanGame(); }
