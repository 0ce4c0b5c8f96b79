// Unit tests of the software rasterizer's stages: the scene fixture (engine kind 1, 64 x 48 view
// port) with the frame prepared as the render entry prepares it, and readers of the X buckets and of
// span-buffer lines.
#pragma once

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_frame_setup.h"
#include "engine/soft/soft_work_buffers.h"
#include "tests/engine/support/soft_scene.h"

namespace soft_raster_test {

struct Entry {
  int32_t line;
  int32_t id;
  float ooz;
};

class RasterTest : public soft_testing::SoftSceneTest {
 protected:
  void SetUp() override {
    SoftSceneTest::SetUp();
    if (HasFatalFailure()) return;
    startFrame();
  }
  // What the render entry does before the mesh entry runs.
  void startFrame() {
    ASSERT_TRUE(qv_Soft_CheckViewPortChanged(&viewPort_));
    qv_SetViewPortGlobals(&viewPort_);
    ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  }
  // The entries of column x's X bucket, in list order.
  static std::vector<Entry> column(int32_t x) {
    std::vector<Entry> out;
    for (uint32_t at = gXBucketTab[x]; at != kSoftNoEntry; at = qv_SoftEntry(at)->next) {
      const XBucketEntry* e = qv_SoftEntry(at);
      out.push_back(Entry{e->key >> 16, e->key & 0xFFFF, e->ooz});
    }
    return out;
  }
  // Columns holding an entry of `line`, with repeats, from left to right.
  static std::vector<int32_t> columnsOfLine(int32_t line) {
    std::vector<int32_t> out;
    for (int32_t x = 0; x <= gPipelineState.width; ++x) {
      for (const Entry& e : column(x)) {
        if (e.line == line) out.push_back(x);
      }
    }
    return out;
  }
  static size_t entryCount() {
    size_t n = 0;
    for (int32_t x = 0; x <= gPipelineState.width; ++x) n += column(x).size();
    return n;
  }
};

// Line y of a buffer of -1-ended lines (span or delta buffer), as words.
inline std::vector<int32_t> lineOf(const int32_t* buffer, int32_t y) {
  const int32_t* p = buffer;
  for (int32_t i = 0; i < y; ++i) {
    while (*p != -1) p += 2;
    ++p;
  }
  std::vector<int32_t> out;
  while (*p != -1) {
    out.push_back(p[0]);
    out.push_back(p[1]);
    p += 2;
  }
  return out;
}

}  // namespace soft_raster_test
