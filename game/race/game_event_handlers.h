// The game event handlers: for each event kind 0-10 a check (the host's acceptance of a client's
// event), an announce (messages, effects, pictures; called first when an event is performed) and a
// perform (the change of race state). Every handler finds its racer as gRacersBySlot[target].
//
// Also the rider's two posts (kind 7, the rider action of a respawn; kind 8, a stunt combination's
// score), which fill the simulation seam, and the local racer's own gate processing, which the race
// frame runs at once when the racer crosses its next gate (the kind-6 event confirms it later).
#pragma once

#include <cstdint>

#include "game/racer/game_event.h"

struct GameObject;

struct GameEventHandlerRow {
  void (*perform)(GameEvent* event);
  bool (*check)(GameEvent* event);  // true: the host accepts a client's event
  void (*announce)(GameEvent* event);
};
extern GameEventHandlerRow gameEventHandlers[11];

// Kind 7 for the racer: the position (truncated to whole units), the race time plus `timeOffset` x 10,
// the heading in radians as 128ths of half a turn (the low 8 bits of heading / pi x 128, so a negative
// heading wraps to the same direction) and the rider's value in `extra`. Nothing when the event pool is
// exhausted.
void queueRiderGameEvent(GameObject* racer, float timeOffset, float x, float y, float z, float heading, int32_t extra);
// Kind 8 for the racer: the combination's score and the stunt total in tens (rounded half up) and the
// spare time in thousandths of a second. Nothing when the event pool is exhausted.
void queueStuntScoreEvent(GameObject* racer, int32_t score, int32_t total, float spareTime);
// Fills the simulation seam's two posts with the above and its stunt-award test with the race limits.
void installGameEventSimHooks();

// The local racer's gate event processed at once: gate time and recorder mark, the lap, lap times and
// best lap at the last gate, the finish at the lap count, the next gate and the race order, and the HUD
// pop-ups.
void performLocalGate(const GameEvent* event);
// The gate processing of a racer on a course of `gateCount` gates: gate time and recorder mark; at
// the last gate the lap (while below the lap count), lap times and best lap, the finish at the lap
// count; the next gate and the race order; with `popups` the HUD pop-ups (the local racer's).
void processGatePassage(GameObject* racer, const GameEvent* event, int32_t gateCount, bool popups);
// A race time carried as whole seconds x 388 in value4 with the hundredths in the reason byte.
float gateEventTime(const GameEvent* event);
