// What the span filters share: the output writer with its room check and the counting rule.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/soft/soft_work_buffers.h"

namespace soft_filter {

// Writes pairs and words up to the work buffer's end (402 past it) and counts textured values.
struct SpanWriter {
  int32_t* out;
  const int32_t* end;
  int32_t* lastPair = nullptr;

  bool word(int32_t w) {
    if (out >= end) return qv_Error(qv_MainWorkBufferOverflow);
    *out++ = w;
    return true;
  }
  bool pair(int32_t x, int32_t v) {
    if (end - out < 2) return qv_Error(qv_MainWorkBufferOverflow);
    count(v);
    lastPair = out;
    out[0] = x;
    out[1] = v;
    out += 2;
    return true;
  }
  static void count(int32_t v) {
    if (v < kFirstTexturedValue) return;
    const int32_t id = v - 0x40000000;
    if (id < qv_AppPrefs.maxProjPrims) ++gTexIDtoTexSegCntTab[id];
  }
};

// The span value of a primitive id.
inline int32_t valueOf(int32_t id) { return gIDtoComplexIDnPixelTab[id]; }

// A usable id: inside the per-id tables.
inline bool idUsable(int32_t id) { return id > 0 && id < qv_AppPrefs.maxProjPrims; }

}  // namespace soft_filter
