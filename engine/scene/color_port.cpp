// The colour port: defaults, the current port and the palette operations. Creation and the tables
// derived from the pixel format belong to the software renderer's colour code (engine/soft); the
// palette operations reach its 8-bit tables through gSoftRendererHooks.
#include "engine/scene/color_port.h"

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/soft_renderer_hooks.h"

// Only the pointer is held, so the port must outlive its time as the current one.
qv_ColorPort* DaColorPort = nullptr;

namespace {

constexpr int16_t kPaletteDepthLimit = 16;

// The current port, checked: 502 without one, 501 when it is not created.
qv_ColorPort* currentPort() {
  // Null is ruled out before state is read. The state is tested on every use because
  // qv_InitColorPort can put the current port back to 17 after qv_SetColorPort accepted it.
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, nullptr);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, nullptr);
  return DaColorPort;
}

// Entries of a palette port (0 for depth 16 and for depths without a palette).
int32_t paletteSize(const qv_ColorPort* port) {
  // Depth 8 gives 256 and depth 1 gives 2. Callers take 0 as nothing to write and return without
  // reporting.
  if (port->depth <= 0 || port->depth >= kPaletteDepthLimit || port->colorPalette == nullptr) return 0;
  return int32_t{1} << port->depth;
}

// Doubles keep the fractions of blending and repeated averaging until the palette is written back.
struct FogColour {
  double r;
  double g;
  double b;
};

// Squared distance is enough, since the search only compares distances and looks for an exact 0.
double distance2(const FogColour& a, const FogColour& b) {
  const double dr = a.r - b.r;
  const double dg = a.g - b.g;
  const double db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// Works on the port it is given, current or not, and does not test its state. The palette writers
// call it after their copy, so with wholePalette 0 the caller's own first and last entries are
// replaced.
void qv_ApplyWholePaletteRule(qv_ColorPort* port) {
  if (port == nullptr || port->wholePalette != 0) return;
  const int32_t n = paletteSize(port);
  if (n == 0) return;
  qv_PaletteEntry& first = port->colorPalette[0];
  qv_PaletteEntry& last = port->colorPalette[n - 1];
  first.red = first.green = first.blue = 0;
  last.red = last.green = last.blue = 65535;
}

// Pointers are overwritten and nothing is freed, so tables the port still owns must be released
// beforehand. DaColorPort is not changed, even when this port is the current one.
void qv_InitColorPort(qv_ColorPort* port) {
  QV_BEGIN("qv_InitColorPort", );
  QV_REQUIRE_PTRS(, port);
  port->depth = 8;
  port->colorPalette = nullptr;
  port->redMask = 0x7C00;
  port->greenMask = 0x03E0;
  port->blueMask = 0x001F;
  port->wholePalette = 1;
  port->colorReductionMode = 0;
  port->lumSteps = 8;
  port->fogSteps = 0;
  std::memset(port->backColor, 0, sizeof port->backColor);
  if (qv_AppPrefs.clearClientPointers != 0) port->clientData = 0;
  port->spareFlag = 0;
  port->realTimeLumNFog = 0;
  port->lumNFogCacheDirty = 0;
  port->spareValue = -1;
  port->bytesPerPixel = 1;
  port->colorReductionBits = 12;
  port->lumShift = 0;
  port->fogShift = 0;
  std::memset(port->backColor16, 0, sizeof port->backColor16);
  port->lumNFogTabs = nullptr;
  port->colorReductionTab = nullptr;
  port->lumNFogCache = nullptr;
  port->lumNFogCacheTexID = nullptr;
  port->sparePointer = nullptr;
  port->ditherTab = nullptr;
  // These agree with the default masks: each channel is 5 bits wide, so the right shift is 16 - 5
  // = 11, and the lowest bits are 10, 5 and 0. A change to the masks has to be matched here.
  const int16_t shifts[6] = {11, 10, 11, 5, 11, 0};
  std::memcpy(port->channelShifts, shifts, sizeof shifts);
  port->channelBits[0] = port->channelBits[1] = port->channelBits[2] = 5;
  port->halfMask = 0x7BDF;
  port->splitMask = 0;
  port->packedGuardBits = 0;
  std::memset(port->topMasks, 0, sizeof port->topMasks);
  std::memset(port->topShifts, 0, sizeof port->topShifts);
  // 248 keeps a byte's top five bits and the shift by 3 brings them down to 0..31, so 255 becomes
  // 31.
  port->byteMask = 248;
  port->byteShift = 3;
  port->colorReductionProc = nullptr;
  port->state = kColorPortInitialised;
}

void qv_SetColorPort(qv_ColorPort* port) {
  QV_BEGIN("qv_SetColorPort", );
  QV_REQUIRE_PTRS(, port);
  // A port that fails this check leaves the previous current port in place.
  QV_REQUIRE(port->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  DaColorPort = port;
}

qv_ColorPort* qv_GetColorPort() {
  QV_BEGIN("qv_GetColorPort", nullptr);
  return currentPort();
}

void qv_SetColorPortColors(const qv_PaletteEntry* palette) {
  QV_BEGIN("qv_SetColorPortColors", );
  QV_REQUIRE_PTRS(, palette);
  qv_ColorPort* port = currentPort();
  if (port == nullptr) return;
  const int32_t n = paletteSize(port);
  if (n == 0) return;
  // The caller's array must hold all 2^depth entries, 256 at depth 8, and must not overlap the
  // port's palette.
  std::memcpy(port->colorPalette, palette, sizeof(qv_PaletteEntry) * static_cast<size_t>(n));
  qv_ApplyWholePaletteRule(port);
}

void qv_SetColorPortPalette(int16_t firstIndex, int16_t lastOffset, const qv_PaletteEntry* entries) {
  QV_BEGIN("qv_SetColorPortPalette", );
  QV_REQUIRE_PTRS(, entries);
  qv_ColorPort* port = currentPort();
  if (port == nullptr) return;
  const int32_t n = paletteSize(port);
  if (n == 0) return;
  // The caller keeps the range inside the palette; a range that is not is cut at its end rather than
  // written past it.
  if (firstIndex < 0 || lastOffset < 0 || firstIndex >= n) return;
  // lastOffset counts from firstIndex, so 0 copies one entry. At depth 8, firstIndex 250 with
  // lastOffset 9 asks for 10 entries and is cut to 6.
  int32_t count = lastOffset + 1;
  if (firstIndex + count > n) count = n - firstIndex;
  std::memcpy(port->colorPalette + firstIndex, entries, sizeof(qv_PaletteEntry) * static_cast<size_t>(count));
  qv_ApplyWholePaletteRule(port);
}

void qv_ClearColorPortColors() {
  QV_BEGIN("qv_ClearColorPortColors", );
  qv_ColorPort* port = currentPort();
  if (port == nullptr) return;
  const int32_t n = paletteSize(port);
  if (n == 0) return;
  std::memset(port->colorPalette, 0, sizeof(qv_PaletteEntry) * static_cast<size_t>(n));
  // With wholePalette 0 this turns the last entry white again after the clearing.
  qv_ApplyWholePaletteRule(port);
}

void qv_RealizeColorPort() {
  QV_BEGIN("qv_RealizeColorPort", );
  qv_ColorPort* port = currentPort();
  if (port == nullptr || port->depth != 8) return;
  // The rule comes first because the tables are derived from the palette, and the reduction table
  // is built before the luminosity-and-fog tables. A hook that is null skips its step.
  qv_ApplyWholePaletteRule(port);
  if (gSoftRendererHooks.buildColorReductionTab != nullptr) {
    QV_CALL(gSoftRendererHooks.buildColorReductionTab(port), );
  }
  if (gSoftRendererHooks.calcLumNFogs != nullptr) gSoftRendererHooks.calcLumNFogs(port);
}

// Collects every palette colour at every fog step, merges down to 256 and writes these back, so
// colours do not keep their old indices. Neither the wholePalette rule nor the derived tables are
// brought up to date here; qv_RealizeColorPort does both.
void qv_MakeFogPalette() {
  QV_BEGIN("qv_MakeFogPalette", );
  qv_ColorPort* port = currentPort();
  if (port == nullptr || port->depth != 8 || port->colorPalette == nullptr) return;
  // With 0 steps there are exactly 256 colours: nothing is merged and only the darkest one changes
  // place.
  const int32_t steps = port->fogSteps < 0 ? 0 : port->fogSteps;
  // The blend reaches the target at the last step only if fogShift is log2(fogSteps): 4 steps with
  // shift 2 give weights 0, 0.25, 0.5, 0.75 and 1.
  const double shift = 1.0 / static_cast<double>(int64_t{1} << port->fogShift);
  // A byte of 255 becomes 65280, so a white background blends to slightly less than the 65535 of a
  // full palette entry.
  const double target[3] = {port->backColor[0] * 256.0, port->backColor[1] * 256.0, port->backColor[2] * 256.0};

  std::vector<FogColour> colours;
  colours.reserve(static_cast<size_t>(steps + 1) * 256);
  for (int32_t j = 0; j <= steps; ++j) {
    for (int32_t c = 0; c < 256; ++c) {
      const qv_PaletteEntry& e = port->colorPalette[c];
      colours.push_back({e.red + (target[0] - e.red) * j * shift, e.green + (target[1] - e.green) * j * shift,
                         e.blue + (target[2] - e.blue) * j * shift});
    }
  }
  // Merge the closest pair (first found on ties; a pair at distance 0 ends the search) until 256 remain.
  while (colours.size() > 256) {
    // Each merge searches the pairs afresh and removes one colour; 4 fog steps start from 1280
    // colours and need 1024 merges. The negative best marks that no pair has been measured yet.
    size_t bestI = 0;
    size_t bestJ = 1;
    double best = -1.0;
    for (size_t i = 0; i < colours.size() && best != 0.0; ++i) {
      for (size_t j = i + 1; j < colours.size(); ++j) {
        const double d = distance2(colours[i], colours[j]);
        if (best < 0.0 || d < best) {
          best = d;
          bestI = i;
          bestJ = j;
          if (d == 0.0) break;
        }
      }
    }
    FogColour& a = colours[bestI];
    const FogColour& b = colours[bestJ];
    // A plain average: a colour that already stands for several others weighs no more than a
    // single one.
    a = {(a.r + b.r) / 2.0, (a.g + b.g) / 2.0, (a.b + b.b) / 2.0};
    // The last colour fills the gap. Because bestI is below bestJ, the merged colour is never the
    // one popped.
    colours[bestJ] = colours.back();
    colours.pop_back();
  }
  // The darkest colour goes last.
  size_t darkest = 0;
  double darkestLength = -1.0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const double l = colours[i].r * colours[i].r + colours[i].g * colours[i].g + colours[i].b * colours[i].b;
    if (darkestLength < 0.0 || l < darkestLength) {
      darkestLength = l;
      darkest = i;
    }
  }
  // Index 255 exists because the list starts with at least 256 colours and merging stops at 256.
  std::swap(colours[darkest], colours[255]);
  for (int32_t c = 0; c < 256; ++c) {
    // The casts drop the fraction, and the spare field keeps its value.
    port->colorPalette[c].red = static_cast<uint16_t>(colours[c].r);
    port->colorPalette[c].green = static_cast<uint16_t>(colours[c].g);
    port->colorPalette[c].blue = static_cast<uint16_t>(colours[c].b);
  }
}

// Only the highest run of set bits is measured; lower separate runs are ignored. For 0x03E0 the
// run's top is bit 9 and the scan stops at bit 4, giving width shift 16 - (9 - 4) = 11 and low bit
// 5.
int16_t qv_GetMaskShifts(uint16_t mask, int16_t* widthShift, int16_t* lowBit) {
  int16_t width = 16;
  int16_t low = 0;
  if (mask != 0) {
    int bit = 15;
    while (bit >= 0 && (mask & (1u << bit)) == 0) --bit;
    // For a run that reaches bit 0 the next scan ends at -1, which still gives the right width and
    // a low bit of 0.
    const int high = bit;
    while (bit >= 0 && (mask & (1u << bit)) != 0) --bit;
    width = static_cast<int16_t>(16 - (high - bit));
    low = static_cast<int16_t>(bit + 1);
  }
  if (widthShift != nullptr) *widthShift = width;
  if (lowBit != nullptr) *lowBit = low;
  return low;
}
