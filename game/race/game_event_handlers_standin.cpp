// TEMPORARY STAND-IN: see game_event_handlers_standin.h. The check column is the handlers' own.
#include "game/race/game_event_handlers_standin.h"

#include <cmath>

#include "game/racer/game_object.h"
#include "game/sim/rider_state.h"

// Holds copies in the order performed. Nothing in this source empties it, so it grows until its
// user clears it.
std::vector<GameEvent> gPerformedGameEventsStandIn;

namespace {

GameObject* racerOf(const GameEvent* e) { return e->target < kRacerSlotCount ? gRacersBySlot[e->target] : nullptr; }

bool acceptAlways(GameEvent*) { return true; }
bool acceptWithRacer(GameEvent* e) { return racerOf(e) != nullptr; }
// The crash checks read flags that performing does not set here, so an accepted start leaves the
// impact check refusing until someone else sets crashing.
bool checkCrashStart(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing == 0 && r->heldAtStart == 0;
}
bool checkCrashImpact(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing != 0 && r->crashed == 0;
}
bool checkCrashEnd(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing != 0 && r->crashed != 0;
}
bool checkGate(GameEvent* e) {
  const GameObject* r = racerOf(e);
  if (r == nullptr) return false;
  const int32_t gate = static_cast<int32_t>(std::floor(static_cast<double>(e->value1) / 1000.0 + 0.5));
  // The local racer is compared with its next gate like the others, since performing a gate here
  // does not move nextGate.
  return gate == r->nextGate;
}
bool checkRiderAction(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && !riderInState9(r);
}

void announceNothing(GameEvent*) {}
// The queue numbers an event after performing it, so the copy of a locally posted event does not
// yet have its final sequence.
void performRecord(GameEvent* e) { gPerformedGameEventsStandIn.push_back(*e); }

}  // namespace

// Defines the same global as game_event_handlers.cpp, so a program can link just one of the two.
GameEventHandlerRow gameEventHandlers[11] = {
    {performRecord, checkCrashStart, announceNothing},   // 0 crash start
    {performRecord, checkCrashImpact, announceNothing},  // 1 crash impact
    {performRecord, checkCrashEnd, announceNothing},     // 2 crash end
    {performRecord, acceptAlways, announceNothing},      // 3 spare
    {performRecord, acceptWithRacer, announceNothing},   // 4 remove racer
    {performRecord, acceptWithRacer, announceNothing},   // 5 change team
    {performRecord, checkGate, announceNothing},         // 6 gate passed
    {performRecord, checkRiderAction, announceNothing},  // 7 rider action
    {performRecord, acceptWithRacer, announceNothing},   // 8 stunt score
    {performRecord, acceptAlways, announceNothing},      // 9 spare
    {performRecord, acceptAlways, announceNothing},      // 10 race limit
};
