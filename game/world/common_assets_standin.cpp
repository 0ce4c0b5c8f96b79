// TEMPORARY STAND-IN: see common_assets_standin.h.
#include "game/world/common_assets_standin.h"

#include "engine/data/texture_table.h"

#include "game/world/texture_loader.h"

// The menu graphics take the ids above the common sprites; with none made, the level textures start
// right above the sprites.
void setUpMenuGraphics(bool) {
  // The level textures start above every common texture and sprite in use below 1000 (the band the
  // common sets number themselves in).
  int16_t highest = gHighestSpriteId;
  for (int16_t id = 0; id < 1000 && id < qv_GetTextureCount(); ++id) {
    if (qv_IsTextureActive(id) && id > highest) highest = id;
  }
  gFirstLevelTextureId = highest;
}
