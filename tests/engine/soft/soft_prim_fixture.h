// Textured-primitive tests of the software rasterizer: the scene fixture (engine kind 1, 64 x 48 view
// port) with a colour port of 8 light and 4 fog levels, a hand-made display node (triangle, polygon or
// sprite) as non-flat primitive 16 over a run list or pair list in the work buffer, textures defined
// through the software back end, and a recorder of the span loops chosen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_texture.h"
#include "engine/soft/soft_texture_plot.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loop_common.h"
#include "tests/engine/support/soft_scene.h"

namespace soft_prim_testing {

struct Plotted {
  std::string loop;
  int32_t id;
};
inline std::vector<Plotted>& plotted() {
  static std::vector<Plotted> calls;
  return calls;
}
inline void recordLoop(const char* loop, int32_t id) { plotted().push_back(Plotted{loop, id}); }

enum class Form { Triangle, Polygon, Sprite };

class PrimTest : public soft_testing::SoftSceneTest {
 protected:
  virtual bool realTimeCache() const { return false; }
  void adjustPrefs(qv_AppPrefsRecord& prefs) const override {
    prefs.maxTextures = 128;
    prefs.maxMaterials = 128;
  }

  void SetUp() override {
    SoftSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // A port with light and fog rows.
    ASSERT_TRUE(qv_Soft_ReleaseColorPort(&colorPort_));
    ASSERT_TRUE(soft_testing::newPort565(&colorPort_, 4, realTimeCache()));
    if (colorPort_.lumNFogCacheTexID != nullptr) {
      for (int32_t r = 0; r < 9 * 5; ++r) colorPort_.lumNFogCacheTexID[r] = -1;
    }
    plotted().clear();
    gSoftLoopRecorder = recordLoop;
    gSoftFogOn = 0;
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    gSpanDestRowBytes = viewWidth() * 2;
    gPipelineState.viewPort = &viewPort_;
    gPipelineState.depthScale = 1.0f;
    viewPort_.pass = kRenderPassSingle;
    gWorkCursor = gMainWorkBuffer + 256;
    dots_[0] = qv_ProjectedDot{10, 10, 100, 0.01f};
    dots_[1] = qv_ProjectedDot{40, 10, 100, 0.01f};
    dots_[2] = qv_ProjectedDot{10, 40, 100, 0.01f};
    dots_[3] = qv_ProjectedDot{40, 40, 100, 0.01f};
    SetupBlendGlobals16();
  }
  void TearDown() override {
    gSoftLoopRecorder = nullptr;
    gSpanDestBase = nullptr;
    gErrorProc = nullptr;
    SoftSceneTest::TearDown();
  }

  // An 8-bit texture of w x h texels of index 1 in `mode` (colours white, grey, red, blue; the
  // alpha of every colour given), or a 16- or 32-bit one.
  int16_t texture(int16_t depth, int16_t mode, bool sprite = false, uint16_t alpha = 0xFFFF, int32_t w = 8,
                  int32_t h = 8) {
    const int16_t id = qv_GetNewTexture();
    EXPECT_GE(id, 0);
    bitmaps_.emplace_back(static_cast<size_t>(w) * h * (depth / 8), depth == 8 ? 1 : 0x42);
    palettes_.push_back({{0xFFFF, 0xFFFF, 0xFFFF, alpha},
                         {0x8000, 0x8000, 0x8000, alpha},
                         {0xFFFF, 0, 0, alpha},
                         {0, 0, 0xFFFF, alpha}});
    qv_TextureInfo info{};
    info.bitmap = bitmaps_.back().data();
    info.width = w;
    info.height = h;
    info.rowBytes = w * (depth / 8);
    info.depth = depth;
    info.palette = depth == 8 ? palettes_.back().data() : nullptr;
    info.colorCount = depth == 8 ? 4 : 0;
    info.mode = mode;
    info.sprite = sprite ? 1 : 0;
    info.transparentValue = -1;
    EXPECT_TRUE(qv_Soft_DefineTexture_LL(id, &info)) << gErrorCode;
    return id;
  }

  // Material m over a texture (emission alpha 200: the alpha light).
  int32_t materialFor(int16_t texture, int16_t secondary = -1, int16_t secondaryMode = 100) {
    const int32_t m = nextMaterial_++;
    material(m, 255, 255, 255, 200, texture);
    gMaterialTab[m].texture = texture;
    gMaterialTab[m].envMapTexture = secondary;
    gMaterialTab[m].envMapMode = secondaryMode;
    return m;
  }

  // Non-flat primitive 16: the node of `form` over material m (fade in the material word's high byte),
  // light bytes (every vertex's for a smooth node), the Gouraud flag, and its list (a pair list for a
  // translucent primitive).
  void primitive(Form form, int32_t m, bool alpha = false, bool gouraud = false, uint8_t light = 127,
                 uint8_t fade = 0) {
    const int32_t word = m | (static_cast<int32_t>(fade) << 24);
    switch (form) {
      case Form::Triangle: prims_ = {qv_TexTri, 3, word, 0, 256, 0, 0, 0, 256, 0, 1, 2, -1, -2}; break;
      case Form::Polygon: prims_ = {qv_TexPoly, 4, word, 0, 256, 0, 0, 0, 256, 0, 1, 2, 0, 1, 3, 2, -1, -2}; break;
      case Form::Sprite: {
        const float size = 20.0f;
        qv_Prim w;
        std::memcpy(&w, &size, 4);
        prims_ = {qv_Sprite, 1, word, w, w, 0, -1, -2};
        break;
      }
    }
    std::memset(node_, 0, sizeof node_);
    auto* head = reinterpret_cast<qv_ProcUniPrim*>(node_);
    head->link.tag = kProcTagPrim;
    head->prim = prims_.data();
    head->projDots = dots_;
    head->flags = gouraud ? kProcPrimSmooth : 0;
    head->depth = 0.5f;
    if (gouraud) {
      for (int i = 0; i < 3; ++i) {
        qv_EnvVertex* v = qv_ProcPrimVertex(head, i);
        v->color[0] = v->color[1] = v->color[2] = light;
        v->envU = 65536 * i;
        v->envV = 0;
      }
    } else {
      uint8_t* c = qv_ProcPrimColor(head);
      c[0] = c[1] = c[2] = light;
    }
    if (form == Form::Sprite) {
      auto* sprite = reinterpret_cast<qv_ProcSprite*>(node_);
      sprite->width = 20.0f;
      sprite->height = 20.0f;
    }
    install(16, head, alpha);
  }

  // Makes `node` non-flat primitive `id` with a list of one run (or one pair) on line 5.
  void install(int32_t id, qv_ProcUniPrim* node, bool alpha) {
    gNonFlatIDtoProcPrimPtr[id] = node;
    gNonFlatIDtoAlphaFlagTab[id] = alpha ? 1 : 0;
    auto* list = reinterpret_cast<TexSegment*>(gMainWorkBuffer + 64 + 64 * (id - 16));
    if (alpha) {
      list[0] = TexSegment{5, 12, 0};
      list[1] = TexSegment{5, 22, 0};
      list[2] = list[3] = TexSegment{-1, 0, 0};
    } else {
      list[0] = TexSegment{5, 12, 10};
      list[1] = TexSegment{-1, 0, 0};
    }
    auto* group = reinterpret_cast<TexSegGroup*>(gTexIDtoTexSegGroupTab) + id;
    group->first = group->cursor = qv_SoftOffset(list);
  }
  qv_ProcUniPrim* node() { return reinterpret_cast<qv_ProcUniPrim*>(node_); }

  // Plots primitive 16; the loops chosen.
  std::vector<std::string> plot(int32_t id = 16) {
    plotted().clear();
    PlotTexture16bitDest(id);
    std::vector<std::string> loops;
    for (const Plotted& p : plotted()) loops.push_back(p.loop);
    return loops;
  }

  alignas(16) uint8_t node_[128] = {};
  std::vector<qv_Prim> prims_;
  qv_ProjectedDot dots_[4] = {};
  int32_t nextMaterial_ = 1;
};

}  // namespace soft_prim_testing
