// Luminance-and-fog tables: a texture's rows (palette at the middle level, white at the top, black at
// the bottom, the fog colour at the last fog level), rows as long as the palette, none under the
// real-time cache, and the port table of a palette port in each matching mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/system/engine_start.h"
#include "tests/doubles/game_doubles.h"

namespace {

// The tests build luminance-and-fog tables and compare single entries with colours worked out by
// hand. The fixture starts the engine with the software renderer and eight textures, and prepares
// a 16-bit port with 32 light steps and 8 fog steps. A test may change port_ first, then calls
// createPort(), which also makes it the current port, and fills texture slots or a palette before
// asking for a table. Tables are laid out by light level, then fog level, then colour, with one
// more level than steps in both directions.
class SoftLumFogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    // The preferences are set before qv_InitQARV, so the engine starts with this renderer and
    // texture limit.
    qv_AppPrefs.rendererKind = qv_kRendererSoftware;
    qv_AppPrefs.maxTextures = 8;
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    std::memset(&port_, 0, sizeof port_);
    qv_InitColorPort(&port_);
    port_.depth = 16;
    port_.redMask = 0xF800;
    port_.greenMask = 0x07E0;
    port_.lumSteps = 32;
    port_.fogSteps = 8;
    port_.backColor[0] = 0x40;
    port_.backColor[1] = 0x80;
    port_.backColor[2] = 0xC0;
  }
  void TearDown() override {
    // Several tests end with an error still set; it is cleared before the releases and once more
    // after them.
    qv_ClearError();
    // The texture tables go first, while the engine is still running and its texture table can be
    // walked.
    for (int16_t id = 0; id < qv_GetTextureCount(); ++id) {
      qv_ReleaseBufferField(gTextureTab[id].lumNFogTabs, "gTextureTab[TexID].lumNFogTabs");
    }
    if (port_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port_);
    qv_ClearError();
    // The current port may be port_, which ends with the fixture.
    DaColorPort = nullptr;
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  void createPort() {
    ASSERT_TRUE(qv_NewColorPort(&port_));
    qv_SetColorPort(&port_);
  }
  // An 8-bit texture of `count` palette colours in slot `id`.
  static void texture(int16_t id, int16_t count) {
    gTextureTab[id].inUse = 1;
    gTextureTab[id].depth = 8;
    gTextureTab[id].colorCount = count;
  }
  static std::vector<qvu_PaletteEntry> palette(int count) {
    std::vector<qvu_PaletteEntry> colours(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      // The channels follow different ramps, so swapped channels would show. Blue wraps at 16
      // bits: k = 16 gives 65584, stored as 48.
      colours[k] = {static_cast<uint16_t>(k * 251), static_cast<uint16_t>(0xFFFF - k * 97),
                    static_cast<uint16_t>(k * 4099 & 0xFFFF), 0xFFFF};
    }
    return colours;
  }
  uint16_t pack(uint32_t r, uint32_t g, uint32_t b) const { return qv_Soft_PackColor16(&port_, r, g, b); }

  qv_ColorPort port_{};
};

TEST_F(SoftLumFogTest, TextureRowsRampFromBlackThroughThePaletteToWhiteAndFogToTheFogColour) {
  createPort();
  for (int16_t count : {256, 16}) {
    SCOPED_TRACE(count);
    const int16_t id = count == 256 ? 1 : 2;
    texture(id, count);
    const std::vector<qvu_PaletteEntry> colours = palette(count);
    qv_Soft_CalcTextureLumNFogs(id, colours.data());
    ASSERT_EQ(gErrorCode, 0);
    const auto* table = static_cast<const uint16_t*>(gTextureTab[id].lumNFogTabs);
    ASSERT_NE(table, nullptr);
    // Nine fog levels, 0 to 8, belong to each light level, and a row is `count` entries long: with
    // 16 colours, level 16 without fog starts at entry 16 * 9 * 16 = 2304.
    auto at = [&](int level, int fog, int k) { return table[(level * 9 + fog) * count + k]; };
    // The background bytes 0x40, 0x80 and 0xC0 as 16-bit channels.
    const uint16_t fogPixel = pack(0x4000, 0x8000, 0xC000);
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(at(16, 0, k), pack(colours[k].red, colours[k].green, colours[k].blue));
      EXPECT_EQ(at(32, 0, k), 0xFFFF);
      EXPECT_EQ(at(0, 0, k), 0);
      // At the last fog level the light no longer matters, so all the sampled levels hold the same
      // pixel.
      for (int level = 0; level <= 32; level += 8) EXPECT_EQ(at(level, 8, k), fogPixel);
    }
    // A level between: the eighth step of darkening is half the colour.
    EXPECT_EQ(at(8, 0, 3), pack(colours[3].red / 2, colours[3].green / 2, colours[3].blue / 2));
  }
  // Wrong input.
  texture(3, 0);
  const std::vector<qvu_PaletteEntry> colours = palette(4);
  qv_Soft_CalcTextureLumNFogs(3, colours.data());
  EXPECT_EQ(gErrorCode, qv_illegalTextureNumColors);
  // Cleared after each wrong call, so that the next expectation cannot be met by an earlier code.
  qv_ClearError();
  qv_Soft_CalcTextureLumNFogs(1, nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // Slot 99 lies beyond the eight textures allowed in SetUp.
  qv_Soft_CalcTextureLumNFogs(99, colours.data());
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
}

TEST_F(SoftLumFogTest, NoTableUnderTheRealTimeCacheOrForOtherTextures) {
  port_.realTimeLumNFog = 1;
  createPort();
  texture(1, 256);
  const std::vector<qvu_PaletteEntry> colours = palette(256);
  qv_Soft_CalcTextureLumNFogs(1, colours.data());
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gTextureTab[1].lumNFogTabs, nullptr);
  // With the real-time flag off again, the depth of 16 is the reason left for the missing table.
  port_.realTimeLumNFog = 0;
  gTextureTab[1].depth = 16;
  qv_Soft_CalcTextureLumNFogs(1, colours.data());
  EXPECT_EQ(gTextureTab[1].lumNFogTabs, nullptr);
}

TEST_F(SoftLumFogTest, StepCountsOfZeroAndOneNeverShiftNegatively) {
  EXPECT_EQ(qv_Soft_LumRampShift(0), 0);
  EXPECT_EQ(qv_Soft_LumRampShift(1), 0);
  EXPECT_EQ(qv_Soft_LumRampShift(2), 0);
  // The shift is the power of two in half the step count: 32 / 2 = 16 = 1 << 4. Counts of 0 and 1
  // have no such half and give 0.
  EXPECT_EQ(qv_Soft_LumRampShift(32), 4);
  // One light step and no fog step leave two rows of two colours, so level 1 starts at entry 2.
  port_.lumSteps = 1;
  port_.fogSteps = 0;
  createPort();
  texture(1, 2);
  const std::vector<qvu_PaletteEntry> colours = palette(2);
  qv_Soft_CalcTextureLumNFogs(1, colours.data());
  ASSERT_EQ(gErrorCode, 0);
  const auto* table = static_cast<const uint16_t*>(gTextureTab[1].lumNFogTabs);
  EXPECT_EQ(table[1], pack(colours[1].red, colours[1].green, colours[1].blue));  // level 0 is the middle
  EXPECT_EQ(table[2 + 1], 0xFFFF);                                                // level 1 is white
}

TEST_F(SoftLumFogTest, PortTableOfAHandMadePalettePort) {
  port_.lumSteps = 2;
  port_.fogSteps = 1;
  port_.backColor[0] = port_.backColor[1] = port_.backColor[2] = 0;
  createPort();
  // The port is created with 16 bits and only then turned into a palette port by hand; the depth
  // is put back at the end, before TearDown releases it.
  port_.depth = 8;
  ASSERT_NE(qv_NewBufferField(port_.colorPalette, 256 * sizeof(qv_PaletteEntry), "DaColorPort->colorPalette"),
            nullptr);
  // A grey ramp with white at 255 and black at 0.
  for (int i = 0; i < 256; ++i) {
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 0xFFFF. Each palette
    // index equals its grey value, and a table entry can be read as a brightness.
    const auto v = static_cast<uint16_t>(i * 257);
    port_.colorPalette[i] = {v, v, v, 0};
  }
  for (int16_t match : {-1, 1, 2}) {
    SCOPED_TRACE(match);
    port_.spareValue = match;
    port_.colorReductionMode = match == 1 ? 1 : 0;
    // Drops the reduction table of the previous round before one is built for the next mode.
    qv_ReleaseBufferField(port_.colorReductionTab, "DaColorPort->colorReductionTab");
    qv_Soft_BuildColorReductionTab(&port_);
    ASSERT_TRUE(qv_CalcLumNFogs(&port_));
    const uint8_t* table = port_.lumNFogTabs;
    // Rows (L, F): (1, 0) the palette, (2, 0) white, (0, 0) black, F = 1 the fog colour (black). The
    // reduction tables place a reduced colour's bits at the top of each channel: white is 240 or 248.
    const int white = match == -1 ? 240 : match == 1 ? 248 : 255;
    // There are two fog levels to a light level, so row (1, 0) starts at entry 512 and this reads
    // entry 767.
    EXPECT_EQ(table[(1 * 2 + 0) * 256 + 255], white);
    EXPECT_EQ(table[(2 * 2 + 0) * 256 + 10], white);
    EXPECT_EQ(table[(0 * 2 + 0) * 256 + 200], 0);
    EXPECT_EQ(table[(1 * 2 + 1) * 256 + 200], 0);
    if (match == 2) {
      EXPECT_EQ(table[(1 * 2 + 0) * 256 + 77], 77);  // the exact search finds each colour
    }
  }
  port_.spareValue = 6;
  EXPECT_FALSE(qv_CalcLumNFogs(&port_));
  EXPECT_EQ(gErrorCode, qv_illegalColorReductionMode);
  qv_ClearError();
  EXPECT_FALSE(qv_CalcLumNFogs(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  port_.depth = 16;
}

TEST_F(SoftLumFogTest, CacheResetEmptiesEveryRowOnlyForA16BitRealTimePort) {
  port_.realTimeLumNFog = 1;
  createPort();
  const int32_t rows = (port_.lumSteps + 1) * (port_.fogSteps + 1);
  // Filled with row numbers, none of them -1, so that a row the reset passes over is noticed.
  // There are 33 * 9 = 297 rows.
  for (int32_t i = 0; i < rows; ++i) port_.lumNFogCacheTexID[i] = i;
  ResetLumNFogCache(&port_);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(port_.lumNFogCacheDirty, 0);
  for (int32_t i = 0; i < rows; ++i) ASSERT_EQ(port_.lumNFogCacheTexID[i], -1) << i;

  struct Case {
    const char* what;
    int32_t lumSteps, fogSteps;
    uint8_t realTime;
    int32_t code;
    uint8_t dirtyAfter;
  };
  const Case cases[] = {
      {"luminance steps not a power of two", 12, 8, 1, 507, 1},
      {"negative fog steps", 32, -8, 1, 508, 1},
      {"no real-time cache keeps its dirty byte", 12, 8, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_.lumSteps = c.lumSteps;
    port_.fogSteps = c.fogSteps;
    port_.realTimeLumNFog = c.realTime;
    port_.lumNFogCacheDirty = 1;
    // The 7 must survive in each case: a refused or unneeded reset leaves both the rows and the
    // dirty byte as they were.
    port_.lumNFogCacheTexID[0] = 7;
    ResetLumNFogCache(&port_);
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(port_.lumNFogCacheDirty, c.dirtyAfter);
    EXPECT_EQ(port_.lumNFogCacheTexID[0], 7);
    qv_ClearError();
  }
  // Gives the port back the step counts it was created with before TearDown releases it.
  port_.lumSteps = 32;
  port_.fogSteps = 8;
  port_.realTimeLumNFog = 1;
  ResetLumNFogCache(nullptr);
  EXPECT_EQ(gErrorCode, 106);
}

}  // namespace
