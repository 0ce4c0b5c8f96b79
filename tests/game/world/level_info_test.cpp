// The level info reader: defaults and the closing of the set-A paths, the path index order and limits,
// the fatal records, the records that only clear the result, the emitters and glow quads, and the
// lines ignored for indices out of range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/color_port.h"
#include "engine/scene/viewport.h"
#include "game/shell/engine_setup.h"
#include "game/world/camera_path_tables.h"
#include "game/world/glow_quads.h"
#include "game/world/level_info.h"
#include "game/world/particles.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

// The parser writes to global tables, so each test starts from released emitters and the defaults.
// Tests that parse several texts in a loop set the defaults again before each one, or values from
// the previous text would remain.
class LevelInfo : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    releaseParticleEmitters();
    setLevelInfoDefaults();
  }
  // Takes the text by value, so the parser gets a writable buffer of its own and literals can be
  // passed directly.
  bool parse(std::string text) { return parseLevelInfoText(text.data(), text.size()); }
  std::string fatalOf(const std::string& text) {
    return fatalMessage([&] { parse(text); });
  }
};

TEST_F(LevelInfo, EmptyTextKeepsDefaultsAndClosesEightTwoPointPaths) {
  for (const char* text : {"", "# only a comment\r\n\r\n# and another\n"}) {
    setLevelInfoDefaults();
    EXPECT_TRUE(parse(text)) << text;
    // Closing a path adds one point at each end, so a path without any points ends up with 2.
    for (const CameraPath& path : gStartPaths) EXPECT_EQ(path.count, 2);
    EXPECT_EQ(gCameraRouteCount, 0);
    EXPECT_EQ(gLevelFeatureTable[0].value, 16.0f);
    EXPECT_EQ(gLevelSettingsNumber, 500.0f);
    // -135 degrees is -24576 steps, stored as 40960. The cast goes through int32_t because
    // converting a negative float straight to an unsigned type is undefined.
    EXPECT_EQ(gGameLight.pos.angles[0], static_cast<uint16_t>(static_cast<int32_t>(-135.0f * 65536.0f / 360.0f)));
    // No height field loaded: the extent is 0.
    EXPECT_EQ(gCameraBounds[0], 2000.0f);
    // The default margin of 2000 is taken off the extent of 0, so here the maximum lies below the
    // minimum.
    EXPECT_EQ(gCameraBounds[1], -2000.0f);
  }
}

TEST_F(LevelInfo, SetAPointsFollowTheIndexOrderAndStopAtForty) {
  std::string text = "1 3 10.5 20 30\n1 0 1 2 3\n";
  // The loop number becomes x, so x tells which line a stored point came from. 41 lines are one
  // more than a path takes.
  for (int i = 0; i < 41; ++i) text += "1 7 " + std::to_string(i) + " 0 0\r\n";
  ASSERT_TRUE(parse(text));
  // idx 3 -> path 0: positions 1 and its copies at 0 and 2.
  const CameraPath& p0 = gStartPaths[0];
  ASSERT_EQ(p0.count, 3);
  EXPECT_EQ(p0.points[1].x, 10.5f);
  EXPECT_EQ(p0.points[0].x, 10.5f);
  EXPECT_EQ(p0.points[2].z, 30.0f);
  EXPECT_EQ(gStartPaths[6].points[1].y, 2.0f);  // idx 0 -> path 6
  // idx 7 -> path 7: the 41st point is dropped.
  const CameraPath& p7 = gStartPaths[7];
  // 40 kept points and the 2 closing ones. The points start at position 1, so position 40 holds
  // the line with x 39, and position 41 is its copy.
  EXPECT_EQ(p7.count, 42);
  EXPECT_EQ(p7.points[40].x, 39.0f);
  EXPECT_EQ(p7.points[41].x, 39.0f);
}

TEST_F(LevelInfo, SetBRoutesSpheresAndFeaturePath) {
  ASSERT_TRUE(parse("2 4 1 2 3\n2 4 4 5 6\n3 4 7 8 9 100\n4 4 10 11 12\n5 4 2.5\n"
                    "12 0 5 5 5\n13 0 6 6 6\n14 0 9.5\n0 10 20 30 90\n6 3\n"));
  // Only route 4 is filled, yet the count is 5: it is the highest index used plus one.
  EXPECT_EQ(gCameraRouteCount, 5);
  EXPECT_EQ(gCameraRoutes[4].path, &gFeaturePaths[4]);
  // Just the two points of the text: these paths get no closing copies, unlike the set-A paths.
  EXPECT_EQ(gFeaturePaths[4].count, 2);
  EXPECT_EQ(gFeaturePaths[4].points[1].z, 6.0f);
  EXPECT_EQ(gCameraRoutes[4].sphereCount, 1);
  EXPECT_EQ(gCameraRoutes[4].spheres[0].radius, 100.0f);
  EXPECT_EQ(gCameraRoutes[4].lookAt[2], 12.0f);
  EXPECT_EQ(gCameraRoutes[4].value, 2.5f);
  EXPECT_EQ(gLevelFeatureTable[0].path, &gIntroPath);
  EXPECT_EQ(gIntroPath.count, 1);
  EXPECT_EQ(gLevelFeatureTable[0].point[0], 6.0f);
  EXPECT_EQ(gLevelFeatureTable[0].value, 9.5f);
  EXPECT_EQ(gCameraPathTransform.rotationDegrees, 90.0f);
  EXPECT_EQ(gLevelNumber, 3.0f);
}

TEST_F(LevelInfo, MalformedFatalRecordsStopTheProgram) {
  const std::string format = "Format error in LevelInfo file! Forgot something?";
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"3 0 1 2 3\n", format},  {"0 1 2 3\n", format},    {"4 0 1 2\n", format}, {"5 0\n", format},
      {"6 x\n", format},        {"13 0 1\n", format},     {"14 1\n", format},
      {"3 1 0 0 0 1\n3 1 0 0 0 1\n3 1 0 0 0 1\n3 1 0 0 0 1\n3 1 0 0 0 1\n3 1 0 0 0 1\n", "Too many active spheres\n"},
  };
  for (const auto& c : cases) {
    // A fatal record can leave the tables partly filled, so every case starts afresh.
    setLevelInfoDefaults();
    EXPECT_EQ(fatalOf(c.text), c.message) << c.text;
  }
}

TEST_F(LevelInfo, OtherRecordsAndBadLateRecordsClearTheResult) {
  const struct {
    const char* text;
    bool result;
  } cases[] = {
      {"20 1 2 3\n", false},     {"15 10\n", false}, {"16 1 2\n", false},   {"17\n", false},
      {"18 0 1\n", false},       {"19 1 2 3\n", false}, {"1 9 1 2 3\n", true}, {"1 0 1 2\n", true},
      {"word 1 2\n", true},      {"15 10 20\n", true},
  };
  for (const auto& c : cases) {
    setLevelInfoDefaults();
    EXPECT_EQ(parse(c.text), c.result) << c.text;
  }
}

TEST_F(LevelInfo, CameraBoundsLightAndColours) {
  ASSERT_TRUE(parse("19 0 10000 0 10000\n15 90 -30\n16 1 2 3\n18 4 5 6\n17 42.5\n"));
  // Record 19 gives the outer limits, and a margin of 100 is taken off on each side: 0 becomes 100
  // and 10000 becomes 9900.
  EXPECT_EQ(gCameraBounds[0], 100.0f);
  EXPECT_EQ(gCameraBounds[1], 9900.0f);
  EXPECT_EQ(gCameraBounds[2], 100.0f);
  EXPECT_EQ(gCameraBounds[3], 9900.0f);
  EXPECT_EQ(gGameLight.pos.angles[0], 16384);
  EXPECT_EQ(gGameViewPort.backColor[2], 3);
  EXPECT_EQ(gGameColorPort.backColor[0], 4);
  EXPECT_EQ(gLevelSettingsNumber, 42.5f);
  // A short record 19 still puts its margins onto what the bounds hold.
  EXPECT_FALSE(parse("19 500\n"));
  // The 500 replaces the old minimum before the margin is added, giving 600. The maximum had no
  // new value, so the margin comes off the 9900 already held, giving 9800.
  EXPECT_EQ(gCameraBounds[0], 600.0f);
  EXPECT_EQ(gCameraBounds[1], 9800.0f);
}

TEST_F(LevelInfo, LightAnglesTakeAnyNumberOfTurns) {
  // Whole turns come off before the degrees become the engine's 65536 steps a turn.
  const struct {
    // -30 degrees is -5461 steps after truncation, stored as 65536 - 5461 = 60075, and -390 gives
    // the same. Without taking off whole turns, 20000000 degrees would be about 3.6 billion steps,
    // more than an int32_t holds.
    const char* text;
    int32_t first, second;  // -1: any angle
  } cases[] = {
      {"15 90 -30\n", 16384, 60075},
      {"15 450 -390\n", 16384, 60075},
      {"15 -135 20000000\n", 40960, 36408},  // 20000000 degrees: 55555 turns and 200 degrees
      {"15 0 300000000000000000000000000000000000000\n", 0, -1},
  };
  for (const auto& c : cases) {
    setLevelInfoDefaults();
    EXPECT_TRUE(parse(c.text)) << c.text;
    EXPECT_EQ(gGameLight.pos.angles[0], c.first) << c.text;
    if (c.second >= 0) {
      EXPECT_EQ(gGameLight.pos.angles[1], c.second) << c.text;
    }
  }
  // An angle that is no number leaves the light as it was.
  SetLightAngles(90.0f, -30.0f);
  SetLightAngles(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(gGameLight.pos.angles[0], 16384);
  EXPECT_EQ(gGameLight.pos.angles[1], 60075);
}

TEST_F(LevelInfo, EmittersAndGlowQuadsReachTheirTables) {
  // Record 7 creates an emitter, and records 8, 9 and 10 fill in its motion, lifetime and sizes by
  // the same number. The second record 7 moves the emitter, but its velocity and the rest stay as
  // set before.
  ASSERT_TRUE(parse("7 2 100 200 300 1 2 3\n8 2 0 0 900 5 5 5\n9 2 0 0 -1 0.1 0.01 2 0.5\n"
                    "10 2 6 100 400 30 5 50\n7 2 7 8 9 0 0 0\n11 10 20 30 1 64 500 250 1000 12\n"));
  ASSERT_EQ(particleEmitterCount(), 1);  // the second record 7 reuses emitter 2
  // The argument is a position among the existing emitters, not the emitter's number: number 2 is
  // the only one, so it is at 0.
  const ParticleEmitter* e = particleEmitter(0);
  EXPECT_EQ(e->type, 2);
  EXPECT_EQ(e->position[0], 7.0f);
  EXPECT_EQ(e->velocity[2], 900.0f);
  EXPECT_EQ(e->acceleration[2], -1.0f);
  EXPECT_EQ(e->lifetime, 2.0f);
  EXPECT_EQ(e->endSize, 400);
  EXPECT_EQ(e->maxLive, 50);
  ASSERT_EQ(gGlowQuadCount, 1);
  EXPECT_EQ(gGlowQuads[0].mode, 1);
  // The record gives 250 milliseconds, the table holds seconds.
  EXPECT_FLOAT_EQ(gGlowQuads[0].onTime, 0.25f);
  EXPECT_EQ(gGlowQuads[0].texture, 12);
}

TEST_F(LevelInfo, IndicesOutOfRangeAndEmittersNeverCreatedAreIgnored) {
  // The lines are complete, so only the index can be the reason to skip them, and skipping leaves
  // the result true. Emitter 3 is within range, but no record 7 created it.
  ASSERT_TRUE(parse("8 3 1 1 1 1 1 1\n9 3 1 1 1 1 1 1 1\n10 3 1 1 1 1 1 1\n7 10 1 1 1 1 1 1\n"
                    "3 10 1 2 3 4\n4 12 1 2 3\n5 99 1\n13 8 1 1 1\n14 8 1\n12 8 1 1 1\n2 8 1 1 1\n"));
  EXPECT_EQ(particleEmitterCount(), 0);
  EXPECT_EQ(gCameraRouteCount, 0);
  EXPECT_EQ(gIntroPath.count, 0);
  // Checks all routes, since a bad index could also have landed in a neighbouring one.
  for (const CameraRoute& route : gCameraRoutes) EXPECT_EQ(route.sphereCount, 0);
}

TEST_F(LevelInfo, SpareReaders) {
  uint32_t index = 0;
  float point[3] = {};
  // The leading 4 is the record number and is skipped; the index and the three coordinates follow.
  EXPECT_TRUE(readLevelInfoIndexedPoint("4 3 1 2 3", &index, point));
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(point[2], 3.0f);
  EXPECT_FALSE(readLevelInfoIndexedPoint("4 3 1 2", &index, point));
  // No remapping: idx 3 is path 3; the point lands at the count plus the offset.
  EXPECT_TRUE(addLevelInfoPathPointAt("1 3 5 6 7", 2));
  // The path was empty, so offset 2 puts the point at position 2, while the count rises only to 1.
  EXPECT_EQ(gStartPaths[3].points[2].x, 5.0f);
  EXPECT_EQ(gStartPaths[3].count, 1);
  EXPECT_FALSE(addLevelInfoPathPointAt("1 8 5 6 7", 0));
  // With a count of 1 the point would go to position 61, which is refused.
  EXPECT_FALSE(addLevelInfoPathPointAt("1 3 5 6 7", 60));
}

}  // namespace
