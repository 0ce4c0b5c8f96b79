// The engine's set-up for the game: its preferences and start, and the colour port, world, main view
// port and light the whole game draws with.
#pragma once

#include <cstdint>

#include "engine/scene/color_port.h"
#include "engine/scene/light.h"
#include "engine/scene/world.h"
#include "engine/scene/viewport.h"

struct ListenerCamera;

extern qv_ColorPort gGameColorPort;
extern qv_World gGameWorld;
extern qv_ViewPort gGameViewPort;
extern qv_LightSource gGameLight;

extern int32_t gWeather;   // set by the race set-up; its low two bits choose the fog distances
extern float gCameraFov;   // degrees, 90 at start

// The engine's preferences with the game's table sizes and the chosen driver as renderer kind.
void setEnginePrefs();
// setEnginePrefs, the engine start, then the driver procedures (VRAM access, the random procedure and,
// for the software renderer, the swap).
void startEngine();

void initColorPort();
void InitGameWorld();
// The main view port over gScreen (a dedicated host: gViewSize), camera at (1000, 1000, 50), field of
// view from gCameraFov, near 50, far 100000 (60000 for the software renderer), fog by the weather.
void InitGameViewPort();
// Directional light at 225 and 315 degrees, colours 0, (240, 240, 240), (255, 255, 255), attached to
// the game world.
void InitGameLight();
// The light's direction angles in degrees, any number of turns (an angle that is not finite leaves
// that angle as it was).
void SetLightAngles(float a, float b);

// Fog distances for a weather value (its low two bits) and a far clip. `startSet` and `endSet` are
// false for a distance the weather leaves as it is.
struct FogDistances {
  int32_t start;
  int32_t end;
  bool startSet;
  bool endSet;
};
// At race start (the view port's creation).
FogDistances raceStartFog(int32_t weather, float farClip);
// After a detail preset was applied.
FogDistances detailFog(int32_t weather, float farClip);

// The game view's camera for the sound listener.
ListenerCamera gameViewCamera();

// The engine's default preferences with the game's values (tests).
void resetEngineSetupState();

// The main view port's far clip, and fog distances applied to it (fog switched on).
void setGameViewFarClip(float farClip);
void applyGameViewFog(const FogDistances& fog);
