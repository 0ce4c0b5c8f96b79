// TEMPORARY STAND-IN for the game event handlers' announce and perform columns: the table's shape and its
// check column are real; announcing does nothing and performing only records a copy of the event
// (gPerformedGameEventsStandIn), until the handlers of kinds 0-10 are built.
#pragma once

#include <cstdint>
#include <vector>

#include "game/racer/game_event.h"

struct GameEventHandlerRow {
  void (*perform)(GameEvent* event);
  bool (*check)(GameEvent* event);  // the host's acceptance of a client's event
  void (*announce)(GameEvent* event);
};
extern GameEventHandlerRow gameEventHandlers[11];

extern std::vector<GameEvent> gPerformedGameEventsStandIn;
