// Colour-port creation and the software renderer's colour tables.
#include "engine/soft/soft_color_port.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"

namespace {

constexpr int32_t kDitherLevels1Bit = 32;
constexpr int32_t kDitherLevels2Bit = 64;
constexpr int32_t kDitherCell = 64;  // 8 x 8 positions

// The 8 x 8 ordered-dither thresholds 0..63.
constexpr uint8_t kBayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

bool validSteps(int16_t steps) { return steps >= 0 && qv_IsPowerOfTwo(steps); }

int32_t reduce12(uint16_t red, uint16_t green, uint16_t blue) {
  return ((red >> 12) << 8) | ((green >> 12) << 4) | (blue >> 12);
}
int32_t reduce15(uint16_t red, uint16_t green, uint16_t blue) {
  return ((red >> 11) << 10) | ((green >> 11) << 5) | (blue >> 11);
}

void fillDither(uint8_t* table, int32_t levels, int32_t maxPixel) {
  for (int32_t level = 0; level < levels; ++level) {
    const int32_t scaled = level * maxPixel * kDitherCell / (levels - 1);
    const int32_t base = scaled / kDitherCell;
    const int32_t fraction = scaled % kDitherCell;
    for (int32_t p = 0; p < kDitherCell; ++p) {
      int32_t value = base + (fraction > kBayer[p] ? 1 : 0);
      if (value > maxPixel) value = maxPixel;
      table[level * kDitherCell + p] = static_cast<uint8_t>(value);
    }
  }
}

// The current port for the pixel operations: 100, 502, 501.
qv_ColorPort* pixelPort() {
  QV_REQUIRE_STARTED(nullptr);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, nullptr);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, nullptr);
  QV_REQUIRE(DaColorPort->depth == 16, qv_NotImplemented, nullptr);
  return DaColorPort;
}

void releaseTables(qv_ColorPort* port) {
  qv_ReleaseBufferField(port->colorPalette, "DaColorPort->colorPalette");
  qv_ReleaseBufferField(port->ditherTab, "DaColorPort->ditherTab");
  qv_ReleaseBufferField(port->lumNFogCache, "DaColorPort->lumNFogCache");
  qv_ReleaseBufferField(port->lumNFogCacheTexID, "DaColorPort->lumNFogCacheTexID");
  qv_ReleaseBufferField(port->lumNFogTabs, "DaColorPort->lumNFogTabs");
  qv_ReleaseBufferField(port->colorReductionTab, "DaColorPort->colorReductionTab");
  port->lumNFogCacheReady = 0;
}

void deriveSixteenBit(qv_ColorPort* port) {
  const uint16_t masks[3] = {port->redMask, port->greenMask, port->blueMask};
  for (int c = 0; c < 3; ++c) {
    int16_t width = 0;
    int16_t low = 0;
    qv_GetMaskShifts(masks[c], &width, &low);
    port->channelShifts[2 * c] = width;
    port->channelShifts[2 * c + 1] = low;
    port->channelBits[c] = static_cast<int16_t>(16 - width);
    const int32_t high = qv_HighestSetBit(masks[c]);
    port->topShifts[c] = static_cast<int16_t>(31 - 8 * c - high);
    port->topMasks[c] = static_cast<uint32_t>(masks[c]) << port->topShifts[c];
  }
  const uint32_t channels = uint32_t{port->redMask} | port->greenMask | port->blueMask;
  const uint32_t redLow = uint32_t{1} << port->channelShifts[1];
  const uint32_t greenLow = uint32_t{1} << port->channelShifts[3];
  port->halfMask = channels & ~(redLow | greenLow);
  port->splitMask = (uint32_t{port->greenMask} << 16) | port->redMask | port->blueMask;
  port->byteMask = 248;
  port->byteShift = 3;
}

uint32_t packChannel(uint32_t value, int16_t bits, int16_t low) {
  value &= 0xFF;
  value = bits <= 8 ? value >> (8 - bits) : value << (bits - 8);
  return value << low;
}

uint8_t unpackChannel(uint32_t pixel, uint16_t mask, int16_t bits, int16_t low) {
  if (bits <= 0) return 0;
  const uint32_t v = (pixel & mask) >> low;
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  uint32_t wide = v << (8 - bits);
  for (int32_t fill = 8 - 2 * bits; fill > -bits; fill -= bits) {
    wide |= fill >= 0 ? v << fill : v >> -fill;
  }
  return static_cast<uint8_t>(wide);
}

int32_t nearestPaletteIndex(const qv_ColorPort* port, int32_t red, int32_t green, int32_t blue) {
  const int32_t n = int32_t{1} << port->depth;
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < n; ++i) {
    const qv_PaletteEntry& e = port->colorPalette[i];
    const int64_t dr = e.red - red;
    const int64_t dg = e.green - green;
    const int64_t db = e.blue - blue;
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void buildReductionTable(qv_ColorPort* port) {
  QV_REQUIRE_PTRS(, port->colorPalette);
  const int32_t bits = port->colorReductionBits == 15 ? 5 : 4;
  const int32_t entries = int32_t{1} << (3 * bits);
  if (port->colorReductionTab == nullptr) {
    QV_CALL(qv_NewBufferField(port->colorReductionTab, static_cast<size_t>(entries), "DaColorPort->colorReductionTab"), );
  }
  const int32_t mask = (1 << bits) - 1;
  const int32_t shift = 16 - bits;
  // The centre of each reduced step, in 16-bit channel units.
  const int32_t half = 1 << (shift - 1);
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t r = (((i >> (2 * bits)) & mask) << shift) + half;
    const int32_t g = (((i >> bits) & mask) << shift) + half;
    const int32_t b = ((i & mask) << shift) + half;
    port->colorReductionTab[i] = static_cast<uint8_t>(nearestPaletteIndex(port, r, g, b));
  }
}

}  // namespace

bool qv_NewColorPort(qv_ColorPort* port) {
  QV_BEGIN("qv_NewColorPort", false);
  QV_REQUIRE_PTRS(false, port);
  QV_REQUIRE(port->state == kColorPortInitialised, qv_ColorPortWasntInitialized, false);
  QV_REQUIRE(validSteps(port->lumSteps), qv_illegalLuminositySteps, false);
  QV_REQUIRE(validSteps(port->fogSteps), qv_illegalFogSteps, false);
  QV_REQUIRE(port->colorReductionMode == 0 || port->colorReductionMode == 1, qv_illegalColorReductionMode, false);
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
  port->colorReductionProc = port->colorReductionMode == 1 ? reduce15 : reduce12;

  // Everything this call allocates is freed again when it fails.
  qv_ColorPort before = *port;
  auto fail = [&]() {
    const int16_t code = gErrorCode;
    if (port->ditherTab != before.ditherTab) qv_ReleaseBufferField(port->ditherTab, "DaColorPort->ditherTab");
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
    case 2: {
      const size_t bytes = port->depth == 1 ? 2048 : 4096;
      port->bytesPerPixel = 1;
      if (qv_NewBufferField(port->ditherTab, bytes, "DaColorPort->ditherTab") == nullptr) return fail();
      fillDither(port->ditherTab, port->depth == 1 ? kDitherLevels1Bit : kDitherLevels2Bit, (1 << port->depth) - 1);
      break;
    }
    case 8:
      qv_Error(qv_8BitColorPortNoLongerSupported);
      return false;
    case 16:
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
    const size_t cells = static_cast<size_t>(port->lumSteps + 1) * static_cast<size_t>(port->fogSteps + 1);
    if (qv_NewBufferField(port->lumNFogCache, cells * 512, "DaColorPort->lumNFogCache") == nullptr) return fail();
    if (qv_NewBufferField(port->lumNFogCacheTexID, cells * 4, "DaColorPort->lumNFogCacheTexID") == nullptr) {
      return fail();
    }
    port->lumNFogCacheReady = 1;
  }
  port->state = kColorPortCreated;
  return true;
}

void qv_DisposeColorPort(qv_ColorPort* port) {
  QV_TRACE("qv_DisposeColorPort");
  if (port == nullptr) return;
  releaseTables(port);
  if (DaColorPort == port) DaColorPort = nullptr;
  port->state = kColorPortReleased;
}

uint32_t qv_Soft_RGBToPixel(uint32_t red, uint32_t green, uint32_t blue) {
  QV_TRACE("qv_Soft_RGBToPixel");
  const qv_ColorPort* port = pixelPort();
  if (port == nullptr) return 0;
  return packChannel(red, port->channelBits[0], port->channelShifts[1]) |
         packChannel(green, port->channelBits[1], port->channelShifts[3]) |
         packChannel(blue, port->channelBits[2], port->channelShifts[5]);
}

void qv_Soft_PixelToRGBA(uint16_t pixel, uint8_t colour[4]) {
  QV_TRACE("qv_Soft_PixelToRGBA");
  QV_REQUIRE_PTRS(, colour);
  const qv_ColorPort* port = pixelPort();
  if (port == nullptr) return;
  colour[0] = unpackChannel(pixel, port->redMask, port->channelBits[0], port->channelShifts[1]);
  colour[1] = unpackChannel(pixel, port->greenMask, port->channelBits[1], port->channelShifts[3]);
  colour[2] = unpackChannel(pixel, port->blueMask, port->channelBits[2], port->channelShifts[5]);
  colour[3] = 255;
}

void qv_Soft_BuildColorReductionTab() {
  QV_TRACE("qv_Soft_BuildColorReductionTab");
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE(DaColorPort->depth == 8, qv_illegalColorBitDepth, );
  buildReductionTable(DaColorPort);
}

void qv_CalcLumNFogs(qv_ColorPort* port) {
  QV_TRACE("qv_CalcLumNFogs");
  QV_REQUIRE_PTRS(, port);
  QV_REQUIRE(port->depth == 8, qv_illegalColorBitDepth, );
  QV_REQUIRE_PTRS(, port->colorPalette);
  if (port->colorReductionTab == nullptr) QV_CALL(buildReductionTable(port), );
  const int32_t lumSteps = port->lumSteps > 0 ? port->lumSteps : 1;
  const int32_t fogSteps = port->fogSteps;
  const size_t bytes = static_cast<size_t>(lumSteps + 1) * static_cast<size_t>(fogSteps + 1) * 256 *
                       static_cast<size_t>(port->bytesPerPixel > 0 ? port->bytesPerPixel : 1);
  if (port->lumNFogTabs == nullptr) QV_CALL(qv_NewBufferField(port->lumNFogTabs, bytes, "DaColorPort->lumNFogTabs"), );
  const qv_ColorReductionProc reduce = port->colorReductionBits == 15 ? reduce15 : reduce12;
  for (int32_t l = 0; l <= lumSteps; ++l) {
    for (int32_t f = 0; f <= fogSteps; ++f) {
      uint8_t* row = port->lumNFogTabs + static_cast<size_t>(l * (fogSteps + 1) + f) * 256;
      for (int32_t c = 0; c < 256; ++c) {
        const qv_PaletteEntry& e = port->colorPalette[c];
        const int32_t lit[3] = {e.red * l / lumSteps, e.green * l / lumSteps, e.blue * l / lumSteps};
        int32_t mixed[3];
        for (int k = 0; k < 3; ++k) {
          mixed[k] = fogSteps == 0 ? lit[k] : lit[k] + (port->backColor16[k] - lit[k]) * f / fogSteps;
        }
        row[c] = port->colorReductionTab[reduce(static_cast<uint16_t>(mixed[0]), static_cast<uint16_t>(mixed[1]),
                                                static_cast<uint16_t>(mixed[2]))];
      }
    }
  }
}
