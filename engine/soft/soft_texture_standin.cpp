// TEMPORARY STAND-IN: see soft_texture_standin.h.
#include "engine/soft/soft_texture_standin.h"

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_lum_fog.h"

namespace {

// Checks a texture id, then fills or empties its slot in gTextureTab. The slot must already be in
// use, since defining does not claim one. A successful call of either kind marks the port's
// real-time palette cache dirty, because its rows are tagged by texture id alone and an id can
// return with other colours.
void markCacheDirty() {
  if (DaColorPort != nullptr && DaColorPort->realTimeLumNFog != 0) DaColorPort->lumNFogCacheDirty = 1;
}

}  // namespace

bool qv_Soft_DefineTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_Soft_DefineTexture_LL", id);
  QV_REQUIRE_PTRS(false, info);
  QV_REQUIRE_INT(info->bitmap != nullptr, qv_MissingTextureBitmap, id, false);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, id, false);
  slot.depth = static_cast<uint8_t>(info->depth);
  slot.colorCount = static_cast<int16_t>(info->colorCount);
  slot.width = static_cast<int16_t>(info->width);
  slot.height = static_cast<int16_t>(info->height);
  slot.mode = info->mode;
  // Other depths, or an 8-bit texture without a palette, leave the slot's table as it was.
  if (info->depth == 8 && info->palette != nullptr) QV_CALL(qv_Soft_CalcTextureLumNFogs(id, info->palette), false);
  markCacheDirty();
  return true;
}

void qv_Soft_ReleaseTexture_LL(int16_t id) {
  QV_TRACE_INT("qv_Soft_ReleaseTexture_LL", id);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, );
  qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, id, );
  qv_ReleaseBufferField(slot.lumNFogTabs, "gTextureTab[TexID].lumNFogTabs");
  markCacheDirty();
  // Cleared last; a second release then stops at the in-use check.
  slot.inUse = 0;
}
