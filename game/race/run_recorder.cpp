// RunRecorder: buffers, recording, sample decoding and the routines nothing in the game calls.
#include "game/race/run_recorder.h"

#include <cmath>

#include "engine/base/game_clock.h"
#include "game/shell/frame_clock.h"

// Packs live poses, rider events and gate marks into three buffers and maps their stored times
// back onto the game clock. Recording writes at a buffer's cursor and advances cursor and count
// together; playback uses the same cursor as its read position, so resetPlayback must come between
// the two, while restart drops the records as well. Times are written as game clock minus
// timeOrigin and read back as time x timeScale + timeOrigin, so moving the origin shifts a whole
// run without touching a record.
uint8_t gRecordAiLaps = 0;
int32_t gAiDifficulty = 1;

RunRecorder::RunRecorder() {
  samples.base = std::make_unique<uint8_t[]>(static_cast<size_t>(kRunMaxSamples) * kRunSampleBytes);
  events.base = std::make_unique<uint8_t[]>(static_cast<size_t>(kRunMaxEvents) * kRunEventBytes);
  marks.base = std::make_unique<uint8_t[]>(static_cast<size_t>(kRunMaxMarks) * kRunMarkBytes);
}

RunRecorder::~RunRecorder() = default;

// The record methods and decodeSample test base for null and then do nothing; the raw record
// accessors do not, so they must not be used after this.
void RunRecorder::freeBuffers() {
  for (Buffer* b : {&samples, &events, &marks}) {
    b->base.reset();
    b->cursor = b->count = 0;
  }
}

void RunRecorder::restart(float interval) {
  for (Buffer* b : {&samples, &events, &marks}) b->cursor = b->count = 0;
  // Lies far enough back that, with an interval below 1 s, the first recordSample call passes the
  // interval test at once.
  lastSampleTime = -1.0f;
  startTime = -1.0f;
  timeOrigin = 0.0f;
  endFlag = 0.0f;
  startPoseSet = false;
  sampleInterval = interval;
  runOutFrom = -1;
  runOutPending = false;
}

void RunRecorder::recordSample(const Vector3& position, const OrientedObject& orientation) {
  if (samples.base == nullptr || samples.count >= kRunMaxSamples) return;
  // The interval counts from the frame that took the last sample, so lateness is not made up: at
  // 0.125 s, a sample due at 2.125 but taken at 2.13 puts the next at 2.255.
  if (lastSampleTime + sampleInterval > gFrameTime) return;
  // The first sample starts the run. An AI lap's times count from its own start; a race's stay on the
  // race clock, so that its ghost (which plays a best race from time origin 0) passes every gate at the
  // very time the run did and finishes in the run's time.
  if (startTime == -1.0f) {
    startTime = gGameClock;
    timeOrigin = gRecordAiLaps != 0 ? gGameClock : 0.0f;
  }
  lastSampleTime = gFrameTime;
  RunSample s;
  s.time = gGameClock - timeOrigin;
  s.x = position.x;
  s.y = position.y;
  s.z = position.z;
  s.angles[0] = orientation.yaw;
  s.angles[1] = orientation.pitch;
  s.angles[2] = orientation.roll;
  encodeRunSample(s, samples.base.get() + samples.cursor * kRunSampleBytes);
  ++samples.cursor;
  ++samples.count;
}

int32_t RunRecorder::recordEvent(int32_t kind, int32_t argument) {
  if (events.base == nullptr || events.count >= kRunMaxEvents) return 0;
  encodeRunEvent(gGameClock - timeOrigin, kind, argument, events.base.get() + events.cursor * kRunEventBytes);
  ++events.cursor;
  return ++events.count;
}

void RunRecorder::recordMark() {
  if (marks.base == nullptr || marks.count >= kRunMaxMarks) return;
  const float time = startTime == -1.0f ? 0.0f : gGameClock - timeOrigin;
  encodeRunMark(time, marks.base.get() + marks.cursor * kRunMarkBytes);
  ++marks.cursor;
  ++marks.count;
}

// With timeScale 1 and origin 3, a stored 10 s lies at clock 13. The index is not checked here.
float RunRecorder::sampleClock(int32_t index) const {
  return readRunRecordTime(sampleRecord(index)) * timeScale + timeOrigin;
}

// A bad index leaves the outputs untouched, so callers set them beforehand; each output may be
// null.
void RunRecorder::decodeSample(int32_t index, float* time, Vector3* position, float angles[3], bool scaled) const {
  if (samples.base == nullptr || index < 0 || index >= samples.count) return;
  const RunSample s = decodeRunSample(sampleRecord(index));
  if (time != nullptr) *time = scaled ? s.time * timeScale + timeOrigin : s.time;
  if (position != nullptr) *position = Vector3{s.x, s.y, s.z};
  if (angles != nullptr) {
    for (int i = 0; i < 3; ++i) angles[i] = s.angles[i];
  }
}

void RunRecorder::resetPlayback() {
  samples.cursor = events.cursor = marks.cursor = 0;
  // The start pose is dropped, so setStartPose has to follow a reset or rewind.
  startPoseSet = false;
  nextPenaltyTime = 0.0f;
  endFlag = 0.0f;
  started = false;
  paused = false;
  evaluateOnce = false;
  // -1 makes evaluate work out the lead-in afresh.
  leadSpeed = -1.0f;
  leadDistance = 0.0f;
  leadVelocity = Vector3{};
  leadTime = 0.0f;
  leadWait = -1.0f;
  brakeTimer = -1.0f;
  holdTime = 0.0f;
  passTimer = -1.0f;
  passSide = 1.0f;
  pauseTimer = -1.0f;
  // The ghost flag must be set before this. A ramp of 1 falling at rate 2 lasts half a second; -1
  // means none.
  if (ghost) {
    rampRemaining = -1.0f;
    rampRate = 1.0f;
  } else {
    rampRemaining = 1.0f;
    rampRate = 2.0f;
  }
}

void RunRecorder::rewind() {
  resetPlayback();
  timeOrigin = startTime;
}

void RunRecorder::setStartPose(const Vector3& position, const OrientedObject& orientation) {
  startPosition = position;
  startOrientation.copy(orientation);
  startPoseSet = true;
}

void RunRecorder::scanRun() {
  float time;
  Vector3 position;
  float angles[3];
  for (int32_t i = 0; i < samples.count; ++i) decodeSample(i, &time, &position, angles, true);
  for (int32_t i = 0; i < marks.count; ++i) (void)decodeRunMark(markRecord(i));
}

void RunRecorder::markPaused() {
  paused = true;
  // resume adds the time since this moment to the origin: paused at 40 and resumed at 45, the run
  // continues 5 s later.
  pauseTime = gGameClock;
}

void RunRecorder::resyncToPosition(const Vector3& position, float factor) {
  if (samples.count == 0) return;
  auto distance = [&](int32_t i) {
    const RunSample s = decodeRunSample(sampleRecord(i));
    const float dx = s.x - position.x, dy = s.y - position.y;
    return dx * dx + dy * dy;
  };
  // After the last sample the cursor equals count, which is no valid record.
  int32_t at = samples.cursor < samples.count ? samples.cursor : samples.count - 1;
  int32_t best = at;
  float bestDistance = distance(at);
  // Forward while the samples come nearer, then backward the same way.
  for (int32_t i = at + 1; i < samples.count; ++i) {
    const float d = distance(i);
    if (d >= bestDistance) break;
    best = i;
    bestDistance = d;
  }
  // bestDistance carries over, so an earlier sample wins only if it is nearer than the best one
  // found going forward.
  for (int32_t i = at - 1; i >= 0; --i) {
    const float d = distance(i);
    if (d >= bestDistance) break;
    best = i;
    bestDistance = d;
  }
  // With factor 1 the nearest sample comes to lie at the game clock.
  timeOrigin -= (sampleClock(best) - gGameClock) * factor;
}
