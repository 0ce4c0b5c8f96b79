// TEMPORARY STAND-IN for the camera state that the HUD reads before the view selection is built: the
// camera mode reported to the HUD (0 own view, 1 chase camera, 2 producer, 3 another procedure). The
// view selection replaces it; until then the mode stays 0.
#pragma once

#include <cstdint>

extern int32_t gCameraMode;
