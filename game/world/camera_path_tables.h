// The venue's camera path tables, filled by the level info reader and used by the cameras: one start
// path per start slot, ten feature paths with their trigger spheres, the intro path with its target
// and length, the origin and turn that place the start paths, the bounds the outside cameras stay in
// and the flag that tells the cameras new paths were read. They live in the race world, the lowest
// room that writes them; the cameras (game/race/camera) prepare and run them.
#pragma once

#include <cstdint>

inline constexpr int kCameraPathPoints = 42;   // room per path (40 from the file and the two closing)
inline constexpr int kCameraPathFilePoints = 40;
inline constexpr int kStartPathCount = 8;
inline constexpr int kFeaturePathCount = 10;
inline constexpr int kCameraRoutes = 10;
inline constexpr int kCameraRouteSpheres = 5;
inline constexpr int kLevelFeatureEntries = 8;

// One point of a path: its place, its time from the start of the run (seconds), its arc length from
// point 1 and the direction toward the next point (radians; roll 0).
struct CameraPathPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float time = 0.0f;
  float arcLength = 0.0f;
  float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
};

// A polyline of points. A start path keeps the level's points from index 1 (index 0 and the point
// after the last are written by the reader and the preparation); other paths start at index 0.
struct CameraPath {
  CameraPathPoint points[kCameraPathPoints];
  int16_t count = 0;
  float duration = 0.0f;  // the time the motion along the path takes
  float spare = 0.0f;     // cleared with the duration
};

struct CameraSphere {
  float x, y, z, radius;
};

// A feature path's trigger spheres, look-at point and value.
struct CameraRoute {
  CameraPath* path;  // a feature path
  int16_t sphereCount;
  float lookAt[3];
  int32_t lookAtWord0;
  int32_t lookAtWord1;
  float value;
  CameraSphere spheres[kCameraRouteSpheres];
};

// Entry 0 holds the intro: `point` is the intro target the intro camera looks at, `value` the intro
// length in seconds; `path` is the intro path once a point of it was read.
struct LevelFeatureEntry {
  CameraPath* path;
  float value;
  float point[3];
  int32_t pointWord0;
  int32_t pointWord1;
};

// The level origin the start paths are placed from and their turn (0, 90, 180 or 270 degrees).
struct CameraPathTransform {
  float offset[3];
  float rotationDegrees;
};

extern CameraPath gStartPaths[kStartPathCount];
extern CameraPath gFeaturePaths[kFeaturePathCount];
extern CameraRoute gCameraRoutes[kCameraRoutes];
extern int16_t gCameraRouteCount;
extern CameraPath gIntroPath;
extern LevelFeatureEntry gLevelFeatureTable[kLevelFeatureEntries];
// (98304, 98304, 0) and turn 0 until a level sets them.
extern CameraPathTransform gCameraPathTransform;
// Set by the level info reader: the cameras take up the new paths (flag 1, state -1).
extern int32_t gCameraPathsChanged;
extern int32_t gCameraPathState;
// The bounds the outside cameras' x and y are clamped into: x-min, x-max, y-min, y-max
// (+-10,000,000 until a level sets them).
extern float gCameraBounds[4];
