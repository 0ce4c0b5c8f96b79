// The 3D board interface of renderer kind 2: the entry points the Glide back end (engine/glide)
// calls, as one table of pointers. The types and constants are this program's own, written from what
// the back end needs of a board: opening a window on it, clearing and swapping its buffers, combine
// and blend state, depth and fog, a lock on its depth buffer, texture memory and drawing triangles
// and polygons of `GlideVertex`.
//
// No board library exists on these machines and nothing in the program binds one: every entry stays
// null and `glideBound()` is false, so the back end finds no board. Tests bind a recording double
// through `bindGlide`.
#pragma once

#include <cstdint>

namespace platform {

// One vertex as the board takes it: 15 floats.
struct GlideTmuVertex {
  float sow;  // s / w
  float tow;  // t / w
  float oow;  // 1 / w
};
struct GlideVertex {
  float x, y, z;
  float r, g, b;
  float ooz;
  float a;
  float oow;
  GlideTmuVertex tmu[2];
};
static_assert(sizeof(GlideVertex) == 15 * sizeof(float));

// A texture as the board reads it from system memory: the levels from `largeLod` down to `smallLod`,
// each after the other.
struct GlideTexInfo {
  int32_t smallLod;
  int32_t largeLod;
  int32_t aspect;
  int32_t format;
  void* data;
};

// What the hardware query answers: boards found, and the texture units of the first.
struct GlideHardware {
  int32_t boards;
  int32_t textureUnits;
};

// A locked buffer: its first pixel and the bytes from one row to the next.
struct GlideLfbInfo {
  void* base;
  int32_t strideBytes;
};

// Screen resolutions (the codes of the window open).
enum : int32_t {
  kGlideRes320x200 = 0,
  kGlideRes320x240 = 1,
  kGlideRes400x256 = 2,
  kGlideRes512x384 = 3,
  kGlideRes640x200 = 4,
  kGlideRes640x350 = 5,
  kGlideRes640x400 = 6,
  kGlideRes640x480 = 7,
  kGlideRes800x600 = 8,
  kGlideRes960x720 = 9,
  kGlideRes856x480 = 10,
  kGlideRes512x256 = 11,
};

// Texture levels: 0 is 256 texels on the larger side, 8 is 1.
enum : int32_t { kGlideLod256 = 0, kGlideLod1 = 8 };
// Aspect ratios width : height, 8:1 (0) to 1:8 (6).
enum : int32_t { kGlideAspect8x1 = 0, kGlideAspect1x1 = 3, kGlideAspect1x8 = 6 };

// Texel formats.
enum : int32_t {
  kGlideTexP8 = 1,          // 8-bit palette indices
  kGlideTexAP88 = 2,        // palette index (low byte) and alpha (high byte)
  kGlideTexAI88 = 3,        // intensity (low byte) and alpha (high byte)
  kGlideTexARGB1555 = 4,    // 16 bits: alpha in the top bit, then 5 bits each of red, green, blue
};

// Texture units, levels to download, palette kinds.
enum : int32_t { kGlideTmu0 = 0, kGlideTmu1 = 1 };
enum : uint32_t { kGlideMipMapLevelsBoth = 3 };
enum : int32_t { kGlideTablePalette = 1 };

// Buffers.
enum : int32_t { kGlideFrontBuffer = 0, kGlideBackBuffer = 1, kGlideAuxBuffer = 2 };

// Depth buffer modes and compare functions.
enum : int32_t {
  kGlideDepthDisable = 0,
  kGlideDepthWBuffer = 2,
  kGlideDepthWBufferCompareToBias = 4,
};
enum : int32_t {
  kGlideCmpLess = 1,
  kGlideCmpLessEqual = 3,
  kGlideCmpNotEqual = 5,
  kGlideCmpAlways = 7,
};

// Colour and alpha combine: what the result is, by which factor, of which sources.
enum : int32_t {
  kGlideCombineZero = 0,
  kGlideCombineLocal = 1,
  kGlideCombineScaleOther = 3,
  kGlideCombineScaleOtherMinusLocalAddLocal = 5,
};
enum : int32_t { kGlideFactorZero = 0, kGlideFactorLocal = 1, kGlideFactorOne = 8 };
enum : int32_t { kGlideSourceIterated = 0, kGlideSourceTexture = 1, kGlideSourceConstant = 2 };

// Blend factors.
enum : int32_t {
  kGlideBlendZero = 0,
  kGlideBlendSrcAlpha = 1,
  kGlideBlendOne = 4,
  kGlideBlendOneMinusSrcAlpha = 5,
};

// Texture unit state.
enum : int32_t { kGlideFilterPointSampled = 0, kGlideFilterBilinear = 1 };
enum : int32_t { kGlideClampWrap = 0, kGlideClamp = 1 };
enum : int32_t { kGlideMipMapDisable = 0, kGlideMipMapNearest = 1 };

// Chroma key and fog modes; the hint of the vertex layout.
enum : int32_t { kGlideChromakeyDisable = 0, kGlideChromakeyEnable = 1 };
enum : int32_t { kGlideFogDisable = 0, kGlideFogWithTable = 1 };
enum : int32_t { kGlideHintStwHint = 0 };
enum : uint32_t { kGlideStwHintSt0 = 1u << 0, kGlideStwHintW0 = 1u << 1, kGlideStwHintSt1 = 1u << 2, kGlideStwHintW1 = 1u << 3 };

// Frame-buffer locks.
enum : int32_t { kGlideLfbWriteOnly = 1 };
enum : int32_t { kGlideLfbDepth16 = 15 };
enum : int32_t { kGlideOriginUpperLeft = 0 };

constexpr int kGlideFogTableSize = 64;

// The entry points. Each is null until a library is bound.
struct GlideProcs {
  void (*grGlideInit)();
  bool (*grSstQueryHardware)(GlideHardware* hardware);
  void (*grSstSelect)(int32_t board);
  bool (*grSstWinOpen)(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colorFormat, int32_t origin,
                       int32_t colorBuffers, int32_t auxBuffers);
  void (*grSstWinClose)();
  void (*grGlideShutdown)();
  void (*grBufferSwap)(int32_t swapInterval);
  void (*grBufferClear)(uint32_t color, uint8_t alpha, uint16_t depth);
  void (*grRenderBuffer)(int32_t buffer);
  void (*grClipWindow)(uint32_t minX, uint32_t minY, uint32_t maxX, uint32_t maxY);
  void (*grColorCombine)(int32_t function, int32_t factor, int32_t local, int32_t other, bool invert);
  void (*grAlphaCombine)(int32_t function, int32_t factor, int32_t local, int32_t other, bool invert);
  void (*grAlphaBlendFunction)(int32_t rgbSource, int32_t rgbDestination, int32_t alphaSource,
                               int32_t alphaDestination);
  void (*grConstantColorValue)(uint32_t argb);
  void (*grChromakeyMode)(int32_t mode);
  void (*grChromakeyValue)(uint32_t rgb);
  void (*grDepthBufferMode)(int32_t mode);
  void (*grDepthBufferFunction)(int32_t function);
  void (*grDepthMask)(bool enable);
  void (*grDepthBiasLevel)(int16_t level);
  void (*grFogMode)(int32_t mode);
  void (*grFogTable)(const uint8_t table[kGlideFogTableSize]);
  void (*grFogColorValue)(uint32_t rgb);
  void (*grHints)(int32_t type, uint32_t flags);
  bool (*grLfbLock)(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin, bool pixelPipeline,
                    GlideLfbInfo* info);
  bool (*grLfbUnlock)(int32_t type, int32_t buffer);
  void (*grTexCombine)(int32_t tmu, int32_t rgbFunction, int32_t rgbFactor, int32_t alphaFunction,
                       int32_t alphaFactor, bool rgbInvert, bool alphaInvert);
  void (*grTexFilterMode)(int32_t tmu, int32_t minFilter, int32_t magFilter);
  void (*grTexClampMode)(int32_t tmu, int32_t sMode, int32_t tMode);
  void (*grTexMipMapMode)(int32_t tmu, int32_t mode, bool lodBlend);
  uint32_t (*grTexMinAddress)(int32_t tmu);
  uint32_t (*grTexMaxAddress)(int32_t tmu);
  uint32_t (*grTexCalcMemRequired)(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format);
  void (*grTexDownloadMipMap)(int32_t tmu, uint32_t address, uint32_t evenOdd, const GlideTexInfo* info);
  void (*grTexDownloadMipMapLevelPartial)(int32_t tmu, uint32_t address, int32_t thisLod, int32_t largeLod,
                                          int32_t aspect, int32_t format, uint32_t evenOdd, const void* data,
                                          int32_t firstRow, int32_t lastRow);
  void (*grTexDownloadTable)(int32_t tmu, int32_t type, const void* table);
  void (*grTexSource)(int32_t tmu, uint32_t address, uint32_t evenOdd, const GlideTexInfo* info);
  void (*grDrawTriangle)(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c);
  void (*grDrawPolygonVertexList)(int32_t count, const GlideVertex* vertices);
  float (*guFogTableIndexToW)(int32_t index);
};

// The bound entry points (all null while nothing is bound).
const GlideProcs& glide();
// A library is bound.
bool glideBound();
// Binds a table of entry points (copied); null unbinds. Nothing in the program calls it: no board
// library exists here. Tests bind their recording board with it.
void bindGlide(const GlideProcs* procs);

}  // namespace platform
