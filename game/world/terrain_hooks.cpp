// What the height field takes from the rest of the game.
#include "game/world/terrain_hooks.h"

#include <cstring>

#include "game/race/object_visibility_standin.h"
#include "game/shell/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/shell/game_settings.h"

std::string terrainLevelName() {
  const char* slash = std::strrchr(gLevelFolderPath, '\\');
  return slash != nullptr ? slash + 1 : gLevelFolderPath;
}

void terrainCameraPosition(float position[3]) {
  position[0] = gGameViewPort.camera.x;
  position[1] = gGameViewPort.camera.y;
  position[2] = gGameViewPort.camera.z;
}

float terrainCameraFov() { return gCameraFov; }

int32_t terrainScreenHeight() { return gGameSettings.vert_game_res; }

bool terrainInThisView() { return (gObjectVisibilityMask & 4) != 0; }
