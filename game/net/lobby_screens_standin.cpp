// TEMPORARY STAND-IN: see lobby_screens_standin.h.
#include "game/net/lobby_screens_standin.h"

#include "game/settings/startup_flags.h"

// Both counters only grow; nothing here resets them, so compare the values before and after a
// call, not absolute numbers.
int32_t gJoiningScreenEntries = 0;
int32_t gRegisteringScreenEntries = 0;

void EnterJoiningScreen() {
  ++gJoiningScreenEntries;
  gGameScreen = 31;
  gGameSubPage = 1;
}

void EnterHostRegisteringScreen() {
  ++gRegisteringScreenEntries;
  gGameScreen = 33;
  gGameSubPage = 1;
}
