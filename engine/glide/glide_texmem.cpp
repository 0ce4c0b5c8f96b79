// The Glide back end's texture memory: slots per size class laid out after the demand of the defined
// textures, the choice of a slot for a texture to draw, its download, the palette download, and the
// memory report.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/base/statistics.h"

using platform::GlideProcs;
using platform::kGlideClamp;
using platform::kGlideClampWrap;
using platform::kGlideMipMapLevelsBoth;
using platform::kGlideTexAP88;
using platform::kGlideTexP8;

namespace {

constexpr uint32_t kBoundary = 0x200000;  // slots never cross a 2 MB boundary of a unit's memory

// Appends one slot entry (1517 when the table is full).
bool addEntry(int32_t texture, uint32_t address, int32_t tmu) {
  QV_REQUIRE_INT(gFx.memSlotCount < gFx.memSlotCapacity, qv_3DfxMaxSlotsOverflow, gFx.memSlotCount, false);
  gFx.memSlots[gFx.memSlotCount++] = qv_3Dfx_MemSlot{texture, 0, address, tmu};
  return true;
}

// Cuts `count` slots of `bytes` for one unit from `cursor` upwards: none crosses a 2 MB boundary,
// none passes the unit's top. The run ends with an end entry. False with 1517.
bool cutRun(int32_t tmu, int32_t sizeClass, int32_t count, uint32_t& cursor) {
  const uint32_t bytes = kFxSizeClassBytes[sizeClass];
  // -1 tells searches that the class has no run on this unit. A count of 0 leaves it so and adds
  // no end entry.
  gFx.firstSlot[tmu][sizeClass] = -1;
  if (count <= 0) return true;
  gFx.firstSlot[tmu][sizeClass] = gFx.memSlotCount;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t start = cursor;
    // A slot may end exactly at a boundary but not pass it. With the cursor at 0x1FF000 and 8192
    // bytes, the end would be 0x201000, so the slot starts at 0x200000 and the 4096 bytes before
    // it stay unused.
    const uint32_t boundary = (start / kBoundary + 1) * kBoundary;
    if (start + bytes > boundary) start = boundary;
    // tmuHigh is the last usable byte, hence the -1, and the 64-bit sum cannot wrap. Running out
    // of room is no error: the run is just shorter than planned.
    if (static_cast<uint64_t>(start) + bytes - 1 > gFx.tmuHigh[tmu]) break;
    if (!addEntry(kFxSlotEmpty, start, tmu)) return false;
    cursor = start + bytes;
  }
  if (gFx.memSlotCount == gFx.firstSlot[tmu][sizeClass]) gFx.firstSlot[tmu][sizeClass] = -1;
  return addEntry(kFxSlotRunEnd, 0, tmu);
}

bool isPaletted(int32_t format) { return format == kGlideTexP8 || format == kGlideTexAP88; }

// Makes a texture already in the slot's memory the unit's source. Paletted formats need their
// palette loaded too, since the texels are only indices. Stamping lastFrame protects the slot from
// the first two passes of qv_3Dfx_FindSlot during this frame.
void select(int32_t texture, const qv_3Dfx_TexSlot& fx, qv_3Dfx_MemSlot& slot) {
  const GlideProcs& gr = platform::glide();
  if (isPaletted(fx.info.format)) qv_3Dfx_DownloadPalette(slot.tmu, fx.palette);
  gr.grTexSource(slot.tmu, slot.address, kGlideMipMapLevelsBoth, &fx.info);
  const int32_t clamp = fx.wrap != 0 ? kGlideClampWrap : kGlideClamp;
  gr.grTexClampMode(slot.tmu, clamp, clamp);
  gFx.selected[slot.tmu] = texture;
  slot.lastFrame = gFx.frame;
}

}  // namespace

void qv_3Dfx_LayoutTexMem() {
  QV_TRACE("qv_3Dfx_LayoutTexMem");
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, );
  int32_t need[kFxSizeClasses] = {};
  for (int32_t i = 0; i < gFx.texCount; ++i) {
    const qv_3Dfx_TexSlot& fx = gFx.texSlots[i];
    if (fx.info.data == nullptr || fx.toSlice != 0) continue;
    ++need[fx.sizeClass];
  }
  // One more slot is reserved for the blits' tile, so this class has a demand even without
  // textures.
  ++need[kFxTileClass];
  uint64_t demand = 0;
  for (int32_t c = 0; c < kFxSizeClasses; ++c) {
    // With two units the slots are split between them, so a class needed once is counted twice to
    // give each unit one.
    if (gFx.tmus == 2 && need[c] == 1) need[c] = 2;
    demand += static_cast<uint64_t>(kFxSizeClassBytes[c]) * static_cast<uint64_t>(need[c]);
  }
  // The old addresses lose their meaning, so every texture is marked not resident and no unit has
  // a source. Textures are downloaded again when next used.
  for (int32_t i = 0; i < gFx.texCount; ++i) gFx.texSlots[i].residentSlot = -1;
  gFx.selected[0] = gFx.selected[1] = -1;
  gFx.memSlotCount = 0;
  for (auto& unit : gFx.firstSlot) {
    for (int32_t& first : unit) first = -1;
  }
  uint32_t cursor[2] = {gFx.tmuLow[0], gFx.tmuLow[1]};
  for (int32_t c = kFxSizeClasses - 1; c >= 0; --c) {
    const uint64_t bytes = kFxSizeClassBytes[c];
    int64_t slots = 0;
    if (need[c] > 0 && demand > 0) {
      // Each class gets memory in proportion to its share of the demand. If 100 slots of 65536
      // bytes are the whole demand and 4 MB are available, 64 result. The limits below keep at
      // least one per unit and at most one per unit for each needed slot: a need of 10 on one unit
      // stops at 10.
      slots = static_cast<int64_t>(static_cast<uint64_t>(gFx.available) * (bytes * static_cast<uint64_t>(need[c])) /
                                   demand / bytes);
      if (slots < gFx.tmus) slots = gFx.tmus;
      if (slots > static_cast<int64_t>(gFx.tmus) * need[c]) slots = static_cast<int64_t>(gFx.tmus) * need[c];
    }
    gFx.classNeed[c] = need[c];
    gFx.classSlots[c] = static_cast<int32_t>(slots);
    // With two units, the first takes the odd slot: 5 become 3 and 2.
    const int32_t first = gFx.tmus == 2 ? static_cast<int32_t>((slots + 1) / 2) : static_cast<int32_t>(slots);
    if (!cutRun(0, c, first, cursor[0])) return;
    if (gFx.tmus == 2 && !cutRun(1, c, static_cast<int32_t>(slots / 2), cursor[1])) return;
  }
  gFx.frame = 4;
  gFx.layoutValid = true;
}

// Three passes, each less choosy: empty slots or those idle since before the previous frame, then
// those not used in this frame, then any. At frame 10 the first pass accepts lastFrame 8 but not
// 9. Each pass also tries larger classes, so an old bigger slot is preferred to evicting a recent
// one of the right size. A negative tmu searches all units.
int32_t qv_3Dfx_FindSlot(int32_t sizeClass, int32_t tmu) {
  QV_TRACE_INT("qv_3Dfx_FindSlot", sizeClass);
  const int32_t frame = gFx.frame;
  const auto usable = [&](int pass, const qv_3Dfx_MemSlot& slot) {
    switch (pass) {
      case 0: return slot.texture == kFxSlotEmpty || slot.lastFrame < frame - 1;
      case 1: return slot.lastFrame != frame;
      default: return true;
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t c = sizeClass; c < kFxSizeClasses; ++c) {
      for (int32_t unit = 0; unit < gFx.tmus; ++unit) {
        if (tmu >= 0 && unit != tmu) continue;
        const int32_t first = gFx.firstSlot[unit][c];
        if (first < 0) continue;
        for (int32_t s = first; s < gFx.memSlotCount && gFx.memSlots[s].texture != kFxSlotRunEnd; ++s) {
          if (usable(pass, gFx.memSlots[s])) return s;
        }
      }
    }
  }
  qv_ErrorInt(qv_3DfxSlotTMUNotFound, sizeClass);
  return -1;
}

bool qv_3Dfx_MakeResident(int32_t texture, int32_t tmu) {
  QV_TRACE_INT("qv_3Dfx_MakeResident", texture);
  QV_REQUIRE_INT(tmu >= -1 && tmu <= 1, qv_3DfxillegalSpecificTMU, tmu, false);
  qv_3Dfx_TexSlot* fx = qv_3Dfx_Slot(texture);
  QV_REQUIRE_INT(fx != nullptr && fx->info.data != nullptr, qv_3DfxillegalEmptyTexSlot, texture, false);
  if (!gFx.layoutValid) QV_CALL(qv_3Dfx_LayoutTexMem(), false);
  // A request for the second unit falls back to the first on a board with one.
  if (tmu >= gFx.tmus) tmu = gFx.tmus - 1;
  if (tmu >= 0 && gFx.selected[tmu] == texture) return true;
  if (fx->residentSlot >= 0) {
    qv_3Dfx_MemSlot& slot = gFx.memSlots[fx->residentSlot];
    // A copy on the wrong unit does not serve, because a unit reads only its own memory. The code
    // then goes on to find a slot on the wanted unit.
    if (tmu < 0 || slot.tmu == tmu) {
      if (gFx.selected[slot.tmu] == texture) {
        slot.lastFrame = gFx.frame;
        return true;
      }
      select(texture, *fx, slot);
      return true;
    }
  }
  const int32_t s = qv_3Dfx_FindSlot(fx->sizeClass, tmu);
  if (s < 0) return qv_ErrorInt(qv_3DfxillegalOldSlotNotFound, texture);
  qv_3Dfx_MemSlot& slot = gFx.memSlots[s];
  // The previous owner must forget the slot, or it would later be taken for resident with foreign
  // texels. The tile's number is a marker and has no table entry to update.
  if (slot.texture >= 0 && slot.texture != kFxTileTexture) qv_3Dfx_DropResident(slot.texture);
  // A texture records one slot only, so its copy on the other unit is given up before the new one
  // is noted.
  if (fx->residentSlot >= 0) qv_3Dfx_DropResident(texture);
  // Covers the blits' tile, which is not dropped above: the unit must not count it as selected
  // once its texels are overwritten.
  if (gFx.selected[slot.tmu] == slot.texture) gFx.selected[slot.tmu] = -1;
  slot.texture = texture;
  fx->residentSlot = s;
  platform::glide().grTexDownloadMipMap(slot.tmu, slot.address, kGlideMipMapLevelsBoth, &fx->info);
  qv_Statistics.hwTexMemUploaded[slot.tmu] += static_cast<int32_t>(fx->dataBytes);
  select(texture, *fx, slot);
  return true;
}

void qv_3Dfx_PrintTexMemInfo(qv_PrintfProc print) {
  QV_TRACE("qv_3Dfx_PrintTexMemInfo");
  if (print == nullptr) return;
  if (!gFx.setUp || !gFx.layoutValid) {
    print("3dfx tex mem not initialized.\n");
    return;
  }
  print(" TMU   SizeClass      Size       Slot     TexID \n");
  print(" ---------------------------------------------- \n");
  uint64_t allocated = 0;
  uint64_t used = 0;
  for (int32_t tmu = 0; tmu < gFx.tmus; ++tmu) {
    for (int32_t c = 0; c < kFxSizeClasses; ++c) {
      const int32_t first = gFx.firstSlot[tmu][c];
      if (first < 0) continue;
      for (int32_t s = first; s < gFx.memSlotCount && gFx.memSlots[s].texture != kFxSlotRunEnd; ++s) {
        const int32_t texture = gFx.memSlots[s].texture;
        print("  %1d      %2d         %6d       %3d        ", tmu, c, static_cast<int32_t>(kFxSizeClassBytes[c]), s);
        if (texture == kFxSlotEmpty) {
          print("<empty>");
        } else {
          print("%3d ", texture);
          // The whole slot size counts as used, even when a smaller texture sits in it. The blits'
          // tile counts too and is listed under its marker number 32767.
          used += kFxSizeClassBytes[c];
        }
        print("\n");
        allocated += kFxSizeClassBytes[c];
      }
    }
  }
  print(" SizeClass    #Slots needed    #Slots allocated \n");
  for (int32_t c = 0; c < kFxSizeClasses; ++c) {
    print(" %2d                   %4d                %4d \n", c, gFx.classNeed[c], gFx.classSlots[c]);
  }
  print(" Total: %d Kb available, %d Kb allocated in slots, %d Kb used\n", static_cast<int32_t>(gFx.available / 1024),
        static_cast<int32_t>(allocated / 1024), static_cast<int32_t>(used / 1024));
}
