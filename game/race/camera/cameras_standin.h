// TEMPORARY STAND-IN for the camera state the HUD reads, until the camera pool, the view selection and
// the producer scenes exist: the camera mode reported to the HUD (0 own view; 1 chase camera, 2
// producer, 3 another procedure), the producer's label flag and text (clear, empty), the HUD mode of
// the producer's current scene (0) and the pre-start camera flag (clear). Nothing writes them but tests.
#pragma once

#include <cstdint>

extern int32_t gCameraMode;
extern uint8_t gProducerLabelFlag;
extern char gProducerLabelText[256];
extern int32_t gSceneHudMode;
extern uint8_t gPreStartCameraFlag;
