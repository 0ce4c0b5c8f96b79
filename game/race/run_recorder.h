// RunRecorder: one per racer slot. For the local racer it records the run as it is driven (a sample
// every interval of frame time, the rider events, a mark per gate) and stores it as the venue's best
// race or, under gRecordAiLaps, as an AI lap; for a computer rider it plays a run back: AI laps joined
// lap after lap (ai_laps.cpp), or in a ghost race the venue's best race.
//
// A run is kept bit-packed (run_record_codec.h) in three buffers allocated once with the recorder
// and reused: 21600 samples, 13500 events, 360 marks; a full buffer drops further records. Run times
// are seconds since the time origin; on playback a run time t lies at game clock
// t x timeScale + timeOrigin, so moving the origin later holds the rider back.
//
// Playback (run_recorder_playback.cpp): before the first sample the rider leads in from its start
// pose (the end of its start run) with uniform acceleration and then constant speed so that it meets
// the first sample at its time; between samples the pose is the linear blend of the two around the
// game clock; past the last one it stays on it. A computer rider's run goes on past its laps to a stop
// beside the course (run_out.h). Computer riders (not ghosts) brake and fall back for
// what a look-ahead probe finds in front of them, ramp up to speed after the start and after a fall,
// and are held back by contact penalties. A rider that the probe has kept all but standing for 3 s
// (behind a sled that does not make way) passes it: its line moves 200 units aside for 2.8 s, and it
// rides on without braking for what is in front.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "game/race/run_record_codec.h"

struct GameObject;

class RunRecorder {
 public:
  RunRecorder();
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;
  void freeBuffers();

  // ---- Recording ----
  // Empties the buffers for a new recording with that sample interval (seconds of frame time).
  void restart(float sampleInterval);
  // A sample of the pose unless the buffer is full or the interval has not passed since the last one
  // (in gFrameTime); the first sample sets the start time to the game clock, and the time origin too
  // under gRecordAiLaps (a lap's times count from its start; a race's are race clock times).
  void recordSample(const Vector3& position, const OrientedObject& orientation);
  // Appends a rider event; the new event count, or 0 when the buffer is full.
  int32_t recordEvent(int32_t kind, int32_t argument);
  // Appends a gate mark (time 0 while nothing was recorded) unless the buffer is full.
  void recordMark();
  bool hasStarted() const { return startTime != -1.0f; }
  // Writes the recording: "best_races" with bestRace true as the venue's best race (kept when the
  // stored one is faster), else an AI lap named with its duration. Then empties the buffers with the
  // time origin at the game clock. See run_recorder_files.cpp.
  void save(const char* runName, bool bestRace);

  // ---- Loading (ai_laps.cpp) ----
  // Fills the recorder of a computer rider: the venue's best race in a ghost race, else AI laps of the
  // difficulty level, one per lap, joined.
  void loadAiLapsAndGhosts(int32_t level, int32_t laps, bool ghostRace, GameObject* rider);
  // Takes a ghost file's bytes (a best-race file); false when refused (the recorder then has no run).
  bool loadGhostBytes(const uint8_t* bytes, size_t size);

  // ---- Playback ----
  void rewind();
  void setStartPose(const Vector3& position, const OrientedObject& orientation);
  // Per-frame playback for the sled physics: `position` holds the body's position on entry and the
  // target on return; `orientation` and `velocity` receive the target angles and velocity.
  void followStep(Vector3* position, OrientedObject* orientation, Vector3* velocity);
  // The run's pose at game clock + offset, leaving cursor, time origin and end flag as they were.
  void play(Vector3* position, OrientedObject* orientation, float offset);
  // One due rider event: -1 when paused, none is left or the next is not yet due; otherwise the event,
  // and 1 when the following one is due too, else 0.
  int32_t readEvent(int32_t* kind, int32_t* argument);
  // True when the next gate mark is due, consuming it and giving the game clock it lies at; false when
  // paused or none is left.
  bool readMark(float* clock = nullptr);
  void pause(Vector3* position, OrientedObject* orientation);
  void resume();
  // Moves the run 0.2 s later unless paused or the last penalty was less than `interval` ago.
  void applyDelayPenalty(float interval);
  void delayRun(float seconds);

  // ---- Queries ----
  bool reachedEnd() const { return endFlag != 0.0f; }
  // A computer rider's run goes on past its laps to a stop beside the course (run_out.h): playback is
  // on that run-out.
  bool inRunOut() const { return runOutFrom >= 0 && samples.cursor >= runOutFrom; }
  // The samples of the race itself: all but the run-out.
  int32_t raceSampleCount() const { return runOutFrom >= 0 ? runOutFrom : samples.count; }
  bool isAtFirstSample() const { return !started; }
  float getRampRemaining() const { return rampRemaining; }
  float getPauseTimer() const { return pauseTimer; }
  bool hasStartPose() const { return startPoseSet; }
  bool isPaused() const { return paused; }
  int32_t sampleCount() const { return samples.count; }
  int32_t eventCount() const { return events.count; }
  int32_t markCount() const { return marks.count; }
  int32_t sampleCursor() const { return samples.cursor; }
  // Decodes sample `index`: with `scaled` the time is mapped onto the game clock, else raw seconds.
  void decodeSample(int32_t index, float* time, Vector3* position, float angles[3], bool scaled) const;
  // The raw records (tests and the loader): sample, event or mark `index`.
  const uint8_t* sampleRecord(int32_t index) const { return samples.base.get() + index * kRunSampleBytes; }
  const uint8_t* eventRecord(int32_t index) const { return events.base.get() + index * kRunEventBytes; }
  const uint8_t* markRecord(int32_t index) const { return marks.base.get() + index * kRunMarkBytes; }

  // ---- Nothing in the game calls these ----
  // Decodes every sample and mark and discards them.
  void scanRun();
  // Paused at the game clock, without evaluating the pose.
  void markPaused();
  // Moves the run so that the sample nearest `position` in (x, y) (searched forward and then backward
  // from the cursor) comes `factor` of the way to the game clock.
  void resyncToPosition(const Vector3& position, float factor);

  // ---- State ----
  float sampleInterval = 0.125f;
  float lastSampleTime = -1.0f;  // gFrameTime of the last sample taken
  float timeOrigin = 0.0f;
  float timeScale = 1.0f;
  float startTime = -1.0f;
  float nextPenaltyTime = 0.0f;
  float endFlag = 0.0f;
  float rampRemaining = -1.0f;
  float rampRate = 1.0f;
  bool evaluateOnce = false;
  float brakeTimer = -1.0f;
  float holdTime = 0.0f;    // how long the look-ahead has held the rider all but standing, without a break
  float passTimer = -1.0f;  // while above 0 the rider passes what held it too long (see passAside)
  float passSide = 1.0f;    // the side it passes on: 1 right, -1 left
  GameObject* driven = nullptr;
  bool startPoseSet = false;
  Vector3 startPosition;
  OrientedObject startOrientation;
  // Lead-in before the first sample.
  float leadSpeed = -1.0f;
  float leadDistance = 0.0f;
  Vector3 leadVelocity;
  float leadTime = 0.0f;
  float leadWait = -1.0f;
  OrientedObject leadOrientation;
  uint8_t ghostStartSlot = 0;
  float pauseTime = 0.0f;
  bool paused = false;
  bool ghost = false;
  float pauseTimer = -1.0f;
  bool started = false;
  float runEndTime = 0.0f;    // game clock of the loaded run's last sample before its run-out
  int32_t runOutFrom = -1;    // the first sample of the run-out (-1: none)
  bool runOutPending = false;  // an AI run whose run-out is laid out on its first step of playback
  float bestFileTime = 1.0e9f;  // the smallest run time among the loaded files

  // One bit-packed buffer with its cursor (a record index) and count.
  struct Buffer {
    std::unique_ptr<uint8_t[]> base;
    int32_t cursor = 0;
    int32_t count = 0;
  };
  Buffer samples, events, marks;

  // Resets the playback state (after a load and on rewind).
  void resetPlayback();
  // The run time of sample `index` on the game clock.
  float sampleClock(int32_t index) const;

 private:
  // The per-frame gate of followStep: false when the step stops (paused); the speed factor of the ramp.
  bool checkAhead(float* speedFactor);
  // The pose at game clock `clock` for followStep (lead-in threshold 2) or play (threshold 1).
  void evaluate(float clock, bool forPlay, Vector3* target, OrientedObject* orientation);
  void prepareLeadIn(bool forPlay);
  // While passing, the target moved to the side of the body's way (out, held, back).
  void passAside(Vector3* target) const;
};

// The AI-lap recording switch (no path of the game sets it): every completed lap of the local racer
// is then written as an AI lap file.
extern uint8_t gRecordAiLaps;
// The computer riders' difficulty level of a single race, 0-6 (the configuration's value held there).
extern int32_t gAiDifficulty;
