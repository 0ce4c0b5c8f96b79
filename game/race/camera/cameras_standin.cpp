// TEMPORARY STAND-IN: see cameras_standin.h.
#include "game/race/camera/cameras_standin.h"

int32_t gCameraMode = 0;
uint8_t gProducerLabelFlag = 0;
char gProducerLabelText[256] = {};
int32_t gSceneHudMode = 0;
uint8_t gPreStartCameraFlag = 0;
