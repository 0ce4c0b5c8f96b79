// TEMPORARY STAND-IN for the network session's side of the race: what the race session asks of the
// session transport, the player table, the start synchronisation, racer states, the master server,
// the online service and the adverts (game/race/race_hooks.h). The network issues (session transport
// first) replace this file, each filling its own entries. Until then there is never a network game:
// no session is open, the start synchronisation succeeds at once, and nothing is sent.
#pragma once

#include <cstdint>

// Fills the race hooks' network entries with the session's answers.
void installSessionRaceHooks();
// The last session state the race set (6 while a race loads, 7 once it runs).
extern int32_t gSessionStateStandIn;
