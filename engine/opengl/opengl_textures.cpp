/*
 * Turns the engine's 8, 16 and 32-bit bitmaps into OpenGL textures and keeps two tables in step:
 * gTextureTab with the engine's view of a slot, and gOGL.textures with the padded size, format and
 * merge state. A definition checks its input, records the slot, expands the bitmap to RGBA in a
 * shared scratch buffer and uploads it. A solid or alpha half that arrives at an already defined
 * slot is merged into the stored texture instead, by reading level 0 back and changing only its
 * own channels. Without video the table entries are still kept and the OpenGL work is skipped.
 * Operations that change level 0 also drop the copy that texel reading keeps.
 */
#include "engine/opengl/opengl_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/color_port.h"

namespace {

// Applies to both sides whatever larger size the card reports.
constexpr int32_t kLargestSide = 256;

bool isHalf(int16_t mode) { return mode == qv_TexModeSolidHalf || mode == qv_TexModeAlphaHalf; }

// A power of two has a single bit set, so n & (n - 1) clears it to 0: 64 & 63 is 0, while 48 & 47
// leaves 32.
bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The slot id is inside both tables and the back end is set up (800 / 2103).
bool checkId(int16_t id) {
  QV_REQUIRE(gOGL.setUp, qv_OGLWasntInitialized, false);
  // The two tables have separate counts, so the id must lie below both.
  QV_REQUIRE_INT(id >= 0 && id < gOGL.textureCount && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  return true;
}

bool checkInUse(int16_t id) {
  if (!checkId(id)) return false;
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, false);
  return true;
}

// Gives null when the memory can't be had. The buffer is reused by one step after another, so its
// contents must not be expected to survive a call to another function that uses it.
uint8_t* scratchBuffer(qv_ResizeableMem& mem, int32_t bytes) {
  return static_cast<uint8_t*>(mem.resizeSize(bytes, 1.0));
}

// The texture's level 0 was changed: a kept read-back of it is stale.
void forgetReadBack(int16_t id) {
  if (gOGL.texelReadId == id) gOGL.texelReadId = -1;
}

// Chooses the storage format from the card class and the depth asked for at the video start. The
// caller passes alpha as it was before the sprite flag was added, so a sprite whose colours have
// no alpha reaches the RGB5_A1 case, where the one alpha bit still separates visible texels from
// see-through ones.
GLint internalFormat(bool alpha, int16_t mode, bool sprite) {
  const int32_t card = gOGLCardClass;
  if (gOGL.depthAsked != 16) return GL_RGBA8;
  if (alpha && mode == qv_TexModeDarken) {
    if (card == qv_kCardRage || card == qv_kCardSavage2000) return GL_RGBA8;
    if (card == qv_kCardMatrox || card == qv_kCardSavage4) return GL_RGBA4;
    return GL_LUMINANCE8_ALPHA8;
  }
  if (alpha) return (card == qv_kCardMatrox || card == qv_kCardSavage4) ? GL_RGBA4 : GL_RGBA8;
  if (sprite) return GL_RGB5_A1;
  if (card == qv_kCardMatrox || card == qv_kCardSavage2000 || card == qv_kCardRage) return GL_RGBA8;
  if (card == qv_kCardSavage4) return GL_RGBA4;
  return GL_RGB5;
}

// Level 0 of a bound texture into `pixels` (padded width x padded height x 4 bytes).
bool readLevel0(uint8_t* pixels) {
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return qv_OGL_CheckGLError();
}

// Builds the mipmaps of a texture from its level 0.
bool mipMapTexture(int16_t id) {
  // Works from what OpenGL holds, not from the caller's bitmap, so a merged pair gets mipmaps with
  // both halves in them. Level 0 must therefore be final before the call.
  if (!checkInUse(id)) return false;
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  const int32_t bytes = entry.paddedWidth * entry.paddedHeight * 4 * (gOGLCardClass == qv_kCardSavage4 ? 5 : 1);
  uint8_t* pixels = scratchBuffer(gOGL.scratch, bytes);
  if (pixels == nullptr) return false;
  QV_CALL(qv_OGL_BindTexture(id), false);
  if (!readLevel0(pixels)) return false;
  const GLint components = gOGLCardClass == qv_kCardSavage2000 ? 4 : entry.internalFormat;
  // Also specifies level 0 anew. The result is 0 on success and otherwise a GLU error code, which
  // is turned into text for the error report.
  const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, components, entry.paddedWidth, entry.paddedHeight, GL_RGBA,
                                         GL_UNSIGNED_BYTE, pixels);
  if (result != 0) {
    const GLubyte* text = gluErrorString(static_cast<GLenum>(result));
    return qv_ErrorStr(qv_OpenGLError, text != nullptr ? reinterpret_cast<const char*>(text) : "gluBuild2DMipmaps");
  }
  QV_CALL(qv_OGL_BindTexture(-1), false);
  return qv_OGL_CheckGLError();
}

// Merges the solid half (colours) or the alpha half (grey levels as alpha) of a pair into the texture.
bool mergeTextureHalf(int16_t id, const qv_TextureInfo* info, int16_t mode, bool wholeUpload) {
  // Reads level 0, overwrites either the three colour bytes or the alpha byte of the covered
  // texels and uploads the whole level again, so the other half survives. The bitmap is read as
  // one palette index per texel; the caller has checked that its depth is 8.
  QV_REQUIRE_PTRS(false, info->palette);
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  uint8_t* pixels = scratchBuffer(gOGL.scratch, entry.paddedWidth * entry.paddedHeight * 4);
  if (pixels == nullptr) return false;
  QV_CALL(qv_OGL_BindTexture(id), false);
  if (!readLevel0(pixels)) return false;
  uint8_t table[256][3];
  uint8_t alphas[256];
  for (int i = 0; i < 256; ++i) {
    const qvu_PaletteEntry& p = info->palette[i];
    // Palette components have 16 bits; the high byte is the 8-bit value.
    table[i][0] = static_cast<uint8_t>(p.red >> 8);
    table[i][1] = static_cast<uint8_t>(p.green >> 8);
    table[i][2] = static_cast<uint8_t>(p.blue >> 8);
    // The mean of three 16-bit components brought to 8 bits, as 768 = 3 x 256. White gives 196605
    // / 768 = 255, pure red 65535 / 768 = 85. The sum needs more than 16 bits.
    alphas[i] = static_cast<uint8_t>((static_cast<uint32_t>(p.red) + p.green + p.blue) / 768);
  }
  const auto* source = static_cast<const uint8_t*>(info->bitmap);
  for (int32_t y = 0; y < info->height; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * info->rowBytes;
    uint8_t* texel = pixels + static_cast<size_t>(y) * entry.paddedWidth * 4;
    for (int32_t x = 0; x < info->width; ++x, texel += 4) {
      const uint8_t index = row[x];
      if (mode == qv_TexModeSolidHalf) {
        std::memcpy(texel, table[index], 3);
      } else {
        texel[3] = alphas[index];
      }
    }
  }
  if (gOGLCardClass == qv_kCardSavage2000) {
    glTexImage2D(GL_TEXTURE_2D, 0, wholeUpload ? GL_RGBA8 : GL_RGBA, entry.paddedWidth, entry.paddedHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
  } else {
    // Replaces the texels but keeps the storage and internal format chosen at the definition.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, entry.paddedWidth, entry.paddedHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  if (!qv_OGL_CheckGLError()) return false;
  forgetReadBack(id);
  return true;
}

// The slot's copy of an 8-bit texture's colours (qv_GetTextureInfo reports it): 256 entries, zeroed
// until a colour map fills them; a pair keeps its colour map's.
bool keepPalette(int16_t id, const qv_TextureInfo* info, int16_t mode, bool freshDefinition) {
  qv_TextureSlot& slot = gTextureTab[id];
  // A new definition drops the old copy first, so a texture that is no longer 8-bit doesn't keep
  // the colours of its predecessor.
  if (freshDefinition) qv_ReleaseBufferField(slot.orgPlt, "gTextureTab[TexID].orgPlt");
  if (info->depth != 8 || info->palette == nullptr) return true;
  if (slot.orgPlt == nullptr) {
    QV_CALL(qv_NewBufferField(slot.orgPlt, qv_kPaletteEntries * sizeof(qvu_PaletteEntry), "gTextureTab[TexID].orgPlt"),
            false);
  }
  // An alpha half's palette holds grey levels, not colours. If it comes first, the entries are
  // allocated here and filled when the solid half arrives.
  if (mode == qv_TexModeAlphaHalf) return true;
  // Bounds the copy to the 256 allocated entries: a count of 300 copies 256, a negative one copies
  // none.
  const int32_t count = std::clamp<int32_t>(info->colorCount, 0, qv_kPaletteEntries);
  std::copy(info->palette, info->palette + count, slot.orgPlt);
  return true;
}

// A sprite's see-through texels (alpha 0: its key, and the padding) take the mean colour of their
// visible neighbours, alpha staying 0: the linear filter then fades an edge out in its own colour
// rather than toward the key's black, which would ring every sprite with a dark seam.
void bleedIntoSeeThroughTexels(uint8_t* pixels, int32_t width, int32_t height) {
  // Neighbours are read from this untouched copy; reading the array being written would let filled
  // colours feed later means.
  const std::vector<uint8_t> source(pixels, pixels + static_cast<size_t>(width) * height * 4);
  auto texel = [&](int32_t x, int32_t y) { return &source[(static_cast<size_t>(y) * width + x) * 4]; };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (texel(x, y)[3] != 0) continue;
      int32_t sum[3] = {0, 0, 0}, count = 0;
      // The 3 x 3 block is cut off at the image's edges. The texel itself lies in it but adds
      // nothing, since its alpha is 0.
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
          const uint8_t* n = texel(nx, ny);
          if (n[3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += n[c];
          ++count;
        }
      }
      // No visible neighbour: the colour stays, and the division below can't be by zero. One ring
      // of filled texels is enough, because linear filtering mixes only adjacent texels.
      if (count == 0) continue;
      uint8_t* out = pixels + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
}

}  // namespace

// The smallest power of two not below n: 100 gives 128, 64 stays 64, and 0 or less gives 1. The
// loop stops at 1 << 30, as a further shift would overflow.
int32_t qv_OGL_NextPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

void qv_OGL_InitTextureEntry(int32_t id) {
  if (gOGL.textures == nullptr || id < 0 || id >= gOGL.textureCount) return;
  // Scales of 1 and everything else 0. The cleared merge flag is what lets the next half start a
  // new pair.
  gOGL.textures[id] = qv_OGLTextureEntry{0, 1.0f, 1.0f, 0, 0, 0};
}

// Writes four bytes per pixel in the order red, green, blue, alpha, except for index output.
// Source and destination have their own row lengths, so a small bitmap can be placed in the top
// left of a wider padded image; destination bytes outside width and height are left alone.
bool ConvertBitmap(const void* source, const qvu_PaletteEntry* palette, int32_t width, int32_t height,
                   int32_t sourceRowBytes, int16_t depth, uint8_t* destination, int32_t destinationRowBytes, bool flip,
                   bool indexOutput) {
  QV_REQUIRE_PTRS(false, source, destination);
  if (depth == 8) QV_REQUIRE_PTRS(false, palette);
  if (depth != 8 && depth != 16 && depth != 32) return qv_ErrorInt(qv_OGLillegalTextureDepth, depth);
  const auto* bytes = static_cast<const uint8_t*>(source);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = bytes + static_cast<size_t>(y) * sourceRowBytes;
    // With flip the first source row lands in the last destination row: of 4 rows, row 0 goes to
    // row 3.
    uint8_t* out = destination + static_cast<size_t>(flip ? height - 1 - y : y) * destinationRowBytes;
    switch (depth) {
      case 32:
        // 32-bit pixels are copied as they are, so they must already be in the output's byte
        // order.
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        break;
      case 16:
        for (int32_t x = 0; x < width; ++x, out += 4) {
          uint16_t pixel;
          // Copying the two bytes avoids a misaligned read when the row starts at an odd address.
          std::memcpy(&pixel, in + 2 * x, 2);
          // Five bits per component with the top bit ignored. Multiplying by 8 makes the largest
          // value 31 x 8 = 248, not 255.
          out[0] = static_cast<uint8_t>(((pixel >> 10) & 0x1F) * 8);
          out[1] = static_cast<uint8_t>(((pixel >> 5) & 0x1F) * 8);
          out[2] = static_cast<uint8_t>((pixel & 0x1F) * 8);
          out[3] = 255;
        }
        break;
      default:
        // Here the destination holds one byte per pixel, so its row length must be meant that way
        // too.
        if (indexOutput) {
          std::memcpy(out, in, static_cast<size_t>(width));
          break;
        }
        for (int32_t x = 0; x < width; ++x, out += 4) {
          const qvu_PaletteEntry& p = palette[in[x]];
          out[0] = static_cast<uint8_t>(p.red >> 8);
          out[1] = static_cast<uint8_t>(p.green >> 8);
          out[2] = static_cast<uint8_t>(p.blue >> 8);
          out[3] = static_cast<uint8_t>(p.alpha >> 8);
        }
        break;
    }
  }
  return true;
}

// All checks come before the slot is changed, so a rejected bitmap leaves the earlier texture as
// it was. The caller must already have marked the slot in use.
bool qv_OGL_DefineTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_OGL_DefineTexture_LL", id);
  QV_REQUIRE_PTRS(false, info);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  bool mipmap = info->mipmap != 0;
  int16_t mode = info->mode;
  // This card class gets no mipmaps, and a half is treated as a complete texture of its own, which
  // bypasses the merging below.
  if (gOGLCardClass == qv_kCardIntel740) {
    mipmap = false;
    if (isHalf(mode)) mode = qv_TexModeSolidAlpha;
  }
  const bool sprite = info->sprite != 0;
  QV_REQUIRE_INT(info->bitmap != nullptr, qv_MissingTextureBitmap, id, false);
  if (!checkInUse(id)) return false;
  QV_REQUIRE_INT(info->width >= 1, qv_illegalTextureWidth, id, false);
  QV_REQUIRE_INT(info->height >= 1, qv_illegalTextureHeight, id, false);
  QV_REQUIRE_INT(info->width <= kLargestSide && info->height <= kLargestSide, qv_OGLTextureSizeOverflow, id, false);

  int32_t paddedWidth = info->width;
  int32_t paddedHeight = info->height;
  if (sprite) {
    // Only sprites may have free sizes: 100 x 60 is stored as 128 x 64, and the scales set below
    // become 0.78125 and 0.9375, the part of the texture the picture covers.
    paddedWidth = qv_OGL_NextPowerOfTwo(info->width);
    paddedHeight = qv_OGL_NextPowerOfTwo(info->height);
  } else {
    QV_REQUIRE_INT(isPowerOfTwo(info->width), qv_illegalTextureWidth, id, false);
    QV_REQUIRE_INT(isPowerOfTwo(info->height), qv_illegalTextureHeight, id, false);
  }
  qv_OGLTextureEntry& entry = gOGL.textures[id];
  qv_TextureSlot& slot = gTextureTab[id];

  if (isHalf(mode)) {
    QV_REQUIRE_INT(info->depth == 8, qv_SolidAlphaTextureNeeds8BitColor, id, false);
    // The flag is set by every definition and cleared on release, so a half merges into whatever
    // the slot holds; a new pair needs a release first.
    if (entry.merged) {
      QV_REQUIRE_INT(entry.paddedWidth == paddedWidth, qv_IncoherentAlphaAndSolidTexWidth, id, false);
      QV_REQUIRE_INT(entry.paddedHeight == paddedHeight, qv_IncoherentAlphaAndSolidTexHeight, id, false);
      if (gOGL.videoStarted && !mergeTextureHalf(id, info, mode, true)) return false;
      if (!keepPalette(id, info, mode, false)) return false;
      // The modes are combined, so the slot shows that both halves are present.
      slot.mode = static_cast<int16_t>(slot.mode | mode);
      // Mipmaps of a pair are built here, once the second half is in, and not after the first.
      if (mipmap && gOGL.videoStarted && !mipMapTexture(id)) return false;
      return true;
    }
  }
  entry.merged = 1;
  entry.uScale = static_cast<float>(info->width) / static_cast<float>(paddedWidth);
  entry.vScale = static_cast<float>(info->height) / static_cast<float>(paddedHeight);

  // Scale and darken textures draw with intensities: their palette is converted (a copy; the
  // caller's palette stays as it is).
  const qvu_PaletteEntry* palette = info->palette;
  qvu_PaletteEntry intensities[qv_kPaletteEntries];
  if ((mode == qv_TexModeScale || mode == qv_TexModeDarken) && palette != nullptr) {
    QV_CALL(qv_ConvertToScalePalette(palette, qv_kPaletteEntries, mode, intensities), false);
    palette = intensities;
  }

  // The caller's own colours are kept, not the converted intensities.
  if (!keepPalette(id, info, mode, true)) return false;
  slot.depth = static_cast<uint8_t>(info->depth);
  slot.colorCount = static_cast<int16_t>(info->colorCount);
  slot.width = static_cast<int16_t>(info->width);
  slot.height = static_cast<int16_t>(info->height);
  slot.mode = mode;
  QV_CALL(qv_CalcTextureSizeClass(id), false);
  entry.paddedWidth = paddedWidth;
  entry.paddedHeight = paddedHeight;
  QV_CALL(qv_FlagIfAlphaTexture(id, palette, 1, mode), false);
  // Read before the sprite flag is added on the next line, because the format depends on whether
  // the colours themselves have alpha.
  const bool alpha = slot.alpha != 0;
  slot.alpha = static_cast<uint8_t>(slot.alpha | (sprite ? 1 : 0));
  entry.internalFormat = internalFormat(alpha, mode, sprite);
  forgetReadBack(id);
  if (!gOGL.videoStarted) return true;

  const int32_t rowBytes = paddedWidth * 4;
  uint8_t* pixels = scratchBuffer(gOGL.scratch, rowBytes * paddedHeight);
  if (pixels == nullptr) return false;
  // The scratch buffer still holds earlier data; zeroing it gives the padding alpha 0, so it is
  // see-through. Without padding the conversion writes every texel.
  if (paddedWidth > info->width || paddedHeight > info->height) {
    std::memset(pixels, 0, static_cast<size_t>(rowBytes) * paddedHeight);
  }
  QV_CALL(qv_OGL_BindTexture(id), false);
  if (!ConvertBitmap(info->bitmap, palette, info->width, info->height, info->rowBytes, info->depth, pixels, rowBytes,
                     false, false)) {
    return false;
  }
  // Must follow the conversion and run over the padded size, so that the padding next to the
  // picture is filled as well.
  if (sprite) bleedIntoSeeThroughTexels(pixels, paddedWidth, paddedHeight);
  glTexImage2D(GL_TEXTURE_2D, 0, entry.internalFormat, paddedWidth, paddedHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A mipmap filter makes a texture usable only once all its levels exist. Without mipmaps the
  // filter must be set too, as OpenGL's default minifying filter expects them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
  if (!qv_OGL_CheckGLError()) return false;
  QV_CALL(qv_OGL_BindTexture(-1), false);
  // The upload above took colours and alpha from the palette's own fields. For an alpha half this
  // step puts the grey levels into alpha; for a solid half it writes the same palette's colours
  // again.
  if (isHalf(mode) && !mergeTextureHalf(id, info, mode, false)) return false;
  // Sprites are clamped: with repeat, filtering at one edge would mix in texels from the opposite
  // edge.
  QV_CALL(qv_OGL_SetTextureWrap(id, sprite ? 0 : 1), false);
  if (mipmap && !isHalf(mode) && !mipMapTexture(id)) return false;
  return true;
}

void qv_OGL_ReleaseTexture_LL(int16_t id) {
  QV_TRACE_INT("qv_OGL_ReleaseTexture_LL", id);
  if (!checkInUse(id)) return;
  if (gOGL.videoStarted) {
    // OpenGL names are the slot id plus one, since name 0 is the default texture: slot 0 is name
    // 1.
    const GLuint name = static_cast<GLuint>(id) + 1;
    glDeleteTextures(1, &name);
    // A deleted texture that was bound leaves name 0 bound.
    if (gOGL.boundTexture == id) gOGL.boundTexture = -1;
    if (gOGL.boundSecond == id) gOGL.boundSecond = -2;
  }
  // A later texture in this slot would otherwise be answered from the old one's read-back.
  forgetReadBack(id);
  qv_OGL_InitTextureEntry(id);
  qv_ReleaseBufferField(gTextureTab[id].orgPlt, "gTextureTab[TexID].orgPlt");
  gTextureTab[id].inUse = 0;
  if (gOGL.videoStarted) qv_OGL_CheckGLError();
}

// The wrap mode belongs to the texture object, so it is bound first, and it stays bound on return.
void qv_OGL_SetTextureWrap(int16_t id, int32_t repeat) {
  QV_TRACE_INT("qv_OGL_SetTextureWrap", id);
  if (!checkInUse(id) || !gOGL.videoStarted) return;
  QV_CALL(qv_OGL_BindTexture(id), );
  const GLint wrap = repeat != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  qv_OGL_CheckGLError();
}

// Overwrites the top left part of an existing texture; its size, format and slot data stay. The
// last four parameters are unused.
bool qv_OGL_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                               int16_t depth, int32_t, int32_t, int32_t, int32_t) {
  QV_TRACE_INT("qv_OGL_BitmapToTexture_LL", id);
  QV_REQUIRE_PTRS(false, bitmap);
  if (!checkInUse(id)) return false;
  if (!gOGL.videoStarted) return true;
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  // Cutting the width only shortens what is taken from each row; rowBytes still steps through the
  // full source rows, so the picture is cropped, not skewed.
  if (width > entry.paddedWidth) width = entry.paddedWidth;
  if (height > entry.paddedHeight) height = entry.paddedHeight;
  if (width < 1 || height < 1) return true;
  uint8_t* pixels = scratchBuffer(gOGL.scratch, width * height * 4);
  if (pixels == nullptr) return false;
  // No palette is passed, so 8-bit bitmaps are refused here and only depths 16 and 32 work.
  if (!ConvertBitmap(bitmap, nullptr, width, height, rowBytes, depth, pixels, width * 4, false, false)) return false;
  QV_CALL(qv_OGL_BindTexture(id), false);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Only level 0 is new and the smaller levels still show the old picture, so minifying is
  // switched to a filter that doesn't use them.
  if (gTextureTab[id].mipmapped) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  forgetReadBack(id);
  return qv_OGL_CheckGLError();
}

bool qv_OGL_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]) {
  QV_TRACE_INT("qv_OGL_GetTexel", id);
  QV_REQUIRE_PTRS(false, colour);
  if (!checkId(id)) return false;
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, false);
  const qv_TextureSlot& slot = gTextureTab[id];
  // The limits are the picture's own size, so the padding of a sprite can't be read.
  QV_REQUIRE_INT(x >= 0 && x < slot.width, qv_illegalTextureWidth, x, false);
  QV_REQUIRE_INT(y >= 0 && y < slot.height, qv_illegalTextureHeight, y, false);
  if (!gOGL.videoStarted) return false;
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  // One texture's read-back is kept, so reading many texels of it transfers the image once;
  // switching between textures transfers it at each change.
  if (gOGL.texelReadId != id) {
    uint8_t* pixels = scratchBuffer(gOGL.readBack, entry.paddedWidth * entry.paddedHeight * 4);
    if (pixels == nullptr) return false;
    QV_CALL(qv_OGL_BindTexture(id), false);
    if (!readLevel0(pixels)) return false;
    gOGL.texelReadId = id;
  }
  // Rows of the read-back are padded rows.
  const auto* pixels = static_cast<const uint8_t*>(gOGL.readBack.buffer);
  // For a picture 100 wide padded to 128, texel x 3, y 2 starts at byte (2 x 128 + 3) x 4 = 1036.
  std::memcpy(colour, pixels + (static_cast<size_t>(y) * entry.paddedWidth + x) * 4, 4);
  return true;
}

// Does nothing: uploads expand palette colours to RGBA, so no palette is left in OpenGL to
// refresh, and changed colours show only after a new definition.
void qv_OGL_RefreshTexturePalette(int16_t, int32_t) {}
