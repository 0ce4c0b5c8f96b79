// TEMPORARY STAND-IN: see race_link_standin.h.
#include "game/net/race_link_standin.h"

#include "game/race/race_hooks.h"

int32_t gSessionStateStandIn = 0;

void installSessionRaceHooks() {
  gRaceHooks.setSessionState = [](int32_t state) { gSessionStateStandIn = state; };
  // True lets the race set-up go on at once; false would make it stop there.
  gRaceHooks.syncNetworkGameStart = [] { return true; };
}
