// What the height field takes from the rest of the game.
#include "game/world/terrain_hooks.h"

#include <cstring>

#include "game/racer/level_object.h"
#include "game/world/world_hooks.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/settings/game_settings.h"
#include "engine/base/vector3.h"
#include "game/world/frustum.h"
#include "game/world/texture_loader.h"

// Passes game globals to the terrain code as plain values, and hands tile texture ids and loading
// progress back to the game.
std::string terrainLevelName() {
  const char* slash = std::strrchr(gLevelFolderPath, '\\');
  // A path without a backslash is returned whole; one ending in a backslash gives an empty name.
  return slash != nullptr ? slash + 1 : gLevelFolderPath;
}

void terrainCameraPosition(float position[3]) {
  position[0] = gGameViewPort.camera.x;
  position[1] = gGameViewPort.camera.y;
  position[2] = gGameViewPort.camera.z;
}

float terrainCameraFov() { return gCameraFov; }

int32_t terrainScreenHeight() { return gGameSettings.vert_game_res; }

// A mask of 6 passes, a mask of 3 does not.
bool terrainInThisView() { return (gObjectVisibilityMask & 4) != 0; }

int32_t terrainTileTextureBase() { return gHighestLevelTextureId; }

void terrainKeepHighestTexture(int32_t id) {
  // The counter only rises here, so ids may arrive in any order. An id must fit a signed 16-bit
  // value to survive the cast.
  if (id > gHighestLevelTextureId) gHighestLevelTextureId = static_cast<int16_t>(id);
}

void terrainAdvanceLoadingBar() { worldAdvanceProgressBar(1); }

int32_t terrainClassifyTileBox(const float minimum[3], const float maximum[3]) {
  return gViewFrustum.classifyBox(Vector3{minimum[0], minimum[1], minimum[2]},
                                  Vector3{maximum[0], maximum[1], maximum[2]});
}
