/*
 * Turns timed keys into a curve that can be sampled by time. buildCurve samples a spline into a
 * polyline, measures its segments and derives a speed profile for each key segment.
 * evaluateCurveAt goes the other way: it finds the key segment, integrates the speed profile into
 * a distance and walks the polyline that far. Pool records need createCurvePool first and must not
 * be used after freeCurvePool. Spline samples pass through one shared scratch array, so building
 * is not meant to run on several threads at once.
 */
#include "game/race/curve_pool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

TimedCurve* gCurvePool = nullptr;
TimedCurve* gFreeCurves = nullptr;

namespace {

CurvePoint gSplineScratch[kCurveMaxPoints];

// Tells buildCurve whether a failed record belongs on the free list; a caller's own storage must
// never be linked there.
bool fromPool(const TimedCurve* curve) {
  return gCurvePool != nullptr && curve >= gCurvePool && curve < gCurvePool + kCurvePoolSize;
}

float truncated(float v) { return std::trunc(v); }

}  // namespace

void resetCurvePool() {
  gCurvePool = nullptr;
  gFreeCurves = nullptr;
}

bool createCurvePool() {
  if (gCurvePool != nullptr) return false;
  TimedCurve* pool = new (std::nothrow) TimedCurve[kCurvePoolSize];
  if (pool == nullptr) return false;
  for (int i = 0; i < kCurvePoolSize; ++i) pool[i].next = i + 1 < kCurvePoolSize ? &pool[i + 1] : nullptr;
  gCurvePool = pool;
  gFreeCurves = pool;
  return true;
}

void freeCurvePool() {
  delete[] gCurvePool;
  gCurvePool = nullptr;
  gFreeCurves = nullptr;
}

TimedCurve* allocCurve() {
  if (gCurvePool == nullptr || gFreeCurves == nullptr) return nullptr;
  TimedCurve* curve = gFreeCurves;
  gFreeCurves = curve->next;
  curve->next = nullptr;
  return curve;
}

// Each record may be released just once per allocation: a second release would link the free list
// into a loop.
void releaseCurve(TimedCurve* curve) {
  if (curve == nullptr) return;
  curve->next = gFreeCurves;
  gFreeCurves = curve;
}

void subdivideSpline(int32_t count, const float* controlPoints, int32_t subSteps, int32_t* outCount,
                     CurvePoint* output, CurvePoint** outStart) {
  // The outputs are cleared before any check, so a null start tells the caller that nothing was
  // sampled.
  if (outCount != nullptr) *outCount = 0;
  if (outStart != nullptr) *outStart = nullptr;
  CurvePoint* out = output != nullptr ? output : gSplineScratch;
  if (count < 2 || subSteps < 1 || controlPoints == nullptr) return;
  // Neighbouring segments share their end point: 4 control points with 5 sub-steps give 16 points.
  const int32_t total = subSteps * (count - 1) + 1;
  if (total > kCurveMaxPoints) {
    std::printf("Cannot allocate spline memory\n");
    return;
  }
  const size_t n = static_cast<size_t>(count);
  // Per coordinate: the second-derivative terms c of the natural spline, then b and d per segment.
  std::vector<float> c(n), b(n), d(n), diag(n), rhs(n);
  std::vector<float> coef[3][3];
  for (int axis = 0; axis < 3; ++axis) {
    auto P = [&](size_t i) { return controlPoints[3 * i + static_cast<size_t>(axis)]; };
    for (size_t i = 0; i < n; ++i) c[i] = 0.0f;
    // With only two control points every c stays 0 and the spline is a straight line.
    if (n > 2) {
      // c[i-1] + 4 c[i] + c[i+1] = 3 (P[i+1] - 2 P[i] + P[i-1]) for i = 1 .. n-2, c[0] = c[n-1] = 0.
      for (size_t i = 1; i + 1 < n; ++i) {
        diag[i] = 4.0f;
        rhs[i] = 3.0f * (P(i + 1) - 2.0f * P(i) + P(i - 1));
      }
      // Forward elimination of the tridiagonal system. The side entries are all 1, so each row
      // loses the reciprocal of the diagonal above it: 4, then 3.75, and so on.
      for (size_t i = 2; i + 1 < n; ++i) {
        const float m = 1.0f / diag[i - 1];
        diag[i] -= m;
        rhs[i] -= m * rhs[i - 1];
      }
      c[n - 2] = rhs[n - 2] / diag[n - 2];
      // Back substitution from row n-3 down to 1. The test runs before the decrement, which keeps
      // the unsigned index from passing below zero.
      for (size_t i = n - 2; i-- > 1;) c[i] = (rhs[i] - c[i + 1]) / diag[i];
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      // b and d are chosen so that b + c + d equals P(i+1) - P(i), which makes the cubic arrive
      // exactly at the next control point at u = 1.
      b[i] = P(i + 1) - P(i) - (2.0f * c[i] + c[i + 1]) / 3.0f;
      d[i] = (c[i + 1] - c[i]) / 3.0f;
    }
    coef[axis][0] = b;
    coef[axis][1] = c;
    coef[axis][2] = d;
  }
  int32_t written = 0;
  const float step = 1.0f / static_cast<float>(subSteps);
  for (size_t i = 0; i + 1 < n; ++i) {
    // u is a running float sum, so the count is capped as well; the cap keeps the last slot free
    // for the final control point.
    for (float u = 0.0f; u < 1.0f && written < total - 1; u += step) {
      float value[3];
      for (int axis = 0; axis < 3; ++axis) {
        const float p = controlPoints[3 * i + static_cast<size_t>(axis)];
        value[axis] = p + coef[axis][0][i] * u + coef[axis][1][i] * u * u + coef[axis][2][i] * u * u * u;
      }
      out[written++] = CurvePoint{0.0f, value[0], value[1], value[2]};
    }
  }
  const float* last = controlPoints + 3 * (n - 1);
  out[written++] = CurvePoint{0.0f, last[0], last[1], last[2]};
  if (outCount != nullptr) *outCount = written;
  if (outStart != nullptr) *outStart = out;
}

TimedCurve* buildCurve(int32_t keyCount, const float* positions, TimedCurve* curve, const float* keyTimes,
                       int32_t subSteps) {
  if (curve == nullptr) return nullptr;
  // A pool record is already back on the free list when null is returned, so the caller must not
  // release it again.
  auto fail = [curve]() -> TimedCurve* {
    if (fromPool(curve)) releaseCurve(curve);
    return nullptr;
  };
  if (keyCount < 2 || keyCount > kCurveMaxKeys || positions == nullptr || keyTimes == nullptr) return fail();
  for (int32_t k = 0; k < keyCount; ++k) curve->keyTimes[k] = keyTimes[k];
  // Lowered until the points fit: 11 keys with 20 sub-steps would count 211, and 13 is the first
  // value within 150. Even 41 keys leave room for 2, so n falls below 1 only when the caller asked
  // for less than 1.
  int32_t n = subSteps;
  while (keyCount + n * (keyCount - 1) > kCurveMaxPoints) --n;
  if (n < 1) return fail();
  curve->keyCount = keyCount;
  curve->subSteps = n;

  int32_t count = 0;
  CurvePoint* start = nullptr;
  subdivideSpline(keyCount, positions, n, &count, nullptr, &start);
  if (start == nullptr || count < 2) return fail();
  // Copied because the next spline sampled into the scratch array overwrites it.
  for (int32_t i = 0; i < count; ++i) curve->points[i] = start[i];
  curve->segmentCount = count - 1;

  for (int32_t i = 0; i < curve->segmentCount; ++i) {
    const CurvePoint& a = curve->points[i];
    const CurvePoint& b = curve->points[i + 1];
    // Differences are cut to whole units before squaring, so (3.9, 4.2, 0) measures 5, and a
    // segment shorter than one unit on every axis measures 0. The 64-bit type leaves room for the
    // squares.
    const int64_t dx = static_cast<int64_t>(b.x - a.x);
    const int64_t dy = static_cast<int64_t>(b.y - a.y);
    const int64_t dz = static_cast<int64_t>(b.z - a.z);
    curve->points[i].length = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
  }
  const int32_t segments = keyCount - 1;
  for (int32_t k = 0; k < segments; ++k) {
    float length = 0.0f;
    for (int32_t j = 0; j < n; ++j) length += curve->points[n * k + j].length;
    curve->keyLengths[k] = length;
    curve->keyDurations[k] = curve->keyTimes[k + 1] - curve->keyTimes[k];
    curve->averageSpeeds[k] = length / curve->keyDurations[k];
  }
  for (int32_t k = 0; k < segments; ++k) {
    const float a = curve->averageSpeeds[k];
    const float before = k > 0 ? curve->averageSpeeds[k - 1] : a;
    const float after = k + 1 < segments ? curve->averageSpeeds[k + 1] : a;
    // Averaging with the neighbour makes the end speed of one key segment the start speed of the
    // next; the outermost segments use their own average there.
    curve->startSpeeds[k] = (before + a) / 2.0f;
    curve->endSpeeds[k] = (a + after) / 2.0f;
    // Solved so that the whole profile covers exactly average speed times duration. With a = 10
    // and both neighbours 4, start and end are 7 and mid is 11: 3/4 x 11 + (7 + 7) / 8 = 10.
    curve->midSpeeds[k] = (14.0f * a - before - after) / 12.0f;
  }
  return curve;
}

// A time exactly on an inner key belongs to the segment that starts there. Times outside the keys
// fall to the first or last segment.
int32_t keySegmentAt(const TimedCurve* curve, float time) {
  const int32_t last = curve->keyCount - 2;
  for (int32_t k = 0; k < last; ++k) {
    if (time < curve->keyTimes[k + 1]) return k;
  }
  return last;
}

float curveSpeedAt(const TimedCurve* curve, float time) {
  const int32_t k = keySegmentAt(curve, time);
  const float t0 = curve->keyTimes[k];
  const float t1 = curve->keyTimes[k + 1];
  const float D = t1 - t0;
  const float start = curve->startSpeeds[k];
  const float mid = curve->midSpeeds[k];
  const float end = curve->endSpeeds[k];
  // The speed ramps linearly from start to mid over the first quarter and from mid to end over the
  // last. With 7, 11 and a duration of 4, it is 9 at 0.5 after the key.
  if (time < t0 + D / 4.0f) return start + (time - t0) * 4.0f * (mid - start) / D;
  if (time < t0 + 3.0f * D / 4.0f) return mid;
  return end + (time - t1) * 4.0f * (end - mid) / D;
}

float curveDistanceAt(const TimedCurve* curve, float time) {
  const int32_t k = keySegmentAt(curve, time);
  const float t0 = curve->keyTimes[k];
  const float D = curve->keyTimes[k + 1] - t0;
  const float start = curve->startSpeeds[k];
  const float mid = curve->midSpeeds[k];
  const float s = curveSpeedAt(curve, time);
  // The distance is the area under the speed profile. For speeds 7, 11, 7 over a duration of 4,
  // the parts are 9, 22 and 9, together 40.
  if (time < t0 + D / 4.0f) return (s + start) * (time - t0) / 2.0f;
  const float firstQuarter = (start + mid) * (D / 4.0f) / 2.0f;
  if (time < t0 + 3.0f * D / 4.0f) return firstQuarter + mid * (time - t0 - D / 4.0f);
  return firstQuarter + mid * D / 2.0f + (mid + s) * (time - t0 - 3.0f * D / 4.0f) / 2.0f;
}

bool evaluateCurveAt(float time, float out[3], const TimedCurve* curve) {
  if (curve == nullptr || out == nullptr) return false;
  if (curve->keyCount < 2) return false;
  if (time < curve->keyTimes[0]) return true;
  if (time > curve->keyTimes[curve->keyCount - 1]) {
    out[0] = truncated(curve->points[0].x);
    out[1] = truncated(curve->points[0].y);
    out[2] = truncated(curve->points[0].z);
    return true;
  }
  const int32_t k = keySegmentAt(curve, time);
  if (curve->keyTimes[k] == curve->keyTimes[k + 1]) return false;
  float d = curveDistanceAt(curve, time);
  // The mid speed turns negative when the neighbours are much faster (averages 1, 1, 30 give about
  // -1.4), and the distance can then dip below 0; the point waits at the key instead.
  if (d < 0.0f) d = 0.0f;
  const int32_t n = curve->subSteps;
  const int32_t first = n * k;
  int32_t j = first + n - 1;
  float s = 0.0f;
  for (int32_t i = first; i < first + n; ++i) {
    if (s + curve->points[i].length >= d) {
      j = i;
      break;
    }
    // When no segment reaches d (rounding past the key's end), the last one is taken from its start.
    if (i < first + n - 1) s += curve->points[i].length;
  }
  const CurvePoint& p = curve->points[j];
  // A segment measured as 0 would divide by zero below, so its start point is used.
  if (p.length == 0.0f) {
    out[0] = truncated(p.x);
    out[1] = truncated(p.y);
    out[2] = truncated(p.z);
    return true;
  }
  const CurvePoint& q = curve->points[j + 1];
  // s is the length before segment j: with two segments of 5 and d = 7, the point lies 0.4 along
  // the second.
  const float f = (d - s) / p.length;
  out[0] = truncated(p.x + f * (q.x - p.x));
  out[1] = truncated(p.y + f * (q.y - p.y));
  out[2] = truncated(p.z + f * (q.z - p.z));
  return true;
}
