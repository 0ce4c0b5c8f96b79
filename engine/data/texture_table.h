// The texture table: every picture the engine draws, in 3D or on screen, is a slot of gTextureTab,
// addressed by its id (the slot number). The table is allocated by the engine start with the
// preferences' maxTextures slots and never grows.
//
// The table claims and releases slots, names them, and asks the renderer back end (through the
// dispatch) to define, release and update the pixels. The back end copies what it needs and fills
// the slot's depth, colour count, size, mode, size class (qv_CalcTextureSizeClass) and alpha flag
// (qv_FlagIfAlphaTexture). Sprite, bump and z-map textures: engine/data/sprite_texture.h.
//
// Every operation reports 100 when the engine is not started; an id outside the table reports 800
// with the id, an unused slot 801 with the id (unless said otherwise). A failing operation returns
// false (or -1 for an id, null for a text) at once.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;  // red, green, blue, alpha: 16 bits each (engine/data/picture_decode.h)

#include "engine/base/memory.h"

constexpr int qv_kTextureNameMax = 31;     // characters of a texture or material name
constexpr int qv_kTextureSizeClasses = 9;  // 1024 (class 0) down to 4 (class 8)
constexpr int qv_kTextureMaxSide = 1024;

// Texture modes.
enum : int16_t {
  qv_TexModeNormal = 0,
  qv_TexModeSolidHalf = 1,   // the colour half of a solid/alpha pair
  qv_TexModeAlphaHalf = 2,   // the alpha half of a pair; for sprites the value 0 is transparent
  qv_TexModeSolidAlpha = 3,  // a slot holding both halves (recorded by the back end)
  qv_TexModeScale = 5,       // 8-bit only
  qv_TexModeAdd = 6,         // 8-bit only
  qv_TexModeDarken = 7,      // 8-bit only
  qv_TexModeBump = 9,        // 8-bit grey height map
  qv_TexModeZMap = 10,       // 8-bit grey, paired with another texture
};

// A texture palette holds 256 entries of red, green, blue, alpha (0xFFFF full).
constexpr int qv_kPaletteEntries = 256;

struct qv_TextureSlot {
  uint8_t inUse;
  uint8_t mipmapped;   // from the preference mipMapTextures when defined
  uint8_t mark;        // scratch flag of the shape writer
  uint8_t alpha;       // set by the alpha rule (and by the back end for sprites)
  uint8_t userByte;    // written only by qv_SetTextureUserByte
  uint8_t depth;       // 8, 16 or 32 bits per pixel (8 after reset)
  int16_t width;
  int16_t height;
  int16_t log2Width;
  int16_t log2Height;
  int16_t mode;
  uint8_t sizeClass;   // 10 - log2 of the larger side
  void* bitmap[qv_kTextureSizeClasses];  // own pixels at [sizeClass], smaller mipmaps after it
  void* lumNFogTabs;   // the software renderer's luminosity and fog tables
  int16_t colorCount;  // palette entries in use (8-bit textures)
  void* texMipMapsPtr;  // the one block holding the pixels and mipmaps (std::malloc'ed)
  qvu_PaletteEntry* orgPlt;     // the texture's palette (256 entries), 8-bit textures
  int16_t renderShortA;  // back-end values, 256 after reset
  int16_t renderShortB;
  void* alphaPlt;       // the software renderer's alpha palette
  uint8_t nameLength;   // 0 while unnamed, so an unused name never matches
  char name[qv_kTextureNameMax + 1];  // "empty" after reset
  int32_t renderLong;   // back-end value, -1 after reset
  void* expRGBPlt;      // the renderer's expanded RGB palette
  uint8_t sprite;
  int16_t transparentIndex;  // a sprite's key value, -1 none
  uint8_t spanMaskPresent;
  int16_t** spanMask;   // the software renderer's opaque spans per row of a sprite (one block)
  uint8_t tint[4];      // red, green, blue, alpha: 128, 128, 128, 255 after reset
  void* tintedPlt;
  int32_t zMapTexture;  // the paired z-map texture, -1 none
  uint8_t filter;           // the software renderer's bilinear filtering of an 8-bit texture; 0
  uint8_t materialConflict;  // set: a material's secondary texture may not decide the mode; 0
};

// How a texture is described to the back end and handed out to callers.
struct qv_TextureInfo {
  void* bitmap;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  int16_t depth;
  qvu_PaletteEntry* palette;     // 8-bit textures, else null
  int32_t colorCount;    // 65536 reported for textures above 8 bits
  int16_t mode;
  const char* name;      // the slot's name (filled by qv_GetTextureInfo)
  uint8_t mipmap;
  uint8_t sprite;
  uint8_t keyColor[4];   // red, green, blue, unused
  uint8_t inUse;         // filled by qv_GetTextureInfo
  uint8_t alpha;         // filled by qv_GetTextureInfo
  int32_t transparentValue;  // a sprite's key pixel value, -1 none
  int32_t reserved;      // always 0
  int16_t keyX;          // the pixel that gives a sprite's key colour
  int16_t keyY;
};

extern qv_TextureSlot* gTextureTab;

// The number of slots of the table (the preferences' maxTextures while the engine runs), 0 before.
int32_t qv_GetTextureCount();

// Called by the engine start once gTextureTab holds `count` slots: every slot reset and unused, the
// bump nipple none.
void qv_InitTextureTab(int32_t count);
// Called by the engine stop before the table's memory goes: frees what the slots own (sprite span
// masks, what the back ends built) and forgets the table.
void qv_ExitTextureTab();
// Frees what a back end left in a slot (the software renderer's own level apart from its mip-map
// block, the block, palettes and tables; the OpenGL renderer's copy of the colours) and clears the
// level pointers; the slot's description stays.
void qv_ReleaseTextureBackEndBuffers(qv_TextureSlot& slot);

// ---- Claiming and releasing -------------------------------------------------------------------------

// Resets a slot to the defaults (the in-use byte included).
void qv_InitTextureSlot(int16_t id);
// Claims a given slot: 802 with the id when it is in use.
bool qv_ClaimTextureSlot(int16_t id);
bool qv_NewTexture(int16_t id);
// Claims the lowest (highest) unused slot; 800 with the texture count when none is free.
int16_t qv_GetNewTexture();
int16_t qv_GetNewTextureLast();
// Releases the back end's copies and marks the slot unused (a software sprite's span mask is freed).
bool qv_ReleaseTexture(int16_t id);
// Releases every slot in use, stopping at the first failure.
bool qv_ReleaseAllTextures();
// Frees the slot's pixel block (texMipMapsPtr) and the bitmap pointers into it; the slot stays in use.
bool qv_ReleaseTextureBitmap(int16_t id);
// In use; false without an error before the engine starts or for an id outside the table.
bool qv_IsTextureActive(int16_t id);

// ---- Defining -------------------------------------------------------------------------------------

// Defines the pixels of a claimed slot through the back end, which copies them (the caller keeps the
// bitmap and palette). 106 null bitmap; 800; 801; 803 width / 804 height outside 1 to 1024; 819 a
// mode other than 0, 1, 2, 5, 6, 7, 9, 10; 709 a name longer than 31 characters once its extension
// is removed. A texture named "BumpNipple" then becomes the bump nipple (qv_SetBumpNipple).
bool qv_DefineTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                      qvu_PaletteEntry* palette, int16_t colorCount, const char* name, int16_t mode);
// Stores a name without its extension (at most 95 characters are read); null clears it; 709 with the
// length when the stripped name is longer than 31.
bool CopyTexName(int16_t id, const char* name);
// Size class and log2 sides from the slot's width and height: 1235 with the id for a side below 1,
// 847 with the larger side when it is below 4.
bool qv_CalcTextureSizeClass(int16_t id);
// A texture of all-zero pixels (8-bit: 256 black opaque entries), as a sprite without key or in mode 0.
bool qv_NewEmptyTexture(int16_t id, int32_t width, int32_t height, int16_t depth, uint8_t sprite, const char* name);
// Replaces the top-left copyWidth x copyHeight pixels of a 16- or 32-bit texture from a 16- or 32-bit
// bitmap (850 with the depth otherwise); the two values go to the back end as they are.
bool qv_BitmapToTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                        int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight);
bool qv_SetTextureBitmap(int16_t id, void* bitmap);
bool qv_RefreshTexture(int16_t id, int32_t argument);
bool qv_SetTextureUserByte(int16_t id, uint8_t value);

// ---- Looking up and describing --------------------------------------------------------------------

// The lowest in-use slot with that name (extension removed, ASCII case ignored; numeric prefixes are
// kept); -1 when none (no error). 106 for null; 709 when the stripped name is longer than 31.
int16_t qv_GetTextureIDFromName(const char* name);
// The same, but a missing name reports the recoverable 815 with the name and gives texture 1 when the
// error procedure continues (else 0).
int16_t qv_GetTextureIDOrDefault(const char* name);
// The name of an in-use slot, else null.
const char* qv_GetTextureName(int16_t id);
// All zero, mode -1, mipmap from the preferences, transparent value -1.
void qv_InitTextureInfo(qv_TextureInfo* info);
// Describes a slot: false (with info->inUse 0) for an unused one. Row bytes follow the depth
// (width x depth / 8; 8-bit textures in mode 3 hold two bytes per pixel).
bool qv_GetTextureInfo(int16_t id, qv_TextureInfo* info);
// Redefines a texture from a record through the back end (106, 800, 801, 819).
bool qv_SetTextureInfo(int16_t id, const qv_TextureInfo* info);
// 840 width, 841 height, 842 depth, 830 colour count (with the id) when the record differs from the slot.
bool qv_CheckTextureInfo(int16_t id, const qv_TextureInfo* info);

// The listing of the slots in use with their sizes and mode texts, and the total memory.
void qv_PrintTextureTab(qv_PrintfProc print);
// The listing text of a mode ("normal", "solid/alpha", ... "unknown TexMode").
const char* qv_TextureModeText(int16_t mode, bool alpha);

// ---- Alpha ----------------------------------------------------------------------------------------

// The alpha rule, run by the back ends when they define a texture: modes 1, 2, 3, 5, 6, 7 are alpha;
// otherwise 16-bit textures are not and 32-bit ones are; an 8-bit texture (813 without colours) is
// alpha when an entry among its colours is not fully opaque (under the software renderer a sprite's
// key entry is left out). With checkZeroAlpha and the preference checkZeroAlpha, all tested entries
// at alpha 0 report 113 with the id.
bool qv_FlagIfAlphaTexture(int16_t id, const qvu_PaletteEntry* palette, uint8_t checkZeroAlpha, int16_t mode);
