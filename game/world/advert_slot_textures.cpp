/*
 * Keeps one texture id per billboard in a file-local table; reads and single writes share one
 * range test, so 9 or -1 never indexes the array.
 */
#include "game/world/advert_slot_textures.h"

namespace {

int16_t gAdvertSlotTexture[kAdvertSlotTableSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

bool isBillboard(int32_t billboard) { return billboard >= 0 && billboard < kAdvertSlotTableSize; }

}  // namespace

void setAdvertSlotTexture(int32_t billboard, int16_t texture) {
  if (isBillboard(billboard)) gAdvertSlotTexture[billboard] = texture;
}

int16_t advertSlotTexture(int32_t billboard) {
  return isBillboard(billboard) ? gAdvertSlotTexture[billboard] : static_cast<int16_t>(-1);
}

void resetAdvertSlotTextures() {
  // 0 could be a texture id, so empty is -1.
  for (int16_t& texture : gAdvertSlotTexture) texture = -1;
}
