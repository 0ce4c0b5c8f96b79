// Edge blur of 16-bit images and the flat-fill stage of the frame.
#include <cstring>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_fill.h"
#include "engine/soft/soft_fill_runs.h"
#include "engine/soft/soft_frame.h"

using soft_fill::live;

namespace {

// Paints the frame's runs into the destination image and, for 16-bit ports with edge blur on,
// softens the borders between them. DrawFlatShadedViewPortAndAntiAlias takes the screen lock,
// picks the fill by depth and then blurs in two passes, first along each line and then between
// neighbouring lines. Both passes read gDeltaBuf, where a line is pairs of start column and value
// closed by one negative number, and a run reaches to the next pair's column. They change pixels
// already drawn, so the fill has to come first.
struct Masks {
  uint32_t m[3];
};

Masks portMasks() {
  const qv_ColorPort* port = DaColorPort;
  if (port == nullptr) return Masks{{0x7C00, 0x03E0, 0x001F}};
  return Masks{{port->redMask, port->greenMask, port->blueMask}};
}

// a and b blended 3 : 1 toward a and toward b, channel by channel.
inline void blend(uint16_t* a, uint16_t* b, const Masks& masks) {
  // Collected here and stored only after the loop, since each result needs the other pixel's old
  // value. With 31 and 0 in the blue field the results are 93 >> 2 = 23 and 31 >> 2 = 7.
  uint32_t na = 0, nb = 0;
  for (const uint32_t m : masks.m) {
    const uint32_t ca = *a & m, cb = *b & m;
    na |= ((3 * ca + cb) >> 2) & m;
    nb |= ((3 * cb + ca) >> 2) & m;
  }
  *a = static_cast<uint16_t>(na);
  *b = static_cast<uint16_t>(nb);
}

}  // namespace

void EdgeBlurBoundaries16(const int32_t* delta, uint8_t* image, int32_t lines, int32_t width, int32_t pitch) {
  QV_TRACE("EdgeBlurBoundaries16");
  QV_REQUIRE_PTRS(, delta, image);
  const Masks masks = portMasks();
  const int32_t* p = delta;
  for (int32_t y = 0; y < lines; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image + static_cast<intptr_t>(y) * pitch);
    p = live(p);
    if (p[0] >= 0) {
      int32_t x = p[0], v = p[1];
      for (p = live(p + 2); p[0] >= 0; p = live(p + 2)) {
        const int32_t nx = p[0], nv = p[1];
        // Blends the last pixel of one run with the first of the next. The test nx > x keeps nx -
        // 1 from falling below 0 and passes over empty runs.
        if (v != kNoDrawValue && nx > x && v != nv && nx != width && nx < width) blend(&row[nx - 1], &row[nx], masks);
        x = nx;
        v = nv;
      }
    }
    ++p;
  }
}

void BlendRowPair16(const int32_t* runs, uint8_t* row, int32_t pitch) {
  const Masks masks = portMasks();
  auto* upper = reinterpret_cast<uint16_t*>(row);
  auto* lower = reinterpret_cast<uint16_t*>(row + pitch);
  for (const int32_t* r = runs; r[0] >= 0; r += 2) {
    const int32_t x0 = r[0], x1 = r[2];
    // The last pair is followed by the closing -1, so its run has no right end and is left as it
    // is.
    if (r[1] == kNoDrawValue || x1 < 0 || x1 <= x0) continue;
    for (int32_t x = x0; x < x1; ++x) blend(&upper[x], &lower[x], masks);
  }
}

// Walks both lists together and notes where the two lines' values differ, with kNoDrawValue where
// they agree. It stops after the lower line's last boundary, or when only the pair kept for the
// closing -1 is left.
void MergeBlurLines(const int32_t* upper, const int32_t* lower, int32_t* out, int32_t capacityPairs) {
  const int32_t background = 0;  // both lines open with the same (background) value
  int32_t up = background, low = background;
  bool first = true;
  int32_t last = 0;
  int32_t* o = out;
  const int32_t* u = live(upper);
  const int32_t* l = live(lower);
  // Boundaries in increasing x, the lower line's first at equal x; one run per boundary column.
  while (l[0] >= 0 && o - out < 2 * (capacityPairs - 1)) {
    // Take upper (0,5) (10,7) (20,5) and lower (0,5) (12,7) (20,5). At 10 the values are 7 and 5,
    // so a run of 5 opens; at 12 both are 7, so it ends. BlendRowPair16 then blends columns 10 and
    // 11 only.
    const int32_t x = (u[0] >= 0 && u[0] < l[0]) ? u[0] : l[0];
    while (l[0] == x) {
      low = l[1];
      l = live(l + 2);
    }
    while (u[0] >= 0 && u[0] == x) {
      up = u[1];
      u = live(u + 2);
    }
    const int32_t value = up == low ? kNoDrawValue : low;
    if (first || value != last) {
      if (!first && o[-2] == x) {
        o[-1] = value;
      } else {
        o[0] = x;
        o[1] = value;
        o += 2;
      }
      last = value;
      first = false;
    }
  }
  *o = -1;
}

void DrawFlatShadedViewPortAndAntiAlias(qv_ViewPort* vp) {
  QV_TRACE("DrawFlatShadedViewPortAndAntiAlias");
  QV_REQUIRE_PTRS(, vp);
  QV_REQUIRE(vp->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  if (vp->active == 0) return;
  QV_REQUIRE(vp->world != nullptr, qv_MissingWorld, );
  if (vp->world->active == 0) return;
  const qv_ColorPort* port = DaColorPort;
  QV_REQUIRE(port != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE_PTRS(, gDeltaBuf, gSpanDestBase);
  // Taken after the last check that returns early, so no way out leaves the lock held.
  qv_CallVRAMAccessProc(1);
  const int32_t skip = (vp->backColor[3] != 0 && vp->passMode != 2) ? 0x0FFFFFFF : 0;
  const int32_t lines = gPipelineState.height;
  const int32_t width = gPipelineState.width;
  const int32_t pitch = gSpanDestRowBytes;
  switch (port->depth) {
    case 1:
      if (port->ditherTab != nullptr) PlotFilledScreen1(gDeltaBuf, gSpanDestBase, lines, pitch, port->ditherTab);
      break;
    case 2:
      if (port->ditherTab != nullptr) PlotFilledScreen2(gDeltaBuf, gSpanDestBase, lines, pitch, port->ditherTab);
      break;
    case 8:
      if (vp->flatFillMode != 0) {
        PlotFilledScreen8Dithered(gDeltaBuf, gSpanDestBase, lines, pitch);
      } else {
        PlotFilledScreen8(gDeltaBuf, gSpanDestBase, lines, pitch);
      }
      break;
    case 16:
      PlotFilledScreen16(gDeltaBuf, gSpanDestBase, lines, pitch, skip);
      break;
    default:
      break;
  }
  if (vp->edgeBlur != 0 && port->depth == 16) {
    QV_TRACE("EdgeBlur16");
    EdgeBlurBoundaries16(gDeltaBuf, gSpanDestBase, lines, width, pitch);
    const int32_t* upper = gDeltaBuf;
    for (int32_t y = 0; y + 1 < lines && gErrorCode == 0; ++y) {
      const int32_t* lower = soft_fill::skipLines(upper, 1);
      MergeBlurLines(upper, lower, gEdgeBlurLineBuff, gXBucketCap);
      BlendRowPair16(gEdgeBlurLineBuff, gSpanDestBase + static_cast<intptr_t>(y) * pitch, pitch);
      upper = lower;
    }
  }
  qv_RecallVRAMAccessProc();
  qv_ProcessPrivateStatistics();
}
