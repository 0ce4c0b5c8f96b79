// Alpha, add and expanded palettes of the software renderer's textures (soft_palettes.h).
#include "engine/soft/soft_palettes.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/span_loop_common.h"

namespace {

// Builds the colour tables that hold a texture's palette in the port's packed 32-bit form, where
// channels can be scaled together without running into each other. The alpha and add tables share
// one storage field of the slot and so cannot exist side by side. Every builder first checks the
// slot, and the packing helper reads the current port, so tables must be built again when the port
// changes.
bool checkSlot(int16_t id) {
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, false);
  return true;
}

}  // namespace

uint32_t qv_Soft_PackedColour(uint16_t red, uint16_t green, uint16_t blue) {
  const qv_ColorPort* port = DaColorPort;
  if (port == nullptr) return 0;
  const uint32_t channels[3] = {red, green, blue};
  uint32_t packed = 0;
  for (int c = 0; c < 3; ++c) {
    // Shifts come in pairs: drop the low bits, then move to the channel's low bit. Green with a
    // drop of 10 and a low bit of 5 lands at bit 21, so 65535 becomes 63 << 21.
    const int32_t low = port->channelShifts[2 * c + 1] + (c == 1 ? 16 : 0);
    packed |= (channels[c] >> port->channelShifts[2 * c]) << low;
  }
  return packed;
}

void UpdateAlphaPalette(int16_t id, uint8_t force) {
  QV_TRACE("UpdateAlphaPalette");
  if (!checkSlot(id)) return;
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.depth != 8 || slot.mode != qv_TexModeNormal) return;
  const int32_t wanted = slot.renderShortA;
  const int32_t built = slot.renderShortB;
  // The old level has to be read before this store, because the test for an up-to-date table
  // compares against it.
  slot.renderShortB = static_cast<int16_t>(wanted);
  QV_REQUIRE_INT(slot.orgPlt != nullptr, qv_MissingTexturePalette, id, );
  const int32_t count = slot.colorCount;
  QV_REQUIRE_INT(count >= 1, qv_illegalTextureNumColors, count, );
  if (slot.alphaPlt == nullptr) {
    QV_CALL(qv_NewBufferField(slot.alphaPlt, static_cast<size_t>(count) * sizeof(AlphaPltEntry),
                              "gTextureTab[TexID].alphaPlt"),
            );
  } else if (force == 0 && wanted == built) {
    return;
  }
  QV_CALL(qv_CheckAllPointers(false), );
  const uint32_t guard = DaColorPort != nullptr ? DaColorPort->packedGuardBits : 0;
  auto* entries = static_cast<AlphaPltEntry*>(slot.alphaPlt);
  for (int32_t i = 0; i < count; ++i) {
    const qvu_PaletteEntry& c = slot.orgPlt[i];
    // Stretches the top four alpha bits from 0..15 to 0..16, so full alpha gives 15 * 16 / 15 =
    // 16. At level 256 that is the weight; at 128 it becomes 16 * 128 >> 8 = 8.
    const uint32_t opacity = (static_cast<uint32_t>(c.alpha >> 12) * 16) / 15;
    entries[i].packed = qv_Soft_PackedColour(c.red, c.green, c.blue) | guard;
    entries[i].weight = std::min<uint32_t>(16, (opacity * static_cast<uint32_t>(wanted)) >> 8);
  }
}

// Unlike the alpha builder this one never allocates, so the storage must be there first. Light 256
// gives scale 32, which the shift by 5 cancels; light 128 gives 16 and halves each channel. The
// mask then removes the fraction bits that slid below a channel's field.
void UpdateAddPalette(int16_t id, int32_t light) {
  QV_TRACE("UpdateAddPalette");
  if (!checkSlot(id)) return;
  qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.orgPlt != nullptr, qv_MissingTexturePalette, id, );
  QV_REQUIRE(slot.alphaPlt != nullptr, qv_MissingExpPlt, );
  const uint32_t mask = DaColorPort != nullptr ? DaColorPort->splitMask : 0;
  const uint32_t scale = static_cast<uint32_t>(light) >> 3;
  auto* entries = static_cast<uint32_t*>(slot.alphaPlt);
  for (int32_t i = 0; i < slot.colorCount; ++i) {
    const qvu_PaletteEntry& c = slot.orgPlt[i];
    entries[i] = ((qv_Soft_PackedColour(c.red, c.green, c.blue) * scale) >> 5) & mask;
  }
}

void UpdateExpPlt(int16_t id, const uint16_t* row) {
  QV_TRACE("UpdateExpPlt");
  if (!checkSlot(id)) return;
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.depth != 8) return;
  QV_REQUIRE_PTRS(, row);
  const int32_t count = std::clamp<int32_t>(slot.colorCount, 0, 256);
  if (slot.expRGBPlt == nullptr) {
    QV_CALL(qv_NewBufferField(slot.expRGBPlt, static_cast<size_t>(std::max(count, 1)) * 4,
                              "gTextureTab[TexID].expRGBPlt"),
            );
  }
  const uint32_t mask = DaColorPort != nullptr ? DaColorPort->splitMask : 0;
  auto* entries = static_cast<uint32_t*>(slot.expRGBPlt);
  // The multiplication puts the same pixel in both half-words, 0x07E0 becoming 0x07E007E0, and the
  // mask keeps each channel in one of them.
  for (int32_t i = 0; i < count; ++i) entries[i] = mask & (uint32_t{row[i]} * 0x10001u);
}
