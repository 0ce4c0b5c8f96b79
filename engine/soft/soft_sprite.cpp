// Sprites into the X buckets, straight from their texture's opaque runs.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_clip.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_mesh.h"
#include "engine/soft/soft_work_buffers.h"

namespace {

// Enters a sprite into the column lists as pairs of start and end entries, one pair for each
// opaque run on each visible line. The sprite's size gives fixed-point steps between texture and
// screen, the rows are cut to the view, and each run is scaled, moved to the projected dot and
// clamped. Entries come from the work buffer, are linked by offset at the head of their column's
// list, and carry the sprite's single 1/z.
bool pushEntry(int32_t column, float ooz, int32_t key) {
  auto* entry = reinterpret_cast<XBucketEntry*>(qv_SoftTake(sizeof(XBucketEntry)));
  if (entry == nullptr) return false;
  entry->next = gXBucketTab[column];
  entry->ooz = ooz;
  entry->key = key;
  gXBucketTab[column] = qv_SoftOffset(entry);
  return true;
}

}  // namespace

void RasterizeSprite(qv_ProcUniPrim* node) {
  const qv_Prim* prim = node->prim;
  const int32_t dotIndex = prim[5];
  if (dotIndex < 0 || dotIndex >= gCurDotsCapacity) return;
  const qv_ProjectedDot dot = gCurDots[dotIndex];
  const int32_t m = prim[2] & kPrimMaterialMask;
  QV_REQUIRE_INT(m < qv_GetMaterialCount() && gMaterialTab[m].inUse != 0, qv_SpriteMaterialNotDefined, m, );
  const int16_t texture = gMaterialTab[m].texture;
  QV_REQUIRE_INT(static_cast<uint32_t>(static_cast<int32_t>(texture)) < static_cast<uint32_t>(qv_AppPrefs.maxTextures),
                 qv_illegalSpriteTexture, texture, );
  const qv_TextureSlot& slot = gTextureTab[texture];
  QV_REQUIRE_INT(slot.inUse != 0, qv_SpriteTextureNotDefined, texture, );
  QV_REQUIRE_INT(slot.sprite != 0, qv_TextureNotSpriteTexture, texture, );
  if (slot.spanMask == nullptr || slot.width < 1 || slot.height < 1) return;

  const auto* sprite = reinterpret_cast<const qv_ProcSprite*>(node);
  const float ws = sprite->width;
  const float hs = sprite->height;
  // Screen pixels per texel in 16.16: a width of 64 over 32 texels gives 131072, so run position
  // 10 becomes 20.
  const int32_t xScale = qv_SoftTrunc(ws * 65536.0f / static_cast<float>(slot.width));
  const int32_t half = qv_SoftTrunc(hs * 0.5f);
  // Texture rows per screen line in 16.16: 32 rows over a height of 64 give 32768, so the 64 lines
  // step through rows 0 to 31, each used twice.
  const int32_t vStep = qv_SoftTrunc(static_cast<float>(slot.height) * 65536.0f / hs);
  // A height below 2 truncates to half = 0 and draws nothing.
  if (xScale == kSoftBadInt || vStep == kSoftBadInt || half == kSoftBadInt || half <= 0) return;
  if (!(std::isfinite(dot.x) && std::isfinite(dot.y))) return;

  const int32_t width = gPipelineState.width;
  const int32_t height = gPipelineState.height;
  // Only rows that can land on lines 0 .. height - 1 are visited; v is what the row walk from
  // i = -half would have reached.
  const float firstRow = std::floor(-dot.y) - 1.0f;
  const float lastRow = std::ceil(static_cast<float>(height) - dot.y) + 1.0f;
  int64_t iStart = -int64_t{half};
  int64_t iEnd = half;
  // Tested while still in floating point, so the truncations below only see values between -half
  // and half.
  if (firstRow >= static_cast<float>(iEnd) || lastRow <= static_cast<float>(iStart)) return;
  if (firstRow > static_cast<float>(iStart)) iStart = qv_SoftTrunc(firstRow);
  if (lastRow < static_cast<float>(iEnd)) iEnd = qv_SoftTrunc(lastRow);
  const int32_t key0 = node->id;
  for (int64_t i = iStart; i < iEnd; ++i) {
    const int64_t row = ((i + half) * vStep) >> 16;
    if (row < 0 || row >= slot.height) continue;
    const int16_t* runs = slot.spanMask[row];
    if (runs == nullptr) continue;
    const int32_t y = qv_SoftTrunc(dot.y + static_cast<float>(i));
    if (y < 0 || y > height - 1) continue;
    // Runs are pairs of start and end, and the sentinel in either place closes the row.
    for (; runs[0] != qv_kSpanEnd && runs[1] != qv_kSpanEnd; runs += 2) {
      const float a = static_cast<float>((int64_t{runs[0]} * xScale) >> 16);
      const float b = static_cast<float>((int64_t{runs[1]} * xScale) >> 16);
      // Both ends move in by one pixel: a run from -16 to 16 at scale 2 around x = 100 gives
      // columns 69 and 131.
      int32_t x0 = qv_SoftTrunc(a + dot.x + 1.0f);
      int32_t x1 = qv_SoftTrunc(b + dot.x - 1.0f);
      if (x0 == kSoftBadInt || x1 == kSoftBadInt || x0 > width || x1 < 0) continue;
      if (x0 < 0) x0 = 0;
      // Clamping stops at the width itself, so the bucket table needs width + 1 columns.
      if (x1 > width) x1 = width;
      const int32_t key = (y << 16) | key0;
      if (!pushEntry(x0, dot.invDepth, key) || !pushEntry(x1, dot.invDepth, key)) return;
    }
  }
}
