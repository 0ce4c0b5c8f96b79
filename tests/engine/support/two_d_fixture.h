// A started engine for the 2D layer's tests (overlays, pictures, text ports): the test back end in the
// place of the renderer kind chosen, a created 16-bit colour port, a recording error procedure and a
// few textures of known sizes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "tests/engine/support/texture_fixture.h"

namespace two_d_test {

struct Report {
  int16_t code;
  int32_t value;
};

inline std::vector<Report>& reports() {
  static std::vector<Report> list;
  return list;
}

inline void recordingErrorProc(qv_ErrorRecord* record) { reports().push_back({record->code, record->intParam}); }

// The texture tests' started engine (its renderer kind chosen by rendererKind()) with the colour port.
class TwoDTest : public texture_testing::EngineFixture {
 protected:
  void SetUp() override {
    reports().clear();
    EngineFixture::SetUp();
    if (HasFatalFailure()) return;
    qv_InitColorPort(&colorPort_);
    colorPort_.depth = 16;
    colorPort_.redMask = 0x7C00;
    colorPort_.greenMask = 0x03E0;
    colorPort_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    ASSERT_EQ(gErrorCode, 0);
    gErrorProc = recordingErrorProc;
  }
  void TearDown() override {
    qv_ClearError();
    gErrorProc = nullptr;
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    EngineFixture::TearDown();
  }

  // Claims a slot and defines an opaque 8-bit texture of the size given in it; -1 on failure.
  int16_t newTexture(int32_t width, int32_t height, const char* name) {
    const int16_t id = qv_GetNewTexture();
    if (id < 0) return -1;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 1);
    std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0xFF00, 0xFF00, 0xFF00, 0xFFFF});
    if (!qv_DefineTexture(id, pixels.data(), width, height, width, 8, palette.data(), 2, name, qv_TexModeNormal)) {
      return -1;
    }
    return id;
  }

  // The code of the last report (0 when none) and clears the pending code and the list.
  int16_t takeCode() {
    const int16_t code = reports().empty() ? 0 : reports().back().code;
    reports().clear();
    qv_ClearError();
    return code;
  }

  qv_ColorPort colorPort_{};
};

}  // namespace two_d_test
