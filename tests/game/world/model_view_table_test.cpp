// The view tables: the sled's switching distances with their margins, the direction-tested view, a
// viewer at the model's own position, undefined views, and the parts of the tables.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/model_view_table.h"

namespace {

struct Viewer {
  float x, y, z;
};

int32_t viewFrom(Viewer v, int32_t current, float zoom = 1.0f, float offset = 0.0f) {
  ModelPose model;
  return gSledViewTable.selectView(Vector3{v.x, v.y, v.z}, model, zoom, offset, current);
}

class SledViewTable : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t base = 1; base <= 3; ++base) initSledViewTable(base);
  }
};

TEST_F(SledViewTable, SwitchingDistancesKeepTheCurrentViewsMargin) {
  // Seen from the side (no direction window fits), at distance d along x.
  struct Case {
    float distance;
    int32_t current;
    int32_t view;
  } cases[] = {
      {799.0f, 0, 0},   {800.0f, 0, 1},    // from view 0 to 1 at 800
      {716.0f, 1, 1},   {715.0f, 1, 0},    // view 1 kept down to 715.5
      {1789.0f, 2, 2},  {1788.0f, 2, 1},   // from 2 back to 1 below 1788.9
      {1999.0f, 1, 1},  {2000.0f, 1, 2},   {3000.0f, 2, 3}, {5000.0f, 3, 4}, {100000.0f, 4, 6},
      {537.0f, 0, 0},   {536.0f, 0, 0},    // view 0 kept down to 536.7, then nothing fits: 0
      {100.0f, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewFrom({c.distance, 0, 0}, c.current), c.view) << c.distance << " from view " << c.current;
  }
}

TEST_F(SledViewTable, DirectionWindowGivesViewFiveOnlyCloseUp) {
  // From behind and a little above the sled (y forward): inside all three windows.
  EXPECT_EQ(viewFrom({0, -500, 100}, 0), 5);
  EXPECT_EQ(viewFrom({0, -500, 100}, 5), 5);
  EXPECT_EQ(viewFrom({0, -537, 107}, 0), 0) << "view 0 still in range";
  EXPECT_EQ(viewFrom({0, 500, 100}, 0), 0) << "from the front";
  EXPECT_EQ(viewFrom({0, -500, -100}, 0), 0) << "from below";
  // The model's orientation turns the windows: a sled turned half round is now seen from the front.
  ModelPose turned;
  turned.orientation.setAngles(3.14159f, 0.0f, 0.0f);
  EXPECT_EQ(gSledViewTable.selectView(Vector3{0, -500, 100}, turned, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(gSledViewTable.selectView(Vector3{0, 500, 100}, turned, 1.0f, 0.0f, 0), 5);
}

TEST_F(SledViewTable, ZoomAndOffsetScaleTheDistance) {
  EXPECT_EQ(viewFrom({400, 0, 0}, 0, 0.25f), 1) << "400 at zoom 1/4 counts as 800";
  EXPECT_EQ(viewFrom({0, 0, 0}, 0, 1.0f, 2000.0f), 2) << "the offset alone";
}

TEST_F(SledViewTable, ViewerAtTheModelGivesNoDirection) {
  for (int32_t current : {0, 5, 6}) {
    EXPECT_EQ(viewFrom({0, 0, 0}, current), 0) << current;
  }
  EXPECT_TRUE(std::isfinite(gLastViewCosines[0]) && std::isfinite(gLastViewDistanceSq));
  EXPECT_EQ(viewFrom({0, 0, 0}, 0, 0.0f), 0) << "zoom 0";
}

TEST_F(SledViewTable, PartsAndTableEdges) {
  EXPECT_EQ(gSledViewTableBase, 3);
  EXPECT_EQ(gSledViewTable.getPart(6, 10), 376);
  EXPECT_EQ(gSledViewTable.getPart(0, 0), 300);
  EXPECT_EQ(gSledViewTable.getPart(7, 0), 0);
  EXPECT_EQ(gSledViewTable.getPart(0, 11), 0);
  EXPECT_EQ(gSledViewTable.getPart(-1, 0), 0);
  EXPECT_NEAR(gSledViewTable.view(5).lowCos[0], std::cos(110.0 / 180.0 * 3.14159), 1e-6);
  EXPECT_NEAR(gSledViewTable.view(5).highCos[2], std::cos(85.0 / 180.0 * 3.14159), 1e-6);
}

TEST(ModelViewTable, UndefinedViewsAreNeverChosen) {
  ModelViewTable table(3, 2);
  EXPECT_EQ(table.view(1).range, -1.0f);
  EXPECT_EQ(table.view(1).rangeSq, 1.0f);
  table.setView(0, 100.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  table.setView(2, 300.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  table.setView(3, 10.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // ignored
  table.setPart(2, 1, 77, 1, 2);
  table.setPart(3, 0, 5, 0, 0);  // ignored
  EXPECT_EQ(table.getPart(2, 1), 77);
  ModelPose model;
  EXPECT_EQ(table.selectView(Vector3{200, 0, 0}, model, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(table.selectView(Vector3{400, 0, 0}, model, 1.0f, 0.0f, 0), 2);
  EXPECT_EQ(table.selectView(Vector3{50, 0, 0}, model, 1.0f, 0.0f, 2), 0) << "nothing fits";
  float best = -1.0f;
  EXPECT_FALSE(table.accepts(1, 1e9f, nullptr, &best, 0.0f));
  EXPECT_FALSE(table.accepts(5, 1e9f, nullptr, &best, 0.0f));
}

TEST(RiderViewTable, SixViewsOfOnePart) {
  initRiderModelViewTable();
  for (int32_t v = 0; v < kRiderViews; ++v) EXPECT_EQ(gRiderViewTable.getPart(v, 0), v);
  ModelPose model;
  EXPECT_EQ(gRiderViewTable.selectView(Vector3{10, 0, 0}, model, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(gRiderViewTable.selectView(Vector3{1200, 0, 0}, model, 1.0f, 0.0f, 0), 3);
  EXPECT_EQ(gRiderViewTable.selectView(Vector3{1e6f, 0, 0}, model, 1.0f, 0.0f, 0), 5);
}

}  // namespace
