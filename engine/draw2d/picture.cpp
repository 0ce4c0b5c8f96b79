// Pictures: the record, the back ends' preparation and drawing.
#include "engine/draw2d/picture.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/glide/glide.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/data/direct3d_stubs.h"
#include "engine/scene/color_port.h"
#include "engine/base/driver_procs.h"
#include "engine/soft/soft_color_port.h"
#include "engine/base/vram.h"

namespace {

// Takes a picture from a default record to something drawable and back to an empty one. The
// producer calls qvu_InitPict, fills in bitmap, sizes and palette, then calls qvu_NewPict, which
// turns the palette into the form the active renderer wants and keeps it in privatePalette.
// qvu_DrawPict draws the bitmap through that private form, and qvu_ReleasePict frees what the
// picture owns. The state field enforces this order. Preparation and drawing both pick their path
// from qv_AppPrefs.rendererKind, so the kind has to stay the same between them.
constexpr int32_t kPrivatePaletteEntries = 256;  // one per 8-bit pixel value

int32_t TransparentIndex(const qvu_Pict* pict) { return pict->transparent != 0 ? pict->transparentIndex : -1; }

// Clearing the pointer matters too: qvu_ReleasePict calls this again for pictures whose palette
// went during preparation, and std::free of null does nothing.
void FreePalette(qvu_Pict* pict) {
  std::free(pict->palette);
  pict->palette = nullptr;
}

// ---- Preparation ----------------------------------------------------------------------------------

bool SoftNewPict(qvu_Pict* pict) {
  qv_ColorPort* port = qv_GetColorPort();
  if (port == nullptr || gErrorCode != 0) return false;
  // Colour ports below 16 bits have no pixel conversion here (the converter reports 115 for them).
  QV_REQUIRE(port->depth == 16, qv_NotImplemented, false);
  // The table is built from the palette, so the palette can go only once the conversion has
  // succeeded.
  QV_CALL(qvu_CreatePictConvTab555(pict), false);
  FreePalette(pict);
  return true;
}

// The Glide back end's table of 32-bit colours takes the palette's place.
bool fx_NewPict(qvu_Pict* pict) {
  pict->privatePalette = qv_3Dfx_MakePaletteTable(pict->palette, pict->colorCount);
  if (pict->privatePalette == nullptr) return false;
  FreePalette(pict);
  return true;
}

bool fx_DrawPict(const qvu_Pict* pict, int32_t x, int32_t y, int32_t mode) {
  return qv_3Dfx_BlitPict(pict->bitmap, static_cast<uint32_t*>(pict->privatePalette), pict->width, pict->height,
                          pict->rowBytes, TransparentIndex(pict), x, y, mode);
}

bool OpenGLNewPict(qvu_Pict* pict) {
  // The index is tested against colorCount so that a key beyond the palette does not write past
  // its last entry.
  if (pict->transparent != 0 && pict->transparentIndex < pict->colorCount) {
    pict->palette[pict->transparentIndex].alpha = 0;
  }
  // Both fields now point at one allocation, so the palette is not freed here and qvu_ReleasePict
  // compares the two pointers.
  pict->privatePalette = pict->palette;
  return true;
}

bool Direct3DNewPict(qvu_Pict* pict) {
  pict->privatePalette = qv_D3D_MakePictTexture(pict->palette, pict->colorCount);
  FreePalette(pict);
  return true;
}

// ---- Drawing --------------------------------------------------------------------------------------

bool SoftDrawPict(const qvu_Pict* pict, int32_t x, int32_t y, const qvu_VRAMRecord* vram, int32_t mode) {
  qv_ColorPort* port = qv_GetColorPort();
  if (port == nullptr || gErrorCode != 0) return false;
  const bool sixteen = port->bytesPerPixel == 2;
  QV_REQUIRE(!sixteen || pict->privatePalette != nullptr, qvu_PictWasntNewed, false);
  QV_REQUIRE(vram->baseAddress != nullptr, qv_NILPointerInParameter, false);
  const uint16_t* pixels16 = static_cast<const uint16_t*>(pict->privatePalette);
  const bool everyOther = (mode & qvu_kPictEveryOtherLine) != 0;
  // With the every-other-line bit, a picture of height 100 draws its first 50 bitmap rows onto
  // screen lines y, y + 2, up to y + 98.
  const int32_t rows = everyOther ? pict->height / 2 : pict->height;
  const int32_t step = everyOther ? 2 : 1;
  const bool skip = pict->transparent != 0;
  const int32_t key = pict->transparentIndex;
  // The columns that fall inside the frame buffer.
  const int32_t firstColumn = x < 0 ? -x : 0;
  int32_t endColumn = pict->width;
  // On a 640-pixel display, x = 635 with width 10 ends before column 5 and fills screen columns
  // 635 to 639; x = -3 starts at column 3, which lands on screen column 0.
  if (x + endColumn > vram->width) endColumn = vram->width - x;

  // Frame buffer writes stay between this call and qv_RecallVRAMAccessProc. The checks that can
  // return come earlier, and the loop leaves rows only with continue, so the pair stays matched.
  qv_CallVRAMAccessProc(1);
  // The column test stops pictures wholly off to one side: x = 700 on a 640-pixel display gives
  // endColumn -60, and a negative count cast to size_t would make the memcpy below enormous.
  for (int32_t row = 0; row < rows && firstColumn < endColumn; ++row) {
    const int32_t screenY = y + row * step;
    // Rows are skipped singly because a picture starting above the screen may still have visible
    // rows further down.
    if (screenY < 0 || screenY >= vram->height) continue;
    const uint8_t* source = pict->bitmap + static_cast<ptrdiff_t>(row) * pict->rowBytes;
    uint8_t* line = static_cast<uint8_t*>(vram->baseAddress) + static_cast<ptrdiff_t>(screenY) * vram->rowBytes;
    if (!sixteen) {
      uint8_t* destination = line + (x + firstColumn);
      if (!skip) {
        std::memcpy(destination, source + firstColumn, static_cast<size_t>(endColumn - firstColumn));
        continue;
      }
      for (int32_t i = firstColumn; i < endColumn; ++i, ++destination) {
        if (source[i] != key) *destination = source[i];
      }
    } else {
      for (int32_t i = firstColumn; i < endColumn; ++i) {
        if (skip && source[i] == key) continue;
        std::memcpy(line + static_cast<ptrdiff_t>(x + i) * 2, &pixels16[source[i]], 2);
      }
    }
  }
  qv_RecallVRAMAccessProc();
  return true;
}

}  // namespace

// The -1 values and null pointers are what qvu_NewPict later tests for to find fields the producer
// left out. Existing pointers are overwritten without being freed, so a created picture goes
// through qvu_ReleasePict first.
bool qvu_InitPict(qvu_Pict* pict) {
  QV_TRACE("qvu_InitPict");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, pict);
  pict->state = qvu_kPictInitialised;
  pict->bitmap = nullptr;
  pict->width = -1;
  pict->height = -1;
  pict->rowBytes = -1;
  pict->palette = nullptr;
  pict->colorCount = 0;
  pict->transparent = 0;
  pict->transparentIndex = -1;
  pict->privatePalette = nullptr;
  return true;
}

bool qvu_NewPict(qvu_Pict* pict) {
  QV_TRACE("qvu_NewPict");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, pict);
  QV_REQUIRE(pict->state == qvu_kPictInitialised, qvu_PictWasntInitialized, false);
  QV_REQUIRE(pict->bitmap != nullptr, qvu_MissingPictBitmap, false);
  QV_REQUIRE(pict->width != -1, qvu_MissingOrIllegalPictWidth, false);
  QV_REQUIRE(pict->height != -1, qvu_MissingOrIllegalPictHeight, false);
  QV_REQUIRE(pict->rowBytes != -1, qvu_MissingOrIllegalPictRowBytes, false);
  QV_REQUIRE(pict->palette != nullptr, qvu_MissingPictPalette, false);
  QV_REQUIRE(pict->colorCount >= 1, qvu_MissingPictNumColorsPalette, false);
  QV_REQUIRE(pict->transparent == 0 || pict->transparentIndex != -1, qvu_MissingPictTranspaColor, false);
  bool ok = true;
  switch (qv_AppPrefs.rendererKind) {
    case qv_kRendererSoftware: ok = SoftNewPict(pict); break;
    case qv_kRendererGlide: ok = fx_NewPict(pict); break;
    case qv_kRendererOpenGL: ok = OpenGLNewPict(pict); break;
    case qv_kRendererDirect3D: ok = Direct3DNewPict(pict); break;
    default: break;
  }
  // The state moves on only after success, so a picture whose preparation failed is still refused
  // by qvu_DrawPict and qvu_ReleasePict.
  if (!ok || gErrorCode != 0) return false;
  pict->state = qvu_kPictCreated;
  return true;
}

bool qvu_DrawPict(qvu_Pict* pict, int32_t x, int32_t y, qvu_VRAMRecord* vram, int32_t mode) {
  QV_TRACE("qvu_DrawPict");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, pict, vram);
  QV_REQUIRE(pict->state == qvu_kPictCreated, qvu_PictWasntNewed, false);
  QV_REQUIRE(pict->transparent == 0 || pict->transparentIndex != -1, qvu_MissingPictTranspaColor, false);
  switch (qv_AppPrefs.rendererKind) {
    case qv_kRendererSoftware: return SoftDrawPict(pict, x, y, vram, mode);
    case qv_kRendererGlide: return fx_DrawPict(pict, x, y, mode);
    case qv_kRendererOpenGL:
      return qv_OGL_BlitPict(pict->bitmap, static_cast<const qvu_PaletteEntry*>(pict->privatePalette), pict->colorCount,
                             pict->width, pict->height, pict->rowBytes, TransparentIndex(pict), x, y, mode);
    case qv_kRendererDirect3D:
      return qv_D3D_BlitPict(pict->bitmap, static_cast<const qvu_PaletteEntry*>(pict->privatePalette),
                             pict->colorCount, pict->width, pict->height, pict->rowBytes, TransparentIndex(pict), x, y,
                             mode);
    default: return true;
  }
}

bool qvu_ReleasePict(qvu_Pict* pict) {
  QV_TRACE("qvu_ReleasePict");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, pict);
  QV_REQUIRE(pict->state == qvu_kPictCreated, qvu_PictWasntNewed, false);
  std::free(pict->bitmap);
  pict->bitmap = nullptr;
  pict->bitmapSize = 0;
  // Under OpenGL the two pointers are equal and FreePalette frees the block once. The comparison
  // has to come before FreePalette, which sets palette to null and would make the shared block
  // look separate.
  if (pict->privatePalette != pict->palette) std::free(pict->privatePalette);
  pict->privatePalette = nullptr;
  FreePalette(pict);
  pict->colorCount = 0;
  pict->width = 0;
  pict->height = 0;
  pict->rowBytes = 0;
  pict->transparent = 0;
  pict->transparentIndex = -1;
  pict->state = 0;
  return true;
}

bool qvu_CreatePictConvTab555(qvu_Pict* pict) {
  QV_TRACE("qvu_CreatePictConvTab555");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, pict);
  QV_REQUIRE(pict->privatePalette == nullptr, qvu_PictPrivPltArleadyAllocated, false);
  QV_REQUIRE(pict->palette != nullptr, qvu_MissingPictPalette, false);
  qv_ColorPort* port = qv_GetColorPort();
  if (port == nullptr || gErrorCode != 0) return false;
  QV_REQUIRE(port->depth == 16, qv_NotImplemented, false);
  uint16_t* table = static_cast<uint16_t*>(
      qv_AllocNamedBuffer(kPrivatePaletteEntries * sizeof(uint16_t), "qvu_Pict private palette"));
  if (table == nullptr) return false;
  // The table has one slot per 8-bit index, so palette entries past 256 are ignored.
  const int32_t count = pict->colorCount < kPrivatePaletteEntries ? pict->colorCount : kPrivatePaletteEntries;
  for (int32_t i = 0; i < count; ++i) {
    const qvu_PaletteEntry& e = pict->palette[i];
    // Components are stored as c × 256, so 65280 shifts down to 255 for the converter.
    const uint32_t pixel = qv_Soft_RGBToPixel(e.red >> 8, e.green >> 8, e.blue >> 8);
    if (gErrorCode != 0) {
      // The picture takes the table only when it is complete, so a failed conversion has to free
      // it here.
      std::free(table);
      return false;
    }
    table[i] = static_cast<uint16_t>(pixel);
  }
  pict->privatePalette = table;
  return true;
}
