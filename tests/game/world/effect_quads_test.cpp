// The effect quads: the alpha steps, the beam's width and direction with the camera's distance, the glow
// quad's size with distance, the venue glow quads' pulse, their limit and a zero period, and the release
// of everything built (the sanitizer's leak check runs over the suite).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "game/input/input_hooks.h"
#include "game/shell/engine_setup.h"
#include "game/world/effect_quads.h"
#include "game/world/glow_quads.h"
#include "tests/game/support/world_fixture.h"

namespace {

float gDelta = 0.1f;

class EffectQuads : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    createGameWorld();
    ASSERT_TRUE(qv_NewMaterial(14));
    ASSERT_TRUE(qv_NewMaterial(12));
    gDelta = 0.1f;
    gInputHooks.raceFrameDelta = [] { return gDelta; };
    gGameViewPort.camera = qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}};
  }
  void TearDown() override {
    FreeGlowQuads();
    resetGlowQuads();
    freeEffectInstance(&quad_);
    gInputHooks.raceFrameDelta = nullptr;
    EXPECT_EQ(gErrorCode, 0);
    WorldFixture::TearDown();
  }
  static bool shown(const qv_Instance* q) { return (q->flags & kInstanceActive) != 0; }
  static float corner(const qv_Instance* q, int i, int axis) {
    const qv_Dot& d = q->shape->dots[i];
    return axis == 0 ? d.x : axis == 1 ? d.y : d.z;
  }
  qv_Instance* quad_ = nullptr;
};

TEST_F(EffectQuads, AlphaStepsRunFrom25To255) {
  InitAlphaSteps();
  const int16_t expected[kAlphaSteps] = {25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  for (int i = 0; i < kAlphaSteps; ++i) EXPECT_EQ(gAlphaSteps[i], expected[i]) << i;
}

TEST_F(EffectQuads, BeamWidensWithTheCamerasDistanceAndRunsToItsTarget) {
  const struct {
    float distance;
    float rootWidth;
  } cases[] = {{1000.0f, 20.0f}, {2000.0f, 20.0f}, {4000.0f, 30.0f}, {5900.0f, 39.5f}, {6100.0f, 50.0f},
               {90000.0f, 50.0f}};
  CreateBeamQuadShape(&quad_, 38);
  ASSERT_NE(quad_, nullptr);
  EXPECT_FALSE(shown(quad_));
  for (const auto& c : cases) {
    // The camera stands off to the side of a beam along +y from the origin.
    gGameViewPort.camera = qv_Pos{c.distance, 0.0f, 0.0f, {0, 0, 0}};
    const qv_Pos root{0.0f, 0.0f, 0.0f, {0, 0, 0}};
    const qv_Pos target{0.0f, 300.0f, 0.0f, {0, 0, 0}};
    PlaceRacerBeamQuad(quad_, root, target, 0, 0, 0, 12.0f, 20.0f);
    EXPECT_TRUE(shown(quad_));
    EXPECT_NEAR(corner(quad_, 1, 0) - corner(quad_, 0, 0), c.rootWidth, 0.02f) << c.distance;
    EXPECT_NEAR(corner(quad_, 2, 0) - corner(quad_, 3, 0), 2.0f * c.rootWidth, 0.04f) << c.distance;
    EXPECT_NEAR(corner(quad_, 2, 1), 300.0f, 0.5f);  // the engine's fast length
    EXPECT_EQ(quad_->shape->prims[2] >> 24, 0);  // the material word keeps no transparency
  }
  // The offset moves root and target along the pose's own axes.
  const qv_Pos turned{100.0f, 0.0f, 0.0f, {16384, 0, 0}};  // a quarter turn: +y points along -x
  PlaceRacerBeamQuad(quad_, turned, turned, 0, 50, 0, 4.0f, 20.0f);
  EXPECT_NEAR(quad_->pos.x, 50.0f, 0.01f);
  EXPECT_NEAR(quad_->pos.y, 0.0f, 0.01f);
}

TEST_F(EffectQuads, GlowQuadGrowsWithDistanceAndFacesTheCamera) {
  EXPECT_FLOAT_EQ(glowHalfSize(100.0f, 3000.0f), 100.0f);
  EXPECT_FLOAT_EQ(glowHalfSize(100.0f, 52500.0f), 600.0f);
  EXPECT_FLOAT_EQ(glowHalfSize(100.0f, 100000.0f), 1000.0f);
  EXPECT_FLOAT_EQ(glowHalfSize(100.0f, 250000.0f), 1000.0f);

  CreateFacingQuadShape(&quad_, 80);
  gGameViewPort.camera = qv_Pos{0.0f, -52500.0f, 0.0f, {1000, 2000, 3000}};
  // Kept orientation: no shift toward the camera.
  PlaceRacerGlowQuad(quad_, qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}}, 0, 0, 0, 1.0f, 1, 100.0f, 500.0f);
  EXPECT_TRUE(shown(quad_));
  EXPECT_NEAR(corner(quad_, 1, 0), 600.0f, 0.5f);  // the engine's fast length
  EXPECT_FLOAT_EQ(corner(quad_, 2, 2), corner(quad_, 1, 0));
  EXPECT_FLOAT_EQ(quad_->shape->radius, 1.42f * corner(quad_, 1, 0));
  EXPECT_EQ(quad_->pos.angles[0], 1000);
  EXPECT_EQ(quad_->pos.angles[2], 3000);
  // Turned to the camera, the quad moves by the shift toward it.
  placeGlowQuad(quad_, qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}}, 1.0f, 100.0f, 500.0f);
  EXPECT_NEAR(quad_->pos.y, -500.0f, 0.5f);
  hideEffectQuad(quad_);
  EXPECT_FALSE(shown(quad_));
}

TEST_F(EffectQuads, PulsingGlowIsBrightestATenthInAndHiddenAfterItsOnTime) {
  EXPECT_FLOAT_EQ(glowPulse(0.1f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(glowPulse(0.05f, 1.0f), 0.5f);
  EXPECT_NEAR(glowPulse(0.55f, 1.0f), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(glowPulse(1.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(glowPulse(0.5f, 0.0f), 0.0f);

  resetGlowQuads();
  // A 100-unit quad 3000 units ahead: on for 1 s of every 2 s, starting 0.9 s into the period.
  addGlowQuad(0, 3000, 0, 1, 100, 900, 1000, 2000, 80);
  ASSERT_EQ(gGlowQuadCount, 1);
  GlowQuad& q = gGlowQuads[0];
  ASSERT_NE(q.instance, nullptr);
  EXPECT_FLOAT_EQ(q.time, 0.9f);
  EXPECT_FLOAT_EQ(q.onTime, 1.0f);
  EXPECT_FLOAT_EQ(q.period, 2.0f);
  UpdateGlowQuads();  // 1.0 s: hidden
  EXPECT_FALSE(shown(q.instance));
  for (int i = 0; i < 9; ++i) UpdateGlowQuads();  // 1.9 s: still hidden
  EXPECT_FALSE(shown(q.instance));
  UpdateGlowQuads();
  UpdateGlowQuads();  // 2.1 s wraps to 0.1 s: fully lit, its size between 0.8 and 1 of 100
  EXPECT_TRUE(shown(q.instance));
  EXPECT_GE(corner(q.instance, 1, 0), 80.0f - 0.01f);
  EXPECT_LE(corner(q.instance, 1, 0), 100.0f + 0.01f);
}

TEST_F(EffectQuads, ZeroPeriodHidesAndThe101stQuadIsIgnored) {
  resetGlowQuads();
  addGlowQuad(0, 3000, 0, 1, 100, 0, 500, 0, 80);   // no period
  addGlowQuad(0, 3000, 0, 1, 100, 0, 0, 1000, 80);  // no on-time
  addGlowQuad(0, 3000, 0, 0, 100, 0, 0, 0, 80);     // flicker
  for (int i = 0; i < 5; ++i) UpdateGlowQuads();
  EXPECT_FALSE(shown(gGlowQuads[0].instance));
  EXPECT_FALSE(shown(gGlowQuads[1].instance));
  EXPECT_TRUE(shown(gGlowQuads[2].instance));
  EXPECT_TRUE(std::isfinite(corner(gGlowQuads[0].instance, 1, 0)));
  while (gGlowQuadCount < kMaxGlowQuads) addGlowQuad(0, 0, 0, 0, 10, 0, 0, 0, 80);
  addGlowQuad(1, 2, 3, 0, 10, 0, 0, 0, 80);
  EXPECT_EQ(gGlowQuadCount, kMaxGlowQuads);
  // A venue read again frees what the last one left.
  resetGlowQuads();
  EXPECT_EQ(gGlowQuadCount, 0);
  EXPECT_EQ(gGlowQuads[0].instance, nullptr);
}

TEST_F(EffectQuads, SpareBuildersMakeAndFreeTheirShapes) {
  InitAlphaSteps();
  qv_Instance* sprite = nullptr;
  qv_Instance* large = nullptr;
  qv_Instance* strip = nullptr;
  qv_Instance* four = nullptr;
  CreateSpriteShape(&sprite);
  CreateSpriteShapeInBuffer(&large);
  CreateStripShape(&strip, 5, 10.0f, 38);
  CreateFourQuadShape(&four, 38);
  for (qv_Instance* q : {sprite, large, strip, four}) {
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->state, kInstanceAttached);
    EXPECT_FALSE(shown(q));
  }
  EXPECT_EQ(sprite->shape->prims[0], qv_Sprite);
  const qv_Pos from{0.0f, 0.0f, 0.0f, {0, 0, 0}};
  const qv_Pos to{0.0f, 500.0f, 0.0f, {0, 0, 0}};
  placeStripBetween(strip, from, to, 20.0f);
  EXPECT_NEAR(corner(strip, 10, 1), 500.0f, 0.01f);  // the last pair at the target
  placeStretchedQuad(four, from, to, 20.0f);
  EXPECT_NEAR(corner(four, 2, 1), 500.0f, 0.01f);
  placeQuadAtTarget(four, from, to, 10.0f);
  EXPECT_NEAR(four->pos.y, 500.0f, 0.01f);

  defineWhiteMaterials();
  EXPECT_EQ(gErrorCode, 0);
  for (int i = 0; i < kAlphaSteps; ++i) EXPECT_GE(gWhiteMaterials[i], 0) << i;
  for (qv_Instance** q : {&sprite, &large, &strip, &four}) {
    freeEffectInstance(q);
    EXPECT_EQ(*q, nullptr);
  }
}

}  // namespace
