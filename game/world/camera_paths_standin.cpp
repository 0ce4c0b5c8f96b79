// TEMPORARY STAND-IN: see camera_paths_standin.h.
#include "game/world/camera_paths_standin.h"

// Static storage is zeroed before any code runs, so counts start at 0 and path pointers at null,
// although the records declare no defaults.
CameraPath gCameraPathsA[kCameraPathSetA];
CameraPath gCameraPathsB[kCameraPathSetB];
CameraRoute gCameraRoutes[kCameraRoutes];
int16_t gCameraRouteCount = 0;
CameraPath gLevelFeaturePath;
LevelFeatureEntry gLevelFeatureTable[kLevelFeatureEntries];
CameraPathTransform gCameraPathTransform;
int32_t gCameraPathsChanged = 0;
int32_t gCameraPathState = 0;
float gCameraBounds[4] = {};
