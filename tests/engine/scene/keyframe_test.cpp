#include "engine/scene/keyframe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/matrix.h"
#include "tests/engine/support/math_fixture.h"

namespace {

class KeyFrameTest : public MathTest {
 protected:
  void TearDown() override {
    qv_ClearError();
    MathTest::TearDown();
  }
  qv_KeyFrameSequence seq() {
    qv_KeyFrameSequence s;
    qv_InitKeyFrameSequence(&s);
    return s;
  }
  static void expectMatrixNear(const float* got, const float* want, float tolerance) {
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "element " << k;
  }
};

TEST_F(KeyFrameTest, PositionIsInterpolatedLinearlyAndNeverExtrapolated) {
  qv_PosKeyFrame keys[] = {{0.0f, 0, 0, 0}, {10.0f, 10, 20, 30}, {kKeyFrameClosingTime, 0, 0, 0}};
  qv_KeyFrameSequence s = seq();
  s.posKeys = keys;
  s.posCount = 2;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  EXPECT_EQ(s.posLastTime, 10.0f);
  EXPECT_EQ(s.lastTime, 10.0f);
  EXPECT_EQ(s.rotLastTime, -1.0f);

  struct Case {
    float time;
    float x, y, z;
  } cases[] = {{2.5f, 2.5f, 5.0f, 7.5f}, {10.0f, 10, 20, 30}, {12.0f, 10, 20, 30}, {-3.0f, 0, 0, 0}, {0.0f, 0, 0, 0}};
  for (const Case& c : cases) {
    float out[3] = {-1, -1, -1};
    ASSERT_TRUE(qv_GetFramePosVect(&s, c.time, out));
    EXPECT_FLOAT_EQ(out[0], c.x) << c.time;
    EXPECT_FLOAT_EQ(out[1], c.y) << c.time;
    EXPECT_FLOAT_EQ(out[2], c.z) << c.time;
  }
  // The scale track uses the same rule.
  s.scaleKeys = keys;
  s.scaleCount = 2;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  float out[3];
  ASSERT_TRUE(qv_GetFrameScaleVect(&s, 5.0f, out));
  EXPECT_FLOAT_EQ(out[1], 10.0f);
}

TEST_F(KeyFrameTest, KeysOfEqualTimeGiveTheFirstKey) {
  qv_PosKeyFrame keys[] = {{0.0f, 1, 1, 1}, {4.0f, 2, 2, 2}, {4.0f, 3, 3, 3}, {8.0f, 4, 4, 4}};
  qv_KeyFrameSequence s = seq();
  s.posKeys = keys;
  s.posCount = 4;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  float out[3];
  // At 4 the first key later than 4 is the last one, so 4 and 8 are interpolated from the third key.
  ASSERT_TRUE(qv_GetFramePosVect(&s, 6.0f, out));
  EXPECT_FLOAT_EQ(out[0], 3.5f);
  // A single-key stretch (equal times on both sides) is not divided by zero.
  ASSERT_TRUE(qv_GetFramePosVect(&s, -1.0f, out));
  EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST_F(KeyFrameTest, EmptyTracksGiveNeutralValues) {
  qv_KeyFrameSequence s = seq();
  float v[3] = {7, 7, 7};
  ASSERT_TRUE(qv_GetFramePosVect(&s, 1.0f, v));
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  ASSERT_TRUE(qv_GetFrameScaleVect(&s, 1.0f, v));
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[2], 1.0f);
  float m[9];
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 1.0f, m));
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  expectMatrixNear(m, identity, 0.0f);
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  EXPECT_EQ(s.lastTime, -1.0f);
}

TEST_F(KeyFrameTest, RotationIsInterpolatedAlongTheShortArc) {
  float want[9], got[9];
  // A quarter turn about z, halfway: an eighth of a turn.
  qv_RotKeyFrame quarter[] = {{0.0f, {0, 0, 0}}, {1.0f, {0x4000, 0, 0}}, {kKeyFrameClosingTime, {0, 0, 0}}};
  qv_KeyFrameSequence s = seq();
  s.rotKeys = quarter;
  s.rotCount = 2;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 0.5f, got));
  expectMatrixNear(got, qv_SetupRotMat(want, 0x2000, 0, 0), 1e-4f);
  // At and after the last key, and at a key's own time, the key's matrix.
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 3.0f, got));
  expectMatrixNear(got, qv_SetupRotMat(want, 0x4000, 0, 0), 1e-6f);
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 0.0f, got));
  expectMatrixNear(got, qv_SetupRotMat(want, 0, 0, 0), 1e-6f);

  // 0 and 200 degrees about z give quaternions of opposite sign (dot < 0): the short way round goes
  // through -80 degrees, not +100.
  qv_RotKeyFrame wide[] = {{0.0f, {0, 0, 0}}, {1.0f, {36409, 0, 0}}};
  s.rotKeys = wide;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 0.5f, got));
  expectMatrixNear(got, qv_SetupRotMat(want, 50972, 0, 0), 2e-3f);

  // A turn about two axes at once stays a rotation (orthonormal rows).
  qv_RotKeyFrame mixed[] = {{0.0f, {0x1000, 0x0800, 0x2000}}, {2.0f, {0x3000, 0xF000, 0x0400}}};
  s.rotKeys = mixed;
  ASSERT_TRUE(qv_UpdateKFSequenceMaxima(&s));
  ASSERT_TRUE(qv_GetFrameRotMat(&s, 0.7f, got));
  for (int r = 0; r < 3; ++r) {
    const float len = got[3 * r] * got[3 * r] + got[3 * r + 1] * got[3 * r + 1] + got[3 * r + 2] * got[3 * r + 2];
    EXPECT_NEAR(len, 1.0f, 1e-4f);
  }
}

TEST_F(KeyFrameTest, StaleMaximaReturnTheLastKey) {
  qv_PosKeyFrame keys[] = {{0.0f, 1, 2, 3}, {10.0f, 4, 5, 6}};
  qv_KeyFrameSequence s = seq();
  s.posKeys = keys;
  s.posCount = 2;  // last times still -1.0
  for (float t : {-1.0f, 0.0f, 5.0f, 20.0f}) {
    float out[3];
    ASSERT_TRUE(qv_GetFramePosVect(&s, t, out));
    EXPECT_EQ(out[0], 4.0f) << t;
  }
  float out[3] = {9, 9, 9};
  ASSERT_TRUE(qv_GetFramePosVect(&s, -2.0f, out));
  EXPECT_EQ(out[0], 1.0f);
}

TEST_F(KeyFrameTest, MissingKeyArraysAndPointersAreRefused) {
  qv_KeyFrameSequence s = seq();
  float v[3] = {7, 7, 7};
  float m[9] = {};
  s.posCount = 1;
  EXPECT_FALSE(qv_GetFramePosVect(&s, 0.0f, v));
  EXPECT_EQ(gErrorCode, qv_MissingPosKeyFrameBuffer);
  EXPECT_EQ(v[0], 7.0f);
  qv_ClearError();
  s.posCount = 0;
  s.scaleCount = 2;
  EXPECT_FALSE(qv_GetFrameScaleVect(&s, 0.0f, v));
  EXPECT_EQ(gErrorCode, qv_MissingScaleKeyFrameBuffer);
  qv_ClearError();
  s.rotCount = 3;
  EXPECT_FALSE(qv_GetFrameRotMat(&s, 0.0f, m));
  EXPECT_EQ(gErrorCode, qv_MissingRotKeyFrameBuffer);
  qv_ClearError();
  // The maxima stop at the rotation track: the scale track is left as it was.
  s.scaleLastTime = 42.0f;
  EXPECT_FALSE(qv_UpdateKFSequenceMaxima(&s));
  EXPECT_EQ(gErrorCode, qv_MissingRotKeyFrameBuffer);
  EXPECT_EQ(s.scaleLastTime, 42.0f);
  qv_ClearError();
  EXPECT_FALSE(qv_GetFramePosVect(nullptr, 0.0f, v));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(KeyFrameTest, AllocationAndRelease) {
  qv_KeyFrameSequence* s = nullptr;
  ASSERT_TRUE(qv_AllocateKeyFrameSequence(&s));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lastTime, -1.0f);
  EXPECT_EQ(s->posCount, 0);
  EXPECT_EQ(s->rotKeys, nullptr);
  qv_KeyFrameSequence* kept = s;
  EXPECT_FALSE(qv_AllocateKeyFrameSequence(&s));
  EXPECT_EQ(gErrorCode, qv_KeyFrameSequAlreadyAllocated);
  EXPECT_EQ(s, kept);
  qv_ClearError();
  s->posKeys = static_cast<qv_PosKeyFrame*>(std::calloc(3, sizeof(qv_PosKeyFrame)));
  s->posCount = 2;
  qv_ReleaseKeyFrameSequence(s);  // frees the keys too (the leak check would say otherwise)
  EXPECT_EQ(gErrorCode, 0);
}

TEST(SlerpQuat, EndsAndNearlyEqualQuaternions) {
  const qv_QuatD a{0, 0, 0, 1};
  const qv_QuatD b{0, 0, std::sin(0.5), std::cos(0.5)};
  qv_QuatD out;
  qv_SlerpQuat(0.0f, &a, &b, &out);
  EXPECT_DOUBLE_EQ(out.w, 1.0);
  qv_SlerpQuat(1.0f, &a, &b, &out);
  EXPECT_NEAR(out.z, std::sin(0.5), 1e-12);
  qv_SlerpQuat(0.5f, &a, &b, &out);
  EXPECT_NEAR(out.z, std::sin(0.25), 1e-12);
  EXPECT_NEAR(out.w, std::cos(0.25), 1e-12);
  // Equal quaternions: the linear weights, no division by a zero sine.
  qv_SlerpQuat(0.3f, &a, &a, &out);
  EXPECT_DOUBLE_EQ(out.w, 1.0);
  // The negated quaternion is the same orientation: interpolating towards it stays put.
  const qv_QuatD negA{0, 0, 0, -1};
  qv_SlerpQuat(0.5f, &a, &negA, &out);
  EXPECT_NEAR(std::fabs(out.w), 1.0, 1e-9);
}

}  // namespace
