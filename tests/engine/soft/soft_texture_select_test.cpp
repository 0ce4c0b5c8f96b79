// The per-primitive set-up of textured primitives: every row of the loop selection, the errors of the
// set-up, light and fog levels, the secondary texture, the real-time cache rows.
#include <gtest/gtest.h>

#include "engine/data/sprite_texture.h"
#include "tests/engine/soft/soft_prim_fixture.h"

namespace {

using soft_prim_testing::Form;
using soft_prim_testing::PrimTest;

using Loops = std::vector<std::string>;

// Each row makes its own texture, material and primitive, and the set-up must answer with exactly
// the one loop named in its last column. A new loop or a changed choice needs a row here.
TEST_F(PrimTest, EveryRowOfTheSelection) {
  // The bump nipple: a 32 x 32 scale texture.
  const int16_t nipple = texture(8, qv_TexModeScale, false, 0xFFFF, 32, 32);
  // The bump row depends on this. SelectionRefusals draws a bump texture without a nipple and gets
  // qv_BumpNippleWasntDefined instead of a loop.
  ASSERT_TRUE(qv_SetBumpNipple(nipple));
  // With fog on, the node's own level still decides: the Gouraud rows differ only in fog 0 against
  // 200, and only the second takes the fog loop. The plain row also has fog 200 but keeps the
  // ordinary loop, because an unshaded primitive gets its fog from the palette row.
  gSoftFogOn = 1;
  const struct {
    const char* what;
    int16_t depth, mode;
    bool sprite, alpha, gouraud, filter;
    uint16_t fog;
    // For opaque 16-bit textures the choice turns between 127 and 128: a quarter of the byte is 31
    // in one case and 32 in the other, and at 32 the raw loop copies texels without a light step.
    uint8_t light;
    int16_t secondaryMode;  // -1: none
    const char* loop;
  } cases[] = {
      {"light map, 8-bit", 8, 0, false, false, true, false, 0, 127, qv_TexModeScale, "PlotTextureLoop8to16LightMap"},
      {"light map, 16-bit", 16, 0, false, false, true, false, 0, 127, qv_TexModeScale,
       "PlotTextureLoop16to16LightMap"},
      {"bump", 8, qv_TexModeBump, false, false, false, false, 0, 127, -1, "PlotTextureLoop8to16Bump"},
      {"sprite", 8, 0, true, false, false, false, 0, 127, -1, "PlotSpriteLoop8to16"},
      {"filtered sprite", 8, 0, true, false, false, true, 0, 127, -1, "PlotSpriteLoop8to16Filtered"},
      {"Gouraud", 8, 0, false, false, true, false, 0, 127, -1, "PlotTextureLoop8to16Gouraud"},
      {"Gouraud fogged", 8, 0, false, false, true, false, 200, 127, -1, "PlotTextureLoop8to16GouraudFog"},
      {"plain", 8, 0, false, false, false, false, 200, 127, -1, "PlotTextureLoop8to16"},
      {"filtered", 8, 0, false, false, false, true, 0, 127, -1, "PlotTextureLoop8to16Filtered"},
      {"16-bit sprite", 16, 0, true, false, false, false, 0, 127, -1, "PlotSpriteLoop16to16"},
      {"16-bit Gouraud", 16, 0, false, false, true, false, 0, 127, -1, "PlotTextureLoop16to16Gouraud"},
      {"16-bit level 32", 16, 0, false, false, false, false, 0, 128, -1, "PlotTextureLoop16to16Raw"},
      {"16-bit level 31", 16, 0, false, false, false, false, 0, 127, -1, "PlotTextureLoop16to16Lum"},
      {"ARGB", 32, 0, false, true, false, false, 0, 127, -1, "PlotTextureLoop16_5ARGBto16Raw"},
      {"ARGB sprite", 32, 0, true, true, false, false, 0, 127, -1, "PlotSpriteLoop16_5ARGBto16Raw"},
      {"real alpha", 8, 0, false, true, false, false, 0, 127, -1, "PlotTextureLoop8to16RealAlpha"},
      {"real alpha sprite", 8, 0, true, true, false, false, 0, 127, -1, "PlotSpriteLoop8to16RealAlpha"},
      {"8+8", 8, qv_TexModeSolidAlpha, false, true, false, false, 0, 127, -1, "PlotTextureLoop88to16RealAlpha"},
      {"8+8 sprite", 8, qv_TexModeSolidAlpha, true, true, false, false, 0, 127, -1, "PlotSpriteLoop88to16RealAlpha"},
      {"scale", 8, qv_TexModeScale, false, true, false, false, 0, 127, -1, "PlotTextureLoop8to16ScaleAlpha"},
      {"add", 8, qv_TexModeAdd, false, true, false, false, 0, 127, -1, "PlotTextureLoop8to16AddColor"},
      {"add sprite", 8, qv_TexModeAdd, true, true, false, false, 0, 127, -1, "PlotSpriteLoop8to16AddColor"},
      {"darken", 8, qv_TexModeDarken, false, true, false, false, 0, 127, -1, "PlotTextureLoop8to16AlphaDarken"},
      {"darken sprite", 8, qv_TexModeDarken, true, true, false, false, 0, 127, -1, "PlotSpriteLoop8to16AlphaDarken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int16_t id;
    // A texture with both colour and opacity takes two definitions on the same id. The opacity map
    // goes in first, then the colour map below merges with it, and the slot ends up in the mode
    // the row names.
    if (c.mode == qv_TexModeSolidAlpha) {
      id = texture(8, qv_TexModeAlphaHalf, c.sprite);
      // 64 bytes are the 8 x 8 texels of the colour map, all palette index 1. The vector stays in
      // the fixture so that the record's pointer holds during the definition.
      bitmaps_.emplace_back(64, 1);
      qv_TextureInfo colours{};
      colours.bitmap = bitmaps_.back().data();
      colours.width = colours.height = colours.rowBytes = 8;
      colours.depth = 8;
      // Borrows the palette that is last in the fixture's list, so this must stay behind the
      // texture() call above and the colour count below must fit that palette.
      colours.palette = palettes_.back().data();
      colours.colorCount = 4;
      colours.mode = qv_TexModeSolidHalf;
      ASSERT_TRUE(qv_Soft_DefineTexture_LL(id, &colours)) << gErrorCode;
    } else {
      id = texture(c.depth, c.mode, c.sprite);
    }
    // The filter flag is written straight into the slot, after the definition, and is read when
    // the primitive is set up.
    gTextureTab[id].filter = c.filter ? 1 : 0;
    const int16_t secondary = c.secondaryMode >= 0 ? texture(8, c.secondaryMode) : -1;
    const int32_t m = materialFor(id, secondary);
    // Sprite wins over the Gouraud flag, and Gouraud light needs a triangle. The remaining rows
    // draw a polygon with one light level for the whole primitive.
    primitive(c.sprite ? Form::Sprite : (c.gouraud ? Form::Triangle : Form::Polygon), m, c.alpha, c.gouraud, c.light);
    // primitive() takes no fog level, so it goes into the node afterwards and before plot() reads
    // it.
    node()->fogLevel = c.fog;
    // Comparing the whole list also catches a second loop run for the same primitive, not just a
    // wrong name.
    EXPECT_EQ(plot(), Loops{c.loop});
    EXPECT_EQ(gErrorCode, 0);
    qv_ClearError();
  }
}

// In these rows the set-up must stop before any loop runs and leave the given code. No nipple is
// set in this test, which the last row relies on.
TEST_F(PrimTest, SelectionRefusals) {
  const struct {
    const char* what;
    int16_t depth, mode;
    bool sprite, alpha;
    int16_t secondaryMode;
    int32_t code;
  } cases[] = {
      {"darken without translucency", 8, 0, false, false, qv_TexModeDarken, qv_illegalTextureMode},
      {"32-bit opaque", 32, 0, false, false, -1, qv_illegalNonAlphaedRGBA32Texture},
      {"16-bit alpha", 16, 0, false, true, -1, qv_16bitAlphaTextureNotImplemented},
      {"16-bit alpha sprite", 16, 0, true, true, -1, qv_16BitAlphaSpriteNotImplemented},
      {"colour map alone", 8, qv_TexModeSolidHalf, false, true, -1, qv_TextureAlphaMapWasntDefined},
      {"opacity map alone", 8, qv_TexModeAlphaHalf, false, true, -1, qv_TextureSolidMapWasntDefined},
      {"scale sprite", 8, qv_TexModeScale, true, true, -1, qv_illegalTextureMode},
      {"bump translucent", 8, qv_TexModeBump, false, true, -1, qv_illegalTextureMode},
      {"bump without nipple", 8, qv_TexModeBump, false, false, -1, qv_BumpNippleWasntDefined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t id = texture(c.depth, c.mode, c.sprite);
    const int16_t secondary = c.secondaryMode >= 0 ? texture(8, c.secondaryMode) : -1;
    // The secondary texture is tried on a Gouraud triangle, as in the light map rows. The first
    // row thus reaches the check of the secondary mode, where darken is refused on an opaque
    // primitive.
    const bool gouraud = secondary >= 0;
    primitive(c.sprite ? Form::Sprite : (gouraud ? Form::Triangle : Form::Polygon), materialFor(id, secondary),
              c.alpha, gouraud);
    EXPECT_EQ(plot(), Loops{});
    EXPECT_EQ(gErrorCode, c.code);
    qv_ClearError();
  }
  // Depths and add modes the definition never makes.
  const int16_t wide = texture(16, qv_TexModeNormal);
  // A definition refuses depth 24 and 16-bit add textures, so the set-up's own checks can be
  // reached only by overwriting the slot of a valid 16-bit texture. The same 16-bit add slot gives
  // different codes for a polygon and a sprite.
  const struct {
    int16_t depth, mode;
    bool sprite, alpha;
    int32_t code;
  } forged[] = {{24, 0, false, false, qv_illegalTextureDepth},
                {16, qv_TexModeAdd, false, true, qv_16bitAddTextureNotImplemented},
                {16, qv_TexModeAdd, true, true, qv_AddNeeds8bitTexture}};
  for (const auto& f : forged) {
    SCOPED_TRACE(f.code);
    gTextureTab[wide].depth = static_cast<uint8_t>(f.depth);
    gTextureTab[wide].mode = f.mode;
    primitive(f.sprite ? Form::Sprite : Form::Polygon, materialFor(wide), f.alpha);
    EXPECT_EQ(plot(), Loops{});
    EXPECT_EQ(gErrorCode, f.code);
    qv_ClearError();
  }
  // Puts the slot back to a plain 16-bit texture, so that its later release sees the depth its
  // texels were built with.
  gTextureTab[wide].depth = 16;
  gTextureTab[wide].mode = 0;
}

// Each case spoils one thing, plots and checks the code. The error must be cleared between cases,
// or a case that reports nothing would pass or fail on the code of the one before.
TEST_F(PrimTest, SetUpRefusals) {
  const int16_t id = texture(8, qv_TexModeNormal);
  const int32_t m = materialFor(id);
  // Not a primitive node; not a textured primitive.
  primitive(Form::Polygon, m);
  node()->link.tag = kProcTagShape;
  plot();
  EXPECT_EQ(gErrorCode, qv_illegalNonFlatPrimType);
  qv_ClearError();
  primitive(Form::Polygon, m);
  // The first word of the primitive stream is its type. The node stays a valid primitive node, so
  // the type check is the one that answers.
  prims_[0] = qv_FlatPoly;
  plot();
  EXPECT_EQ(gErrorCode, qv_illegalPrimInPlotTexture);
  qv_ClearError();
  // Materials: without texture, a texture past the table, an unused one, an unused secondary.
  const int32_t bare = materialFor(-1);
  primitive(Form::Polygon, bare);
  plot();
  EXPECT_EQ(gErrorCode, qv_TextureLessMaterialOnTexPoly);
  qv_ClearError();
  // The same primitive is plotted again with another texture index in its material. 999 fails the
  // range check, while 15 below lies inside the table but has no texture. The test must therefore
  // not define enough textures to fill slots 14 and 15.
  gMaterialTab[bare].texture = 999;
  plot();
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  gMaterialTab[bare].texture = 15;
  plot();
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
  qv_ClearError();
  // The primary texture is good here, so the code shows that an unused secondary slot has its own
  // error.
  primitive(Form::Triangle, materialFor(id, 14), false, true);
  plot();
  EXPECT_EQ(gErrorCode, qv_UndefinedSecondaryTexture);
  qv_ClearError();
  // A backdrop pass needs the texture's z-texel partner.
  viewPort_.pass = kRenderPassBackdrop;
  primitive(Form::Polygon, m);
  plot();
  EXPECT_EQ(gErrorCode, qv_MissingZTextureID);
  qv_ClearError();
  // The pass must go back before the cases below, whose textures were given no z-texel partner
  // either.
  viewPort_.pass = kRenderPassSingle;
  // An add palette without its storage.
  const int16_t add = texture(8, qv_TexModeAdd);
  // The slot keeps its add mode but loses the palette which the translucent add loop reads.
  qv_ReleaseBufferField(gTextureTab[add].alphaPlt, "gTextureTab[TexID].alphaPlt");
  primitive(Form::Polygon, materialFor(add), true);
  plot();
  EXPECT_EQ(gErrorCode, qv_MissingExpPlt);
  qv_ClearError();
  // A 16-bit port without the texture's table and without its own: no palette row.
  const int16_t opacity = texture(8, qv_TexModeAlphaHalf);
  // An opacity map has no luminance-and-fog table. Calling it a normal texture sends the set-up
  // looking for a palette row that neither the texture nor this port has.
  gTextureTab[opacity].mode = qv_TexModeNormal;
  primitive(Form::Polygon, materialFor(opacity));
  plot();
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
}

TEST_F(PrimTest, MaterialConflictIsRecoverable) {
  const int16_t id = texture(8, qv_TexModeNormal);
  const int16_t scale = texture(8, qv_TexModeScale);
  // The conflict byte is set by hand. With it, a primary and a secondary texture together are an
  // error unless the error handler or the preferences let them pass.
  gTextureTab[id].materialConflict = 1;
  primitive(Form::Triangle, materialFor(id, scale), false, true);
  EXPECT_EQ(plot(), Loops{});
  EXPECT_EQ(gErrorCode, qv_TextureMaterialConflict);
  qv_ClearError();
  // Let pass, the texture keeps its own mode.
  gErrorProc = [](qv_ErrorRecord* record) { record->continueAnswer = 1; };
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16Gouraud"});
  EXPECT_EQ(gErrorCode, 0);
  // The handler is global. Left in place, it would also let the next case pass and hide whether
  // the preference works.
  gErrorProc = nullptr;
  // Allowed by the preferences: no report, the own mode.
  qv_AppPrefs.allowTextureMaterialConflict = 1;
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16Gouraud"});
  EXPECT_EQ(gErrorCode, 0);
  qv_AppPrefs.allowTextureMaterialConflict = 0;
  // Without the conflict byte the secondary texture decides.
  gTextureTab[id].materialConflict = 0;
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16LightMap"});
}

TEST_F(PrimTest, LightAndFogPickThePaletteRow) {
  // A white 8-bit texture under the texture's own table: the pixel is the row's colour.
  const int16_t id = texture(8, qv_TexModeNormal);
  const auto* table = static_cast<const uint16_t*>(gTextureTab[id].lumNFogTabs);
  ASSERT_NE(table, nullptr);
  const int32_t m = materialFor(id);
  gSoftFogOn = 1;
  const struct {
    uint8_t light;
    uint16_t fog;
    // The expected indexes fit rounding to the nearest step, 32 for light and 64 for fog: light
    // 127 / 32 = 3.97 gives 4, and fog 100 / 64 = 1.56 gives 2.
    int32_t lightIndex, fogIndex;
  } cases[] = {{127, 0, 4, 0}, {0, 0, 0, 0}, {255, 0, 8, 0}, {64, 0, 2, 0}, {127, 256, 4, 4}, {127, 100, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.light} << " " << c.fog);
    primitive(Form::Polygon, m, false, false, c.light);
    node()->fogLevel = c.fog;
    EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16"});
    // Every texel is palette entry 1 (grey).
    EXPECT_EQ(pixel(15, 5), table[(c.lightIndex * 5 + c.fogIndex) * 4 + 1]);
  }
  // A fade of 255 draws at full light (white) and leaves the secondary texture out.
  const int16_t wide = texture(16, qv_TexModeNormal);
  primitive(Form::Polygon, materialFor(wide), false, false, 64, 255);
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop16to16Lum"});
  EXPECT_EQ(pixel(15, 5), 0xFFFF);
  const int16_t scale = texture(8, qv_TexModeScale);
  primitive(Form::Triangle, materialFor(id, scale), false, true, 127, 255);
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16Gouraud"});
  // A textured triangle without Gouraud light takes its node's light as a polygon does.
  primitive(Form::Triangle, m, false, false, 127);
  // Fog is still switched on, so the level must be 0 for the row expected below, 4 * 5 + 0.
  node()->fogLevel = 0;
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16"});
  EXPECT_EQ(pixel(15, 5), table[(4 * 5) * 4 + 1]);
}

// Runs the same fixture with palette rows built on demand in the colour port's cache, instead of
// read from a table owned by the texture.
class CachedPrimTest : public PrimTest {
 protected:
  bool realTimeCache() const override { return true; }
};

TEST_F(CachedPrimTest, TexturesSharingACacheRowRebuildItInTurn) {
  const int16_t first = texture(8, qv_TexModeNormal);
  const int16_t second = texture(8, qv_TexModeNormal);
  // Entry 1 becomes green in the second texture while the first keeps grey, so a row left over
  // from the other texture shows up as a wrong colour.
  gTextureTab[second].orgPlt[1] = qvu_PaletteEntry{0, 0xFFFF, 0, 0xFFFF};
  const auto* cache = reinterpret_cast<const uint16_t*>(colorPort_.lumNFogCache);
  const int32_t row = 4 * 5;  // light 4 (middle), fog 0
  // The first texture comes round again to show that a row taken over by another texture is
  // rebuilt, not taken as still valid.
  for (int16_t id : {first, second, first}) {
    SCOPED_TRACE(id);
    primitive(Form::Polygon, materialFor(id));
    EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16"});
    EXPECT_EQ(colorPort_.lumNFogCacheTexID[row], id);
    EXPECT_EQ(cache[row * 256 + 1], id == first ? soft_testing::pixel565(128, 128, 128)
                                                : soft_testing::pixel565(0, 255, 0));
    EXPECT_EQ(pixel(15, 5), cache[row * 256 + 1]);
  }
  // Gouraud with fog builds every light row of its fog level.
  gSoftFogOn = 1;
  primitive(Form::Triangle, materialFor(first), false, true);
  node()->fogLevel = 256;
  EXPECT_EQ(plot(), Loops{"PlotTextureLoop8to16GouraudFog"});
  // Gouraud light may cross all nine light levels within one triangle, so the rows 4, 9 and so on
  // up to 44 must be ready before the loop starts.
  for (int32_t l = 0; l <= 8; ++l) EXPECT_EQ(colorPort_.lumNFogCacheTexID[l * 5 + 4], first) << l;
  // Light 3 with fog 3 is row 18, which nothing here has drawn, so it still carries the mark of an
  // empty row.
  EXPECT_EQ(colorPort_.lumNFogCacheTexID[3 * 5 + 3], -1);
  // A texture without colours, a port without its cache.
  qvu_PaletteEntry* colours = gTextureTab[first].orgPlt;
  // The missing palette is refused although the rows for this texture were just built. The pointer
  // is kept aside and put back, since the slot owns that memory.
  gTextureTab[first].orgPlt = nullptr;
  plot();
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  gTextureTab[first].orgPlt = colours;
  uint8_t* rows = colorPort_.lumNFogCache;
  colorPort_.lumNFogCache = nullptr;
  plot();
  EXPECT_EQ(gErrorCode, qv_RealTimeLumAndFogNotInitiallized);
  qv_ClearError();
  colorPort_.lumNFogCache = rows;
}

}  // namespace
