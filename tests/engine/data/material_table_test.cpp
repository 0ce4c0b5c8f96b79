/*
 * Drives the engine's material table by slot id and checks both what a call returns and what it
 * leaves in gMaterialTab. A slot must be claimed before it can be defined, changed, copied or used
 * as the base of a composite. Defining a material also derives flags from its colours and texture,
 * which some of the later setters refresh and others leave alone. Refusals are reported through
 * the global gErrorCode, so the tests clear it between expected failures to tie a code to the call
 * just made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/material_table.h"
#include "engine/data/materials_text.h"
#include "engine/base/statistics.h"
#include "tests/engine/support/texture_fixture.h"

namespace {

using texture_testing::EngineFixture;
using texture_testing::Picture8;

// Full alpha makes this the opaque emission, which sets no alpha flag by itself.
const uint8_t kWhiteColour[4] = {255, 255, 255, 255};
const uint8_t kBlackColour[4] = {0, 0, 0, 0};
// Nonzero colour channels, so a material with this as ambient or diffuse counts as lit.
const uint8_t kGrey[4] = {128, 128, 128, 255};

// Widening to int makes a failed comparison print numbers instead of characters, and a vector
// compares all four channels at once.
std::vector<int> channels(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

class MaterialTableTest : public EngineFixture {
 protected:
  // A claimed, textured material.
  void textured(int32_t id, int16_t texture, const uint8_t* emission = kWhiteColour) {
    // A failing ASSERT leaves only this helper, not the test that called it, which then continues
    // with the slot undefined.
    ASSERT_TRUE(qv_NewMaterial(id));
    ASSERT_TRUE(qv_DefineMaterial(id, texture, emission, kGrey, kGrey, kBlackColour, "mat"));
  }
};

TEST_F(MaterialTableTest, ResetSlots) {
  ASSERT_EQ(qv_GetMaterialCount(), 32);
  EXPECT_EQ(gHighestMaterialID, -1);
  const qv_Material& m = gMaterialTab[5];
  EXPECT_EQ(m.inUse, 0);
  // A slot that is not a composite names itself as its base.
  EXPECT_EQ(m.baseMaterial, 5);
  EXPECT_EQ(m.texture, -1);
  EXPECT_EQ(m.envMapTexture, -1);
  EXPECT_EQ(m.envMapMode, qv_EnvMapNone);
  EXPECT_EQ(channels(m.emission), (std::vector<int>{255, 255, 255, 255}));
  // Full alpha 255 is stored as 256, while lower values such as 128 or 10 are kept as they are.
  EXPECT_EQ(m.emissionAlpha, 256);
  EXPECT_EQ(m.unlit, 1);
  EXPECT_EQ(m.alpha, 0);
}

TEST_F(MaterialTableTest, ClaimingAndReleasing) {
  ASSERT_TRUE(qv_NewMaterial(7));
  EXPECT_EQ(gHighestMaterialID, 7);
  EXPECT_FALSE(qv_NewMaterial(7));
  EXPECT_EQ(gErrorCode, qv_MaterialAlreadyUsed);
  qv_ClearError();
  // 32 is one past the last slot, and -1 and 60000 check both far sides of the range. All three
  // give the overflow code, not the one for a slot in use.
  for (int32_t id : {32, -1, 60000}) {
    EXPECT_FALSE(qv_NewMaterial(id));
    EXPECT_EQ(gErrorCode, qv_MaterialOverflow);
    qv_ClearError();
  }
  // The search hands out the lowest free slot, not the one after the highest id.
  EXPECT_EQ(qv_GetNewMaterial(), 0);
  ASSERT_TRUE(qv_ReleaseMaterial(7));
  EXPECT_EQ(gHighestMaterialID, 7);  // not lowered
  EXPECT_FALSE(qv_ReleaseMaterial(7));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
  qv_ClearError();
  // Slot 0 is taken and 7 is free again, so exactly 31 claims fill the table and the next one must
  // fail.
  for (int i = 1; i < 32; ++i) ASSERT_GE(qv_GetNewMaterial(), 0);
  EXPECT_EQ(qv_GetNewMaterial(), -1);
  EXPECT_EQ(gErrorCode, qv_MaterialOverflow);
  qv_ClearError();
  qv_ReleaseAllMaterials();
  // Unlike the release of a single slot, releasing everything does bring the highest id back to
  // -1.
  EXPECT_EQ(gHighestMaterialID, -1);
  EXPECT_EQ(qv_GetNewMaterial(), 0);
}

TEST_F(MaterialTableTest, DerivedFlags) {
  ASSERT_TRUE(qv_NewMaterial(1));
  const uint8_t halfAlpha[4] = {255, 255, 255, 128};
  ASSERT_TRUE(qv_DefineColorMaterial(1, halfAlpha, kBlackColour, kBlackColour, kBlackColour, "ghost.mat"));
  // A reference into the table, so the checks below see the slot's current state after each
  // further call.
  const qv_Material& m = gMaterialTab[1];
  EXPECT_EQ(m.emissionAlpha, 128);
  EXPECT_EQ(m.alpha, 1);
  EXPECT_EQ(m.unlit, 1);
  EXPECT_EQ(m.textured, 0);
  // The \".mat\" ending is dropped when the name is stored.
  EXPECT_STREQ(m.name, "ghost");

  // A single channel at 1 is enough to count as a colour.
  const uint8_t ambientOnly[4] = {0, 0, 1, 0};
  const uint8_t alphaOnly[4] = {0, 0, 0, 255};
  // A claimed slot may be defined again; the flags are then worked out afresh, so the alpha flag
  // from the translucent definition disappears.
  ASSERT_TRUE(qv_DefineColorMaterial(1, kWhiteColour, ambientOnly, alphaOnly, kBlackColour, "lit"));
  EXPECT_EQ(m.hasAmbient, 1);
  EXPECT_EQ(m.hasDiffuse, 0);  // alpha does not count
  EXPECT_EQ(m.hasSpecular, 0);
  EXPECT_EQ(m.unlit, 0);
  EXPECT_EQ(m.alpha, 0);
  EXPECT_EQ(m.emissionAlpha, 256);

  // Opaque emission: alpha only through an alpha texture.
  int16_t opaque = newTexture("opaque");
  int16_t scaled = newTexture("scaled", qv_TexModeScale);
  ASSERT_TRUE(qv_SetMaterialTexture(1, opaque));
  EXPECT_EQ(m.alpha, 0);
  ASSERT_TRUE(qv_SetMaterialTexture(1, scaled));
  EXPECT_EQ(m.alpha, 1);
  ASSERT_TRUE(qv_SetMaterialTexture(1, -1));
  EXPECT_EQ(m.alpha, 0);
  // Texture 12 is within range but was never created, whereas 16 lies outside the range; the two
  // cases give different codes.
  EXPECT_FALSE(qv_SetMaterialTexture(1, 12));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
  qv_ClearError();
  EXPECT_FALSE(qv_SetMaterialTexture(1, 16));
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  const uint8_t translucent[4] = {1, 2, 3, 10};
  // Changing the emission alone also refreshes the derived alpha: 10 is below full opacity, so the
  // flag is set although no texture is attached.
  ASSERT_TRUE(qv_SetMaterialEmission(1, translucent));
  EXPECT_EQ(m.alpha, 1);
  EXPECT_EQ(m.emissionAlpha, 10);
}

TEST_F(MaterialTableTest, DefineRefusals) {
  EXPECT_FALSE(qv_DefineColorMaterial(3, kWhiteColour, kBlackColour, kBlackColour, kBlackColour, "x"));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
  qv_ClearError();
  ASSERT_TRUE(qv_NewMaterial(3));
  EXPECT_FALSE(qv_DefineColorMaterial(3, kWhiteColour, nullptr, kBlackColour, kBlackColour, "x"));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_FALSE(qv_DefineMaterial(3, 16, kWhiteColour, kBlackColour, kBlackColour, kBlackColour, "x"));
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  // A name of 32 characters is already too long and is refused, not shortened.
  EXPECT_FALSE(qv_DefineMaterial(3, -1, kWhiteColour, kBlackColour, kBlackColour, kBlackColour, std::string(32, 'm').c_str()));
  EXPECT_EQ(gErrorCode, qv_TextureOrMaterialNameOverflow);
  qv_ClearError();
  // A null name is allowed and stored as empty. Texture -1 still leaves the material marked as
  // textured, because that flag follows from the defining call and not from the texture id.
  ASSERT_TRUE(qv_DefineMaterial(3, -1, kWhiteColour, kBlackColour, kBlackColour, kBlackColour, nullptr));
  EXPECT_EQ(gMaterialTab[3].textured, 1);
  EXPECT_EQ(gMaterialTab[3].nameLength, 0);
}

TEST_F(MaterialTableTest, InfoRecordRoundTrip) {
  int16_t env = newTexture("env");
  textured(4, -1);
  qv_MaterialInfo info;
  ASSERT_TRUE(qv_GetMaterialInfo(4, &info));
  EXPECT_EQ(info.flags, qv_kMatInfoInUse | qv_kMatInfoTextured);
  EXPECT_STREQ(info.name, "mat");
  info.envMapMode = qv_EnvMapSpherical;
  info.envMapTexture = env;
  // The environment texture is taken over only when this flag goes with it, so setting the id and
  // mode alone would not be enough.
  info.flags |= qv_kMatInfoHasEnvMap;
  ASSERT_TRUE(qv_SetMaterialInfo(4, &info));
  EXPECT_EQ(gMaterialTab[4].envMapTexture, env);
  EXPECT_EQ(gMaterialTab[4].envMapMode, qv_EnvMapSpherical);
  ASSERT_TRUE(qv_GetMaterialInfo(4, &info));
  EXPECT_TRUE(info.flags & qv_kMatInfoHasEnvMap);
  // Mode 100 clears the environment texture even with bit 0 set.
  info.envMapMode = qv_EnvMapNone;
  ASSERT_TRUE(qv_SetMaterialInfo(4, &info));
  EXPECT_EQ(gMaterialTab[4].envMapTexture, -1);
  // Without bit 0 the texture is not taken.
  info.envMapMode = qv_EnvMapFacing;
  info.flags &= ~qv_kMatInfoHasEnvMap;
  ASSERT_TRUE(qv_SetMaterialInfo(4, &info));
  EXPECT_EQ(gMaterialTab[4].envMapTexture, -1);
  EXPECT_EQ(gMaterialTab[4].envMapMode, qv_EnvMapFacing);
  EXPECT_STREQ(gMaterialTab[4].name, "mat");

  // Filled with ones first, so the 0 read back shows that the failed query wrote the field itself.
  info.flags = 0xFF;
  EXPECT_FALSE(qv_GetMaterialInfo(9, &info));
  EXPECT_EQ(info.flags, 0);
  // Asking about an unclaimed slot is an ordinary question and raises no error; writing to one
  // does.
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_FALSE(qv_SetMaterialInfo(9, &info));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
}

TEST_F(MaterialTableTest, CompositesAreShared) {
  int16_t t12 = 12, t13 = 13;
  ASSERT_TRUE(qv_NewTexture(t12));
  ASSERT_TRUE(qv_NewTexture(t13));
  ASSERT_TRUE(qv_NewMaterial(7));
  ASSERT_TRUE(qv_DefineColorMaterial(7, kWhiteColour, kGrey, kGrey, kBlackColour, "terrain"));
  // Looks for an existing composite of this base and texture and claims a new slot only if there
  // is none. Repeating the call must therefore return the same id, or drawing the same pair again
  // and again would use up the table.
  const int32_t first = qv_InsertCompositeMaterial(7, t12);
  ASSERT_GE(first, 0);
  EXPECT_NE(first, 7);
  EXPECT_EQ(qv_InsertCompositeMaterial(7, t12), first);
  const int32_t other = qv_InsertCompositeMaterial(7, t13);
  EXPECT_NE(other, first);
  EXPECT_EQ(qv_InsertCompositeMaterial(7, t13), other);
  // The composite takes its name and colours from the base and remembers the base's id, while the
  // texture is its own.
  const qv_Material& composite = gMaterialTab[first];
  EXPECT_EQ(composite.textured, 1);
  EXPECT_EQ(composite.texture, t12);
  EXPECT_EQ(composite.baseMaterial, 7);
  EXPECT_STREQ(composite.name, "terrain");
  EXPECT_EQ(channels(composite.ambient), channels(kGrey));
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(MaterialTableTest, CompositeOfAnEnvironmentModeWithoutTexture) {
  ASSERT_TRUE(qv_NewTexture(2));
  ASSERT_TRUE(qv_NewMaterial(1));
  ASSERT_TRUE(qv_DefineColorMaterial(1, kWhiteColour, kGrey, kGrey, kBlackColour, "shiny"));
  gMaterialTab[1].envMapMode = qv_EnvMapReflection;
  // Written straight into the slot, and different from the usual -1, to show that the value is
  // copied unchanged and also compared in the search. If either step altered it, the second call
  // would miss the first composite and claim another slot.
  gMaterialTab[1].envMapTexture = -2;
  const int32_t composite = qv_InsertCompositeMaterial(1, 2);
  ASSERT_GE(composite, 0);
  EXPECT_EQ(gMaterialTab[composite].envMapTexture, -2);
  EXPECT_EQ(gMaterialTab[composite].envMapMode, qv_EnvMapReflection);
  EXPECT_EQ(qv_InsertCompositeMaterial(1, 2), composite);
}

TEST_F(MaterialTableTest, CompositeRefusals) {
  EXPECT_EQ(qv_InsertCompositeMaterial(3, 1), -1);
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
  qv_ClearError();
  textured(3, -1);
  // Strict checking refuses a composite made from a textured material unless told to go on.
  qv_HeavyCheck = 1;
  // This refusal answers 0, not -1 like the others in this test. As 0 is also a valid id, a caller
  // has to look at gErrorCode.
  EXPECT_EQ(qv_InsertCompositeMaterial(3, -1), 0);
  EXPECT_EQ(gErrorCode, qv_ShouldntInsertFromCompositeMaterial);
  qv_ClearError();
  // The error proc can answer that the engine should go on, and the call then proceeds as if the
  // check had passed.
  gErrorProc = [](qv_ErrorRecord* record) { record->continueAnswer = 1; };
  EXPECT_EQ(qv_InsertCompositeMaterial(3, -1), 3);  // itself: textured with texture -1
  // Both are globals, so they are put back before the remaining steps, which expect the plain
  // refusal.
  qv_HeavyCheck = 0;
  gErrorProc = nullptr;
  // A full table: the search finds nothing, the claim fails, the table is unchanged.
  for (int i = 0; i < 31; ++i) ASSERT_GE(qv_GetNewMaterial(), 0);
  // Slot 3 and the 31 claims above occupy all 32 materials. The texture is new, so no composite
  // with it can exist and a free slot would be needed.
  ASSERT_TRUE(qv_NewTexture(4));
  EXPECT_EQ(qv_InsertCompositeMaterial(3, 4), -1);
  EXPECT_EQ(gErrorCode, qv_MaterialOverflow);
}

TEST_F(MaterialTableTest, ColoursFromPercentages) {
  ASSERT_TRUE(qv_NewMaterial(2));
  const uint8_t colour[4] = {200, 100, 50, 7};
  // Each percentage scales the colour: ambient 80 turns 200 into 160, and diffuse 150 turns it
  // into 300, which is capped at 255. The alpha of 7 is ignored and all four results get 255.
  ASSERT_TRUE(qv_SetMaterialColors(2, colour, 0, 80, 150, 20));
  const qv_Material& m = gMaterialTab[2];
  EXPECT_EQ(channels(m.emission), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(channels(m.ambient), (std::vector<int>{160, 80, 40, 255}));
  EXPECT_EQ(channels(m.diffuse), (std::vector<int>{255, 150, 75, 255}));
  EXPECT_EQ(channels(m.specular), (std::vector<int>{40, 20, 10, 255}));
  EXPECT_EQ(m.unlit, 1);  // not recomputed
  EXPECT_FALSE(qv_SetMaterialColors(9, colour, 0, 0, 0, 0));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
}

TEST_F(MaterialTableTest, CopyAndStatistics) {
  textured(2, -1);
  // Copying claims the target slot by itself, so 20 needs no qv_NewMaterial first.
  ASSERT_TRUE(qv_CopyMaterial(2, 20));
  EXPECT_EQ(gMaterialTab[20].inUse, 1);
  EXPECT_STREQ(gMaterialTab[20].name, "mat");
  EXPECT_EQ(gMaterialTab[20].textured, 1);
  EXPECT_FALSE(qv_CopyMaterial(5, 21));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
  qv_ClearError();
  // The statistics keep the highest in-use id that a reset met.
  qv_InitMaterial_LL(20);
  EXPECT_EQ(qv_Statistics.lastUsedMaterial, 20);
  // The low-level reset restores the contents but leaves the slot claimed, so it does not replace
  // a release.
  EXPECT_EQ(gMaterialTab[20].inUse, 1);
  EXPECT_EQ(gMaterialTab[20].textured, 0);
}

}  // namespace
