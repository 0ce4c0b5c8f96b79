// Timed curves: a point carried along a smooth path through timed keys. The path is the natural
// cubic spline through the key positions sampled into a polyline; the timing follows a speed profile
// over distance, so that the point reaches every key at that key's time and its speed changes smoothly
// from one key segment to the next. Records come from the caller's storage or from a pool of twenty.
#pragma once

#include <cstdint>

inline constexpr int kCurveMaxPoints = 150;
inline constexpr int kCurveMaxKeys = 41;
inline constexpr int kCurvePoolSize = 20;

struct CurvePoint {
  float length;  // the polyline segment from this point to the next (none on the final point)
  float x, y, z;
};

struct TimedCurve {
  CurvePoint points[kCurveMaxPoints];
  float keyTimes[kCurveMaxKeys];
  float keyLengths[kCurveMaxKeys - 1];
  float keyDurations[kCurveMaxKeys - 1];
  float averageSpeeds[kCurveMaxKeys - 1];
  float midSpeeds[kCurveMaxKeys - 1];    // held through the middle half of the key segment
  float startSpeeds[kCurveMaxKeys - 1];
  float endSpeeds[kCurveMaxKeys - 1];
  int32_t keyCount;
  int32_t subSteps;      // polyline segments per key segment
  int32_t segmentCount;  // subSteps x (keyCount - 1)
  TimedCurve* next;      // the pool's free list
};

extern TimedCurve* gCurvePool;
extern TimedCurve* gFreeCurves;

// Forgets the pool without freeing it (start-up).
void resetCurvePool();
// Allocates the pool and links its free list; false (nothing changed) when a pool exists or memory is
// out.
bool createCurvePool();
// Frees the pool and forgets its free list.
void freeCurvePool();
// The head of the free list; null when it is empty or there is no pool.
TimedCurve* allocCurve();
// Puts the curve back at the head of the free list.
void releaseCurve(TimedCurve* curve);

// Fills `curve` from `keyCount` positions (three floats each) and their ascending times with at most
// `subSteps` polyline segments per key segment (fewer when 150 points would not hold them). Null when
// it cannot be built: fewer than 2 or more than 41 keys, or not one sub-step fits; a pool record then
// goes back to the pool.
TimedCurve* buildCurve(int32_t keyCount, const float* positions, TimedCurve* curve, const float* keyTimes,
                       int32_t subSteps);
// The point at `time` (each coordinate truncated to a whole number). Before the first key the output is
// left as it is; after the last the output is the first point; false for a key segment of no duration
// or a curve of fewer than two keys.
bool evaluateCurveAt(float time, float out[3], const TimedCurve* curve);
// The key segment that holds `time` (the last one at the last key time), the speed at `time`, and the
// distance covered since the start of that key segment.
int32_t keySegmentAt(const TimedCurve* curve, float time);
float curveSpeedAt(const TimedCurve* curve, float time);
float curveDistanceAt(const TimedCurve* curve, float time);
// Samples the natural cubic spline through `count` control points (three floats each) with `subSteps`
// samples per segment, the final control point appended, into `output` (room for kCurveMaxPoints
// points; null: the shared scratch array); the number of points and the array start come back through
// `outCount` and `outStart`. Nothing is sampled when the array is missing or too small.
void subdivideSpline(int32_t count, const float* controlPoints, int32_t subSteps, int32_t* outCount,
                     CurvePoint* output, CurvePoint** outStart);
