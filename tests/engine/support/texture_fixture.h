// A started engine with small texture and material tables, for the texture, sprite and material
// tests, and pictures to define textures from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "tests/doubles/game_doubles.h"

namespace texture_testing {

// An 8-bit picture with a palette of `colours` opaque entries.
struct Picture8 {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> pixels;
  std::vector<qvu_PaletteEntry> palette;

  Picture8(int32_t w, int32_t h, int colours = 256) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
    palette.resize(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
    for (int i = 0; i < colours; ++i) {
      palette[i] = qvu_PaletteEntry{static_cast<uint16_t>(i * 256), static_cast<uint16_t>(i * 128),
                                    static_cast<uint16_t>(i * 64), 0xFFFF};
    }
    colourCount = static_cast<int16_t>(colours);
  }
  uint8_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }

  int16_t colourCount;
};

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 16;
    qv_AppPrefs.maxMaterials = 32;
    qv_AppPrefs.rendererKind = rendererKind();
    // The test back end serves both kinds the texture code tells apart.
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    gErrorProc = nullptr;
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  // The kind the engine starts with; its back end is the test back end.
  virtual int16_t rendererKind() const { return qv_kRendererOpenGL; }

  // Defines an 8-bit texture in a claimed slot.
  bool define(int16_t id, Picture8& picture, const char* name, int16_t mode = qv_TexModeNormal) {
    return qv_DefineTexture(id, picture.pixels.data(), picture.width, picture.height, picture.width, 8,
                            picture.palette.data(), picture.colourCount, name, mode);
  }
  // Claims the lowest free slot and defines a small opaque 8-bit texture in it.
  int16_t newTexture(const char* name, int16_t mode = qv_TexModeNormal, int32_t size = 8) {
    int16_t id = qv_GetNewTexture();
    Picture8 picture(size, size, 4);
    if (id < 0 || !define(id, picture, name, mode)) return -1;
    return id;
  }
};

}  // namespace texture_testing
