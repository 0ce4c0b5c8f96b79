// The computer riders' runs: lap choice by difficulty, the shared tables of one race, and the loading
// of joined AI laps or a ghost's best race (see ai_laps.h).
#include "game/race/ai_laps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/race/run_files.h"
#include "game/race/run_out.h"
#include "game/race/run_recorder.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_archive.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace {

// One row per lap of the race, shared by all riders loaded since the last reset, so that two
// riders avoid the same recorded lap in the same lap of the race.
uint8_t gUsedLaps[kUsedLapRows][kMaxAiLapFiles] = {};
uint8_t gStartSlotUsed[kStartDelaySlots] = {};
// Stays at 1 or more, because the slot search takes a remainder by it.
int32_t gStartSlotCount = 1;
float gLastLoadedStartTime = -1.0f;

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
int32_t roundHalfUp(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// A draw in [0, 1] from the game's generator.
float draw() { return static_cast<float>(platform::gameRandom()) / static_cast<float>(platform::GameRandom::kMax); }

Vector3 lerp(const Vector3& a, const Vector3& b, float u) {
  return Vector3{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

RunSample sampleAt(const RunRecorder& r, int32_t i) { return decodeRunSample(r.sampleRecord(i)); }
Vector3 positionOf(const RunSample& s) { return Vector3{s.x, s.y, s.z}; }

// Overwrites the record in place without a range check; the caller must keep `i` inside the sample
// buffer.
void storeSample(RunRecorder& r, int32_t i, const RunSample& s) {
  encodeRunSample(s, r.samples.base.get() + i * kRunSampleBytes);
}

// The angles of a sample pointed along the way from one point to another (roll kept).
void pointAlong(RunSample& s, const Vector3& from, const Vector3& to) {
  OrientedObject o;
  o.setAngles(s.angles[0], s.angles[1], s.angles[2]);
  o.setFromPoints(from.x, from.y, from.z, to.x, to.y, to.z);
  s.angles[0] = o.yaw;
  s.angles[1] = o.pitch;
  s.angles[2] = o.roll;
}

// The (duration, index) table of the lap folder, longest first; equal durations by index.
struct LapEntry {
  float duration;
  int32_t index;
};
// The index decides ties because std::sort does not keep the order of equal elements; without it,
// equal laps could change places.
bool compareRunTimes(const LapEntry& a, const LapEntry& b) {
  if (a.duration != b.duration) return a.duration > b.duration;
  return a.index < b.index;
}

// Makes the venue's AI lap folder current and returns its file count; 0 when there is none (the
// folder is looked up first, so that a venue without laps raises no engine error).
int32_t selectLapFolder() {
  if (gFolderAidataLaps[0] == '\0') return 0;
  for (const qvu_ExtFolder& folder : gExtFolderTab) {
    if (folder.inUse != 0 && strcasecmp(folder.name, gFolderAidataLaps) == 0) {
      const int32_t n = qvu_SetCurrentExtFolder(gFolderAidataLaps);
      // A folder that cannot be made current counts as one without laps, and the error is cleared
      // so that it does not linger for later checks.
      if (gErrorCode == 0) return n;
      qv_ClearError();
      return 0;
    }
  }
  return 0;
}

// Loads file `index` of the current folder; an empty file is not read (no engine error).
bool loadLapFile(int32_t index, uint8_t** bytes, int32_t* length) {
  *bytes = nullptr;
  *length = 0;
  // On success the caller owns the bytes and releases them with std::free; on failure the pointer
  // is null again, so freeing it does no harm.
  if (qvu_GetExtFileSize(index) == 0) return false;
  if (!qvu_LoadExtFileData(index, bytes, length)) {
    qv_ClearError();
    std::free(*bytes);
    *bytes = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// Chooses which part of the lap table a rider may draw from. The table runs from the longest lap
// to the shortest, so low positions are slow laps and a higher level moves the window towards the
// fast end. The time scale adds to this: above 1 it stretches the run, below 1 it shortens it.
AiLapWindow aiLapWindow(int32_t n, int32_t level, bool championship) {
  AiLapWindow w;
  if (n <= 0) return w;
  const int32_t d = level < 0 ? 0 : level;
  const float third = championship ? static_cast<float>(n) / 5.0f : static_cast<float>(n) / 3.0f;
  // The window width grows with the number of laps but is at least 7: 30 laps give 11 in a single
  // race (30 / 3 + 1) and 7 in a championship (30 / 5 + 1).
  const int32_t h = std::max(7, static_cast<int32_t>(std::trunc(third + 1.0f)));
  enum { kBottom, kCentred, kTop } kind;
  int32_t c = 0;
  if (championship) {
    if (d == 0) {
      kind = kBottom, w.timeScale = 1.1f;
    } else if (d <= 5) {
      kind = kCentred, w.timeScale = 1.0f, c = roundHalfUp(static_cast<float>(d - 1) * static_cast<float>(n) / 5.0f);
    } else if (d == 6) {
      kind = kCentred, w.timeScale = 0.98f, c = roundHalfUp(5.0f * static_cast<float>(n) / 5.0f);
    } else {
      kind = kTop, w.timeScale = 0.98f;
    }
  } else {
    if (d == 0) {
      kind = kBottom, w.timeScale = 1.3f;
    } else if (d == 1) {
      kind = kBottom, w.timeScale = 1.1f;
    } else if (d <= 4) {
      // With 30 laps, level 3 gives c = 10 and a width of 11, so the middle is 15 and the window 9
      // to 20.
      kind = kCentred, w.timeScale = 1.0f, c = roundHalfUp(static_cast<float>(d - 2) * static_cast<float>(n) / 3.0f);
    } else if (d == 5) {
      kind = kTop, w.timeScale = 0.98f;
    } else {
      kind = kTop, w.timeScale = 0.95f;
    }
  }
  const float half = static_cast<float>(h) / 2.0f;
  switch (kind) {
    case kBottom:
      w.lo = 0;
      w.hi = h >= n ? n - 1 : h;
      break;
    case kTop:
      w.hi = n - 1;
      w.lo = std::max(0, n - h - 1);
      break;
    case kCentred: {
      int32_t mid = static_cast<int32_t>(std::trunc(static_cast<float>(c) + half));
      if (mid >= n) mid = n - 1;
      w.lo = static_cast<int32_t>(std::trunc(static_cast<float>(mid) - half));
      w.hi = static_cast<int32_t>(std::trunc(static_cast<float>(mid) + half));
      // A window that sticks out at the slow end is moved up whole, so it keeps its width.
      if (w.lo < 0) {
        w.hi += -w.lo;
        w.lo = 0;
      }
      // The same at the fast end: 30 laps at level 4 give 19 to 30, which becomes 18 to 29.
      if (w.hi >= n) {
        w.lo = n + w.lo - w.hi - 1;
        w.hi = n - 1;
      }
      // Needed when there are fewer laps than the window is wide: 5 laps at level 3 of a single
      // race reach this point with lo = -3 and end as 0 to 4.
      w.lo = std::max(w.lo, 0);
      w.hi = std::min(w.hi, n - 1);
      break;
    }
  }
  return w;
}

// Must run before a race's first rider is loaded: the used marks and start slots carry over from
// rider to rider, and without the reset also from race to race.
void resetAiStartSlots(int32_t slotCount) {
  std::memset(gUsedLaps, 0, sizeof gUsedLaps);
  std::memset(gStartSlotUsed, 0, sizeof gStartSlotUsed);
  gStartSlotCount = std::clamp(slotCount, 1, kStartDelaySlots);
  gLastLoadedStartTime = -1.0f;
  resetRunOutSpots();
}

float lastLoadedStartTime() { return gLastLoadedStartTime; }

// Draws a position in the window, both ends included, and steps on from it to the first one not
// yet used for this lap, wrapping from `hi` to `lo`. If the search finds none, the position it has
// reached is returned all the same, so riders can share a lap when the window is crowded.
int32_t pickAiLap(int32_t lap, const AiLapWindow& window, int32_t n) {
  const int32_t lo = window.lo, hi = window.hi;
  uint8_t* used = gUsedLaps[std::clamp(lap, 0, kUsedLapRows - 1)];
  int32_t p = roundHalfUp(draw() * static_cast<float>(hi - lo) + static_cast<float>(lo));
  p = std::clamp(p, lo, hi);
  for (int32_t tries = 0; tries < hi - lo; ++tries) {
    if (p >= 0 && p < kMaxAiLapFiles && used[p] == 0) {
      used[p] = 1;
      break;
    }
    if (++p > hi) p = lo;
  }
  p = std::clamp(p, lo, hi);
  // `n` can be smaller than the window suggests; the result stays a valid table position, or 0 for
  // an empty table.
  return std::clamp(p, 0, std::max(0, n - 1));
}

// Starts at a random slot and takes the next free one, so riders get different delays while slots
// last. The loader multiplies the slot by the delay step.
int32_t pickStartDelaySlot() {
  int32_t s = roundHalfUp(draw() * static_cast<float>(gStartSlotCount - 1));
  s = std::clamp(s, 0, gStartSlotCount - 1);
  for (int32_t tries = 0; tries < gStartSlotCount; ++tries) {
    if (gStartSlotUsed[s] == 0) {
      gStartSlotUsed[s] = 1;
      return s;
    }
    s = (s + 1) % gStartSlotCount;
  }
  return 0;  // every slot taken: no delay
}

// Adds one recorded run behind what the recorder already holds. All checks come before the first
// write, so a refused file leaves buffers and counts as they were. The output pointers may be null
// and are set only on success.
bool appendRunFile(RunRecorder& r, const uint8_t* bytes, size_t size, bool bestRace, float timeOffset, bool join,
                   int32_t reserve, float* startTime, float* runTime, uint8_t* slot) {
  RunFileHeader h;
  const RunFileError error = readRunFileHeader(bytes, size, bestRace, &h);
  if (error != RunFileError::kNone) {
    runFileLog(runFileErrorText(error), bestRace ? "best race" : "AI lap");
    return false;
  }
  // `reserve` keeps sample room free for what is added after the laps: the trailing sample and the
  // run-out.
  if (r.samples.base == nullptr || r.samples.count + h.samples + reserve > kRunMaxSamples ||
      r.events.count + h.events > kRunMaxEvents || r.marks.count + h.marks > kRunMaxMarks) {
    return false;
  }
  // `in` moves on through all three loops, so their order must match the file's: samples, events,
  // marks.
  const uint8_t* in = bytes + h.headerBytes;
  const int32_t firstNew = r.samples.count;
  for (int32_t i = 0; i < h.samples; ++i, in += kRunSampleBytes) {
    uint8_t* out = r.samples.base.get() + (r.samples.count + i) * kRunSampleBytes;
    std::memcpy(out, in, kRunSampleBytes);
    // Shifts the lap to follow the one before it; with an offset of 0 the record keeps its exact
    // bytes.
    if (timeOffset != 0.0f) writeRunRecordTime(out, readRunRecordTime(out) + timeOffset);
  }
  for (int32_t i = 0; i < h.events; ++i, in += kRunEventBytes) {
    uint8_t* out = r.events.base.get() + (r.events.count + i) * kRunEventBytes;
    std::memcpy(out, in, kRunEventBytes);
    if (timeOffset != 0.0f) writeRunRecordTime(out, readRunRecordTime(out) + timeOffset);
  }
  for (int32_t i = 0; i < h.marks; ++i, in += kRunMarkBytes) {
    uint8_t* out = r.marks.base.get() + (r.marks.count + i) * kRunMarkBytes;
    std::memcpy(out, in, kRunMarkBytes);
    if (timeOffset != 0.0f) writeRunRecordTime(out, readRunRecordTime(out) + timeOffset);
  }
  r.samples.count += h.samples;
  r.events.count += h.events;
  r.marks.count += h.marks;
  r.samples.cursor = r.samples.count;
  r.events.cursor = r.events.count;
  r.marks.cursor = r.marks.count;
  // Has to follow the raised counts, because joinLaps refuses a seam whose later end lies past the
  // sample count.
  if (join) joinLaps(r, firstNew);
  if (startTime != nullptr) *startTime = h.startTime;
  if (runTime != nullptr) *runTime = h.time;
  if (slot != nullptr) *slot = h.slot;
  return true;
}

// Smooths the seam between two laps, where `w` is the first sample of the new one. The samples
// from w - 8 to w + 8 are pulled towards the straight line between those two ends, more strongly
// the nearer they are to the seam, and their times are spread evenly. Only samples are changed;
// events and marks keep their times.
void joinLaps(RunRecorder& r, int32_t w) {
  const int32_t b = w - 8, a = w + 8;
  // Needs 8 samples before the seam and 9 from it on; a shorter lap is left unsmoothed.
  if (b < 0 || a >= r.samples.count) return;
  const RunSample sb = sampleAt(r, b), sa = sampleAt(r, a);
  const Vector3 pb = positionOf(sb), pa = positionOf(sa);
  const float dT = sa.time - sb.time;
  const Vector3 dP{pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
  Vector3 previousB = pb, previousA = pa;
  for (int32_t i = 0; i < 8; ++i) {
    // `u` is 0 at the outer ends, which therefore keep their place and time, and 7/8 beside the
    // seam. Halving it below makes the two sides meet in the middle: with end times of 10 and 12,
    // the samples lie 0.125 s apart and `w` falls at 11.
    const float u = static_cast<float>(i) / 8.0f;
    RunSample s = sampleAt(r, b + i);
    const Vector3 line{pb.x + dP.x * u / 2.0f, pb.y + dP.y * u / 2.0f, pb.z + dP.z * u / 2.0f};
    Vector3 q = lerp(positionOf(s), line, u);
    s.time = sb.time + dT * u / 2.0f;
    s.x = q.x, s.y = q.y, s.z = q.z;
    // The outermost sample has no earlier point to be aimed from, so it keeps its recorded angles.
    if (i > 0) pointAlong(s, previousB, q);
    previousB = q;
    storeSample(r, b + i, s);

    RunSample t = sampleAt(r, a - i);
    const Vector3 back{pa.x - dP.x * u / 2.0f, pa.y - dP.y * u / 2.0f, pa.z - dP.z * u / 2.0f};
    q = lerp(positionOf(t), back, u);
    t.time = sa.time - dT * u / 2.0f;
    t.x = q.x, t.y = q.y, t.z = q.z;
    // Pointed the way the rider travels: from this sample on to the one after it.
    if (i > 0) pointAlong(t, q, previousA);
    previousA = q;
    storeSample(r, a - i, t);
  }
  // The seam sample is placed exactly halfway, ignoring its recorded position, and is aimed from
  // the last sample of the old lap, which the loop has already moved.
  RunSample s = sampleAt(r, w);
  s.time = sb.time + dT / 2.0f;
  s.x = pb.x + dP.x / 2.0f, s.y = pb.y + dP.y / 2.0f, s.z = pb.z + dP.z / 2.0f;
  pointAlong(s, previousB, positionOf(s));
  storeSample(r, w, s);
}

// Extends the run by half a second at the speed of its last two samples: if they are 0.1 s and 2
// units apart, k is 5 and the new point lies 10 units further on. The angles are copied from the
// last sample.
void appendTrailingSample(RunRecorder& r) {
  if (r.samples.count < 1 || r.samples.count >= kRunMaxSamples) return;
  const RunSample last = sampleAt(r, r.samples.count - 1);
  const RunSample before = r.samples.count >= 2 ? sampleAt(r, r.samples.count - 2) : last;
  RunSample s = last;
  s.time = last.time + 0.5f;
  const float dt = last.time - before.time;
  // Avoids dividing by a time step of almost zero. With a single sample the difference is zero, so
  // the rider stays in place.
  const float k = dt > 0.00001f ? 0.5f / dt : 2.0f;
  s.x = last.x + (last.x - before.x) * k;
  s.y = last.y + (last.y - before.y) * k;
  s.z = last.z + (last.z - before.z) * k;
  storeSample(r, r.samples.count, s);
  ++r.samples.count;
}

// Appends to the buffers without emptying them, so the caller clears the counts first.
bool RunRecorder::loadGhostBytes(const uint8_t* bytes, size_t size) {
  float start = 0.0f, time = 0.0f;
  uint8_t slot = 0;
  if (!appendRunFile(*this, bytes, size, true, 0.0f, false, 0, &start, &time, &slot)) return false;
  if (time < bestFileTime) bestFileTime = time;
  ghostStartSlot = slot;
  startTime = start;
  gLastLoadedStartTime = start;
  return true;
}

// Fills the recorder for one rider, either with the venue's best race as a ghost or with one drawn
// lap for each lap of the race, joined end to end. A missing or refused file is not fatal: the run
// keeps what was loaded before it, possibly nothing.
void RunRecorder::loadAiLapsAndGhosts(int32_t level, int32_t laps, bool ghostRace, GameObject* rider) {
  ghost = ghostRace;
  int32_t raceEnd = 0;  // the samples of the race: the laps and the sample past them
  for (Buffer* b : {&samples, &events, &marks}) b->cursor = b->count = 0;
  // Larger than a real run time, so the first file loaded replaces it.
  bestFileTime = 1.0e9f;
  startTime = -1.0f;
  timeOrigin = 0.0f;
  runOutFrom = -1;
  runOutPending = false;
  if (ghost) {
    timeScale = 1.0f;
    const std::string path = bestRaceFilePath(singleRaceVenueName(), laps);
    if (!path.empty() && platform::fileExists(path)) {
      const int64_t size = platform::fileSize(path);
      // A failed size query reads nothing, and a file beyond the limit is cut to it.
      const size_t take = size < 0 ? 0 : std::min(static_cast<size_t>(size), kGhostFileLimit);
      std::vector<uint8_t> bytes;
      if (platform::readFileRange(path, 0, take, bytes)) {
        if (!loadGhostBytes(bytes.data(), bytes.size())) runFileLog("refused", path);
      }
    }
    // Replaces the start time loadGhostBytes took from the file; that one remains available
    // through lastLoadedStartTime.
    startTime = 0.0f;
    timeOrigin = 0.0f;
    raceEnd = samples.count;
  } else {
    int32_t n = selectLapFolder();
    if (n > kMaxAiLapFiles) {
      runFileLog("more than 128 AI laps: the first 128 are used", gFolderAidataLaps);
      n = kMaxAiLapFiles;
    }
    const AiLapWindow window = aiLapWindow(n, level, gChampionshipRace != 0);
    timeScale = window.timeScale;
    std::vector<LapEntry> table;
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* bytes = nullptr;
      int32_t length = 0;
      float duration = 0.0f;
      if (loadLapFile(i, &bytes, &length)) {
        // A lap whose time cannot be read still gets an entry, with duration 0, because positions
        // up to n - 1 must exist in the table.
        if (!readRunFileTime(bytes, static_cast<size_t>(length), &duration) || !std::isfinite(duration)) duration = 0.0f;
      }
      std::free(bytes);
      table.push_back({duration, i});
    }
    std::sort(table.begin(), table.end(), compareRunTimes);
    float offset = 0.0f;
    for (int32_t k = 0; k < laps && n > 0; ++k) {
      // `p` is a position in the sorted table, not a file number; the table entry translates it.
      const int32_t p = pickAiLap(k, window, n);
      uint8_t* bytes = nullptr;
      int32_t length = 0;
      if (!loadLapFile(table[static_cast<size_t>(p)].index, &bytes, &length)) {
        runFileLog("cannot be read", gFolderAidataLaps);
        break;
      }
      float start = 0.0f, duration = 0.0f;
      const bool taken = appendRunFile(*this, bytes, static_cast<size_t>(length), false, offset, k > 0,
                                       1 + kRunOutMostSamples, &start, &duration, nullptr);
      std::free(bytes);
      if (!taken) break;  // the run ends with the laps before
      if (duration < bestFileTime) bestFileTime = duration;
      startTime = start;
      gLastLoadedStartTime = start;
      // The next lap's times continue from the last stored sample: if that is at 30.0, a sample
      // recorded at 2.0 is appended as 32.0.
      offset = readRunRecordTime(sampleRecord(samples.count - 1));
    }
    if (samples.count > 0) {
      // Comes before raceEnd is taken, so the extra half second counts as part of the race, while
      // samples added later for the run-out do not.
      appendTrailingSample(*this);
      raceEnd = samples.count;
      runOutPending = true;  // laid out on the first step of playback (run_out.h)
      // A slot is drawn only for a rider with samples, so an empty run uses up none.
      startTime += static_cast<float>(pickStartDelaySlot()) * kStartDelayStep;
    } else {
      startTime = 0.0f;
    }
    timeOrigin = startTime;
  }
  // The appends leave the cursors at the ends of the buffers, so playback is reset once loading is
  // done.
  resetPlayback();
  driven = rider;
  // Turns the recorded end into race time: a last sample at 62.5 with a scale of 1.1 and an origin
  // of 0.5 ends at 69.25.
  runEndTime = raceEnd > 0 ? readRunRecordTime(sampleRecord(raceEnd - 1)) * timeScale + timeOrigin : 0.0f;
}
