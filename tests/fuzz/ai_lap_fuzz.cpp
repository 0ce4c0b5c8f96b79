// Fuzz entry point of the AI lap reader: the input is taken as an AI lap file and appended three times
// as a joined run (as a computer rider's laps are), with the trailing sample. A refused lap adds
// nothing; accepted laps never take the counts past the buffers, and the run plays back finite.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/base/game_clock.h"
#include "game/race/ai_laps.h"
#include "game/race/run_recorder.h"
#include "game/sim/sim_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RunRecorder* recorder = new RunRecorder;
  RunRecorder& r = *recorder;
  r.restart(0.125f);
  float offset = 0.0f;
  for (int lap = 0; lap < 3; ++lap) {
    const int32_t before = r.sampleCount();
    if (!appendRunFile(r, data, size, false, offset, lap > 0, 1, nullptr, nullptr, nullptr)) {
      if (r.sampleCount() != before) __builtin_trap();
      break;
    }
    offset = readRunRecordTime(r.sampleRecord(r.sampleCount() - 1));
  }
  if (r.sampleCount() > kRunMaxSamples - 1 || r.eventCount() > kRunMaxEvents || r.markCount() > kRunMaxMarks) {
    __builtin_trap();
  }
  if (r.sampleCount() == 0) return 0;
  appendTrailingSample(r);
  r.timeOrigin = 3.0f;
  r.ghost = false;
  r.resetPlayback();
  r.setStartPose(Vector3{0.0f, 0.0f, 0.0f}, OrientedObject{});
  gFrameStep = 0.25f;
  for (float clock = -1.0f; clock < 60.0f; clock += 0.25f) {
    gGameClock = clock;
    Vector3 at{}, velocity;
    OrientedObject o;
    r.followStep(&at, &o, &velocity);
    if (!std::isfinite(at.x) || !std::isfinite(velocity.x) || !std::isfinite(o.yaw)) __builtin_trap();
    int32_t kind, argument;
    while (r.readEvent(&kind, &argument) >= 0) {
    }
    while (r.readMark()) {
    }
  }
  gGameClock = 0.0f;
  return 0;
}
