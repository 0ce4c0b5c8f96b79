/*
 * Gives the engine its preferences, starts it and creates the colour port, world and light that
 * the game draws with; it also computes fog distances from the weather. The order matters: the
 * display set-up comes first, because the renderer kind, depth and colour masks are taken from its
 * results. The world must exist before the light is attached to it, and the colour port before the
 * view port, which copies its back colour. The fog functions only return distances; the view port
 * code applies them.
 */
#include "game/shell/engine_setup.h"

#include <cmath>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/system/video_driver_utils.h"
#include "engine/soft/soft_color_port.h"
#include "engine/base/vram.h"
#include "engine/system/driver_install.h"
#include "game/shell/display_modes.h"

qv_ColorPort gGameColorPort = {};
qv_World gGameWorld = {};
qv_LightSource gGameLight = {};
int32_t gWeather = 0;
float gCameraFov = 90.0f;

namespace {

// The game's palette for 8-bit colour ports: a grey ramp.
const qv_PaletteEntry* gamePalette() {
  // Static, so the returned pointer stays valid after the call. The table is filled by the first
  // call and reused by later ones.
  static qv_PaletteEntry palette[256];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 256; ++i) {
      // Multiplying by 257 spreads 0..255 evenly over 0..65535: 0 stays 0, 128 becomes 32896 and
      // 255 becomes 65535.
      const uint16_t v = static_cast<uint16_t>(i * 257);
      palette[i] = qv_PaletteEntry{v, v, v, 0};
    }
    made = true;
  }
  return palette;
}

}  // namespace

void setEnginePrefs() {
  qv_AppPrefsRecord prefs;
  // The present record is read first, so the fields not set below keep their values when it is
  // written back.
  qv_GetAppPrefs(&prefs);
  prefs.mainWorkBufferSize = 2252800;
  prefs.procPrimBufferSize = 2048000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 10000;
  prefs.maxShapeDots = 30000;
  prefs.maxProjPrims = 15000;
  prefs.maxShapePrims = 10000;
  prefs.maxMaterials = 60000;
  prefs.maxTextures = 2050;
  prefs.collisionBufferSize = 0;
  prefs.memTagPercentage = 80;
  prefs.mipMapTextures = 1;
  // Taken from the chosen mode, so setUpDisplay must have run. InitGameViewPort later tests this
  // value for 1 to pick the far clip and to leave out the fog.
  prefs.rendererKind = gCurrentDisplayMode.driver;
  prefs.vblSync = 0;
  qv_SetAppPrefs(&prefs);
}

void SetupEnginePrefs() { setEnginePrefs(); }

void startEngine() {
  setEnginePrefs();
  qv_InitQARV();
  // When the engine start fails, the driver procedures are not installed; the caller sees
  // gErrorCode.
  if (gErrorCode != 0) return;
  qv_HeavyCheck = 0;
  qvu_InstallDriverProcs();
}

void StartGameEngine() { startEngine(); }

void initColorPort() {
  QV_CALL(qv_InitColorPort(&gGameColorPort), );
  // Before the video has started gScreen.depth is 0, and 16 is used instead.
  gGameColorPort.depth = gScreen.depth > 0 ? gScreen.depth : 16;
  gGameColorPort.redMask = gScreen.redMask;
  gGameColorPort.greenMask = gScreen.greenMask;
  gGameColorPort.blueMask = gScreen.blueMask;
  gGameColorPort.lumSteps = 32;
  gGameColorPort.fogSteps = 8;
  gGameColorPort.backColor[0] = gGameColorPort.backColor[1] = gGameColorPort.backColor[2] = 0;
  QV_CALL(qv_NewColorPort(&gGameColorPort), );
  // The port is made the current one first: the two calls after it take no port.
  QV_CALL(qv_SetColorPort(&gGameColorPort), );
  QV_CALL(qv_SetColorPortColors(gamePalette()), );
  QV_CALL(qv_RealizeColorPort(), );
  qvu_SetPaletteBrightness(&gGameColorPort, 100);
}

// The fields are set between qv_InitWorld and qv_NewWorld: earlier they could be overwritten,
// later they would come too late for the creation. The light and the view port keep using this one
// global world.
void InitGameWorld() {
  QV_CALL(qv_InitWorld(&gGameWorld), );
  gGameWorld.ambientPercent = 90;
  gGameWorld.collisionMode = 1;
  gGameWorld.collisionFlags = 7;
  gGameWorld.groupFilter = 0;
  gGameWorld.mapType = kWorldMap2D;
  gGameWorld.mapBlockSize = 2048;
  qv_NewWorld(&gGameWorld);
}

void InitGameLight() {
  QV_CALL(qv_InitLightSource(&gGameLight), );
  gGameLight.kind = kLightDirectional;
  // Angles count 65536 steps a turn: 225 x 65536 / 360 = 40960, and 315 degrees gives 57344.
  gGameLight.pos.angles[0] = 40960;
  gGameLight.pos.angles[1] = 57344;
  gGameLight.ambient[0] = gGameLight.ambient[1] = gGameLight.ambient[2] = 0;
  gGameLight.diffuse[0] = gGameLight.diffuse[1] = gGameLight.diffuse[2] = 240;
  gGameLight.specular[0] = gGameLight.specular[1] = gGameLight.specular[2] = 255;
  QV_CALL(qv_NewLightSource(&gGameLight), );
  // Needs the world from InitGameWorld.
  qv_AttachLightSourceToWorld(&gGameWorld, &gGameLight);
}

namespace {

// Degrees to the engine's 65536 steps a turn; whole turns are taken off first, so that the steps fit.
void setLightAngle(uint16_t* angle, float degrees) {
  // Converting NaN or an infinity to an integer is undefined in C++, so the old angle is kept. For
  // finite values, 450 degrees becomes 90 and then 16384, while -90 gives -16384, which wraps to
  // 49152, the same direction as 270 degrees.
  if (!std::isfinite(degrees)) return;
  *angle = static_cast<uint16_t>(static_cast<int32_t>(std::fmod(degrees, 360.0f) * 65536.0f / 360.0f));
}

}  // namespace

void SetLightAngles(float a, float b) {
  setLightAngle(&gGameLight.pos.angles[0], a);
  setLightAngle(&gGameLight.pos.angles[1], b);
}

// The start is a share of the end, not of the far clip. With a far clip of 100000, weather 0 gives
// 71250 to 95000, weather 1 gives 8000 to 80000 and weather 2 gives -16000 to 40000, a start
// behind the camera. Weather 3 sets an end of 95000 and leaves the start alone. Higher bits are
// ignored, so weather 4 acts as 0.
FogDistances raceStartFog(int32_t weather, float farClip) {
  FogDistances fog{0, 0, true, true};
  switch (weather & 3) {
    case 0:
      fog.end = static_cast<int32_t>(0.95f * farClip);
      fog.start = static_cast<int32_t>(0.75f * static_cast<float>(fog.end));
      break;
    case 1:
      fog.end = static_cast<int32_t>(0.8f * farClip);
      fog.start = static_cast<int32_t>(0.1f * static_cast<float>(fog.end));
      break;
    case 2:
      fog.end = static_cast<int32_t>(0.4f * farClip);
      fog.start = static_cast<int32_t>(-0.4f * static_cast<float>(fog.end));
      break;
    default:
      fog.end = static_cast<int32_t>(0.95f * farClip);
      fog.startSet = false;
      break;
  }
  return fog;
}

// Differs from raceStartFog in two cases. Weather 2 is thinner, 6000 to 60000 for a far clip of
// 100000, and weather 3 sets neither distance, so the view port keeps what it had.
FogDistances detailFog(int32_t weather, float farClip) {
  FogDistances fog{0, 0, true, true};
  switch (weather & 3) {
    case 0:
      fog.end = static_cast<int32_t>(0.95f * farClip);
      fog.start = static_cast<int32_t>(0.75f * static_cast<float>(fog.end));
      break;
    case 1:
      fog.end = static_cast<int32_t>(0.8f * farClip);
      fog.start = static_cast<int32_t>(0.1f * static_cast<float>(fog.end));
      break;
    case 2:
      fog.end = static_cast<int32_t>(0.6f * farClip);
      fog.start = static_cast<int32_t>(0.1f * static_cast<float>(fog.end));
      break;
    default:
      fog.startSet = false;
      fog.endSet = false;
      break;
  }
  return fog;
}

// Resets the variables of this part without calling the engine; gGameViewPort is not touched.
void resetEngineSetupState() {
  gGameColorPort = {};
  gGameWorld = {};
  gGameLight = {};
  gWeather = 0;
  gCameraFov = 90.0f;
}
