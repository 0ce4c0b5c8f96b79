// The run recorder's place in the race: recorded gate passages and the simulation's hook entries.
#include "game/race/run_recorder_race.h"

#include <cstdint>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"

// Links a rider's recorded run to the live race in two ways. A recorded gate mark becomes a queued
// game event, and gSimHooks is filled with lambdas that forward the simulation's calls to the
// recorder. Each lambda accepts a null recorder and then does nothing or returns false or 0.
void postRecordedGatePassage(GameObject* rider, float clock) {
  if (rider == nullptr) return;
  GameEventNode* node = allocGameEvent();
  // Without a free event the passage is dropped and the caller is not told.
  if (node == nullptr || node->event == nullptr) return;
  GameEvent* e = node->event;
  initGameEvent(e);
  e->stamp = -1.0f;
  e->raceTime = gFrameTime;
  e->kind = 6;
  e->source = rider->slot;
  e->target = rider->slot;
  writeGateEventTime(e, clock);
  // The gate number is scaled by 1000, so nextGate 3 is sent as 3000.
  e->value1 = rider->nextGate * 1000;
  postGameEvent(node);
}

void installRunRecorderSimHooks() {
  gSimHooks.followStep = [](RunRecorder* r, Vector3* p, OrientedObject* o, Vector3* v) {
    if (r != nullptr) r->followStep(p, o, v);
  };
  gSimHooks.reachedEnd = [](RunRecorder* r) { return r != nullptr && r->reachedEnd(); };
  gSimHooks.inRunOut = [](RunRecorder* r) { return r != nullptr && r->inRunOut(); };
  gSimHooks.getRampRemaining = [](RunRecorder* r) { return r != nullptr ? r->getRampRemaining() : 0.0f; };
  gSimHooks.isAtFirstSample = [](RunRecorder* r) { return r != nullptr && r->isAtFirstSample(); };
  gSimHooks.applyDelayPenalty = [](RunRecorder* r, float seconds) {
    if (r != nullptr) r->applyDelayPenalty(seconds);
  };
  gSimHooks.recordRunEvent = [](RunRecorder* r, int32_t code, int32_t argument) {
    if (r != nullptr) r->recordEvent(code, argument);
  };
  gSimHooks.readRunEvent = [](RunRecorder* r, int32_t* code, int32_t* argument) {
    // A result of 0 still counts as an event read; only a negative one gives false.
    return r != nullptr && r->readEvent(code, argument) >= 0;
  };
  gSimHooks.pauseRun = [](RunRecorder* r, Vector3* position, float* heading) {
    if (r == nullptr) return;
    // The recorder needs a whole oriented object to write to, but the hook hands out only its yaw.
    OrientedObject o;
    r->pause(position, &o);
    if (heading != nullptr) *heading = o.yaw;
  };
  gSimHooks.resumeRun = [](RunRecorder* r) {
    if (r != nullptr) r->resume();
  };
  gSimHooks.playRun = [](RunRecorder* r, float ahead, Vector3* position, float* heading) {
    // With no samples there is nothing to evaluate, so the outputs stay untouched.
    if (r == nullptr || r->sampleCount() == 0 || position == nullptr) return false;
    OrientedObject o;
    r->play(position, &o, ahead);
    if (heading != nullptr) *heading = o.yaw;
    return true;
  };
}
