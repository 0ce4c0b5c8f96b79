// TEMPORARY STAND-IN for the producer cameras' path tables that the level info reader fills: the two
// sets of camera paths, the routes with their trigger spheres, the level-feature path and table, the
// path transform and the path-change flag. The cameras replace this file with their own records; until
// then these are plain tables that nothing but the reader and its tests touch. They live in the race
// world, the lowest room that writes them.
#pragma once

#include <cstdint>

inline constexpr int kCameraPathPoints = 42;   // room per path (40 from the file and the two closing)
inline constexpr int kCameraPathFilePoints = 40;
inline constexpr int kCameraPathSetA = 8;
inline constexpr int kCameraPathSetB = 10;
inline constexpr int kCameraRoutes = 10;
inline constexpr int kCameraRouteSpheres = 5;
inline constexpr int kLevelFeatureEntries = 8;

struct CameraPathPoint {
  float x, y, z;
  int32_t word0;  // cleared with each stored point
  int32_t word1;
};

struct CameraPath {
  CameraPathPoint points[kCameraPathPoints];
  int16_t count;
};

struct CameraSphere {
  float x, y, z, radius;
};

struct CameraRoute {
  CameraPath* path;  // a path of set B
  int16_t sphereCount;
  float lookAt[3];
  int32_t lookAtWord0;
  int32_t lookAtWord1;
  float value;
  CameraSphere spheres[kCameraRouteSpheres];
};

struct LevelFeatureEntry {
  CameraPath* path;
  float value;
  float point[3];
  int32_t pointWord0;
  int32_t pointWord1;
};

struct CameraPathTransform {
  float offset[3];
  float rotationDegrees;
};

extern CameraPath gCameraPathsA[kCameraPathSetA];
extern CameraPath gCameraPathsB[kCameraPathSetB];
extern CameraRoute gCameraRoutes[kCameraRoutes];
extern int16_t gCameraRouteCount;
extern CameraPath gLevelFeaturePath;
extern LevelFeatureEntry gLevelFeatureTable[kLevelFeatureEntries];
extern CameraPathTransform gCameraPathTransform;
// Set by the level info reader: the cameras take up the new paths (flag 1, state -1).
extern int32_t gCameraPathsChanged;
extern int32_t gCameraPathState;
// The bounds the camera position's x and y are clamped into: x-min, x-max, y-min, y-max.
extern float gCameraBounds[4];
