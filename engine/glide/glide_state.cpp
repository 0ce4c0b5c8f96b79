// The Glide back end's state and the helpers its files share.
#include "engine/glide/glide_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/glide.h"

qv_3DfxState gFx;

qv_3Dfx_TexSlot* qv_3Dfx_Slot(int32_t n) {
  if (gFx.texSlots == nullptr || n < 0 || n >= gFx.texCount) return nullptr;
  return &gFx.texSlots[n];
}

void qv_3Dfx_ResetTexSlot(qv_3Dfx_TexSlot& slot) {
  // The slot owns these four buffers, so they are freed before the assignment overwrites the
  // pointers. The texture-memory table is not touched: qv_3Dfx_DropResident must run earlier, as
  // it needs the old residentSlot.
  std::free(slot.info.data);
  std::free(slot.palette);
  std::free(slot.sliceSource);
  std::free(slot.slicePalette);
  slot = qv_3Dfx_TexSlot{};
  slot.info = platform::GlideTexInfo{0, 0, platform::kGlideAspect1x1, platform::kGlideTexP8, nullptr};
  slot.wrap = 1;
  for (auto& row : slot.slices) {
    for (int16_t& slice : row) slice = -1;
  }
  slot.residentSlot = -1;
}

void qv_3Dfx_DropResident(int32_t n) {
  qv_3Dfx_TexSlot* slot = qv_3Dfx_Slot(n);
  if (slot == nullptr) return;
  if (slot->residentSlot >= 0 && slot->residentSlot < gFx.memSlotCount) {
    qv_3Dfx_MemSlot& mem = gFx.memSlots[slot->residentSlot];
    // The entry is emptied only if it still names this texture, so a slot since given to another
    // keeps its owner.
    if (mem.texture == n) mem.texture = kFxSlotEmpty;
  }
  slot->residentSlot = -1;
  for (int32_t& selected : gFx.selected) {
    if (selected == n) selected = -1;
  }
}

void qv_3Dfx_DownloadPalette(int32_t tmu, const uint32_t* palette) {
  if (palette == nullptr || tmu < 0 || tmu > 1) return;
  // The comparison covers 256 entries, so the palette must have that many. The cache is per unit
  // because each one is loaded separately.
  if (gFx.lastPaletteValid[tmu] && std::memcmp(gFx.lastPalette[tmu], palette, sizeof gFx.lastPalette[tmu]) == 0) return;
  platform::glide().grTexDownloadTable(tmu, platform::kGlideTablePalette, palette);
  std::memcpy(gFx.lastPalette[tmu], palette, sizeof gFx.lastPalette[tmu]);
  gFx.lastPaletteValid[tmu] = true;
}
