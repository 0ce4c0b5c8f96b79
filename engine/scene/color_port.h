// The colour port: the display's pixel format and the colour tables the renderers derive from it.
//
// Exactly one port is current (DaColorPort). A port is filled with defaults by qv_InitColorPort
// (state 17), adjusted by its owner, created by qv_NewColorPort (state 34; engine/soft/
// soft_color_port.h, which derives the tables) and made current by qv_SetColorPort. View ports, the
// 2D layer and the back ends read the current port.
//
// Every operation checks, in this order: engine started (100), non-null record (106); operations on
// the current port then need one (502) that is created (501). A failed check reports and returns at
// once (false for operations with a flag result).
#pragma once

#include <cstdint>

// One palette entry: red, green, blue (0 to 65535) and a spare value.
struct qv_PaletteEntry {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t spare;
};

// (red, green, blue as 16-bit channel values) -> an index of colorReductionTab.
using qv_ColorReductionProc = int32_t (*)(uint16_t red, uint16_t green, uint16_t blue);

struct qv_ColorPort {
  uint8_t state;                  // 0 none, 17 initialised, 34 created
  int16_t depth;                  // bits per pixel: 1, 2, 8 or 16; default 8
  qv_PaletteEntry* colorPalette;  // 2^depth entries for depths below 16, else null
  uint16_t redMask;               // default 0x7C00
  uint16_t greenMask;             // default 0x03E0
  uint16_t blueMask;              // default 0x001F
  uint8_t wholePalette;           // default 1; 0: entry 0 is forced black and the last entry white
  int16_t colorReductionMode;     // 0: 12-bit reduction table, 1: 15-bit; default 0
  int16_t lumSteps;               // power of two; default 8
  int16_t fogSteps;               // power of two; default 0
  uint8_t backColor[4];           // red, green, blue, spare: fog and background colour; default black
  uintptr_t clientData;           // the owner's; never read by the engine (a pointer-size word here)
  uint8_t spareFlag;              // cleared by qv_InitColorPort; nothing reads it
  uint8_t realTimeLumNFog;        // creation also allocates lumNFogCache and lumNFogCacheTexID
  uint8_t lumNFogCacheDirty;      // the cache must be reset before the next frame (set by creation and by
                                  // texture definition and release, cleared by the frame's reset)
  int16_t spareValue;             // colour matching of the 8-bit luminance-and-fog tables; default -1:
                                  // as colorReductionMode
  int32_t bytesPerPixel;          // 1 for depths 1, 2 and 8; 2 for depth 16
  int16_t colorReductionBits;     // 12 or 15
  int16_t lumShift;               // log2(lumSteps)
  int16_t fogShift;               // log2(fogSteps)
  uint16_t backColor16[4];        // backColor bytes times 256
  uint8_t* lumNFogTabs;           // 8-bit port: (lumSteps + 1) x (fogSteps + 1) x 256 x bytesPerPixel
  uint8_t* colorReductionTab;     // 2^colorReductionBits palette indices (8-bit port)
  uint8_t* lumNFogCache;          // (lumSteps + 1) x (fogSteps + 1) x 512 bytes
  int32_t* lumNFogCacheTexID;     // per cache row, the texture id whose row it holds (-1 empty)
  void* sparePointer;             // cleared by qv_InitColorPort; nothing reads it
  uint8_t* ditherTab;             // ordered dither of a 1-bit (2048 bytes) or 2-bit (4096 bytes) port
  // For red, green, blue: [2c] = 16 minus the channel's width (the right shift that reduces a 16-bit
  // channel value to the channel's width), [2c + 1] = the channel's lowest bit.
  int16_t channelShifts[6];
  int16_t channelBits[3];         // widths of red, green, blue; defaults 5, 5, 5
  uint32_t halfMask;              // every channel bit but the lowest of green and of red; 0x7BDF
  // Packing constants of the software renderer's blending (derived by creation for depth 16):
  uint32_t splitMask;             // greenMask << 16 | redMask | blueMask
  uint32_t packedGuardBits;       // the bits above each channel of the split form
  uint32_t topMasks[3];           // red, green, blue channel bits at the top of bits 31, 23 and 15
  int16_t topShifts[3];           // the right shifts that bring them from there to the pixel
  int16_t byteMask;               // 248
  int16_t byteShift;              // 3
  qv_ColorReductionProc colorReductionProc;  // chosen by colorReductionMode (null for 2)
};

inline constexpr uint8_t kColorPortReleased = 0;
inline constexpr uint8_t kColorPortInitialised = 17;
inline constexpr uint8_t kColorPortCreated = 34;

// The current colour port; null until qv_SetColorPort succeeds.
extern qv_ColorPort* DaColorPort;

// Defaults (see the record), null palette and table pointers; clientData cleared only when the
// preference clearClientPointers is set; state 17.
void qv_InitColorPort(qv_ColorPort* port);
// The port must be created (501); it becomes current.
void qv_SetColorPort(qv_ColorPort* port);
// The current port, or null after reporting 502 (none) or 501 (not created).
qv_ColorPort* qv_GetColorPort();
// For a current port below depth 16: copies 2^depth entries into its palette, then the wholePalette
// rule. Depth 16 is left alone.
void qv_SetColorPortColors(const qv_PaletteEntry* palette);
// Copies lastOffset + 1 entries from firstIndex on (both 0..255; the caller keeps the sum below
// 2^depth), then the wholePalette rule. Depth 16 is left alone.
void qv_SetColorPortPalette(int16_t firstIndex, int16_t lastOffset, const qv_PaletteEntry* entries);
// Zeroes all 2^depth entries, then the wholePalette rule. Depth 16 is left alone.
void qv_ClearColorPortColors();
// Depth 8 only: the wholePalette rule on entries 0 and 255, then the colour reduction table and the
// luminosity-and-fog tables. Other depths return at once.
void qv_RealizeColorPort();
// Depth 8 only: blends the palette toward backColor over fogSteps steps and reduces the colours to
// 256 again (closest pairs averaged), darkest colour last.
void qv_MakeFogPalette();
// The run of a 16-bit channel mask: *widthShift = 16 - run width, *lowBit = the run's lowest bit;
// returns the low bit. An empty mask gives width shift 16 and low bit 0. Either output may be null.
int16_t qv_GetMaskShifts(uint16_t mask, int16_t* widthShift, int16_t* lowBit);

// The wholePalette rule on a port's palette (nothing when wholePalette is set or no palette).
void qv_ApplyWholePaletteRule(qv_ColorPort* port);
