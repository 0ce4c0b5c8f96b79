// TEMPORARY STAND-IN for the game events' pool and posting as far as the checkpoint gates use them when
// the world's hooks are empty (the world's own tests): a pool of 64 records for allocGameEventStandIn and a
// postGameEventStandIn that only records what was posted. The race session's real queue reaches the
// gates through gWorldHooks.
#pragma once

#include <vector>

#include "game/racer/game_event.h"

// A record from a pool of 64 (the oldest reused when all are out); never none.
GameEvent* allocGameEventStandIn();
// Records a copy of the event (gPostedGameEventsStandIn).
void postGameEventStandIn(GameEvent* event);
extern std::vector<GameEvent> gPostedGameEventsStandIn;
