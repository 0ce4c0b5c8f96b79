// The game's main view port: created at start-up (and again by each race start), its far clip and fog
// changed by the detail presets, its camera heard by the sound listener in the menus.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/settings/game_settings.h"
#include "game/audio/sound_race.h"
#include "game/settings/startup_flags.h"

qv_ViewPort gGameViewPort = {};

namespace {

// Fog is switched on even when neither distance is set; an unset one keeps the view port's present
// value.
void applyFog(qv_ViewPort& viewPort, const FogDistances& fog) {
  viewPort.fogOn = 1;
  if (fog.endSet) viewPort.fogEnd = fog.end;
  if (fog.startSet) viewPort.fogStart = fog.start;
}

}  // namespace

// Reads gScreen, the settings, gGameColorPort and the engine preferences, so those must be set up
// first.
void InitGameViewPort() {
  QV_CALL(qv_InitViewPort(&gGameViewPort), );
  qv_ViewPort& vp = gGameViewPort;
  vp.imageBuffer = gScreen.baseAddress;
  vp.rowBytes = gScreen.rowBytes;
  vp.world = &gGameWorld;
  if (gDedicatedHost) {
    vp.width = gViewSize.width;
    vp.height = gViewSize.height;
  } else {
    // The settings, not gViewSize: with driver 4 the chosen entry stays 640 x 480 while the
    // settings hold the size switched to.
    vp.width = gGameSettings.horiz_game_res;
    vp.height = gGameSettings.vert_game_res;
  }
  vp.x = 0;
  vp.y = 0;
  vp.camera.x = 1000.0f;
  vp.camera.y = 1000.0f;
  vp.camera.z = 50.0f;
  vp.camera.angles[0] = vp.camera.angles[1] = vp.camera.angles[2] = 0;
  // 90 degrees become 16384 of 65536 steps.
  vp.fieldOfView = static_cast<uint16_t>(static_cast<int32_t>(gCameraFov * 65536.0f / 360.0f));
  vp.hither = 50.0f;
  const bool software = qv_AppPrefs.rendererKind == 1;
  vp.yon = software ? 60000.0f : 100000.0f;
  vp.backColor[0] = gGameColorPort.backColor[0];
  vp.backColor[1] = gGameColorPort.backColor[1];
  vp.backColor[2] = gGameColorPort.backColor[2];
  vp.backColor[3] = 255;
  vp.passMode = 0;
  vp.workBufferSize = 204800;
  // Must follow the far clip, from which the distances are computed. The software renderer gets no
  // fog here.
  if (!software) applyFog(vp, raceStartFog(gWeather, vp.yon));
  vp.backFaceCulling = 1;
  vp.softFlag = 1;
  qv_NewViewPort(&vp);
}

// The fog does not move along: a caller that wants it to match computes new distances and passes
// them to applyGameViewFog.
void setGameViewFarClip(float farClip) { gGameViewPort.yon = farClip; }

void applyGameViewFog(const FogDistances& fog) { applyFog(gGameViewPort, fog); }

ListenerCamera gameViewCamera() {
  ListenerCamera camera;
  camera.position[0] = gGameViewPort.camera.x;
  camera.position[1] = gGameViewPort.camera.y;
  camera.position[2] = gGameViewPort.camera.z;
  // The angles stay in the engine's steps, not degrees.
  for (int i = 0; i < 3; ++i) camera.angles[i] = gGameViewPort.camera.angles[i];
  return camera;
}
