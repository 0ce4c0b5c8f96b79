// Fuzz entry point of the best-race reader: the input is taken as a ghost's best-race file. A refused
// file leaves the recorder without a run; an accepted one is played back over its whole length (the
// follow step, events, marks and an evaluation ahead), which must stay finite and inside the buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/base/game_clock.h"
#include "game/race/run_recorder.h"
#include "game/sim/sim_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RunRecorder* recorder = new RunRecorder;
  RunRecorder& r = *recorder;
  r.restart(0.125f);
  r.ghost = true;
  const bool taken = r.loadGhostBytes(data, size);
  if (!taken && r.sampleCount() != 0) __builtin_trap();
  if (!taken) return 0;
  if (r.sampleCount() < kRunMinSamples || r.sampleCount() > kRunMaxSamples) __builtin_trap();
  r.timeOrigin = 0.0f;
  r.resetPlayback();
  r.setStartPose(Vector3{1000.0f, 2000.0f, 300.0f}, OrientedObject{});
  gFrameStep = 0.5f;
  for (float clock = -1.0f; clock < 120.0f; clock += 0.5f) {
    gGameClock = clock;
    Vector3 at{1000.0f, 2000.0f, 300.0f}, velocity;
    OrientedObject o;
    r.followStep(&at, &o, &velocity);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) __builtin_trap();
    int32_t kind, argument;
    while (r.readEvent(&kind, &argument) >= 0) {
      if (kind < 0 || kind > 15 || argument < -1 || argument > 14) __builtin_trap();  // 15 reads back as -1
    }
    while (r.readMark()) {
    }
    Vector3 ahead;
    r.play(&ahead, &o, 0.4f);
  }
  gGameClock = 0.0f;
  return 0;
}
