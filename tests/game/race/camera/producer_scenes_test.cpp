// The producer's scenes on a flat snowfield: the random shots, the scene behind and the hand-over to
// the next racer, the start, crash and intro scenes, the two-camera crash scene's cut, and the update's
// missing-producer exit.
#include <cmath>
#include <cstring>
#include <set>

#include "tests/game/race/camera/camera_fixture.h"

namespace {

using camera_testing::CameraFixture;

class ProducerScenes : public CameraFixture {};

// The return value of each pick is ignored, so the check against the last shot holds for refused
// picks too: gPreviousShot has to change on every call, whichever of the two racers is asked for.
TEST_F(ProducerScenes, NoRandomShotTwiceInARowAndEveryShotComes) {
  std::set<int32_t> shots;
  int32_t last = -1;
  for (int i = 0; i < 300; ++i) {
    advance(0.013f);
    pickRandomShot(racer(i % 2), &gProducer);
    EXPECT_NE(gPreviousShot, last);
    last = gPreviousShot;
    shots.insert(gPreviousShot);
  }
  EXPECT_EQ(shots.size(), 9u);
}

TEST_F(ProducerScenes, LookAheadShotsKeepTheirLengthAtEverySpeed) {
  const struct {
    int16_t speed;
  } speeds[] = {{kSpeedNormal}, {kSpeedFast}, {kSpeedSlow}};
  for (const auto& s : speeds) {
    gProducer.speedSetting = s.speed;
    // Collects which of shots 1 and 4 have been seen at this speed. The loop stops once both are
    // in, and the cap of 400 picks makes a shot that never comes fail the size check instead of
    // hanging.
    std::set<int32_t> checked;
    for (int i = 0; i < 400 && checked.size() < 2; ++i) {
      advance(0.013f);
      // After a refused pick cameras[0] need not belong to the shot in gPreviousShot, so its end
      // time is not read.
      if (!pickRandomShot(racer(0), &gProducer)) continue;
      if (gPreviousShot != 1 && gPreviousShot != 4) continue;
      const float expected = gPreviousShot == 1 ? 3.0f : 4.0f;
      EXPECT_NEAR(gProducer.cameras[0]->endTime - gFrameTime, expected, 1e-3f) << s.speed << " shot " << gPreviousShot;
      checked.insert(gPreviousShot);
    }
    EXPECT_EQ(checked.size(), 2u) << s.speed;
  }
}

TEST_F(ProducerScenes, SceneBehindUnderAllLastsFourSecondsThenTheNextRacerGetsAScene) {
  gProducer.viewSelector = kViewAll;
  ASSERT_EQ(getProducerViewList(&gProducer), 2);
  // The list holds racers 0 and 1. Racer 0 is on screen and the position is already at entry 1, so
  // the next scene is expected on racer 1.
  gProducer.viewListPosition = 1;
  ASSERT_TRUE(SetUpSceneBehind(racer(0), &gProducer));
  const float start = gFrameTime;
  while (gProducer.cameras[0]->subjectRacer == racer(0) && gFrameTime - start < 20.0f) {
    advance(1.0f / 30.0f);
    updateProducer(&gProducer);
  }
  // The loop sees the change only at a frame's end, up to 1/30 s late, which the 0.05 s tolerance
  // covers.
  EXPECT_NEAR(gFrameTime - start, 4.0f, 0.05f);
  EXPECT_EQ(gProducer.cameras[0]->subjectRacer, racer(1));

  // One racer chosen: the scene behind holds.
  gProducer.viewSelector = 1;
  ASSERT_TRUE(SetUpSceneBehind(racer(1), &gProducer));
  EXPECT_EQ(gProducer.cuts[0].duration, 10000.0f);
}

TEST_F(ProducerScenes, StartSceneEasesFromAboveBehindToTheOwnViewsPlaceAndIsLocked) {
  gSessionView = 0;
  gStartSceneEndTime = gFrameTime + 3.0f;
  ASSERT_TRUE(setUpStartScene(&gProducer));
  const SceneCamera* camera = gProducer.cameras[0];
  EXPECT_TRUE(camera->locked && camera->forced && camera->easedMove);
  EXPECT_EQ(camera->hudMode, 1);
  EXPECT_TRUE(producerSceneLocked());
  EXPECT_FALSE(producerShowsUnlockedScene());
  const qv_Pos& subject = racer(0)->instance.pos;
  // Offsets from the racer over the 3 s move. Half the time gives only a quarter of the way, so
  // the move starts slowly: y is -3000 + 725 = -2275 and z is 1500 - 350 = 1150. The point at 5 s
  // shows that the camera stays at the end place and does not overshoot.
  struct {
    float after, dy, dz;
  } points[] = {{0.0f, -3000.0f, 1500.0f}, {1.5f, -3000.0f + 2900.0f * 0.25f, 1500.0f - 1400.0f * 0.25f},
                {3.0f, -100.0f, 100.0f}, {5.0f, -100.0f, 100.0f}};
  const float t0 = gFrameTime;
  for (const auto& p : points) {
    gFrameTime = t0 + p.after;
    ASSERT_TRUE(runScene(&gProducer));
    EXPECT_NEAR(gGameViewPort.camera.y - subject.y, p.dy, 1.0f) << p.after;
    EXPECT_NEAR(gGameViewPort.camera.z - subject.z, p.dz, 1.0f) << p.after;
  }
  gSessionView = -1;
  // A start scene whose end has passed still eases over 0.1 s.
  gStartSceneEndTime = gFrameTime - 1.0f;
  ASSERT_TRUE(setUpStartScene(&gProducer));
  EXPECT_FLOAT_EQ(gProducer.cameras[0]->easeLength, 0.1f);
}

TEST_F(ProducerScenes, CrashScenesAreLockedAndWorldAligned) {
  const qv_Pos& subject = racer(0)->instance.pos;
  // 16384 is a quarter turn in 16-bit angles. A camera placed in the racer's own frame would swing
  // from 2950 along y to 2950 along x, and both checks below would fail.
  for (uint16_t heading : {uint16_t{0}, uint16_t{16384}}) {
    racer(0)->instance.pos.angles[0] = heading;
    ASSERT_TRUE(setUpCrashSceneBehind(racer(0), &gProducer));
    const SceneCamera* camera = gProducer.cameras[0];
    EXPECT_TRUE(camera->locked);
    EXPECT_EQ(camera->hudMode, 1);
    // The racer's heading does not turn the camera's place.
    EXPECT_NEAR(camera->position.x - subject.x, 0.0f, 1.0f) << heading;
    EXPECT_NEAR(camera->position.y - subject.y, -2950.0f, 1.0f) << heading;
  }
  // The close scene moves from its first offset to the second over 2 s on the racer's second record.
  std::memcpy(racer(0)->positionAfterStep, &racer(0)->instance.pos, sizeof(qv_Pos));
  ASSERT_TRUE(setUpCrashSceneClose(racer(0), &gProducer));
  SceneCamera* camera = gProducer.cameras[0];
  EXPECT_EQ(static_cast<void*>(camera->subject), static_cast<void*>(racer(0)->positionAfterStep));
  // Only the distance along x is checked, since the camera may stand on either side.
  EXPECT_NEAR(std::fabs(camera->position.x - subject.x), 2000.0f, 1.0f);
  // 150 frames are 5 s, well past the 2 s move, so the camera has come to rest before it is
  // measured.
  for (int frame = 0; frame < 150; ++frame) {
    advance(1.0f / 30.0f);
    ASSERT_TRUE(runScene(&gProducer));
  }
  // Within 800 of the subject the camera coasts, so it stops short of the end offset.
  const float dx = camera->position.x - subject.x, dy = camera->position.y - subject.y;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy), 1000.0f);
}

TEST_F(ProducerScenes, IntroSceneRunsOnThePathUntilThePreStartEnds) {
  gIntroPath = CameraPath{};
  gIntroPath.count = 3;
  gIntroPath.points[0].x = 1000.0f;
  gIntroPath.points[1].x = 2000.0f;
  gIntroPath.points[2].x = 4000.0f;
  for (int i = 0; i < 3; ++i) gIntroPath.points[i].y = gIntroPath.points[i].z = 3000.0f;
  gLevelFeatureTable[0].value = 12.0f;
  gLevelFeatureTable[0].point[0] = 8000.0f;
  gRace.preStart = 1;
  ASSERT_TRUE(setUpIntroScene(&gProducer));
  const SceneCamera* camera = gProducer.cameras[0];
  EXPECT_EQ(camera->mode, kScenePath);
  EXPECT_TRUE(camera->locked && camera->subjectLess);
  // The scene is flagged as having no subject, yet it still records the local racer.
  EXPECT_EQ(camera->subjectRacer, racer(0));
  // The path's points are timed by length over the intro's length.
  EXPECT_FLOAT_EQ(gIntroPath.points[1].time, 4.0f);
  EXPECT_FLOAT_EQ(gIntroPath.points[2].time, 12.0f);
  advance(1.0f / 30.0f);
  EXPECT_TRUE(runScene(&gProducer));
  // The path has nearly all of its 12 s left here, so only the cleared pre-start flag can end the
  // scene.
  gRace.preStart = 0;
  EXPECT_FALSE(runScene(&gProducer));
  // The path and the feature table are globals that outlive the test, so they are emptied for the
  // next one.
  gIntroPath = CameraPath{};
  gLevelFeatureTable[0] = LevelFeatureEntry{};
}

TEST_F(ProducerScenes, TwoCameraCrashSceneCutsToTheCloseCameraAfterThreeSeconds) {
  ASSERT_TRUE(setUpCrashSceneTwoCameras(racer(0), &gProducer));
  EXPECT_EQ(gProducer.currentCamera, 0);
  const float start = gFrameTime;
  while (gProducer.currentCamera == 0 && gFrameTime - start < 10.0f) {
    advance(1.0f / 30.0f);
    ASSERT_TRUE(runScene(&gProducer));
  }
  EXPECT_EQ(gProducer.currentCamera, 1);
  EXPECT_NEAR(gFrameTime - start, 3.0f, 0.05f);
  // The close camera's time counts from the cut. Counted from the scene's start, about 9997 s
  // would be left.
  EXPECT_NEAR(gProducer.cameras[1]->endTime - gFrameTime, 10000.0f, 0.01f);
}

TEST_F(ProducerScenes, RunningWithoutAProducerEndsTheProgram) {
  // Only a null producer is fatal. A producer whose current cut is -1 is an ordinary idle state,
  // and the call just returns false.
  EXPECT_EQ(collision_testing::fatalMessageOf([] { runScene(nullptr); }), "Fatal error: producer object is NULL");
  // No scene: nothing runs.
  gProducer.currentCut = -1;
  EXPECT_FALSE(runScene(&gProducer));
}

}  // namespace
