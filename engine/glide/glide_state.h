// The Glide back end's state (renderer kind 2): flags, screen, texture units, the frame counter,
// the per-texture Glide form (`qv_3Dfx_TexSlot`, one per texture-table slot), the texture-memory
// slot table and the back end's buffers. Shared by the files of engine/glide; tests read it.
#pragma once

#include <cstdint>

#include "platform/glide.h"

// Size classes of texture memory.
inline constexpr int kFxSizeClasses = 11;
inline constexpr uint32_t kFxSizeClassBytes[kFxSizeClasses] = {4096,  8192,  11264, 16384,  22528, 32768,
                                                              44032, 65536, 88064, 131072, 182272};
// The class whose slot also serves the picture and sprite blits' tiles.
inline constexpr int kFxTileClass = 7;
inline constexpr int kFxFogEntries = platform::kGlideFogTableSize;
inline constexpr int kFxMaxSlices = 4;
inline constexpr int kFxMaxSide = 256;
// Picture tiles are at most 256 x 256 one-byte texels: the work buffer holds two of them.
inline constexpr int32_t kFxTileBufferBytes = 128 * 1024;

// The Glide form of one texture.
struct qv_3Dfx_TexSlot {
  platform::GlideTexInfo info;  // smallest and largest level, aspect, format, converted texels
  uint32_t dataBytes;           // bytes of info.data
  uint8_t alpha8;               // the source was 8-bit with alpha (index plus alpha texels)
  uint8_t wrap;                 // 1 coordinates wrap, 0 clamped
  uint8_t toSlice;              // larger than 256: cut into slices at the next frame
  uint8_t sliced;
  float sScale;                 // texture coordinates to the board's 0..256
  float tScale;
  uint32_t* palette;            // 256 ARGB entries of a paletted format, else null
  int16_t slicesAcross;
  int16_t slicesDown;
  int16_t slices[kFxMaxSlices][kFxMaxSlices];  // texture numbers of the slices, -1 none
  int16_t sizeClass;            // 0 to 10
  int32_t residentSlot;         // slot of texture memory, -1 not resident
  // The source kept until slicing (a copy; freed once sliced).
  void* sliceSource;
  int32_t sliceRowBytes;
  int16_t sliceDepth;
  int32_t sliceWidth;
  int32_t sliceHeight;
  void* slicePalette;           // 256 palette entries of an 8-bit source
  int16_t sliceMode;
  int32_t sliceKey;             // the source's key value
  uint8_t sliceKeyColor[4];
};

// One slot of texture memory.
struct qv_3Dfx_MemSlot {
  int32_t texture;    // -1 empty, -2 ends a run
  int32_t lastFrame;  // frame in which it was last used
  uint32_t address;
  int32_t tmu;
};
inline constexpr int32_t kFxSlotEmpty = -1;
inline constexpr int32_t kFxSlotRunEnd = -2;
// The texture number that marks the blits' tile in a slot.
inline constexpr int32_t kFxTileTexture = 0x7FFF;

// What the last frame saw of a view-port mask.
struct qv_3DfxMaskMemory {
  bool on = false;
  int16_t x = 0;
  int16_t y = 0;
  const int32_t* runs = nullptr;
};

struct qv_3DfxState {
  bool vramOpen = false;
  bool setUp = false;
  bool layoutValid = false;
  bool killed = false;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t resolution = platform::kGlideRes640x480;
  int32_t tmus = 1;
  uint32_t tmuLow[2] = {0, 0};
  uint32_t tmuHigh[2] = {0, 0};
  uint32_t available = 0;       // bytes of texture memory on all units
  int32_t frame = 4;
  int32_t selected[2] = {-1, -1};  // texture selected as each unit's source
  float clipLeft = 0, clipTop = 0, clipWidth = 0, clipHeight = 0;
  float fogW[kFxFogEntries] = {};
  uint8_t fogTable[kFxFogEntries] = {};
  qv_3DfxMaskMemory masks[16] = {};
  // Buffers of the back end.
  qv_3Dfx_TexSlot* texSlots = nullptr;
  int32_t texCount = 0;
  qv_3Dfx_MemSlot* memSlots = nullptr;
  int32_t memSlotCapacity = 0;
  int32_t memSlotCount = 0;
  int32_t firstSlot[2][kFxSizeClasses] = {};
  int32_t classNeed[kFxSizeClasses] = {};   // of the last layout
  int32_t classSlots[kFxSizeClasses] = {};
  platform::GlideVertex* vertices = nullptr;  // the projected dots of the mesh being drawn
  int32_t vertexCapacity = 0;
  platform::GlideVertex* queue = nullptr;     // vertices of the primitives being drawn
  int32_t queueCapacity = 0;
  int32_t* triangles = nullptr;               // their triangles, three queue indices each
  int32_t triangleCapacity = 0;
  uint8_t* tileBuffer = nullptr;
  // The palette last downloaded (per unit) and whether there is one.
  uint32_t lastPalette[2][256] = {};
  bool lastPaletteValid[2] = {false, false};
};

extern qv_3DfxState gFx;

// The Glide form of texture n, or null outside the table (no report).
qv_3Dfx_TexSlot* qv_3Dfx_Slot(int32_t n);
// Resets one Glide form (frees its data, palette and kept source): no data, wrap on, not sliced,
// slices -1, not resident.
void qv_3Dfx_ResetTexSlot(qv_3Dfx_TexSlot& slot);
// Drops texture n from texture memory: its slot becomes empty and no unit has it as source.
void qv_3Dfx_DropResident(int32_t n);
// Downloads a palette table to a unit unless it equals the unit's last one.
void qv_3Dfx_DownloadPalette(int32_t tmu, const uint32_t* palette);
