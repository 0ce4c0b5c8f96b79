// The filter's set-up and its two line-1/z-buffer variants.
#include "engine/soft/soft_filter.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/pipeline.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_filter_common.h"
#include "engine/soft/soft_frame.h"

using soft_filter::SpanWriter;
using soft_filter::idUsable;
using soft_filter::valueOf;

// Turns the crossings of each screen line into the pairs that mark where the visible primitive
// changes. PhilterSpans picks a variant, reserves scratch tables from the work buffer and
// publishes the result in gSpanBuf. The buffer variants here pair crossings by id, draw each
// opaque run into a row of 1/z values and a row of ids, then scan the ids for changes; translucent
// runs are afterwards only tested against that row. The per-id table of open crossings is shared
// between lines and passes, so each completed pass must leave it cleared.
int32_t* gSpanOfCrossing = nullptr;
int32_t* gActiveSpans = nullptr;
int32_t* gActiveAlphaSpans = nullptr;

namespace {

const int32_t* workEnd() { return reinterpret_cast<const int32_t*>(gMainWorkEnd); }

// The 1/z row of line y: the line buffer (cleared from x0 on) or, in z-texel mode 2, the line's row of
// the full-frame buffer.
float* zRow(int32_t y, int32_t x0, int32_t width) {
  // The full-frame row is returned without clearing, so values already in it take part in this
  // line's depth test.
  if (gPipelineState.viewPort->pass == 2 && gZBuffZTexel != nullptr && y + 1 < gYBucketCap) {
    return gZBuffZTexel + static_cast<size_t>(y) * static_cast<size_t>(gZBuffZTexelWidth);
  }
  std::fill(gZBuffZTab + x0, gZBuffZTab + width, 0.0f);
  return gZBuffZTab;
}

// The run of crossing o to crossing c (columns o.x .. c.x - 1) into the line buffer under `id`.
void drawRun(const Crossing& o, const Crossing& c, int32_t id, float* z, int32_t width) {
  const int32_t n = c.x - o.x;
  if (n <= 0) return;
  const float dz = (c.ooz - o.ooz) / static_cast<float>(n);
  float v = o.ooz;
  const int32_t start = o.x;
  const int32_t stop = std::min<int32_t>(c.x, width);
  for (int32_t x = start; x < stop; ++x, v += dz) {
    // The strict test keeps the earlier run on equal 1/z. v also advances over columns left of the
    // screen: from x = -2 at 0.5 to x = 2 at 0.9 the step is 0.1, so column 0 is correctly tested
    // with 0.7.
    if (x >= 0 && v > z[x]) {
      z[x] = v;
      gZBuffIDTab[x] = id;
    }
  }
}

// Pairs the line's crossings through gIDtoSegStart and hands each closed run to `run`. `take` picks the
// crossings of this pass. Any crossing left open is forgotten at the line's end.
template <typename Take, typename Run>
const Crossing* pairLine(const Crossing* line, Take take, Run run) {
  int32_t open = 0;
  const Crossing* c = line;
  for (int32_t index = 0; c->id != -1; ++c, ++index) {
    const int32_t id = c->id;
    if (!idUsable(id) || !take(id)) continue;
    // Entries hold the crossing's index plus one, so that 0 can mean "no open crossing" even for
    // the first crossing of a line.
    const uint32_t o = gIDtoSegStart[id];
    if (o != 0) {
      if (!run(line[o - 1], *c, id)) return nullptr;
      gIDtoSegStart[id] = 0;
      --open;
    } else {
      gIDtoSegStart[id] = static_cast<uint32_t>(index + 1);
      ++open;
    }
  }
  // The table outlives the line. A leftover index would be paired with a crossing of the next line
  // and would point into the wrong array.
  if (open != 0) {
    for (const Crossing* k = line; k != c; ++k) {
      if (idUsable(k->id)) gIDtoSegStart[k->id] = 0;
    }
  }
  return c;
}

void bufferVariant(const int32_t* cross, int32_t** out, bool withAlpha) {
  const int32_t width = gPipelineState.width;
  const int32_t height = gPipelineState.height;
  SpanWriter w{*out, workEnd()};
  const auto* line = reinterpret_cast<const Crossing*>(cross);
  auto opaque = [&](int32_t id) { return !withAlpha || gIDtoAlphaFlagTab[id] == 0; };
  auto alpha = [&](int32_t id) { return gIDtoAlphaFlagTab[id] != 0; };
  for (int32_t y = 0; y < height; ++y) {
    if (line->id == -1) {
      if (!w.word(kSpanLineEnd)) return;
      ++line;
      continue;
    }
    // Crossings arrive sorted by column, so nothing is drawn left of the first one. Clearing and
    // scanning both start here, and older ids further left are never read.
    const int32_t x0 = std::clamp<int32_t>(line->x, 0, width);
    std::fill(gZBuffIDTab + x0, gZBuffIDTab + width, 0);
    float* z = zRow(y, x0, width);
    const Crossing* end = pairLine(line, opaque, [&](const Crossing& o, const Crossing& c, int32_t id) {
      drawRun(o, c, id, z, width);
      return true;
    });
    // Id 0 stands for the background. With width 8, x0 = 2 and id 5 in columns 2 to 4, the scan
    // writes a pair at 2 with the value of id 5 and one at 5 with the background value.
    int32_t current = 0;
    for (int32_t x = x0; x < width; ++x) {
      if (gZBuffIDTab[x] == current) continue;
      current = gZBuffIDTab[x];
      if (!w.pair(x, valueOf(current))) return;
    }
    // A primitive that reaches the right edge has no later column to show its end, so its run is
    // closed at width.
    if (current != 0 && !w.pair(width, valueOf(0))) return;
    // These pairs follow all opaque pairs of the line, so columns are not ascending across the
    // whole line. The 1/z row is only read, hence translucent runs do not hide one another.
    if (withAlpha) {
      // Translucent runs against the finished 1/z row: pairs where their visible pieces start and end.
      end = pairLine(line, alpha, [&](const Crossing& o, const Crossing& c, int32_t id) {
        const int32_t n = c.x - o.x;
        if (n <= 0) return true;
        const float dz = (c.ooz - o.ooz) / static_cast<float>(n);
        float v = o.ooz;
        bool visible = false;
        const int32_t value = valueOf(id);
        for (int32_t x = o.x; x < c.x && x < width; ++x, v += dz) {
          const bool now = x >= 0 && v > z[x];
          if (now != visible) {
            visible = now;
            if (!w.pair(x, value)) return false;
          }
        }
        // A piece still visible when the loop ends has no closing pair yet; a hidden one was
        // already closed where it went behind.
        return !visible || w.pair(c.x, value);
      });
      if (end == nullptr) return;
    }
    if (!w.word(kSpanLineEnd)) return;
    // Both passes stop at the same terminator, so the next line starts one crossing behind it.
    line = end + 1;
    *out = w.out;
    if (!CheckWorkBufferTag()) return;
  }
  *out = w.out;
}

}  // namespace

void PhilterZ_PreciseBuffer(const int32_t* cross, int32_t** out) {
  QV_TRACE("PhilterZ_PreciseBuffer");
  bufferVariant(cross, out, false);
}

void PhilterZ_PreciseBuffer_wAlpha(const int32_t* cross, int32_t** out) {
  QV_TRACE("PhilterZ_PreciseBuffer_wAlpha");
  bufferVariant(cross, out, true);
}

void PhilterSpans() {
  QV_TRACE("PhilterSpans");
  const qv_ViewPort* vp = gPipelineState.viewPort;
  QV_REQUIRE_PTRS(, vp);
  const int16_t mode = vp->passMode;
  const int16_t zTexelMode = vp->pass;
  const bool alphaSwitch = gAlphaPrimCount > 0;
  QV_REQUIRE_INT(mode >= 0 && mode <= 2, qv_illegalViewPortVisibilityMode, mode, );
  enum class Variant { ssl, sslAlpha, buffer, bufferAlpha } variant;
  if (mode == 0) {
    variant = alphaSwitch ? Variant::sslAlpha : Variant::ssl;
  } else if (zTexelMode == 1) {
    variant = Variant::ssl;
  } else {
    variant = alphaSwitch ? Variant::bufferAlpha : Variant::buffer;
  }
  const bool ssl = variant == Variant::ssl || variant == Variant::sslAlpha;

  // Scratch tables.
  SpanRecord* records = nullptr;
  // The pointers stay null when mode 1 runs a buffer variant, which reads none of these tables.
  gSpanOfCrossing = gActiveSpans = gActiveAlphaSpans = nullptr;
  if (ssl || mode == 0 || mode == 2) {
    const size_t spans = static_cast<size_t>(gMaxLineSpans);
    records = reinterpret_cast<SpanRecord*>(qv_SoftTake(spans * sizeof(SpanRecord)));
    if (records == nullptr) return;
    qv_SoftAlignCursor();
    gSpanOfCrossing = reinterpret_cast<int32_t*>(qv_SoftTake(spans * 8));
    if (gSpanOfCrossing == nullptr) return;
    qv_SoftAlignCursor();
    gActiveSpans = reinterpret_cast<int32_t*>(qv_SoftTake(spans * 8));
    if (gActiveSpans == nullptr) return;
    // One block serves both lists. With spans = 18 it has 144 bytes: entries 0 to 17 for opaque
    // spans and 18 to 35 for translucent ones.
    gActiveAlphaSpans = gActiveSpans + spans;
    qv_SoftAlignCursor();
  }
  const uint8_t* mark = gMainWorkTag != nullptr ? gMainWorkTag : gMainWorkLimit;
  QV_REQUIRE(gWorkCursor < mark, qv_MainWorkBufferOverflow, );

  // Writing in place works for plain SSL because a crossing yields at most one pair and is read
  // before that pair is written.
  int32_t* out = variant == Variant::ssl ? gCrossBufStart : reinterpret_cast<int32_t*>(gWorkCursor);
  gSpanBuf = out;
  switch (variant) {
    case Variant::ssl:
      PhilterZ_PreciseSSL(gCrossBufStart, &out, records);
      break;
    case Variant::sslAlpha:
      PhilterZ_PreciseSSL_wAlpha(gCrossBufStart, &out, records);
      break;
    case Variant::buffer:
      PhilterZ_PreciseBuffer(gCrossBufStart, &out);
      break;
    case Variant::bufferAlpha:
      PhilterZ_PreciseBuffer_wAlpha(gCrossBufStart, &out);
      break;
  }
  QV_RETURN_IF_ERROR();
  gSpanBufBytes = static_cast<int32_t>(reinterpret_cast<uint8_t*>(out) - reinterpret_cast<uint8_t*>(gSpanBuf));
  gPrivateStatistics.level[2] = gSpanBufBytes;
  // In-place output ends below the scratch tables, so the cursor must not move back to it; only
  // output written behind the tables advances the cursor.
  if (reinterpret_cast<uint8_t*>(out) > gWorkCursor) gWorkCursor = reinterpret_cast<uint8_t*>(out);
  qv_SoftAlignCursor();
}
