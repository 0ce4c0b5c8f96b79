// TEMPORARY STAND-IN: see cameras_standin.h.
#include "game/race/camera/cameras_standin.h"

int32_t gCameraMode = 0;
