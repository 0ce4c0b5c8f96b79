// The texture-table, sprite and material tests of tests/engine/core run again through the OpenGL back
// end: this header takes the place of their fixture (texture_testing::EngineFixture) before their
// source is included, so the same cases define real OpenGL textures on Mesa. The kind-1 cases keep
// the test back end. Include it first, then rename the suites, then include the test source.
#pragma once

#define EngineFixture CoreEngineFixture
#include "tests/engine/support/texture_fixture.h"
#undef EngineFixture

#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "tests/engine/support/ogl_fixture.h"

namespace texture_testing {

class EngineFixture : public CoreEngineFixture {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 16;
    qv_AppPrefs.maxMaterials = 32;
    qv_AppPrefs.rendererKind = rendererKind();
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);  // the real OpenGL back end
    ASSERT_TRUE(ogl_testing::ensureVideo());
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    qv_InitColorPort(&colorPort_);
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    gErrorProc = nullptr;
    // Some cases change the kind after the start: the stop must reach the back end that started.
    qv_AppPrefs.rendererKind = rendererKind();
    if (qv_IsInitialized()) {
      if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
      qv_ClearError();
      qv_ExitQARV();
    }
    qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  qv_ColorPort colorPort_{};
};

}  // namespace texture_testing
