/*
 * Builds what a race needs in one call and takes it down in another. The collision grid and the
 * scenery system are made when their global pointer is null; the release nulls both, so the next
 * set-up makes new ones. A grid that is kept is not resized, because the terrain extent is read
 * just when one is made. The texture and snow tables are rewritten by each set-up and left alone
 * by the release.
 */
#include "game/world/level_resources.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape_io.h"
#include "game/world/collision_grid.h"
#include "game/world/scenery.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "platform/random.h"

int32_t gHudGlyphTextures[kHudGlyphCodes];
int32_t gHudLargeDigitTextures[10];
MDSSystem* gSceneryObjects = nullptr;
float gSnowRandomTable[kSnowRandomTableSize];

namespace {

int32_t textureOf(const char* format, int i) {
  char name[16];
  std::snprintf(name, sizeof name, format, i);
  return static_cast<int32_t>(qv_GetTextureIDFromName(name));
}

}  // namespace

bool setUpLevelResources() {
  for (int i = 0; i < 10; ++i) {
    gHudGlyphTextures['0' + i] = textureOf("s%d.jpg", i);
    gHudLargeDigitTextures[i] = textureOf("xl%d.jpg", i);
    // Codes 38 to 47 end right below '0' (48), so this run and the one above do not overlap.
    gHudGlyphTextures[38 + i] = textureOf("m%d.jpg", i);
  }
  // A missing texture is no failure: its entry holds -1.
  if (gErrorCode != 0) qv_ClearError();
  if (gCollisionGrid == nullptr) {
    const float size = terrainWorldSize();
    gCollisionGrid = new (std::nothrow) CollisionGrid(size, size, 100, 100, 10);
  }
  // If the allocation fails the pointer stays null, which the update and the release both test
  // for.
  if (gSceneryObjects == nullptr) gSceneryObjects = new (std::nothrow) MDSSystem(4, 30, 1300);
  for (float& entry : gSnowRandomTable) {
    // The inner cast truncates: a draw of 16384 gives about 5.0002 and is stored as 5, while 10
    // needs a draw of 32767.
    entry = static_cast<float>(static_cast<int32_t>(static_cast<float>(platform::gameRandom()) / 32767.0f * 10.0f));
  }
  return true;
}

void updateSceneryObjects() {
  if (gSceneryObjects != nullptr) gSceneryObjects->update();
}

void releaseLevelResources() {
  if (gSceneryObjects != nullptr) {
    gSceneryObjects->destroy();
    delete gSceneryObjects;
    gSceneryObjects = nullptr;
  }
  if (gCollisionGrid != nullptr) {
    gCollisionGrid->destroy();
    delete gCollisionGrid;
    gCollisionGrid = nullptr;
  }
}

int16_t snapToLineHeight(int16_t top, int16_t bottom) {
  // From 0 to 60, n is 7 and the result 56; from 10 to 60, n is 6 and the result 40. Comparing the
  // remainder with 0 also catches negative odd n, whose remainder is -1.
  const int32_t n = (static_cast<int32_t>(bottom) - top) / 8;
  return static_cast<int16_t>(n % 2 != 0 ? 8 * n : 8 * (n - 1));
}

int32_t findExtShapeByName(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t slot = 0; slot < kMaxExtShapes; ++slot) {
    const ExtShapeSlot& s = gExtShapeSlots[slot];
    if (s.inUse && std::strcmp(s.name, name) == 0) return slot;
  }
  return -1;
}

bool makeShapeDataFromSlot(int32_t slot, uint8_t** data, int32_t* size, uint32_t flags) {
  // The range is tested before the slot is read, so a bad number never indexes the table.
  if (slot < 0 || slot >= kMaxExtShapes || !gExtShapeSlots[slot].inUse) {
    qv_Error(106);
    return false;
  }
  const ExtShapeSlot& s = gExtShapeSlots[slot];
  qv_OldShape scratch;
  qv_InitOldShape(&scratch);
  scratch.dots = s.loadedShape.dots;
  scratch.prims = s.loadedShape.prims;
  scratch.dotCount = s.loadedShape.dotCount;
  scratch.primCount = s.loadedShape.primCount;
  scratch.primWords = s.loadedShape.primWords;
  scratch.attrCull = s.drawFlag;
  scratch.attrBit1 = s.dynamic;
  scratch.attrBit0 = s.flagBit2Source;
  scratch.attrExplodable = s.shapeFlagSource;
  // The scratch record borrows the slot's arrays: it is never released.
  return qv_MakeShapeData(&scratch, data, size, flags);
}
