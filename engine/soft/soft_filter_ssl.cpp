// The filter's sorted-span-list variants: per line, the crossings paired into spans and swept in order
// of column, the front span decided by comparing 1/z ranges (and, where they overlap, the 1/z at the
// middle of the common columns). Work per crossing only.
#include <cstring>

#include "engine/scene/pipeline.h"
#include "engine/soft/soft_filter.h"
#include "engine/soft/soft_filter_common.h"
#include "engine/soft/soft_frame.h"

using soft_filter::SpanWriter;
using soft_filter::idUsable;
using soft_filter::valueOf;

namespace {

// Sweeps each line from crossing to crossing and writes a pair whenever the front span changes,
// without touching single columns. pairSpans first joins the crossings of a line into records,
// then sslVariant visits them in order: the first visit to a record activates its span, the second
// removes it. inFront decides which active span is nearest, a larger 1/z being nearer, and
// newFront searches again when the front span ends. The active lists and the crossing-to-record
// table are scratch set up by PhilterSpans, which must therefore run first.
float zAt(const SpanRecord& s, float x) {
  if (s.x1 == s.x0) return s.z0;
  const float slope = (s.z1 - s.z0) / (s.x1 - s.x0);
  return s.z0 + (x - s.x0) * slope;
}

// Span n in front of span f.
bool inFront(const SpanRecord& n, const SpanRecord& f) {
  // Separate ranges settle the order without interpolation. Ranges that merely touch go on to the
  // tests below.
  if (n.zMin > f.zMax) return true;
  if (n.zMax < f.zMin) return false;
  // The spans share just this one column, so their end values are compared directly.
  if (f.x1 == n.x0) return n.z0 > f.z1;
  const float lo = n.x0 > f.x0 ? n.x0 : f.x0;
  const float hi = n.x1 < f.x1 ? n.x1 : f.x1;
  // Example: n runs over columns 10 to 30 with 1/z 0.2 to 0.6, f over 0 to 20 with 0.5 to 0.3. The
  // common middle is 15, where n has 0.3 and f 0.35, so n stays behind.
  const float xm = (lo + hi) * 0.5f;
  return zAt(n, xm) > zAt(f, xm);
}

// Pairs the line's crossings into records; gSpanOfCrossing[j] is crossing j's record (-1 unpaired).
// Returns the record count and sets *count to the line's crossing count.
int32_t pairSpans(const Crossing* line, SpanRecord* records, int32_t* count) {
  int32_t made = 0;
  int32_t j = 0;
  for (; line[j].id != -1; ++j) {
    gSpanOfCrossing[j] = -1;
    const int32_t id = line[j].id;
    if (!idUsable(id)) continue;
    // Between the two crossings of a span this table holds the index of the first one. It must be
    // -1 for unpaired ids when a line starts.
    const int32_t o = gIDtoSpanNbr[id];
    if (o == -1) {
      gIDtoSpanNbr[id] = j;
      continue;
    }
    SpanRecord& r = records[made];
    const Crossing& a = line[o];
    const Crossing& b = line[j];
    r.id = static_cast<int16_t>(id);
    r.active = -1;
    r.x0 = static_cast<float>(a.x);
    r.x1 = static_cast<float>(b.x);
    r.z0 = a.ooz;
    r.z1 = b.ooz;
    r.zMax = a.ooz > b.ooz ? a.ooz : b.ooz;
    r.zMin = a.ooz > b.ooz ? b.ooz : a.ooz;
    r.visible = 0;
    r.alpha = gIDtoAlphaFlagTab[id] != 0 ? 1 : 0;
    // Both crossings lead to the same record; the sweep tells opening from closing by whether the
    // record is active.
    gSpanOfCrossing[o] = gSpanOfCrossing[j] = made++;
    gIDtoSpanNbr[id] = -1;
  }
  // A crossing left without partner is forgotten.
  for (int32_t k = 0; k < j; ++k) {
    if (gSpanOfCrossing[k] == -1 && idUsable(line[k].id)) gIDtoSpanNbr[line[k].id] = -1;
  }
  *count = j;
  return made;
}

// An active list: entries are record indices, each record knows its place.
struct ActiveList {
  int32_t* items;
  int32_t count = 0;
  void add(SpanRecord* records, int32_t s) {
    records[s].active = count;
    items[count++] = s;
  }
  // Fills the gap with the last entry, so removal takes constant time but does not keep the order:
  // removing 4 from 4, 7, 9 leaves 9, 7.
  void remove(SpanRecord* records, int32_t s) {
    const int32_t at = records[s].active;
    const int32_t last = items[--count];
    items[at] = last;
    records[last].active = at;
    // Must come last: when s is itself the last entry, the line above has just given it a place
    // again.
    records[s].active = -1;
  }
};

// The front after span `gone` left the opaque list: the survivor of the candidates, or -1.
int32_t newFront(const SpanRecord* records, const ActiveList& active) {
  if (active.count == 0) return -1;
  int32_t front = active.items[0];
  for (int32_t k = 1; k < active.count; ++k) {
    if (inFront(records[active.items[k]], records[front])) front = active.items[k];
  }
  return front;
}

void sslVariant(const int32_t* cross, int32_t** out, SpanRecord* records, bool withAlpha) {
  const int32_t height = gPipelineState.height;
  SpanWriter w{*out, reinterpret_cast<const int32_t*>(gMainWorkEnd)};
  const auto* line = reinterpret_cast<const Crossing*>(cross);
  for (int32_t y = 0; y < height; ++y) {
    int32_t count = 0;
    pairSpans(line, records, &count);
    // Taken before any pair is written, since the output may overwrite this line, its terminator
    // included.
    const Crossing* next = line + count + 1;
    ActiveList active{gActiveSpans};
    ActiveList alphas{gActiveAlphaSpans};
    int32_t front = -1;
    int32_t lastX = -1;
    w.lastPair = nullptr;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t s = gSpanOfCrossing[j];
      if (s < 0) continue;
      const int32_t x = line[j].x;
      SpanRecord& span = records[s];
      // Without withAlpha, translucent spans fall through and compete for the front like opaque
      // ones.
      if (withAlpha && span.alpha) {
        if (span.active == -1) {
          alphas.add(records, s);
          span.visible = front < 0 || inFront(span, records[front]);
          if (span.visible && !w.pair(x, valueOf(span.id))) return;
        } else {
          alphas.remove(records, s);
          if (span.visible && !w.pair(x, valueOf(span.id))) return;
        }
        // The last pair may now belong to a translucent span. Resetting lastX makes the next front
        // change append a pair, even in the same column, instead of overwriting that one.
        lastX = -1;
        continue;
      }
      bool changed = false;
      if (span.active == -1) {
        active.add(records, s);
        if (front < 0 || inFront(span, records[front])) {
          front = s;
          changed = true;
        }
      } else {
        active.remove(records, s);
        // Removing a span that was not in front changes nothing visible, so no search is needed.
        if (s == front) {
          front = newFront(records, active);
          changed = true;
        }
      }
      if (!changed) continue;
      if (withAlpha) {
        // Translucent visibility is measured against the front, so each new front can show or hide
        // active translucent spans; each flip writes a pair.
        for (int32_t k = 0; k < alphas.count; ++k) {
          SpanRecord& a = records[alphas.items[k]];
          const uint8_t visible = front < 0 || inFront(a, records[front]);
          if (visible == a.visible) continue;
          a.visible = visible;
          if (!w.pair(x, valueOf(a.id))) return;
          lastX = -1;
        }
      }
      const int32_t value = valueOf(front < 0 ? 0 : records[front].id);
      // Avoids runs of zero width. If one span ends at column 40 and another opens there, the
      // background pair written first simply takes the new span's value. The replaced value keeps
      // its count, so a count can exceed the pairs left in the buffer.
      if (x == lastX && w.lastPair != nullptr) {
        SpanWriter::count(value);
        w.lastPair[1] = value;
      } else {
        if (!w.pair(x, value)) return;
        lastX = x;
      }
    }
    if (withAlpha && alphas.count != 0) {
      qv_ErrorInt(qv_PhilterWAlphaError, y);
      return;
    }
    if (!w.word(kSpanLineEnd)) return;
    line = next;
    *out = w.out;
    if (!CheckWorkBufferTag()) return;
  }
  *out = w.out;
}

}  // namespace

void PhilterZ_PreciseSSL(const int32_t* cross, int32_t** out, SpanRecord* records) {
  QV_TRACE("PhilterZ_PreciseSSL");
  QV_REQUIRE_PTRS(, cross, out, records);
  sslVariant(cross, out, records, false);
}

void PhilterZ_PreciseSSL_wAlpha(const int32_t* cross, int32_t** out, SpanRecord* records) {
  QV_TRACE("PhilterZ_PreciseSSL_wAlpha");
  QV_REQUIRE_PTRS(, cross, out, records);
  // One crossing can yield several pairs here, so output placed over the input could destroy
  // crossings not yet read.
  QV_REQUIRE(reinterpret_cast<const uint8_t*>(cross) < reinterpret_cast<const uint8_t*>(*out),
             qv_illegalPhilterAlphaInAndOutPtrs, );
  sslVariant(cross, out, records, true);
}
