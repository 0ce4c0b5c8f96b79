/*
 * Checks the global record that describes the video memory, the driver procedures installed into
 * the preferences, and the translation of DirectDraw result codes to names. The record starts out
 * invalid, a non-software driver fills it with defaults, and only then can callers fetch a copy.
 * The record and the preferences are both global, so the fixture resets them before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/random_gen.h"
#include "engine/base/video_mode.h"
#include "engine/base/driver_procs.h"
#include "engine/base/directdraw_names.h"
#include "engine/base/vram.h"
#include "engine/system/driver_install.h"
#include "tests/doubles/game_doubles.h"

namespace {

class VRAMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qvu_ResetVRAMRecord();
    qv_ResetAppPrefs();
  }
  void TearDown() override {
    qvu_ResetVRAMRecord();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};

// Builds a 16-bit mode; the fields not set here are zero through the value initialisation.
qvu_VideoMode mode(int16_t driver, int16_t width, int16_t height, uint8_t offscreen) {
  qvu_VideoMode m{};
  m.width = width;
  m.height = height;
  m.depth = 16;
  m.driver = driver;
  m.offscreen = offscreen;
  return m;
}

TEST_F(VRAMTest, RecordAtStart) {
  EXPECT_STREQ(qvu_VRAM.driverName, "[not set]");
  EXPECT_EQ(qvu_VRAM.valid, 0);
  EXPECT_EQ(qvu_VRAM.totalVideoMemory, -1);
  EXPECT_EQ(qvu_VRAM.freeVideoMemory, -1);
}

TEST_F(VRAMTest, DefaultsForAnotherDriver) {
  qvu_VideoMode openGL = mode(qv_kRendererOpenGL, 800, 600, 1);
  qvu_InitVRAMDefaults(&openGL);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qvu_VRAM.valid, 1);
  EXPECT_EQ(qvu_VRAM.width, 800);
  EXPECT_EQ(qvu_VRAM.height, 600);
  EXPECT_EQ(qvu_VRAM.depth, 16);
  // The masks describe a 5-5-5 layout: blue in bits 0 to 4, green in 5 to 9, red in 10 to 14. Only
  // 15 of the 16 bits carry colour, which agrees with the three bit counts of 5.
  EXPECT_EQ(qvu_VRAM.redMask, 0x7C00);
  EXPECT_EQ(qvu_VRAM.greenMask, 0x03E0);
  EXPECT_EQ(qvu_VRAM.blueMask, 0x001F);
  EXPECT_EQ(qvu_VRAM.redBits, 5);
  EXPECT_EQ(qvu_VRAM.greenBits, 5);
  EXPECT_EQ(qvu_VRAM.blueBits, 5);
  EXPECT_EQ(qvu_VRAM.paletteOK, 1);
  EXPECT_EQ(qvu_VRAM.baseAddress, nullptr);
  EXPECT_EQ(qvu_VRAM.offscreen, 1);
  EXPECT_EQ(qvu_VRAM.offscreenWidth, 0);
  EXPECT_EQ(qvu_VRAM.offscreenHeight, 0);
}

// The error code stays set until it is cleared, so each expected failure is followed by
// qv_ClearError; otherwise the next check for 0 would see the old code.
TEST_F(VRAMTest, GetVRAMAnswersOnceADriverSetTheRecord) {
  qvu_VRAMRecord copy{};
  qvu_GetVRAM(&copy);
  EXPECT_EQ(gErrorCode, qvu_VRAMWasntInitialized);
  qv_ClearError();
  qvu_VideoMode openGL = mode(qv_kRendererOpenGL, 800, 600, 0);
  qvu_InitVRAMDefaults(&openGL);
  qvu_GetVRAM(&copy);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(copy.width, 800);
  EXPECT_EQ(copy.valid, 1);
  qvu_GetVRAM(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_FALSE(qvu_CheckVRAMSize(&copy));
  EXPECT_EQ(gErrorCode, 0);
}

// For the software driver the call reports no error to the caller but leaves the record as it was,
// still invalid and with zero width.
TEST_F(VRAMTest, NothingForTheSoftwareDriverAnd106ForNull) {
  qvu_VideoMode software = mode(qv_kRendererSoftware, 800, 600, 0);
  qvu_InitVRAMDefaults(&software);
  EXPECT_EQ(qvu_VRAM.valid, 0);
  EXPECT_EQ(qvu_VRAM.width, 0);
  qvu_InitVRAMDefaults(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(VRAMTest, InstallDriverProcsBySoftwareOrNot) {
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qvu_InstallDriverProcs();
  EXPECT_NE(qv_AppPrefs.vramAccessProc, nullptr);
  EXPECT_EQ(qv_AppPrefs.randomProc, &qvu_RandomRange);
  EXPECT_EQ(qv_AppPrefs.swapScreenBufferProc, nullptr);
  EXPECT_EQ(qv_CallVRAMAccessProc(1), 0);
  EXPECT_EQ(qv_CallVRAMAccessProc(0), 1);  // forwarded: the layer answers the previous state

  // The reset empties the procedure pointers again, so the swap procedure found below must come
  // from the second installation.
  qv_ResetAppPrefs();
  qv_AppPrefs.rendererKind = qv_kRendererSoftware;
  qvu_InstallDriverProcs();
  EXPECT_NE(qv_AppPrefs.swapScreenBufferProc, nullptr);
}

TEST(DirectDrawNames, KnownAndUnknownResults) {
  struct Case {
    uint32_t result;
    const char* name;
  };
  // The codes are kept unsigned because those with the top bit set don't fit a positive int32_t;
  // the cast at the call gives the signed form the function takes. Zero has no name of its own and
  // gets the same fallback text as an unknown code.
  const Case cases[] = {
      {0x80004005u, "DDERR_GENERIC"},
      {0x887601C2u, "DDERR_SURFACELOST"},
      {0x88760313u, "D3DERR_NOCURRENTVIEWPORT"},
      {0u, "<Win32 error not translated>"},
      {12u, "<Win32 error not translated>"},
  };
  for (const Case& c : cases) {
    char buffer[qvu_kDirectDrawNameSize];
    qvu_DirectDrawErrorName(buffer, static_cast<int32_t>(c.result));
    EXPECT_STREQ(buffer, c.name);
  }
  qvu_DirectDrawErrorName(nullptr, 0);  // nothing
}

}  // namespace
