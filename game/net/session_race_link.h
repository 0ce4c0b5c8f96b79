// The network session's side of the rooms below it: the race hooks (game/race/race_hooks.h) and the
// simulation's player-entry query answered from the session's state and player table. The entries that
// later network parts own (racer states, the master server, the online service, the adverts) stay empty
// until those parts fill them here.
#pragma once

// Fills the race and simulation hooks' network entries.
void installSessionRaceHooks();
