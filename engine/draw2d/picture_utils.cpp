// Pictures: the picture table, conversions between pictures and textures, and bitmap utilities.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/draw2d/picture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/soft/soft_color_port.h"

// Keeps a global table of pictures addressed by id, and works on picture bitmaps in memory:
// converting, scaling, inverting, allocating, clearing, copying, and moving pixels to and from
// textures. Ids come from qvu_NewPictID or qvu_GetNewPictID, and qvu_GetPictFromID turns them into
// pointers, all through gPictArray, which has to be made first with qvu_NewPictArray. The bitmap
// functions keep no state and act on the qvu_Pict or buffers passed in. Those that replace or
// allocate a bitmap build the new one completely before storing it in the picture.
qvu_PictTableEntry* gPictArray = nullptr;
int32_t gPictArrayCount = -1;

namespace {

// At this limit a 32-bit bitmap takes 2048 × 2048 × 4 = 16777216 bytes, so sizes fit the int32_t
// bitmapSize field.
constexpr int32_t kMaxPictSide = 2048;

// Gate for the functions that go through whole 32-bit pixels. It checks bitmap and depth but not
// the dimensions, so callers that loop over the picture check or clip those themselves.
bool RequireRGBA32(const qvu_Pict* pict) {
  QV_REQUIRE(pict->bitmap != nullptr, qvu_MissingPictBitmap, false);
  QV_REQUIRE_INT(pict->depth == 32, qvu_OnlyRGBA32PictSupported, pict->depth, false);
  return true;
}

// There is no bounds check, so callers clip first. With 40 row bytes, pixel (3, 2) is at byte 2 ×
// 40 + 3 × 4 = 92. The memcpy reads in the machine's byte order and needs no aligned address.
uint32_t ReadPixel32(const qvu_Pict* pict, int32_t x, int32_t y) {
  uint32_t value;
  std::memcpy(&value, pict->bitmap + static_cast<ptrdiff_t>(y) * pict->rowBytes + static_cast<ptrdiff_t>(x) * 4, 4);
  return value;
}

void WritePixel32(qvu_Pict* pict, int32_t x, int32_t y, uint32_t value) {
  std::memcpy(pict->bitmap + static_cast<ptrdiff_t>(y) * pict->rowBytes + static_cast<ptrdiff_t>(x) * 4, &value, 4);
}

}  // namespace

// ---- Picture table ----------------------------------------------------------------------------------

bool qvu_NewPictArray(int32_t n) {
  // The entry after the last one is allocated but not initialised here; qvu_NewPictID does that
  // when the id equal to the count is requested. With n = 0 the table exists, yet qvu_GetNewPictID
  // finds nothing to hand out.
  QV_TRACE("qvu_NewPictArray");
  QV_REQUIRE(gPictArray == nullptr, qvu_PictArrayAlreadyAllocated, false);
  QV_REQUIRE_INT(n >= 0, qvu_PictIDOverflow, n, false);
  auto* table = static_cast<qvu_PictTableEntry*>(
      qv_AllocNamedBuffer(static_cast<size_t>(n + 1) * sizeof(qvu_PictTableEntry), "gPictArray"));
  if (table == nullptr) return false;
  gPictArray = table;
  gPictArrayCount = n;
  for (int32_t i = 0; i < n; ++i) {
    gPictArray[i].used = 0;
    QV_CALL(qvu_InitPict(&gPictArray[i].pict), false);
  }
  return true;
}

bool qvu_ReleasePictArray() {
  QV_TRACE("qvu_ReleasePictArray");
  QV_REQUIRE(gPictArray != nullptr, qvu_PictArrayWasntAllocated, false);
  // Only the table goes. Bitmaps and palettes of its pictures have to be released before this,
  // since the pointers to them are lost here, and pointers from qvu_GetPictFromID become invalid.
  std::free(gPictArray);
  gPictArray = nullptr;
  gPictArrayCount = -1;
  return true;
}

bool qvu_NewPictID(int32_t id) {
  QV_TRACE_INT("qvu_NewPictID", id);
  QV_REQUIRE(gPictArray != nullptr, qvu_PictArrayWasntAllocated, false);
  // The id equal to the count is accepted: a table made with n = 10 takes ids 0 to 10, while
  // qvu_GetNewPictID searches 0 to 9.
  QV_REQUIRE_INT(id >= 0 && id <= gPictArrayCount, qvu_PictIDOverflow, id, false);
  QV_REQUIRE_INT(gPictArray[id].used == 0, qvu_PictIDAlreadyUsed, id, false);
  QV_CALL(qvu_InitPict(&gPictArray[id].pict), false);
  // Set after the picture has its defaults. qvu_ReleasePict works on the qvu_Pict alone and leaves
  // this flag set.
  gPictArray[id].used = 1;
  return true;
}

// Searches from 0 for the first unused entry, so the lowest free id is taken. Id 0 is also a valid
// result, so a caller recognises a full table by the reported code, not by the 0.
int32_t qvu_GetNewPictID() {
  QV_TRACE("qvu_GetNewPictID");
  QV_REQUIRE(gPictArray != nullptr, qvu_PictArrayWasntAllocated, 0);
  for (int32_t id = 0; id < gPictArrayCount; ++id) {
    if (gPictArray[id].used == 0) {
      QV_CALL(qvu_NewPictID(id), 0);
      return id;
    }
  }
  qv_ErrorInt(qvu_PictIDOverflow, gPictArrayCount);
  return 0;
}

qvu_Pict* qvu_GetPictFromID(int32_t id) {
  QV_REQUIRE(gPictArray != nullptr, qvu_PictArrayWasntAllocated, nullptr);
  QV_REQUIRE_INT(id >= 0 && id <= gPictArrayCount, qvu_PictIDOverflow, id, nullptr);
  QV_REQUIRE_INT(gPictArray[id].used != 0, qvu_PictIDWasntNewed, id, nullptr);
  // Points into the table itself, so the caller must not free it.
  return &gPictArray[id].pict;
}

// ---- Conversions --------------------------------------------------------------------------------------

bool qvu_Convert8to16Pict(const uint8_t* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                          const qvu_PaletteEntry* palette, int32_t colorCount, uint16_t** out) {
  QV_TRACE("qvu_Convert8to16Pict");
  QV_REQUIRE_PTRS(false, bitmap, palette, out);
  QV_REQUIRE_INT(width >= 1, qvu_MissingOrIllegalPictWidth, width, false);
  QV_REQUIRE_INT(height >= 1, qvu_MissingOrIllegalPictHeight, height, false);
  // The table starts at zero, so indexes at or beyond colorCount give pixel 0, and it covers all
  // 256 values a bitmap byte can hold.
  uint16_t table[256] = {};
  const int32_t count = colorCount < 256 ? colorCount : 256;
  // Colours are converted before the pixel array is allocated, so a failure here has nothing to
  // free.
  for (int32_t i = 0; i < count; ++i) {
    QV_CALL(table[i] = static_cast<uint16_t>(
                qv_Soft_RGBToPixel(palette[i].red >> 8, palette[i].green >> 8, palette[i].blue >> 8)),
            false);
  }
  auto* pixels = static_cast<uint16_t*>(
      qv_AllocNamedBuffer(static_cast<size_t>(width) * height * sizeof(uint16_t), "qvu_Convert8to16Pict"));
  if (pixels == nullptr) return false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bitmap + static_cast<ptrdiff_t>(y) * rowBytes;
    // Output rows are packed without padding: a source of width 100 with 104 row bytes gives 100
    // pixels per row. The caller takes over the array.
    for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = table[row[x]];
  }
  *out = pixels;
  return true;
}

bool qvu_RescaleBitmap(int32_t depth, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                       int32_t sourceRowBytes, uint8_t* destination, int32_t destinationWidth,
                       int32_t destinationHeight, int32_t destinationRowBytes) {
  QV_TRACE("qvu_RescaleBitmap");
  QV_REQUIRE_PTRS(false, source, destination);
  QV_REQUIRE_INT(depth == 8 || depth == 16, qvu_UnsupportedPictDepth, depth, false);
  QV_REQUIRE_INT(sourceWidth >= 1 && destinationWidth >= 1, qvu_MissingOrIllegalPictWidth, destinationWidth, false);
  QV_REQUIRE_INT(sourceHeight >= 1 && destinationHeight >= 1, qvu_MissingOrIllegalPictHeight, destinationHeight,
                 false);
  const int32_t bytes = depth / 8;
  // The step is the source distance per destination pixel, in 1/65536 pixels. From 4 to 8 pixels
  // it is 32768, giving source columns 0, 0, 1, 1, 2, 2, 3, 3; from 3 to 2 it is 98304, giving
  // columns 0 and 1. Rounding down keeps the last position inside the source, and 64 bits are
  // needed because a width of 32768 times 65536 already exceeds int32_t.
  const int64_t stepX = static_cast<int64_t>(sourceWidth) * 65536 / destinationWidth;
  const int64_t stepY = static_cast<int64_t>(sourceHeight) * 65536 / destinationHeight;
  int64_t accY = 0;
  for (int32_t y = 0; y < destinationHeight; ++y, accY += stepY) {
    const uint8_t* sourceRow = source + static_cast<ptrdiff_t>(accY >> 16) * sourceRowBytes;
    uint8_t* destinationRow = destination + static_cast<ptrdiff_t>(y) * destinationRowBytes;
    int64_t accX = 0;
    for (int32_t x = 0; x < destinationWidth; ++x, accX += stepX) {
      std::memcpy(destinationRow + static_cast<ptrdiff_t>(x) * bytes, sourceRow + (accX >> 16) * bytes,
                  static_cast<size_t>(bytes));
    }
  }
  qv_CheckAllPointers(false);
  return true;
}

bool qvu_RescalePict(qvu_Pict* pict, int32_t newWidth, int32_t newHeight) {
  QV_TRACE("qvu_RescalePict");
  QV_REQUIRE_PTRS(false, pict);
  QV_REQUIRE(pict->bitmap != nullptr, qvu_MissingPictBitmap, false);
  QV_REQUIRE_INT(pict->depth == 8 || pict->depth == 16, qvu_UnsupportedPictDepth, pict->depth, false);
  QV_REQUIRE_INT(newWidth >= 1 && newWidth <= kMaxPictSide, qvu_MissingOrIllegalPictWidth, newWidth, false);
  QV_REQUIRE_INT(newHeight >= 1 && newHeight <= kMaxPictSide, qvu_MissingOrIllegalPictHeight, newHeight, false);
  // New rows have no padding: a width of 100 takes 100 bytes at depth 8 and 200 at depth 16.
  const int32_t rowBytes = pict->depth == 8 ? newWidth : 2 * newWidth;
  const size_t size = static_cast<size_t>(rowBytes) * newHeight;
  auto* bitmap = static_cast<uint8_t*>(qv_AllocNamedBuffer(size, "qvu_RescalePict"));
  if (bitmap == nullptr) return false;
  // Scaling copies whole pixels and never blends, so 8-bit indexes stay valid for the unchanged
  // palette. The old bitmap is freed only after this succeeds, and a failure leaves the picture as
  // it was.
  if (!qvu_RescaleBitmap(pict->depth, pict->bitmap, pict->width, pict->height, pict->rowBytes, bitmap, newWidth,
                         newHeight, rowBytes)) {
    std::free(bitmap);
    return false;
  }
  std::free(pict->bitmap);
  pict->bitmap = bitmap;
  pict->bitmapSize = static_cast<int32_t>(size);
  pict->width = newWidth;
  pict->height = newHeight;
  pict->rowBytes = rowBytes;
  return true;
}

bool qvu_DepackPictRecord(int16_t type, const uint8_t* data, uint32_t length, qvu_Pict* pict) {
  QV_TRACE("qvu_DepackPict");
  QV_REQUIRE_PTRS(false, data, pict);
  QV_REQUIRE(pict->state == qvu_kPictInitialised, qvu_PictWasntInitialized, false);
  uint8_t* bitmap = nullptr;
  uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int16_t colourCount = 0;
  // Decoding goes into locals, so a failure leaves the picture untouched. On success the state
  // stays initialised and the transparency fields keep their values, which lets the caller set a
  // transparent index before qvu_NewPict.
  if (!qvu_DepackPict(type, data, length, &bitmap, &width, &height, &rowBytes, &depth, &palette, &colourCount)) {
    return false;
  }
  pict->bitmap = bitmap;
  pict->width = width;
  pict->height = height;
  pict->rowBytes = rowBytes;
  pict->depth = depth;
  pict->bitmapSize = static_cast<int32_t>(rowBytes) * height;
  pict->palette = palette;
  pict->colorCount = colourCount;
  return true;
}

void qvu_InvertBitmapTopDown(uint8_t* bitmap, int32_t rowBytes, int32_t rows) {
  if (bitmap == nullptr || rowBytes <= 0) return;
  // Stopping at half the rows keeps the pairs from being swapped back. With 5 rows, 0 and 4 then 1
  // and 3 change places and row 2 stays.
  for (int32_t i = 0; i < rows / 2; ++i) {
    uint8_t* a = bitmap + static_cast<ptrdiff_t>(i) * rowBytes;
    uint8_t* b = bitmap + static_cast<ptrdiff_t>(rows - 1 - i) * rowBytes;
    for (int32_t k = 0; k < rowBytes; ++k) {
      const uint8_t t = a[k];
      a[k] = b[k];
      b[k] = t;
    }
  }
}

void qvu_InvertBitmapGray(uint8_t* bitmap, int32_t rowBytes, int32_t rows) {
  if (bitmap == nullptr || rowBytes <= 0) return;
  // Inverting turns 0 into 255 and 200 into 55. It runs over full rows, so padding bytes change as
  // well.
  for (int32_t i = 0; i < rowBytes * rows; ++i) bitmap[i] = static_cast<uint8_t>(~bitmap[i]);
}

bool qvu_CheckPictSize(const qvu_Pict* pict) {
  QV_REQUIRE_PTRS(false, pict);
  QV_REQUIRE_INT(pict->width >= 1 && pict->width <= kMaxPictSide, qvu_MissingOrIllegalPictWidth, pict->width, false);
  QV_REQUIRE_INT(pict->height >= 1 && pict->height <= kMaxPictSide, qvu_MissingOrIllegalPictHeight, pict->height,
                 false);
  QV_REQUIRE_INT(pict->depth == 8 || pict->depth == 16 || pict->depth == 32, qvu_UnsupportedPictDepth, pict->depth,
                 false);
  return true;
}

// Relies on sizes already checked by the caller. A picture 640 × 480 at depth 32 gets 2560 row
// bytes and 1228800 bytes in all. At depth 8 it also gets a palette, but colorCount is left for
// the caller to set.
bool qvu_AllocPictBitmap(qvu_Pict* pict) {
  QV_REQUIRE_PTRS(false, pict);
  const int32_t rowBytes = pict->depth / 8 * pict->width;
  const size_t size = static_cast<size_t>(rowBytes) * pict->height;
  auto* bitmap = static_cast<uint8_t*>(qv_AllocNamedBuffer(size, "qvu_Pict bitmap"));
  if (bitmap == nullptr) return false;
  if (pict->depth == 8) {
    auto* palette = static_cast<qvu_PaletteEntry*>(
        qv_AllocNamedBuffer(qvu_kPaletteEntries * sizeof(qvu_PaletteEntry), "qvu_Pict palette"));
    if (palette == nullptr) {
      // Neither block is in the picture yet, so the bitmap has to be freed here when the palette
      // cannot be had.
      std::free(bitmap);
      return false;
    }
    pict->palette = palette;
  }
  pict->bitmap = bitmap;
  pict->rowBytes = rowBytes;
  pict->bitmapSize = static_cast<int32_t>(size);
  return true;
}

bool qvu_NewEmptyPict(qvu_Pict* pict) {
  QV_TRACE("qvu_NewEmptyPict");
  if (!qvu_CheckPictSize(pict)) return false;
  // Allocating over an existing bitmap would lose the only pointer the picture has to it.
  QV_REQUIRE(pict->bitmap == nullptr, qvu_PictBitmapAlreadyAllocated, false);
  return qvu_AllocPictBitmap(pict);
}

bool qvu_TextureToPict(int16_t texture, qvu_Pict* pict) {
  QV_TRACE("qvu_TextureToPict");
  if (!qvu_CheckPictSize(pict)) return false;
  if (!RequireRGBA32(pict)) return false;
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  QV_CALL(qv_GetTextureInfo(texture, &info), false);
  // Only the top-left overlap is copied; a larger picture keeps its old pixels outside it.
  const int32_t width = info.width < pict->width ? info.width : pict->width;
  const int32_t height = info.height < pict->height ? info.height : pict->height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t c[4];
      QV_CALL(qv_GetTexel(texture, x, y, c), false);
      // Texel bytes arrive as red, green, blue, alpha: 0x11, 0x22, 0x33, 0xFF become the word
      // 0xFF112233.
      WritePixel32(pict, x, y,
                   static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 |
                       static_cast<uint32_t>(c[1]) << 8 | c[2]);
    }
  }
  return true;
}

bool qvu_TextureToNewPict(int16_t texture, qvu_Pict* pict) {
  QV_TRACE("qvu_TextureToNewPict");
  QV_REQUIRE_PTRS(false, pict);
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  QV_CALL(qv_GetTextureInfo(texture, &info), false);
  // The texture's size is stored before the checks, so width, height and depth have changed even
  // when a later step fails. The new bitmap matches the texture, so the copy at the end fills all
  // of it.
  pict->width = info.width;
  pict->height = info.height;
  pict->depth = 32;
  if (!qvu_CheckPictSize(pict)) return false;
  QV_REQUIRE(pict->bitmap == nullptr, qvu_PictBitmapAlreadyAllocated, false);
  if (!qvu_AllocPictBitmap(pict)) return false;
  return qvu_TextureToPict(texture, pict);
}

bool qvu_PictToTexture(const qvu_Pict* pict, int16_t texture) {
  QV_TRACE("qvu_PictToTexture");
  if (!qvu_CheckPictSize(pict)) return false;
  QV_REQUIRE(pict->bitmap != nullptr, qvu_MissingPictBitmap, false);
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  QV_CALL(qv_GetTextureInfo(texture, &info), false);
  const int32_t width = info.width < pict->width ? info.width : pict->width;
  const int32_t height = info.height < pict->height ? info.height : pict->height;
  // The full picture size and row bytes describe the source layout, while the last two arguments
  // limit the copy to the area both have in common.
  return qv_BitmapToTexture(texture, pict->bitmap, pict->width, pict->height, pict->rowBytes,
                            static_cast<int16_t>(pict->depth), 0, pict->colorCount, width, height);
}

bool qvu_DuplicatePict(const qvu_Pict* source, qvu_Pict* destination) {
  QV_TRACE("qvu_DuplicatePict");
  QV_REQUIRE_PTRS(false, source, destination);
  // The byte totals are compared, not the shapes: 100 × 50 and 50 × 100 both hold 20000 bytes and
  // pass. Only pixels are copied; the destination keeps its own width, height and row bytes.
  QV_REQUIRE(source->bitmapSize == destination->bitmapSize, qvu_PictSizeDiscrepancy, false);
  if (!RequireRGBA32(source) || !RequireRGBA32(destination)) return false;
  std::memcpy(destination->bitmap, source->bitmap, static_cast<size_t>(source->bitmapSize));
  return true;
}

bool qvu_ClearPict(qvu_Pict* pict, uint32_t colour) {
  QV_TRACE("qvu_ClearPict");
  if (!qvu_CheckPictSize(pict)) return false;
  if (!RequireRGBA32(pict)) return false;
  // 0x11223344 is written as the word 0x44332211. Pixels are set row by row, so any padding
  // between rows is left alone.
  const uint32_t swapped = __builtin_bswap32(colour);
  for (int32_t y = 0; y < pict->height; ++y) {
    for (int32_t x = 0; x < pict->width; ++x) WritePixel32(pict, x, y, swapped);
  }
  return true;
}

bool qvu_FastPictBlit(const qvu_Pict* source, qvu_Pict* destination, const int32_t rect[4], int32_t x, int32_t y,
                      int32_t mode) {
  QV_TRACE("qvu_FastPictBlit");
  QV_REQUIRE_PTRS(false, source, destination, rect);
  if (!RequireRGBA32(source) || !RequireRGBA32(destination)) return false;
  QV_REQUIRE_INT(mode >= 0 && mode <= 2, qvu_illegalPictAlphaBlitMode, mode, false);
  // The source rectangle within the source picture.
  int32_t left = rect[0] > 0 ? rect[0] : 0;
  int32_t top = rect[1] > 0 ? rect[1] : 0;
  const int32_t right = rect[2] < source->width ? rect[2] : source->width;
  const int32_t bottom = rect[3] < source->height ? rect[3] : source->height;
  // Where it lands, moved along when the rectangle was cut at the source's left or top.
  int32_t dx = x + (left - rect[0]);
  // Cutting the source rectangle moves the landing point by the same amount, so pixels keep their
  // relative place: a rectangle top of -5 drawn at y = 10 becomes top 0 at dy = 15.
  int32_t dy = y + (top - rect[1]);
  // Clipped against the destination's left and top...
  if (dx < 0) {
    left -= dx;
    dx = 0;
  }
  if (dy < 0) {
    // dy is negative here, so the subtraction moves top down: dy = -4 skips four source rows and
    // starts at destination row 0.
    top -= dy;
    dy = 0;
  }
  // ... and right and bottom.
  const int32_t width = (right - left) < (destination->width - dx) ? (right - left) : (destination->width - dx);
  // A rectangle wholly outside either picture makes the width or height zero or negative, and the
  // loops below then copy nothing.
  const int32_t height = (bottom - top) < (destination->height - dy) ? (bottom - top) : (destination->height - dy);
  // For destination 0x11223344 and source 0xAABBCCDD, mode 0 writes 0xAABBCCDD, mode 1 writes
  // 0x112233DD and mode 2 writes 0xAABBCC44.
  const uint32_t keep = mode == 0 ? 0u : (mode == 1 ? 0xFFFFFF00u : 0x000000FFu);  // destination bits kept
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const uint32_t s = ReadPixel32(source, left + column, top + row);
      const uint32_t d = ReadPixel32(destination, dx + column, dy + row);
      WritePixel32(destination, dx + column, dy + row, (d & keep) | (s & ~keep));
    }
  }
  return true;
}
