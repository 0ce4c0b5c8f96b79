// What the rigid bodies ask of the rooms above them (the replays, the run recorder, the program's main
// loop), in one table the owners fill when they start, and the race values the simulation reads before
// their owners exist. An empty hook answers as its comment says, so the simulation runs alone in its
// tests and before those parts are built.
#pragma once

#include <cstdint>

class RunRecorder;

struct SimHooks {
  // The replay's header marks the racer slot present; empty: present.
  bool (*replaySlotPresent)(int32_t slot) = nullptr;
  // RunRecorder::applyDelayPenalty (seconds); empty: nothing.
  void (*applyDelayPenalty)(RunRecorder* recorder, float seconds) = nullptr;
  // RunRecorder::isAtFirstSample; empty: false.
  bool (*isAtFirstSample)(RunRecorder* recorder) = nullptr;
  // gFrameTime, the seconds since start-up taken at the top of the main-loop pass; empty: the clock
  // service.
  float (*frameTime)() = nullptr;
};

extern SimHooks gSimHooks;

// The hooks, each answered as its comment says when empty.
bool simReplaySlotPresent(int32_t slot);
void simApplyDelayPenalty(RunRecorder* recorder, float seconds);
bool simIsAtFirstSample(RunRecorder* recorder);
float simFrameTime();

// Fills the race world's hook entries that the simulation answers (the hull contacts the collision
// queries report go to the touched body's contact memory).
void installSimWorldHooks();

// Race values the simulation reads; the race session sets them (all 0 until it does).
extern float gFrameStep;       // the race frame's time step, seconds
extern uint8_t gReplayPlaying;  // a replay is being played back
extern uint8_t gGhostRace;      // the ghost-race setting: computer riders get no contact penalties
