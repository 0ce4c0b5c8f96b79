// The colour port: defaults, creation by depth and renderer kind, the current port, palettes and
// pixel packing.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "tests/doubles/game_doubles.h"

namespace {

// Sets up colour ports of several depths and checks what creation derives from them: masks,
// shifts, palettes and lookup tables. A port goes from initialised to created and may then become
// the current port, which the palette, table and pixel calls work on. The fields that creation
// reads, such as depth, masks and step counts, have to be set between the first two steps. The
// current port is a global pointer into storage owned by the fixture, so TearDown releases the
// ports and clears the pointer before the engine stops.
class ColorPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_AppPrefsRecord prefs;
    prefs.rendererKind = qv_kRendererSoftware;
    ASSERT_TRUE(qv_SetAppPrefs(&prefs));
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    // Ports that were refused or only initialised are passed over; releasing is for the created
    // state.
    for (qv_ColorPort& p : ports_) {
      if (p.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&p);
    }
    qv_ClearError();
    // The pointer outlives the fixture, while the port it refers to is destroyed with ports_.
    DaColorPort = nullptr;
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  // An initialised port with the given depth and masks.
  qv_ColorPort* port(int16_t depth, uint16_t red = 0x7C00, uint16_t green = 0x03E0, uint16_t blue = 0x001F) {
    ports_.emplace_back();
    qv_ColorPort* p = &ports_.back();
    std::memset(p, 0, sizeof *p);
    // Initialising fills in the default depth and masks, so the caller's values have to be written
    // after it.
    qv_InitColorPort(p);
    p->depth = depth;
    p->redMask = red;
    p->greenMask = green;
    p->blueMask = blue;
    return p;
  }

  // A deque, because growing it at the end leaves earlier elements in place and tests hold
  // pointers to several ports at once.
  std::deque<qv_ColorPort> ports_;
};

TEST_F(ColorPortTest, MaskShifts) {
  struct Case {
    uint16_t mask;
    int16_t widthShift;
    int16_t lowBit;
  };
  // The width shift is 16 minus the number of bits in the mask. 0x07E0 has six bits starting at
  // bit 5, which gives 10 and 5; an empty mask gives 16 and 0.
  const Case cases[] = {{0x07E0, 10, 5}, {0xF800, 11, 11}, {0x001F, 11, 0},
                        {0x7C00, 11, 10}, {0x0000, 16, 0}, {0xFFFF, 0, 0}};
  for (const Case& c : cases) {
    int16_t width = -1;
    int16_t low = -1;
    EXPECT_EQ(qv_GetMaskShifts(c.mask, &width, &low), c.lowBit) << std::hex << c.mask;
    EXPECT_EQ(width, c.widthShift) << std::hex << c.mask;
    EXPECT_EQ(low, c.lowBit) << std::hex << c.mask;
  }
}

TEST_F(ColorPortTest, InitialisedPortHasTheDefaults) {
  qv_ColorPort* p = port(8);
  // Spoils the depth, so the 8 read below has to come from the second initialisation.
  p->depth = 0;
  qv_InitColorPort(p);
  EXPECT_EQ(p->state, kColorPortInitialised);
  EXPECT_EQ(p->depth, 8);
  EXPECT_EQ(p->redMask, 0x7C00);
  EXPECT_EQ(p->wholePalette, 1);
  EXPECT_EQ(p->lumSteps, 8);
  EXPECT_EQ(p->fogSteps, 0);
  EXPECT_EQ(p->spareValue, -1);
  EXPECT_EQ(p->halfMask, 0x7BDFu);
  EXPECT_EQ(p->channelBits[1], 5);
  EXPECT_EQ(p->colorPalette, nullptr);
}

TEST_F(ColorPortTest, CreationRefusesWhatItCannotBuild) {
  struct Case {
    int16_t depth;
    int16_t lumSteps;
    int16_t fogSteps;
    int16_t mode;
    uint16_t green;
    int16_t code;
  };
  // Each row breaks one setting. Step counts of 3 and 6 fail because a created port keeps the
  // counts as shifts, which needs a power of two: 32 steps become shift 5.
  const Case cases[] = {
      {16, 3, 0, 0, 0x03E0, qv_illegalLuminositySteps},  {16, 8, -2, 0, 0x03E0, qv_illegalFogSteps},
      {16, 8, 6, 0, 0x03E0, qv_illegalFogSteps},
      {8, 8, 0, 0, 0x03E0, qv_8BitColorPortNoLongerSupported}, {4, 8, 0, 0, 0x03E0, qv_illegalColorBitDepth},
      {16, 8, 0, 0, 0, qv_illegal16bitColorMask},
  };
  for (const Case& c : cases) {
    qv_ColorPort* p = port(c.depth, 0x7C00, c.green);
    p->lumSteps = c.lumSteps;
    p->fogSteps = c.fogSteps;
    p->colorReductionMode = c.mode;
    EXPECT_FALSE(qv_NewColorPort(p));
    EXPECT_EQ(gErrorCode, c.code) << "depth " << c.depth;
    // A refused port keeps its initialised state and has no palette allocated.
    EXPECT_EQ(p->state, kColorPortInitialised);
    EXPECT_EQ(p->colorPalette, nullptr);
    qv_ClearError();
  }
  qv_ColorPort* created = port(16);
  ASSERT_TRUE(qv_NewColorPort(created));
  // Creation demands the initialised state, so a port that is already created is refused instead
  // of having its buffers allocated over the old ones.
  EXPECT_FALSE(qv_NewColorPort(created));
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntInitialized);
}

TEST_F(ColorPortTest, HardwareRenderersGetA555SixteenBitPort) {
  // Changed directly in the running engine: creation reads the renderer kind at the time of the
  // call, so no restart is needed.
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  // Depth 8 and the 5-6-5 masks are there to be replaced; a hardware port comes out as 16 bits
  // with 5-5-5 masks.
  qv_ColorPort* p = port(8, 0xF800, 0x07E0, 0x001F);
  p->backColor[0] = 2;
  p->lumSteps = 32;
  p->fogSteps = 8;
  ASSERT_TRUE(qv_NewColorPort(p));
  EXPECT_EQ(p->state, kColorPortCreated);
  EXPECT_EQ(p->depth, 16);
  EXPECT_EQ(p->bytesPerPixel, 2);
  EXPECT_EQ(p->greenMask, 0x03E0);
  EXPECT_EQ(p->colorPalette, nullptr);
  // The shifts are the base-two logarithms of the step counts, 32 = 2^5 and 8 = 2^3. The
  // background channel is widened from 8 to 16 bits: 2 * 256 = 512.
  EXPECT_EQ(p->lumShift, 5);
  EXPECT_EQ(p->fogShift, 3);
  EXPECT_EQ(p->backColor16[0], 512);
  // Pairs of width shift and lowest bit for red, green and blue, as qv_GetMaskShifts gives them.
  const int16_t shifts[6] = {11, 10, 11, 5, 11, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p->channelShifts[k], shifts[k]);
  EXPECT_EQ(p->halfMask, 0x7BDFu);
  // Green sits in the upper half and red and blue in the lower, which leaves free bits above each
  // channel.
  EXPECT_EQ(p->splitMask, (0x03E0u << 16) | 0x7C1Fu);
  // Each channel's five bits are moved to the top of a byte of their own: red to bits 27 to 31,
  // green to 19 to 23, blue to 11 to 15.
  EXPECT_EQ(p->topMasks[0], 0x7C00u << 17);
  EXPECT_EQ(p->topMasks[1], 0x03E0u << 14);
  EXPECT_EQ(p->topMasks[2], 0x001Fu << 11);
}

TEST_F(ColorPortTest, CurrentPortMustBeCreated) {
  EXPECT_EQ(qv_GetColorPort(), nullptr);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
  qv_ClearError();
  qv_ColorPort* only = port(16);
  qv_SetColorPort(only);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntNewed);
  // A refused port does not become the current one.
  EXPECT_EQ(DaColorPort, nullptr);
  qv_ClearError();
  ASSERT_TRUE(qv_NewColorPort(only));
  qv_SetColorPort(only);
  EXPECT_EQ(qv_GetColorPort(), only);
}

TEST_F(ColorPortTest, WholePaletteRuleOnATwoBitPort) {
  qv_ColorPort* p = port(2);
  p->wholePalette = 0;
  ASSERT_TRUE(qv_NewColorPort(p));
  EXPECT_NE(p->ditherTab, nullptr);
  qv_SetColorPort(p);
  const qv_PaletteEntry colours[4] = {{100, 200, 300, 7}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  qv_SetColorPortColors(colours);
  // With wholePalette at 0 the first and last entries are held at black and white. The caller's
  // colours for them are ignored, though the spare value 7 is still taken, and entries 1 and 2 are
  // stored as given.
  EXPECT_EQ(p->colorPalette[0].red, 0);
  EXPECT_EQ(p->colorPalette[0].blue, 0);
  EXPECT_EQ(p->colorPalette[0].spare, 7);
  EXPECT_EQ(p->colorPalette[1].green, 2);
  EXPECT_EQ(p->colorPalette[3].red, 65535);
  EXPECT_EQ(p->colorPalette[3].blue, 65535);

  const qv_PaletteEntry one = {40, 50, 60, 0};
  qv_SetColorPortPalette(2, 0, &one);
  EXPECT_EQ(p->colorPalette[2].green, 50);
  qv_ClearColorPortColors();
  EXPECT_EQ(p->colorPalette[1].green, 0);
  // Clearing blackens the middle entries but keeps the last one white.
  EXPECT_EQ(p->colorPalette[3].green, 65535);
}

TEST_F(ColorPortTest, SixteenBitPortKeepsNoPalette) {
  qv_ColorPort* p = port(16);
  ASSERT_TRUE(qv_NewColorPort(p));
  qv_SetColorPort(p);
  const qv_PaletteEntry colours[4] = {};
  // Without a palette the palette calls have nothing to do and report no error, so callers need
  // not check the depth first.
  qv_SetColorPortColors(colours);
  qv_ClearColorPortColors();
  qv_RealizeColorPort();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(p->colorPalette, nullptr);
}

TEST_F(ColorPortTest, PixelsPackToTheChannelLayout) {
  qv_ColorPort* p = port(16, 0xF800, 0x07E0, 0x001F);
  p->realTimeLumNFog = 1;
  ASSERT_TRUE(qv_NewColorPort(p));
  EXPECT_EQ(p->lumNFogCacheDirty, 1);
  EXPECT_NE(p->lumNFogCacheTexID, nullptr);

  // Zero is also the pixel for black, so the error code is what tells a missing port from a dark
  // colour.
  EXPECT_EQ(qv_Soft_RGBToPixel(0x80, 0x40, 0x20), 0u);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
  qv_ClearError();
  qv_SetColorPort(p);
  struct Case {
    uint32_t r, g, b;
    uint32_t pixel;
  };
  // 0x80, 0x40, 0x20 lose 3, 2 and 3 low bits to become 16, 16 and 4, packed as 0x8000 + 0x0200 +
  // 0x0004. Red 0x1FF does not spill out of its channel, and 7, 3, 7 lie below the smallest step.
  const Case cases[] = {{255, 255, 255, 0xFFFF}, {0x80, 0x40, 0x20, 0x8204}, {0x1FF, 0, 0, 0xF800}, {7, 3, 7, 0}};
  for (const Case& c : cases) EXPECT_EQ(qv_Soft_RGBToPixel(c.r, c.g, c.b), c.pixel);
  uint8_t rgba[4];
  qv_Soft_PixelToRGBA(0xFFFF, rgba);
  // Unpacking leaves the lost low bits at zero, so full red comes back as 31 * 8 = 248 and full
  // green as 63 * 4 = 252. Alpha is set to 255.
  EXPECT_EQ(rgba[0], 248);
  EXPECT_EQ(rgba[1], 252);
  EXPECT_EQ(rgba[3], 255);
  qv_Soft_PixelToRGBA(0x8204, rgba);
  EXPECT_EQ(rgba[0], 0x80);
  EXPECT_EQ(rgba[1], 0x40);
  EXPECT_EQ(rgba[2], 0x20);

  qv_ColorPort* twoBit = port(2);
  ASSERT_TRUE(qv_NewColorPort(twoBit));
  qv_SetColorPort(twoBit);
  EXPECT_EQ(qv_Soft_RGBToPixel(1, 2, 3), 0u);
  EXPECT_EQ(gErrorCode, qv_NotImplemented);
}

// An 8-bit port can no longer be created; the 8-bit operations still serve a port set up by hand.
TEST_F(ColorPortTest, EightBitTablesAndFogPalette) {
  qv_ColorPort* p = port(16);
  ASSERT_TRUE(qv_NewColorPort(p));
  p->depth = 8;
  p->fogSteps = 1;
  p->fogShift = 0;
  p->lumSteps = 2;
  // A 16-bit port is created without a palette, so one has to be allocated before the 8-bit calls
  // can use it.
  ASSERT_NE(qv_NewBufferField(p->colorPalette, 256 * sizeof(qv_PaletteEntry), "test palette"), nullptr);
  for (int c = 0; c < 256; ++c) {
    // Red rises as green falls, so the entries differ from one another; entry 200 has red 51200
    // and green 14335.
    p->colorPalette[c] = {static_cast<uint16_t>(c * 256), static_cast<uint16_t>(65535 - c * 256), 1000, 0};
  }
  qv_SetColorPort(p);
  qv_RealizeColorPort();
  ASSERT_EQ(gErrorCode, 0);
  // The reduction table finds each palette colour's own entry; the middle luminosity without fog keeps it.
  const int32_t index = p->colorReductionProc(p->colorPalette[200].red, p->colorPalette[200].green, 1000);
  const uint8_t found = p->colorReductionTab[index];
  // The table works on reduced colours, so a neighbouring entry may be found; 4096 allows a
  // distance of 16 entries in red.
  EXPECT_NEAR(p->colorPalette[found].red, p->colorPalette[200].red, 4096);
  // There are 256 bytes for each pair of luminosity and fog, with two fog levels (none and one
  // step) per luminosity. Luminosity 1 without fog therefore starts at byte 512.
  const uint8_t* fullNoFog = p->lumNFogTabs + (1 * 2 + 0) * 256;
  EXPECT_EQ(fullNoFog[200], found);
  // Zero luminosity gives black's nearest entry.
  EXPECT_EQ(p->lumNFogTabs[5], p->colorReductionTab[0]);

  // One fog step toward black: 256 blacks merge away, black goes last.
  p->backColor[0] = p->backColor[1] = p->backColor[2] = 0;
  qv_MakeFogPalette();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(p->colorPalette[255].red, 0);
  EXPECT_EQ(p->colorPalette[255].green, 0);
  EXPECT_EQ(p->colorPalette[255].blue, 0);
}

}  // namespace
