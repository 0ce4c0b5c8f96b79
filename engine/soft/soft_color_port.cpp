// Colour-port creation and release, pixel packing, the nearest palette colour and the reduction table.
#include "engine/soft/soft_color_port.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"

// Prepares an initialised colour port for drawing and converts colours to and from its pixels or
// palette. qv_NewColorPort checks the port, builds what its depth needs (dither patterns and a
// palette, or the 16-bit channel fields) and marks it created. The pixel and palette look-ups then
// work on the shared DaColorPort and refuse one in another state. qv_Soft_BuildColorReductionTab
// runs the nearest-colour search ahead of time for each reduced colour, and
// qv_Soft_ReleaseColorPort frees the tables.
const uint8_t qv_kDitherMatrix[8][8] = {
    {0, 192, 48, 240, 12, 204, 60, 252},   {128, 64, 176, 112, 140, 76, 188, 124},
    {32, 224, 16, 208, 44, 236, 28, 220},  {160, 96, 144, 80, 172, 108, 156, 92},
    {8, 200, 56, 248, 4, 196, 52, 244},    {136, 72, 184, 120, 132, 68, 180, 116},
    {40, 232, 24, 216, 36, 228, 20, 212},  {168, 104, 152, 88, 164, 100, 148, 84},
};

namespace {

constexpr int32_t kDitherLevels = 256;

bool validSteps(int16_t steps) { return steps >= 0 && qv_IsPowerOfTwo(steps); }

// 1-bit patterns: a byte per row, bit j set when the level is above M[row][j].
void fillDither1(uint8_t* table) {
  // Level 0 sets no bit, because no threshold lies below it, and level 255 sets all 64, because
  // the highest threshold is 252. Level 128 is above the 32 thresholds from 0 to 124, so half of
  // its pattern is set.
  for (int32_t level = 0; level < kDitherLevels; ++level) {
    for (int32_t row = 0; row < 8; ++row) {
      uint8_t bits = 0;
      for (int32_t j = 0; j < 8; ++j) {
        if (level > qv_kDitherMatrix[row][j]) bits = static_cast<uint8_t>(bits | (1u << j));
      }
      table[level * 8 + row] = bits;
    }
  }
}

// 2-bit patterns: a 16-bit word per row, value j at bits 2j: the level's step (3 x level) >> 8 and
// one more where the remainder of the step is above M[row][j].
void fillDither2(uint8_t* table) {
  for (int32_t level = 0; level < kDitherLevels; ++level) {
    // Tripling spreads the 256 levels over the output values 0 to 3. Level 128 gives 384, so base
    // 1 and fraction 128: half the cells hold 1 and half hold 2. Level 255 gives 765, base 2 and
    // fraction 253, above the highest threshold, so the cells hold 3 and still fit their two bits.
    const int32_t scaled = 3 * level;
    const int32_t base = scaled >> 8;
    const int32_t fraction = scaled & 255;
    for (int32_t row = 0; row < 8; ++row) {
      uint16_t word = 0;
      for (int32_t j = 0; j < 8; ++j) {
        const int32_t value = base + (fraction > qv_kDitherMatrix[row][j] ? 1 : 0);
        word = static_cast<uint16_t>(word | (value << (2 * j)));
      }
      std::memcpy(table + level * 16 + row * 2, &word, sizeof word);
    }
  }
}

// The current port for the pixel operations: 502 without one, 501 when not created.
qv_ColorPort* createdCurrentPort() {
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, nullptr);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, nullptr);
  return DaColorPort;
}

int32_t paletteEntries(const qv_ColorPort* port) {
  if (port->depth <= 0 || port->depth > 8) return 0;
  return int32_t{1} << port->depth;
}

void releaseTables(qv_ColorPort* port) {
  qv_ReleaseBufferField(port->colorPalette, "DaColorPort->colorPalette");
  qv_ReleaseBufferField(port->colorReductionTab, "DaColorPort->colorReductionTab");
  qv_ReleaseBufferField(port->ditherTab, "BackDitherPtr");
  qv_ReleaseBufferField(port->lumNFogTabs, "DaColorPort->lumNFogTabs");
  qv_ReleaseBufferField(port->lumNFogCache, "DaColorPort->lumNFogCache");
  qv_ReleaseBufferField(port->lumNFogCacheTexID, "DaColorPort->lumNFogCacheTexID");
}

void deriveSixteenBit(qv_ColorPort* port) {
  const uint16_t masks[3] = {port->redMask, port->greenMask, port->blueMask};
  for (int c = 0; c < 3; ++c) {
    int16_t width = 0;
    int16_t low = 0;
    qv_GetMaskShifts(masks[c], &width, &low);
    port->channelShifts[2 * c] = width;
    port->channelShifts[2 * c + 1] = low;
    // The local named width holds 16 less the channel's bit count: for mask 0x03E0, five bits
    // wide, it is 11 and low is 5.
    port->channelBits[c] = static_cast<int16_t>(16 - width);
  }
  const int32_t r = port->channelBits[0];
  const int32_t g = port->channelBits[1];
  const int32_t b = port->channelBits[2];
  const int32_t blueLow = port->channelShifts[5];
  // Every channel bit but the lowest of red and of green: (pixel & halfMask) >> 1 halves each channel.
  const uint32_t all = (uint32_t{1} << (r + g + b)) - 1;
  // With 5:5:5 masks all is 0x7FFF and the bits cleared are 0x0400 and 0x0020, leaving 0x7BDF.
  // Otherwise the shift would push red's lowest bit into green and green's into blue; blue's own
  // lowest bit simply drops out.
  port->halfMask = all & ~((uint32_t{1} << (g + b)) | (uint32_t{1} << b));
  port->splitMask = (uint32_t{port->greenMask} << 16) | port->redMask | port->blueMask;
  port->packedGuardBits = (uint32_t{1} << (blueLow + b + g - 1)) | (uint32_t{1} << (blueLow + b + 15)) | 0x80000000u;
  // A colour held as 0xRRGGBB00 becomes a pixel through these masks and right shifts.
  port->topMasks[0] = ((uint32_t{1} << r) - 1) << (32 - r);
  port->topShifts[0] = static_cast<int16_t>(32 - r - g - b);
  port->topMasks[1] = ((uint32_t{1} << g) - 1) << (24 - g);
  port->topShifts[1] = static_cast<int16_t>(24 - g - r);
  port->topMasks[2] = ((uint32_t{1} << b) - 1) << (16 - b);
  port->topShifts[2] = static_cast<int16_t>(16 - b);
  port->byteMask = 248;
  port->byteShift = 3;
}

int32_t channelTo8(uint16_t v) { return v >> 8; }

}  // namespace

int32_t qv_Soft_ReduceColor12(uint16_t red, uint16_t green, uint16_t blue) {
  return ((red >> 12) << 8) | ((green >> 12) << 4) | (blue >> 12);
}

int32_t qv_Soft_ReduceColor15(uint16_t red, uint16_t green, uint16_t blue) {
  return ((red >> 11) << 10) | ((green >> 11) << 5) | (blue >> 11);
}

int32_t qv_Soft_NearestIndexIn(const qv_PaletteEntry* palette, int32_t entries, uint16_t red, uint16_t green,
                               uint16_t blue) {
  const int32_t r = channelTo8(red);
  const int32_t g = channelTo8(green);
  const int32_t b = channelTo8(blue);
  int32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t dr = channelTo8(palette[i].red) - r;
    const int32_t dg = channelTo8(palette[i].green) - g;
    const int32_t db = channelTo8(palette[i].blue) - b;
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d == 0) return i;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

bool qv_NewColorPort(qv_ColorPort* port) {
  QV_BEGIN("qv_NewColorPort", false);
  QV_REQUIRE_PTRS(false, port);
  QV_REQUIRE(port->state == kColorPortInitialised, qv_ColorPortWasntInitialized, false);
  QV_REQUIRE(validSteps(port->lumSteps), qv_illegalLuminositySteps, false);
  QV_REQUIRE(validSteps(port->fogSteps), qv_illegalFogSteps, false);
  // Other renderers get a 16-bit 5:5:5 port whatever depth was asked for, so this has to come
  // before the depth is examined. The dither and palette branches below are reached only with the
  // software renderer.
  if (qv_AppPrefs.rendererKind != qv_kRendererSoftware) {
    port->redMask = 0x7C00;
    port->greenMask = 0x03E0;
    port->blueMask = 0x001F;
    port->depth = 16;
  }
  port->lumShift = qv_Log2(static_cast<uint32_t>(port->lumSteps));
  port->fogShift = qv_Log2(static_cast<uint32_t>(port->fogSteps));
  for (int c = 0; c < 4; ++c) port->backColor16[c] = static_cast<uint16_t>(port->backColor[c] * 256);
  port->colorReductionBits = port->colorReductionMode == 1 ? 15 : 12;
  port->colorReductionProc = port->colorReductionMode == 0   ? qv_Soft_ReduceColor12
                             : port->colorReductionMode == 1 ? qv_Soft_ReduceColor15
                                                             : nullptr;

  // Everything this call allocates is freed again when it fails.
  const qv_ColorPort before = *port;
  // Compares each pointer with the copy taken above, so a buffer whose pointer has not changed is
  // left alone. The state has not moved on yet, so the same port can be passed in again.
  auto fail = [&]() {
    // The code of the failure is kept across the releases, so the caller sees the first cause
    // whatever they do to gErrorCode.
    const int16_t code = gErrorCode;
    if (port->ditherTab != before.ditherTab) qv_ReleaseBufferField(port->ditherTab, "BackDitherPtr");
    if (port->colorPalette != before.colorPalette) qv_ReleaseBufferField(port->colorPalette, "DaColorPort->colorPalette");
    if (port->lumNFogCache != before.lumNFogCache) qv_ReleaseBufferField(port->lumNFogCache, "DaColorPort->lumNFogCache");
    if (port->lumNFogCacheTexID != before.lumNFogCacheTexID) {
      qv_ReleaseBufferField(port->lumNFogCacheTexID, "DaColorPort->lumNFogCacheTexID");
    }
    gErrorCode = code;
    return false;
  };

  switch (port->depth) {
    case 1:
      port->bytesPerPixel = 1;
      if (qv_NewBufferField(port->ditherTab, 2048, "BackDitherPtr") == nullptr) return fail();
      fillDither1(port->ditherTab);
      break;
    case 2:
      port->bytesPerPixel = 1;
      if (qv_NewBufferField(port->ditherTab, 4096, "BackDitherPtr") == nullptr) return fail();
      fillDither2(port->ditherTab);
      break;
    case 8:
      port->bytesPerPixel = 1;
      qv_Error(qv_8BitColorPortNoLongerSupported);
      return false;
    case 16:
      // Checked before deriveSixteenBit runs, whose shifts by 32 - r and the like are defined only
      // for channels of at least one bit.
      if (port->redMask == 0 || port->greenMask == 0 || port->blueMask == 0) {
        qv_ErrorInt(qv_illegal16bitColorMask, 0);
        return false;
      }
      port->bytesPerPixel = 2;
      break;
    default:
      qv_Error(qv_illegalColorBitDepth);
      return false;
  }
  if (port->depth < 16) {
    const size_t entries = size_t{1} << port->depth;
    if (qv_NewBufferField(port->colorPalette, entries * sizeof(qv_PaletteEntry), "DaColorPort->colorPalette") ==
        nullptr) {
      return fail();
    }
  } else {
    deriveSixteenBit(port);
  }
  if (port->realTimeLumNFog != 0) {
    // One row for each pair of luminance and fog step, both ends of each range included: 16 and 8
    // steps give 17 x 9 = 153 rows of 512 bytes. With 0 steps of both there is still one row.
    const size_t rows = static_cast<size_t>(port->lumSteps + 1) * static_cast<size_t>(port->fogSteps + 1);
    if (qv_NewBufferField(port->lumNFogCache, rows * 512, "DaColorPort->lumNFogCache") == nullptr) return fail();
    if (qv_NewBufferField(port->lumNFogCacheTexID, rows * sizeof(int32_t), "DaColorPort->lumNFogCacheTexID") ==
        nullptr) {
      return fail();
    }
    for (size_t i = 0; i < rows; ++i) port->lumNFogCacheTexID[i] = -1;
    port->lumNFogCacheDirty = 1;
  }
  port->state = kColorPortCreated;
  return true;
}

bool qv_Soft_ReleaseColorPort(qv_ColorPort* port) {
  QV_BEGIN("qv_Soft_ReleaseColorPort", false);
  QV_REQUIRE_PTRS(false, port);
  QV_REQUIRE(port->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  releaseTables(port);
  if (DaColorPort == port) DaColorPort = nullptr;
  port->state = kColorPortReleased;
  return true;
}

uint32_t qv_Soft_RGBToPixel(uint32_t red, uint32_t green, uint32_t blue) {
  QV_BEGIN("qv_Soft_RGBToPixel", 0);
  const qv_ColorPort* port = createdCurrentPort();
  // Zero is also the pixel for black, so a caller has to look at the error code to recognise a
  // failure, as fillLocked does.
  if (port == nullptr) return 0;
  QV_REQUIRE(port->depth == 16, qv_NotImplemented, 0);
  const uint32_t channels[3] = {red & 0xFF, green & 0xFF, blue & 0xFF};
  uint32_t pixel = 0;
  for (int c = 0; c < 3; ++c) {
    // On a 5:5:5 port red 255, green 128 and blue 8 become 31 << 10, 16 << 5 and 1, together
    // 0x7E01. The right shift needs channels of at most 8 bits.
    pixel |= (channels[c] >> (8 - port->channelBits[c])) << port->channelShifts[2 * c + 1];
  }
  return pixel;
}

void qv_Soft_PixelToRGBA(uint16_t pixel, uint8_t colour[4]) {
  QV_TRACE("qv_Soft_PixelToRGBA");
  QV_REQUIRE_PTRS(, colour);
  const qv_ColorPort* port = createdCurrentPort();
  if (port == nullptr) return;
  QV_REQUIRE_INT(port->depth == 16, qv_illegalColorBitDepth, port->depth, );
  for (int c = 0; c < 3; ++c) {
    // Higher channels still sit above this one after the shifts, and the mask with 0xFF cuts them
    // off. For 0x7E01 green goes through 0x3F0 and 0x1F80 to 0x80. A red of 255 comes back as 248,
    // since the bits lost in packing stay zero.
    const uint32_t v = (uint32_t{pixel} >> port->channelShifts[2 * c + 1]) << (8 - port->channelBits[c]);
    colour[c] = static_cast<uint8_t>(v & 0xFF);
  }
  colour[3] = 255;
}

int32_t qv_Soft_NearestPaletteIndex(uint16_t red, uint16_t green, uint16_t blue) {
  QV_TRACE("qv_Soft_NearestPaletteIndex");
  const qv_ColorPort* port = createdCurrentPort();
  if (port == nullptr) return 0;
  QV_REQUIRE_PTRS(0, port->colorPalette);
  return qv_Soft_NearestIndexIn(port->colorPalette, paletteEntries(port), red, green, blue);
}

void qv_Soft_BuildColorReductionTab(qv_ColorPort* port) {
  QV_TRACE("qv_Soft_BuildColorReductionTab");
  QV_REQUIRE_PTRS(, port);
  if (port->colorReductionMode == 2) return;
  QV_REQUIRE(port->colorReductionMode == 0 || port->colorReductionMode == 1, qv_illegalColorReductionMode, );
  const bool wide = port->colorReductionMode == 1;
  const int32_t bits = wide ? 5 : 4;
  const int32_t entries = int32_t{1} << (3 * bits);
  // A table already there is refilled in place, so the function can run again after a palette
  // change. That relies on the mode being the one the table was sized for: 4096 entries in mode 0,
  // 32768 in mode 1.
  if (port->colorReductionTab == nullptr) {
    QV_CALL(qv_NewBufferField(port->colorReductionTab, static_cast<size_t>(entries), "DaColorPort->colorReductionTab"),
            );
  }
  if (port->colorPalette == nullptr) {
    std::memset(port->colorReductionTab, 0, static_cast<size_t>(entries));
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const int32_t mask = (1 << bits) - 1;
  const int32_t toByte = 8 - bits;  // a field's bits at the top of an 8-bit channel
  const int32_t count = paletteEntries(port);
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t r = ((i >> (2 * bits)) & mask) << toByte;
    const int32_t g = ((i >> bits) & mask) << toByte;
    const int32_t b = (i & mask) << toByte;
    // Index 0xF81 in mode 0 stands for red 240, green 128 and blue 16. They go up by 8 bits
    // because the search takes 16-bit channels and shifts them down again. The result fits a byte,
    // as paletteEntries gives at most 256.
    port->colorReductionTab[i] = static_cast<uint8_t>(qv_Soft_NearestIndexIn(
        port->colorPalette, count, static_cast<uint16_t>(r << 8), static_cast<uint16_t>(g << 8),
        static_cast<uint16_t>(b << 8)));
  }
}
