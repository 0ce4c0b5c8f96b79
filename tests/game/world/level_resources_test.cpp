// The level resource set-up on the sample venue (HUD digit textures, grid and scenery system kept when
// still there, the snow table), the line-height snap, the two shape-table routines, and the ground
// fill strip under tilted and level objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/mesh_records.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/ground_fill.h"
#include "game/world/level_resources.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "tests/game/world/venue_content_fixture.h"

namespace {

using world_testing::VenueContent;

TEST(LineHeight, OddMultiplesOfEight) {
  const struct {
    int16_t top, bottom, height;
  } cases[] = {{298, 600 - 54, 248}, {0, 16, 8}, {0, 8, 8}, {0, 7, -8}, {0, 24, 24}, {100, 0, -104}};
  for (const auto& c : cases) EXPECT_EQ(snapToLineHeight(c.top, c.bottom), c.height) << c.top << " " << c.bottom;
}

class LevelResources : public VenueContent {};

TEST_F(LevelResources, HudTexturesGridSceneryAndSnowTable) {
  loadVenue(false);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(setUpLevelResources());
  for (int i = 0; i < 10; ++i) {
    EXPECT_GE(gHudGlyphTextures['0' + i], 0) << i;
    EXPECT_GE(gHudLargeDigitTextures[i], 0) << i;
    EXPECT_GE(gHudGlyphTextures[38 + i], 0) << i;
  }
  EXPECT_NE(gHudGlyphTextures[int{'0'}], gHudLargeDigitTextures[0]);
  ASSERT_NE(gCollisionGrid, nullptr);
  EXPECT_EQ(gCollisionGrid->cellsX(), 100);
  EXPECT_EQ(gCollisionGrid->depth(), 10);
  ASSERT_NE(gSceneryObjects, nullptr);
  float lowest = 10.0f, highest = 0.0f;
  for (float v : gSnowRandomTable) {
    EXPECT_EQ(v, std::floor(v));
    lowest = std::fmin(lowest, v);
    highest = std::fmax(highest, v);
  }
  EXPECT_EQ(lowest, 0.0f);
  EXPECT_GE(highest, 9.0f);
  EXPECT_LE(highest, 10.0f);
  // A second set-up without a teardown keeps both.
  CollisionGrid* grid = gCollisionGrid;
  MDSSystem* scenery = gSceneryObjects;
  ASSERT_TRUE(setUpLevelResources());
  EXPECT_EQ(gCollisionGrid, grid);
  EXPECT_EQ(gSceneryObjects, scenery);
  releaseLevelResources();
  EXPECT_EQ(gCollisionGrid, nullptr);
  EXPECT_EQ(gSceneryObjects, nullptr);
}

TEST_F(LevelResources, MissingHudTexturesReadMinusOne) {
  useScratchRoot();
  ASSERT_TRUE(setUpLevelResources());
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gHudGlyphTextures[int{'5'}], -1);
  EXPECT_EQ(gHudLargeDigitTextures[9], -1);
}

TEST_F(LevelResources, ShapeSlotsByNameAndBackIntoShapeData) {
  loadVenue(false);
  if (HasFatalFailure()) return;
  // The venue's shapes from the first level slot on: "0.Backdrop.shp", "1.Lodge.shp" ...
  const int32_t lodge = gFirstLevelShapeSlot + 1;
  EXPECT_EQ(findExtShapeByName("1.Lodge.shp"), lodge);
  EXPECT_EQ(findExtShapeByName("1.lodge.shp"), -1);  // letter case counts
  EXPECT_EQ(findExtShapeByName("Nothing"), -1);
  uint8_t* data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(makeShapeDataFromSlot(lodge, &data, &size, 0));
  ASSERT_GT(size, 0);
  qv_OldShape shape;
  qv_InitOldShape(&shape);
  MakeShapeFromData(&shape, data, size);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(shape.dotCount, gExtShapeSlots[lodge].loadedShape.dotCount);
  EXPECT_EQ(shape.primCount, gExtShapeSlots[lodge].loadedShape.primCount);
  qv_ReleaseOldShape(&shape);
  std::free(data);
  for (int32_t slot : {-1, 1500, 1499}) {
    qv_ClearError();
    EXPECT_FALSE(makeShapeDataFromSlot(slot, &data, &size, 0)) << slot;
    EXPECT_EQ(gErrorCode, 106) << slot;
  }
  qv_ClearError();
}

class GroundFill : public VenueContent {
 protected:
  void TearDown() override {
    if (groundFillInstance()->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, groundFillInstance());
    if (groundFillInstance()->state == kInstanceCreated) qv_ReleaseInstance(groundFillInstance());
    GroundFillRelease();
    VenueContent::TearDown();
  }
  // A box-like object at (x, y): upper edge at `top`, lower edge from z0 to z1 along x; the same
  // corners at both moments, times chosen so that the blend factor is 1.
  static GroundFillSource object(float x, float y, float z0, float z1, float top) {
    GroundFillSource s;
    const Vector3 corners[4] = {{x - 200, y, top}, {x + 200, y, top}, {x - 200, y, z0}, {x + 200, y, z1}};
    for (int i = 0; i < 4; ++i) s.first[i] = s.second[i] = corners[i];
    s.t0 = 0.0f;
    s.t1 = 1.0f;
    return s;
  }
};

TEST_F(GroundFill, GroundVerticesSitJustAboveTheTerrain) {
  loadVenue(false);
  if (HasFatalFailure()) return;
  GroundFillInit(&gGameWorld);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(groundFillInstance()->state, kInstanceAttached);
  const float x = 8200.0f, y = 6000.0f, ground = terrainHeightAt(x, y);
  // Tilted: the lower edge runs from 150 to 400 above the ground; the upper edge lies above it.
  GroundFillUpdate(object(x, y, ground + 150.0f, ground + 400.0f, ground + 900.0f));
  const qv_Dot* v = groundFillVertices();
  const qv_Pos& at = groundFillInstance()->pos;
  for (int k = 0; k < kGroundFillPairs; ++k) {
    const float gx = v[2 * k + 1].x + at.x, gy = v[2 * k + 1].y + at.y, gz = v[2 * k + 1].z + at.z;
    EXPECT_NEAR(gz - terrainHeightUnder(Vector3{gx, gy, 0.0f}), 1.0f, 3.0f) << k;
    EXPECT_GT(v[2 * k].z + at.z, gz) << k;  // the upper vertex stays on the object
  }
  EXPECT_EQ(v[kGroundFillVertices].x, kDotEndMarkerX);
  // Level: upper and lower points at one height; every vertex stays finite.
  GroundFillUpdate(object(x, y, ground + 300.0f, ground + 300.0f, ground + 300.0f));
  for (int i = 0; i < kGroundFillVertices; ++i) {
    EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::isfinite(v[i].z)) << i;
  }
  EXPECT_NEAR(v[1].z + at.z, terrainHeightUnder(Vector3{v[1].x + at.x, v[1].y + at.y, 0.0f}) + 1.0f, 0.01f);
  const Vector3 a{0, 0, 0}, b{10, 20, 30};
  Vector3 out;
  groundFillBlendInto(&out, &a, &b, 0.25f);
  EXPECT_EQ(out.y, groundFillBlend(a, b, 0.25f).y);
  EXPECT_EQ(out.z, 7.5f);
}

}  // namespace
