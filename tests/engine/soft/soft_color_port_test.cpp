// The software renderer's colour port: packing fields by pixel format, refusals that allocate
// nothing, pixel packing, the nearest palette colour, the reduction table, dither patterns, release.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "tests/doubles/game_doubles.h"

namespace {

// Checks colour ports against a running engine, started afresh for each test with the software
// renderer. A test gets a port from port(), lets qv_NewColorPort derive its packing fields and
// tables, then reads those fields directly or makes the port current with qv_SetColorPort, because
// the packing and palette calls take no port and work through DaColorPort. TearDown releases what
// is still in the created state, clears the current port and only then shuts the engine down.
class SoftColorPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    // The renderer is chosen after the preferences are reset and before the engine starts, so that
    // start-up already sees the software renderer.
    qv_AppPrefs.rendererKind = qv_kRendererSoftware;
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    for (qv_ColorPort& p : ports_) {
      // Ports that creation refused or that a test released itself are not in the created state;
      // releasing them here would only raise an error.
      if (p.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&p);
    }
    qv_ClearError();
    // The current port may point into ports_, which dies with the fixture, so the pointer must not
    // outlive the test.
    DaColorPort = nullptr;
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  qv_ColorPort* port(int16_t depth, uint16_t red = 0x7C00, uint16_t green = 0x03E0, uint16_t blue = 0x001F) {
    ports_.emplace_back();
    qv_ColorPort* p = &ports_.back();
    std::memset(p, 0, sizeof *p);
    qv_InitColorPort(p);
    // Depth and masks are written after qv_InitColorPort, so nothing the initialiser sets can
    // replace them. The default masks are 5:5:5.
    p->depth = depth;
    p->redMask = red;
    p->greenMask = green;
    p->blueMask = blue;
    return p;
  }

  // A deque keeps its elements in place when it grows at the end, so pointers handed out by port()
  // stay valid when a test asks for a second port.
  std::deque<qv_ColorPort> ports_;
};

TEST_F(SoftColorPortTest, SixteenBitFormatsDeriveTheirPackingFields) {
  struct Case {
    uint16_t red, green, blue;
    // halfMask clears the lowest red and green bits, so halving by a shift cannot leak into the
    // next channel: 0x7FFF without 0x0400 and 0x0020 is 0x7BDF. The split mask holds green in the
    // upper half and red and blue in the lower, with gaps between them; two guard bits sit
    // directly below red and green, the third is bit 31.
    uint32_t halfMask, packedMask, guardBits;
    uint32_t topMasks[3];
    int16_t topShifts[3];
    uint32_t white;
  };
  // The 5:6:5 case has to stay last: its port remains current after the loop, and the unpacking
  // checks below depend on that.
  const Case cases[] = {
      {0x7C00, 0x03E0, 0x001F, 0x7BDF, 0x03E07C1F, 0x80100200, {0xF8000000, 0x00F80000, 0xF800}, {17, 14, 11}, 0x7FFF},
      {0xF800, 0x07E0, 0x001F, 0xF7DF, 0x07E0F81F, 0x80100400, {0xF8000000, 0x00FC0000, 0xF800}, {16, 13, 11}, 0xFFFF},
  };
  for (const Case& c : cases) {
    qv_ColorPort* p = port(16, c.red, c.green, c.blue);
    ASSERT_TRUE(qv_NewColorPort(p));
    EXPECT_EQ(p->halfMask, c.halfMask);
    EXPECT_EQ(p->splitMask, c.packedMask);
    EXPECT_EQ(p->packedGuardBits, c.guardBits);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p->topMasks[k], c.topMasks[k]);
      EXPECT_EQ(p->topShifts[k], c.topShifts[k]);
    }
    qv_SetColorPort(p);
    EXPECT_EQ(qv_Soft_RGBToPixel(255, 255, 255), c.white);
    // A colour held as 0xRRGGBB00 packs through the 32-bit masks and shifts.
    const uint32_t colour = 0x80402000u;
    uint32_t packed = 0;
    // In 5:5:5 this gives 0x80000000 >> 17 = 0x4000, 0x00400000 >> 14 = 0x0100 and 0x2000 >> 11 =
    // 4, together 0x4104.
    for (int k = 0; k < 3; ++k) packed |= (colour & p->topMasks[k]) >> p->topShifts[k];
    EXPECT_EQ(packed, qv_Soft_RGBToPixel(0x80, 0x40, 0x20));
  }
  // 5:6:5 is current: the channel's bits at the top of each byte, the low bits zero.
  uint8_t rgba[4] = {};
  qv_Soft_PixelToRGBA(0xFFFF, rgba);
  EXPECT_EQ(rgba[0], 248);
  EXPECT_EQ(rgba[1], 252);
  EXPECT_EQ(rgba[2], 248);
  EXPECT_EQ(rgba[3], 255);
}

TEST_F(SoftColorPortTest, RefusalsAllocateNothingAndZeroStepsPass) {
  qv_ColorPort* eight = port(8);
  // Asking for the light and fog cache makes the refusal meaningful: a port that wanted the table
  // must still end up without one.
  eight->realTimeLumNFog = 1;
  EXPECT_FALSE(qv_NewColorPort(eight));
  EXPECT_EQ(gErrorCode, qv_8BitColorPortNoLongerSupported);
  EXPECT_EQ(eight->state, kColorPortInitialised);
  EXPECT_EQ(eight->colorPalette, nullptr);
  EXPECT_EQ(eight->ditherTab, nullptr);
  EXPECT_EQ(eight->lumNFogCache, nullptr);
  qv_ClearError();
  qv_ColorPort* zero = port(16);
  zero->lumSteps = 0;
  zero->fogSteps = 0;
  zero->realTimeLumNFog = 1;
  ASSERT_TRUE(qv_NewColorPort(zero));
  // Even with zero steps of both kinds the cache exists, starts dirty and has at least one texture
  // slot, marked -1.
  EXPECT_EQ(zero->lumNFogCacheDirty, 1);
  EXPECT_EQ(zero->lumNFogCacheTexID[0], -1);
  // Release frees every table, leaves the current port unset and refuses a second time.
  qv_SetColorPort(zero);
  EXPECT_TRUE(qv_Soft_ReleaseColorPort(zero));
  EXPECT_EQ(zero->state, kColorPortReleased);
  EXPECT_EQ(zero->lumNFogCache, nullptr);
  EXPECT_EQ(zero->lumNFogCacheTexID, nullptr);
  EXPECT_EQ(DaColorPort, nullptr);
  EXPECT_FALSE(qv_Soft_ReleaseColorPort(zero));
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntNewed);
  qv_ClearError();
  EXPECT_FALSE(qv_Soft_ReleaseColorPort(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(SoftColorPortTest, DitherPatternsFollowTheMatrix) {
  qv_ColorPort* one = port(1);
  qv_ColorPort* two = port(2);
  ASSERT_TRUE(qv_NewColorPort(one));
  ASSERT_TRUE(qv_NewColorPort(two));
  for (int level : {0, 1, 63, 128, 200, 255}) {
    for (int row = 0; row < 8; ++row) {
      uint16_t word = 0;
      // A level takes 16 bytes at depth 2, one 16-bit word per row with column j in bits 2j and 2j
      // + 1. At depth 1 it takes 8 bytes, one per row with column j in bit j.
      std::memcpy(&word, two->ditherTab + level * 16 + row * 2, 2);
      for (int j = 0; j < 8; ++j) {
        const int m = qv_kDitherMatrix[row][j];
        EXPECT_EQ((one->ditherTab[level * 8 + row] >> j) & 1, level > m ? 1 : 0);
        // Three times the level, in 256ths, is a base shade plus a remainder compared with the
        // matrix. Level 128 gives 384, so shade 1, raised to 2 where the matrix entry is below
        // 128.
        const int expected = ((3 * level) >> 8) + (((3 * level) & 255) > m ? 1 : 0);
        EXPECT_EQ((word >> (2 * j)) & 3, expected) << level << " " << row << " " << j;
      }
    }
  }
  // The darkest level is all off, the brightest all on.
  EXPECT_EQ(one->ditherTab[0], 0);
  EXPECT_EQ(one->ditherTab[255 * 8], 0xFF);
}

TEST_F(SoftColorPortTest, NearestColourAndReductionTableOnAPalettePort) {
  qv_ColorPort* p = port(16);
  ASSERT_TRUE(qv_NewColorPort(p));
  // Made by hand: creation refuses 8-bit ports.
  p->depth = 8;
  ASSERT_NE(qv_NewBufferField(p->colorPalette, 256 * sizeof(qv_PaletteEntry), "DaColorPort->colorPalette"), nullptr);
  // The palette is a red ramp in which entry i has red i at 8 bits, so the expected index can be
  // read straight from the red value asked for.
  for (int i = 0; i < 256; ++i) p->colorPalette[i] = {static_cast<uint16_t>(i << 8), 0, 0, 0};
  p->colorPalette[7] = {0xF000, 0x1000, 0, 0};
  p->colorPalette[9] = {0xF000, 0x1000, 0, 0};  // the same colour: the lower index wins
  qv_SetColorPort(p);
  EXPECT_EQ(qv_Soft_NearestPaletteIndex(0xF0FF, 0x10FF, 0), 7);
  EXPECT_EQ(qv_Soft_NearestPaletteIndex(0x4000, 0, 0), 0x40);
  // Channels are compared at 8 bits: 0x40FF is 0x40.
  EXPECT_EQ(qv_Soft_NearestPaletteIndex(0x40FF, 0, 0), 0x40);

  for (int16_t mode : {0, 1}) {
    p->colorReductionMode = mode;
    // The table of the previous mode is given back first, so the entry read below comes from this
    // pass's build.
    qv_ReleaseBufferField(p->colorReductionTab, "DaColorPort->colorReductionTab");
    qv_Soft_BuildColorReductionTab(p);
    ASSERT_EQ(gErrorCode, 0);
    const int32_t index = mode == 0 ? qv_Soft_ReduceColor12(0x8000, 0, 0) : qv_Soft_ReduceColor15(0x8800, 0, 0);
    EXPECT_EQ(index, mode == 0 ? 0x800 : 0x4400);
    // An entry matches the lowest colour of its cell. Mode 0 keeps 4 bits a channel: 0x8000
    // becomes 8, index 0x800, red 0x80. Mode 1 keeps 5 bits: 0x8800 becomes 17, index 17 << 10 =
    // 0x4400, red 17 * 8 = 0x88.
    EXPECT_EQ(p->colorReductionTab[index], 0x80 + (mode == 0 ? 0 : 8));
  }
  p->colorReductionMode = 7;
  qv_Soft_BuildColorReductionTab(p);
  EXPECT_EQ(gErrorCode, qv_illegalColorReductionMode);
  qv_ClearError();
  p->depth = 16;  // released as the 16-bit port it was created as; every table goes
}

}  // namespace
