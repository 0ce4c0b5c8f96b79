/*
 * Exercises the texture table in gTextureTab: claiming slots, defining them, finding them by name,
 * describing, listing and releasing them. Tests on EngineFixture claim a slot, define it from a
 * Picture8 or raw pixels, then read the slot or ask the lookup and info calls about it. The claim
 * has to come first, since qv_DefineTexture refuses a slot that is not in use. Refusals leave a
 * code in gErrorCode, which qv_ClearError empties so that a later check cannot pass on an earlier
 * error.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/sprite_texture.h"
#include "tests/engine/support/texture_fixture.h"

namespace {

using texture_testing::EngineFixture;
using texture_testing::Picture8;

std::string gPrinted;
// Print callback for qv_PrintTextureTab that adds the text of each call to gPrinted, so a test
// clears gPrinted first and compares the whole listing at once. vsnprintf cuts a single call at
// 511 characters.
void capturePrint(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  gPrinted += buffer;
}

// Uses plain TEST instead of the fixture because the engine must not be running. Querying and
// listing still work in that state, while a claim returns -1 and reports an error.
TEST(TextureTableStopped, AnswersBeforeTheEngineStarts) {
  game_doubles::resetGameDoubles();
  EXPECT_FALSE(qv_IsTextureActive(0));
  EXPECT_EQ(gErrorCode, 0);
  gPrinted.clear();
  qv_PrintTextureTab(capturePrint);
  EXPECT_EQ(gPrinted, " <QARV not initialized>\n");
  EXPECT_EQ(qv_GetNewTexture(), -1);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  game_doubles::resetGameDoubles();
}

class TextureTableTest : public EngineFixture {};

TEST_F(TextureTableTest, SlotsStartUnusedWithDefaults) {
  ASSERT_EQ(qv_GetTextureCount(), 16);
  for (int16_t id = 0; id < 16; ++id) {
    const qv_TextureSlot& slot = gTextureTab[id];
    EXPECT_EQ(slot.inUse, 0);
    EXPECT_EQ(slot.width, 0);
    EXPECT_EQ(slot.transparentIndex, -1);
    EXPECT_EQ(slot.spanMask, nullptr);
    EXPECT_EQ(slot.nameLength, 0);
    EXPECT_STREQ(slot.name, "empty");
    EXPECT_EQ(slot.zMapTexture, -1);
  }
  EXPECT_EQ(gBumpNippleTexture, -1);
  // An unused slot's name never matches.
  EXPECT_EQ(qv_GetTextureIDFromName("empty"), -1);
  EXPECT_EQ(qv_GetTextureIDFromName(""), -1);
  EXPECT_EQ(gErrorCode, 0);
}

// qv_GetNewTexture takes the lowest free slot and qv_GetNewTextureLast the highest. With slot 3
// claimed by hand they give 0, 15 and 1; the twelve calls after that take 2 and 4 to 14, which
// fills all 16.
TEST_F(TextureTableTest, ClaimingSlots) {
  ASSERT_TRUE(qv_NewTexture(3));
  EXPECT_TRUE(qv_IsTextureActive(3));
  EXPECT_FALSE(qv_NewTexture(3));
  EXPECT_EQ(gErrorCode, qv_TextureAlreadyUsed);
  qv_ClearError();
  EXPECT_EQ(qv_GetNewTexture(), 0);
  EXPECT_EQ(qv_GetNewTextureLast(), 15);
  EXPECT_EQ(qv_GetNewTexture(), 1);
  for (int i = 0; i < 12; ++i) ASSERT_GE(qv_GetNewTexture(), 0);
  EXPECT_EQ(qv_GetNewTexture(), -1);
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  // Both claims on the full table report the same code, so without this clear the second check
  // would pass on the first call's error.
  qv_ClearError();
  EXPECT_EQ(qv_GetNewTextureLast(), -1);
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  for (int16_t id : {16, -1, 2000}) {
    EXPECT_FALSE(qv_NewTexture(id));
    EXPECT_EQ(gErrorCode, qv_TextureOverflow);
    EXPECT_FALSE(qv_IsTextureActive(id));
    qv_ClearError();
  }
}

// The logarithms belong to the two sides: 2^8 = 256 and 2^7 = 128. The name is stored without its
// extension, hence length 4.
TEST_F(TextureTableTest, DefineFillsTheSlotThroughTheBackEnd) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(256, 128);
  ASSERT_TRUE(define(id, picture, "Snow.bmp"));
  const qv_TextureSlot& slot = gTextureTab[id];
  EXPECT_EQ(slot.width, 256);
  EXPECT_EQ(slot.height, 128);
  EXPECT_EQ(slot.depth, 8);
  EXPECT_EQ(slot.colorCount, 256);
  EXPECT_EQ(slot.mode, qv_TexModeNormal);
  EXPECT_EQ(slot.sizeClass, 2);
  EXPECT_EQ(slot.log2Width, 8);
  EXPECT_EQ(slot.log2Height, 7);
  EXPECT_EQ(slot.alpha, 0);
  EXPECT_EQ(slot.sprite, 0);
  EXPECT_STREQ(slot.name, "Snow");
  EXPECT_EQ(slot.nameLength, 4);
}

// Each row spoils one thing in a valid call, so the code names the check that refused it. Slot 5
// is in range but unclaimed, unlike 16. The picture is just 8 x 8, so rows with larger sides
// depend on being refused before pixels are read.
TEST_F(TextureTableTest, DefineRefusals) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(8, 8);
  const struct {
    int16_t id;
    int32_t width, height;
    int16_t mode;
    std::string name;
    bool nullBitmap;
    int16_t code;
  } cases[] = {
      {id, 8, 8, 0, "ok", true, qv_NILPointerInParameter},
      {16, 8, 8, 0, "ok", false, qv_TextureOverflow},
      {5, 8, 8, 0, "ok", false, qv_TextureNotActive},
      {id, 0, 8, 0, "ok", false, qv_illegalTextureWidth},
      {id, 1025, 8, 0, "ok", false, qv_illegalTextureWidth},
      {id, 8, 0, 0, "ok", false, qv_illegalTextureHeight},
      {id, 8, 2000, 0, "ok", false, qv_illegalTextureHeight},
      {id, 8, 8, 3, "ok", false, qv_illegalTextureMode},
      {id, 8, 8, 4, "ok", false, qv_illegalTextureMode},  // ".s32"
      {id, 8, 8, 8, "ok", false, qv_illegalTextureMode},  // ".a32"
      {id, 8, 8, -1, "ok", false, qv_illegalTextureMode},
      {id, 8, 8, 0, std::string(32, 'x') + ".bmp", false, qv_TextureOrMaterialNameOverflow},
      {id, 2, 2, 0, "tiny", false, qv_TextureSizeTooSmall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    qv_ClearError();
    EXPECT_FALSE(qv_DefineTexture(c.id, c.nullBitmap ? nullptr : picture.pixels.data(), c.width, c.height, c.width,
                                  8, picture.palette.data(), 256, c.name.c_str(), c.mode));
    EXPECT_EQ(gErrorCode, c.code);
  }
  qv_ClearError();
  // 31 characters are a name.
  EXPECT_TRUE(define(id, picture, (std::string(31, 'y') + ".jpg").c_str()));
  // The limit of 31 counts after the extension is dropped; the string passed in has 35 characters.
  EXPECT_EQ(gTextureTab[id].nameLength, 31);
}

// Names are compared whole, ignoring case and the last extension on either side. "12.Rock.bmp" is
// stored as "12.Rock", so "12.Rock.pict" finds it and "Rock" does not. A plain miss returns -1
// without an error, while a null or overlong name reports one.
TEST_F(TextureTableTest, LookupByNameIgnoresExtensionAndCase) {
  int16_t sky = newTexture("sky.jpg");
  int16_t rock = newTexture("12.Rock.bmp");
  ASSERT_GE(sky, 0);
  ASSERT_GE(rock, 0);
  EXPECT_EQ(qv_GetTextureIDFromName("Sky.bmp"), sky);
  EXPECT_EQ(qv_GetTextureIDFromName("SKY"), sky);
  EXPECT_EQ(qv_GetTextureIDFromName("Rock"), -1);  // prefixes are kept
  EXPECT_EQ(qv_GetTextureIDFromName("12.Rock.pict"), rock);
  EXPECT_EQ(qv_GetTextureIDFromName("sk"), -1);
  EXPECT_EQ(gErrorCode, 0);
  // The lowest slot of two with the same name.
  int16_t second = newTexture("SKY.pct");
  ASSERT_GT(second, sky);
  EXPECT_EQ(qv_GetTextureIDFromName("sky"), sky);

  EXPECT_EQ(qv_GetTextureIDFromName(std::string(32, 'a').c_str()), -1);
  EXPECT_EQ(gErrorCode, qv_TextureOrMaterialNameOverflow);
  qv_ClearError();
  EXPECT_EQ(qv_GetTextureIDFromName(nullptr), -1);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();

  EXPECT_EQ(qv_GetTextureIDOrDefault("sky"), sky);
  // Unlike the plain lookup, a miss here is reported, and the answer falls back to slot 0.
  EXPECT_EQ(qv_GetTextureIDOrDefault("missing"), 0);
  EXPECT_EQ(gErrorCode, qv_TextureNameNotFound);
  qv_ClearError();
  // An installed error procedure decides the outcome: its continueAnswer becomes the returned id,
  // 1 in place of 0, and gErrorCode stays clear.
  gErrorProc = [](qv_ErrorRecord* record) { record->continueAnswer = 1; };
  EXPECT_EQ(qv_GetTextureIDOrDefault("missing"), 1);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_GetTextureName(sky), std::string("sky"));
  EXPECT_EQ(qv_GetTextureName(9), nullptr);
}

// In normal mode an 8-bit texture becomes alpha when its last used palette entry drops to 0x8000.
// Scale, add, darken and the two halves are alpha even with an opaque palette, and bump is not. At
// 16 and 32 bits no palette is passed, and normal mode gives 0 and 1.
TEST_F(TextureTableTest, AlphaRule) {
  const struct {
    int16_t depth;
    int16_t mode;
    uint16_t lastAlpha;  // alpha of the last of four palette entries
    uint8_t alpha;
  } cases[] = {
      {8, qv_TexModeNormal, 0xFFFF, 0}, {8, qv_TexModeScale, 0xFFFF, 1}, {8, qv_TexModeNormal, 0x8000, 1},
      {8, qv_TexModeAdd, 0xFFFF, 1},    {8, qv_TexModeDarken, 0xFFFF, 1}, {8, qv_TexModeSolidHalf, 0xFFFF, 1},
      {8, qv_TexModeAlphaHalf, 0xFFFF, 1}, {8, qv_TexModeBump, 0xFFFF, 0}, {8, qv_TexModeZMap, 0, 1},
      {16, qv_TexModeNormal, 0, 0},     {32, qv_TexModeNormal, 0xFFFF, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, mode " << c.mode);
    int16_t id = qv_GetNewTexture();
    ASSERT_GE(id, 0);
    std::vector<uint8_t> pixels(8 * 8 * c.depth / 8);
    std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
    palette[3].alpha = c.lastAlpha;
    // If the scan ran past the four declared colours, this 0 would turn the opaque normal row into
    // an alpha texture.
    palette[4].alpha = 0;  // past the colour count: not looked at
    ASSERT_TRUE(qv_DefineTexture(id, pixels.data(), 8, 8, 8 * c.depth / 8, c.depth, c.depth == 8 ? palette.data() : nullptr,
                                 c.depth == 8 ? 4 : 0, "t", c.mode));
    EXPECT_EQ(gTextureTab[id].alpha, c.alpha);
    // The next claim gets the same slot, so it must be released: a solid half still in it would
    // merge with the alpha half of the following row.
    ASSERT_TRUE(qv_ReleaseTexture(id));
  }
}

// Calls the alpha rule directly on a slot that was claimed but never defined, which is why depth
// and colorCount are written by hand.
TEST_F(TextureTableTest, AlphaRuleRefusals) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(8, 8);
  gTextureTab[id].depth = 8;
  gTextureTab[id].colorCount = 0;
  EXPECT_FALSE(qv_FlagIfAlphaTexture(id, picture.palette.data(), 0, qv_TexModeNormal));
  EXPECT_EQ(gErrorCode, qv_illegalTextureNumColors);
  qv_ClearError();
  // Every tested entry transparent: 113 only when asked and when the preference is on.
  for (auto& entry : picture.palette) entry.alpha = 0;
  gTextureTab[id].colorCount = 256;
  EXPECT_TRUE(qv_FlagIfAlphaTexture(id, picture.palette.data(), 1, qv_TexModeNormal));
  qv_AppPrefs.checkZeroAlpha = 1;
  EXPECT_TRUE(qv_FlagIfAlphaTexture(id, picture.palette.data(), 0, qv_TexModeNormal));
  EXPECT_FALSE(qv_FlagIfAlphaTexture(id, picture.palette.data(), 1, qv_TexModeNormal));
  EXPECT_EQ(gErrorCode, qv_ZeroAlphaError);
  qv_ClearError();
  EXPECT_FALSE(qv_FlagIfAlphaTexture(7, picture.palette.data(), 0, qv_TexModeNormal));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
}

// A row of 16 pixels takes 16, 32 or 64 bytes at 8, 16 and 32 bits. A paletted texture reports the
// caller's 4 colours, while direct colour reports 65536 although 0 was passed.
TEST_F(TextureTableTest, InfoRecordRowBytesFollowTheDepth) {
  const struct {
    int16_t depth;
    int32_t rowBytes;
    int32_t colours;
  } cases[] = {{8, 16, 4}, {16, 32, 65536}, {32, 64, 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    int16_t id = qv_GetNewTexture();
    std::vector<uint8_t> pixels(16 * 8 * 4);
    Picture8 picture(16, 8, 4);
    ASSERT_TRUE(qv_DefineTexture(id, pixels.data(), 16, 8, c.rowBytes, c.depth, c.depth == 8 ? picture.palette.data() : nullptr,
                                 c.depth == 8 ? 4 : 0, "info", qv_TexModeNormal));
    qv_TextureInfo info;
    ASSERT_TRUE(qv_GetTextureInfo(id, &info));
    EXPECT_EQ(info.rowBytes, c.rowBytes);
    EXPECT_EQ(info.colorCount, c.colours);
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 8);
    EXPECT_EQ(info.depth, c.depth);
    EXPECT_EQ(info.inUse, 1);
    EXPECT_STREQ(info.name, "info");
    // The record points at the slot's own palette, not at the one passed in.
    EXPECT_EQ(info.palette, c.depth == 8 ? gTextureTab[id].orgPlt : nullptr);
    EXPECT_EQ(info.transparentValue, 0);
  }
  // A solid/alpha slot of 8 bits holds two bytes per pixel.
  int16_t pair = newTexture("pair", qv_TexModeSolidHalf, 16);
  Picture8 alphaHalf(16, 16, 4);
  // Defining the alpha half into the slot that holds the solid half merges the two, so the mode
  // changes and a row takes 16 x 2 = 32 bytes.
  ASSERT_TRUE(define(pair, alphaHalf, "pair", qv_TexModeAlphaHalf));
  qv_TextureInfo info;
  ASSERT_TRUE(qv_GetTextureInfo(pair, &info));
  EXPECT_EQ(info.mode, qv_TexModeSolidAlpha);
  EXPECT_EQ(info.rowBytes, 32);

  // The 7 proves that the call writes to the record. An unused slot gives false and inUse 0
  // without an error, whereas id 99 lies outside the table and reports one.
  info.inUse = 7;
  EXPECT_FALSE(qv_GetTextureInfo(12, &info));
  EXPECT_EQ(info.inUse, 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_FALSE(qv_GetTextureInfo(99, &info));
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
}

TEST_F(TextureTableTest, InitInfoAndCheckInfo) {
  qv_AppPrefs.mipMapTextures = 1;
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  EXPECT_EQ(info.mode, -1);
  EXPECT_EQ(info.mipmap, 1);
  EXPECT_EQ(info.transparentValue, -1);
  EXPECT_EQ(info.bitmap, nullptr);

  int16_t id = newTexture("checked", qv_TexModeNormal, 16);
  ASSERT_TRUE(qv_GetTextureInfo(id, &info));
  EXPECT_TRUE(qv_CheckTextureInfo(id, &info));
  const struct {
    int field;
    int16_t code;
  } cases[] = {{0, qv_TextureWidthDiscrepency}, {1, qv_TextureHeightDiscrepency}, {2, qv_TextureDepthDiscrepency},
               {3, qv_TextureNumColorsDiscrepency}};
  // Each pass alters one field of a fresh copy, so the code shows which comparison failed.
  for (const auto& c : cases) {
    qv_TextureInfo changed = info;
    if (c.field == 0) changed.width = 32;
    if (c.field == 1) changed.height = 32;
    if (c.field == 2) changed.depth = 16;
    if (c.field == 3) changed.colorCount = 5;
    qv_ClearError();
    EXPECT_FALSE(qv_CheckTextureInfo(id, &changed));
    EXPECT_EQ(gErrorCode, c.code);
  }
}

// The define call itself sets gBumpNippleTexture when the name matches, again ignoring case and
// extension. The texture has to be 32 x 32 and in scale mode.
TEST_F(TextureTableTest, BumpNippleByName) {
  int16_t id = qv_GetNewTexture();
  Picture8 nipple(32, 32);
  ASSERT_TRUE(define(id, nipple, "BumpNipple.bmp", qv_TexModeScale));
  EXPECT_EQ(gBumpNippleTexture, id);

  // The wrong size or mode: the texture is defined, the nipple stays.
  int16_t small = qv_GetNewTexture();
  Picture8 smallNipple(16, 16);
  // False does not mean that the slot was left alone: width 16 is already stored when the nipple
  // check refuses.
  EXPECT_FALSE(define(small, smallNipple, "bumpnipple", qv_TexModeScale));
  EXPECT_EQ(gErrorCode, qv_BumpNippleMustBe32x32xGray);
  EXPECT_EQ(gTextureTab[small].width, 16);
  EXPECT_EQ(gBumpNippleTexture, id);
  qv_ClearError();
  int16_t plain = qv_GetNewTexture();
  EXPECT_FALSE(define(plain, nipple, "BumpNipple", qv_TexModeNormal));
  EXPECT_EQ(gErrorCode, qv_BumpNippleMustBeScaleTexMode);
  EXPECT_EQ(gBumpNippleTexture, id);
}

// Releasing the bitmap gives up the pixels but keeps the claim. Releasing the texture gives up the
// slot and its name, so a second release is refused.
TEST_F(TextureTableTest, ReleasingTextures) {
  int16_t id = newTexture("gone");
  gTextureTab[id].texMipMapsPtr = std::malloc(64);
  // Both pointers name the same block, so the release has to null both or one would dangle.
  gTextureTab[id].bitmap[gTextureTab[id].sizeClass] = gTextureTab[id].texMipMapsPtr;
  ASSERT_TRUE(qv_ReleaseTextureBitmap(id));
  EXPECT_EQ(gTextureTab[id].texMipMapsPtr, nullptr);
  EXPECT_EQ(gTextureTab[id].bitmap[gTextureTab[id].sizeClass], nullptr);
  EXPECT_TRUE(qv_IsTextureActive(id));
  ASSERT_TRUE(qv_ReleaseTexture(id));
  EXPECT_FALSE(qv_IsTextureActive(id));
  EXPECT_EQ(qv_GetTextureIDFromName("gone"), -1);
  EXPECT_FALSE(qv_ReleaseTexture(id));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
  qv_ClearError();

  newTexture("a");
  newTexture("b");
  ASSERT_TRUE(qv_ReleaseAllTextures());
  for (int16_t slot = 0; slot < 16; ++slot) EXPECT_FALSE(qv_IsTextureActive(slot));
}

// The argument before the name makes the texture a sprite. No palette is passed, yet the 8-bit
// texture gets 256 colours.
TEST_F(TextureTableTest, EmptyTextures) {
  int16_t id = qv_GetNewTexture();
  ASSERT_TRUE(qv_NewEmptyTexture(id, 16, 8, 8, 0, "blank"));
  EXPECT_EQ(gTextureTab[id].width, 16);
  EXPECT_EQ(gTextureTab[id].colorCount, 256);
  EXPECT_EQ(gTextureTab[id].alpha, 0);
  EXPECT_EQ(gTextureTab[id].sprite, 0);
  int16_t sprite = qv_GetNewTexture();
  ASSERT_TRUE(qv_NewEmptyTexture(sprite, 16, 16, 16, 1, "blankSprite"));
  EXPECT_EQ(gTextureTab[sprite].sprite, 1);
  EXPECT_EQ(gTextureTab[sprite].transparentIndex, -1);
  EXPECT_EQ(gTextureTab[sprite].depth, 16);
}

// Source and target both need direct colour, but their depths may differ: a 32-bit bitmap goes
// into a 16-bit texture. A rectangle reaching past the 8 x 8 bitmap is accepted.
TEST_F(TextureTableTest, BitmapToTextureNeedsDirectColour) {
  int16_t id = newTexture("paletted");
  std::vector<uint8_t> bitmap(64 * 4);
  EXPECT_FALSE(qv_BitmapToTexture(id, bitmap.data(), 8, 8, 32, 32, 0, 0, 8, 8));
  EXPECT_EQ(gErrorCode, qv_UnsupportedBitmapToTextureDepth);
  qv_ClearError();
  int16_t direct = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineTexture(direct, bitmap.data(), 8, 8, 16, 16, nullptr, 0, "direct", qv_TexModeNormal));
  EXPECT_TRUE(qv_BitmapToTexture(direct, bitmap.data(), 8, 8, 32, 32, 0, 0, 100, 100));
  EXPECT_FALSE(qv_BitmapToTexture(direct, bitmap.data(), 8, 8, 8, 8, 0, 0, 8, 8));
  EXPECT_EQ(gErrorCode, qv_UnsupportedBitmapToTextureDepth);
}

// The mipmap preference counts when a texture is defined, not when the table is printed. It is on
// for Trail and off for Glass, so the total line says 1 mipmapped.
TEST_F(TextureTableTest, Listing) {
  qv_AppPrefs.mipMapTextures = 1;
  int16_t id = qv_GetNewTexture();
  Picture8 picture(64, 32);
  ASSERT_TRUE(define(id, picture, "Trail.bmp", qv_TexModeAdd));
  qv_AppPrefs.mipMapTextures = 0;
  int16_t other = qv_GetNewTexture();
  Picture8 glass(16, 16);
  glass.palette[0].alpha = 0x1000;
  ASSERT_TRUE(define(other, glass, "Glass"));
  gPrinted.clear();
  qv_PrintTextureTab(capturePrint);
  EXPECT_EQ(gPrinted,
            " slot  name                                w     h    d   type\n"
            " ---------------------------------------------------------------------\n"
            " 0     Trail                               64 x   32 x  8   <add>\n"
            " 1     Glass                               16 x   16 x  8   <normal with alpha plt>\n"
            "\n Total: 2 textures (1 mipmapped), 2 Kb allocated\n");
}

// The second argument says whether the texture has alpha, which changes the text of mode 0. Modes
// 1 and 2 are halves whose partner has not been defined; together they make 3.
TEST_F(TextureTableTest, ModeTexts) {
  EXPECT_STREQ(qv_TextureModeText(0, false), "normal");
  EXPECT_STREQ(qv_TextureModeText(0, true), "normal with alpha plt");
  EXPECT_STREQ(qv_TextureModeText(1, false), "solid - missing alpha");
  EXPECT_STREQ(qv_TextureModeText(2, false), "alpha - missing solid");
  EXPECT_STREQ(qv_TextureModeText(3, false), "solid/alpha");
  EXPECT_STREQ(qv_TextureModeText(5, false), "scale");
  EXPECT_STREQ(qv_TextureModeText(6, false), "add");
  EXPECT_STREQ(qv_TextureModeText(7, false), "darken");
  EXPECT_STREQ(qv_TextureModeText(9, false), "unknown TexMode");
}

}  // namespace
