/*
 * Gives the camera tables their storage and the values they hold until a level is read.
 */
#include "game/world/camera_path_tables.h"

CameraPath gStartPaths[kStartPathCount];
CameraPath gFeaturePaths[kFeaturePathCount];
// The record declares no defaults, but static storage starts zeroed, so path is null.
CameraRoute gCameraRoutes[kCameraRoutes];
int16_t gCameraRouteCount = 0;
CameraPath gIntroPath;
LevelFeatureEntry gLevelFeatureTable[kLevelFeatureEntries];
CameraPathTransform gCameraPathTransform = {{98304.0f, 98304.0f, 0.0f}, 0.0f};
int32_t gCameraPathsChanged = 0;
int32_t gCameraPathState = 0;
float gCameraBounds[4] = {-10000000.0f, 10000000.0f, -10000000.0f, 10000000.0f};
