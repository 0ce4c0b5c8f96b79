// A test double for the game events that the world's and the simulation's code post through the
// world's hooks (the checkpoint gates, the ball weapon, the object steering): a pool of 64 records and
// a post that only records a copy of each event. The program fills the same hooks with the race's event
// queue; the world's and the simulation's own tests install this double instead.
#pragma once

#include <vector>

#include "game/racer/game_event.h"

// Fills gWorldHooks.allocGameEvent and gWorldHooks.postGameEvent with the double and empties the
// record of posted events.
void installRecordedGameEvents();
// What was posted since the last install (or clear), oldest first.
extern std::vector<GameEvent> gRecordedGameEvents;
