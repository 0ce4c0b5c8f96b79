// The network session's side of the rooms below it: the race hooks (game/race/race_hooks.h) and the
// simulation's player-entry query answered from the session's state and player table. The network
// parts with race hooks of their own (racer states, the clock, the master server, the online service,
// the adverts, the chat room and the lobby) install them from here.
#pragma once

// Fills the race and simulation hooks' network entries.
void installSessionRaceHooks();
