// The test back end creates shapes with the replaced kind's own shape code, so a shape created under
// it is the shape a real back end leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

// Runs each case for back end kinds 1 and 4, with the test back end put in that kind's place
// before the engine starts. One case builds the same triangle through the test back end and then
// through the real table, and compares the results. The other hands over a shape without dots and
// expects both the error code and a counted call.
class TestBackEndShapeTest : public ::testing::TestWithParam<int16_t> {
 protected:
  void SetUp() override {
    qv_ClearError();
    qv_UseTestBackEnd(GetParam());
    shape_test::startEngine(GetParam());
    shape_test::defineMaterial(3, -1);
  }
  // A refused shape leaves gErrorCode set, so it is cleared before the engine stops. The real
  // table goes back last, for whichever test runs next.
  void TearDown() override {
    qv_ClearError();
    shape_test::stopEngine();
    qv_SetBackEndProcs(GetParam(), nullptr);
    qv_ClearError();
  }
};

TEST_P(TestBackEndShapeTest, LeavesTheShapeTheRealBackEndLeaves) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  std::vector<qv_Prim> prims = shape_test::StreamBuilder().texTri(3, {0, 1, 2}).build();

  qv_Shape viaTest{};
  ASSERT_TRUE(shape_test::createShape(&viaTest, dots, prims));
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::NewShape), 1);
  EXPECT_EQ(qv_TestBackEnd().shape, &viaTest);

  qv_SetBackEndProcs(GetParam(), nullptr);  // the real table
  qv_Shape viaReal{};
  ASSERT_TRUE(shape_test::createShape(&viaReal, dots, prims));

  EXPECT_EQ(viaTest.state, viaReal.state);
  EXPECT_EQ(viaTest.dotCount, viaReal.dotCount);
  EXPECT_EQ(viaTest.primCount, viaReal.primCount);
  EXPECT_EQ(viaTest.flags, viaReal.flags);
  EXPECT_NE(viaTest.dots, dots.data());  // private copies, as the real back end makes
  // The bound is inclusive: with three dots, index 3 is the end marker, which has to be copied
  // too.
  for (int32_t i = 0; i <= viaReal.dotCount; ++i) {
    EXPECT_EQ(viaTest.dots[i].x, viaReal.dots[i].x) << i;
    EXPECT_EQ(viaTest.dots[i].u, viaReal.dots[i].u) << i;
  }
  EXPECT_EQ(viaTest.polyPlanes[0].nz, viaReal.polyPlanes[0].nz);
  qv_ReleaseShape(&viaTest);
  qv_ReleaseShape(&viaReal);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_P(TestBackEndShapeTest, ReportsWhatTheRealBackEndReports) {
  // A marker in the first entry makes a list of zero dots.
  qv_Dot onlyTheEnd[1] = {{kDotEndMarkerX, 0, 0, 0, 0}};
  std::vector<qv_Prim> prims = shape_test::StreamBuilder().texTri(3, {0, 1, 2}).build();
  qv_Shape empty{};
  empty.dots = onlyTheEnd;
  empty.prims = prims.data();
  qv_NewShape_LL(&empty, GetParam());
  EXPECT_EQ(gErrorCode, qv_noShapeDots);
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::NewShape), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TestBackEndShapeTest, ::testing::Values(int16_t{1}, int16_t{4}));

}  // namespace
