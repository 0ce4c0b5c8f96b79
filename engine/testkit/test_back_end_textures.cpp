// What the test back end leaves in texture slots: the effects of a real (hardware) back end, without
// its size limits. Defining fills the slot's size, depth, colours and mode, computes the size class,
// applies the alpha rule and marks sprites as alpha; a solid or alpha half defined into a slot that
// already holds the other half is merged (the modes OR to 3). Releasing marks the slot unused.
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/testkit/test_back_end.h"

namespace {

// Per slot: a definition exists, so a half defined next is merged into it.
std::vector<uint8_t>& mergeFlags() {
  static std::vector<uint8_t> flags;
  return flags;
}

}  // namespace

void qv_TestBackEndResetTextures() { mergeFlags().clear(); }

bool qv_TestBackEndDefineTexture(int16_t id, qv_TextureInfo* info) {
  QV_REQUIRE_PTRS(false, info);
  if (!info->bitmap) return qv_ErrorInt(qv_MissingTextureBitmap, id);
  if (id < 0 || id >= qv_GetTextureCount()) return qv_ErrorInt(qv_TextureOverflow, id);
  qv_TextureSlot& slot = gTextureTab[id];
  if (!slot.inUse) return qv_ErrorInt(qv_TextureNotActive, id);
  if (info->width < 1) return qv_ErrorInt(qv_illegalTextureWidth, id);
  if (info->height < 1) return qv_ErrorInt(qv_illegalTextureHeight, id);
  std::vector<uint8_t>& merged = mergeFlags();
  if (merged.size() < static_cast<size_t>(qv_GetTextureCount())) merged.resize(static_cast<size_t>(qv_GetTextureCount()));
  const bool half = info->mode == qv_TexModeSolidHalf || info->mode == qv_TexModeAlphaHalf;
  if (half && merged[id]) {
    slot.mode = static_cast<int16_t>(slot.mode | info->mode);
    return true;
  }
  merged[id] = 1;
  slot.depth = static_cast<uint8_t>(info->depth);
  slot.colorCount = static_cast<int16_t>(info->colorCount);
  slot.width = static_cast<int16_t>(info->width);
  slot.height = static_cast<int16_t>(info->height);
  slot.mode = info->mode;
  QV_CALL(qv_CalcTextureSizeClass(id), false);
  QV_CALL(qv_FlagIfAlphaTexture(id, info->palette, 1, info->mode), false);
  slot.alpha = static_cast<uint8_t>(slot.alpha | info->sprite);
  return true;
}

void qv_TestBackEndReleaseTexture(int16_t id) {
  if (id < 0 || id >= qv_GetTextureCount() || !gTextureTab) return;
  if (!gTextureTab[id].inUse) {
    qv_ErrorInt(qv_TextureNotActive, id);
    return;
  }
  if (static_cast<size_t>(id) < mergeFlags().size()) mergeFlags()[id] = 0;
  gTextureTab[id].inUse = 0;
}
