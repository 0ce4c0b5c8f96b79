// The followed sled's sounds on the loopback device, with the slots' state, gains, pitches and sides
// read back: the ski and track impacts, deep snow, the engine from standstill through the release to
// the cruise loop, and the engine's stop after the finish.
#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/audio/sound.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/rider_state.h"
#include "game/sim/sled_sounds.h"
#include "tests/game/sim/rider_test_support.h"
#include "tests/game/support/sound_test_support.h"

namespace {

using rider_testing::RiderMachine;

// Runs the sled's per-frame sound update against a loopback audio device and checks what ends up
// in the sound slots. The fixture fills the sound folder with generated tones, installs a
// hand-driven clock and puts the racer on a sled. A test sets the rider state, the controls or the
// body's impact maxima, then calls frame(), which moves that clock and runs playSledSounds. Game
// time and audio time are separate: frame() renders no audio, and a recording's position moves on
// only when play() or a render pulls samples from the device.
float gNow = 100.0f;

class SledSounds : public RiderMachine {
 protected:
  void SetUp() override {
    RiderMachine::SetUp();
    gSoundHooks = SoundHooks{};
    gGameSettings.soundQuality = 2;
    gGameSettings.game_volume = 100;
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(sound_test::kRate, 0, &why), platform::AudioStatus::Ok) << why;
    ASSERT_TRUE(initA3dSound(&why)) << why;
    platform::setManualClock(true);
    sound_test::Folder folder;
    for (int id : {1, 2, 3, 4, 32, 33, 34, 35, 37, 38, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78,
                   79, 80, 81, 84, 86}) {
      // The acceleration and the old cruise recording last about four seconds, the rest one.
      const double seconds = id == 65 || id == 64 ? 4.2 : 1.0;
      folder.files.push_back({id, sound_test::toneWav(seconds, 300 + 10 * id)});
    }
    ASSERT_TRUE(loadSoundFolder(folder.view(), &why)) << why;
    gNow = 100.0f;
    // The simulation and the sound code read the same variable, so time stamps and fades agree and
    // move only when frame() adds to it.
    gSimHooks.frameTime = [] { return gNow; };
    gSoundHooks.frameTime = [] { return gNow; };
    gGameClock = 10.0f;
    gFrameStep = 0.0f;  // no revving by chance
    gEngineStopPlayed = 0;
    gNextBumpTime = 1e9f;  // no bumps
    gBrakeSoundOn = 0;
    ride();
    gGameClock = 10.0f;
  }
  // Sounds and fades are dropped while the device is still open, then the device is shut down. The
  // hooks and the state override are globals that would otherwise carry over into the next test.
  void TearDown() override {
    releaseAllSounds();
    clearSoundFades();
    shutdownA3dSound();
    platform::setManualClock(false);
    gSoundHooks = SoundHooks{};
    gRiderStateOverride = nullptr;
    gNextBumpTime = 0.0f;
    gEngineStopPlayed = 1;
    RiderMachine::TearDown();
  }
  // The clock moves before the update, so the update already sees the new time; frame(0.0f)
  // evaluates the sounds again at an unchanged time.
  void frame(float dt = 1.0f / 30.0f) {
    gNow += dt;
    body().playSledSounds(dt);
  }
  // The state sits in a static local, so the lambda needs no capture and a later call changes what
  // an installed override returns.
  static void stateIs(int32_t s) {
    static int32_t state;
    state = s;
    gRiderStateOverride = [](const GameObject*) { return state; };
  }
  // Plays `seconds` of audio.
  static void play(double seconds) {
    // Room for 4096 stereo frames; the last pass of the loop renders only the frames left over.
    std::vector<float> out(4096 * 2);
    for (int left = static_cast<int>(seconds * sound_test::kRate); left > 0; left -= 4096) {
      platform::renderAudio(out.data(), std::min(left, 4096));
    }
  }
};

TEST_F(SledSounds, SkiImpactsPlayOnTheirSide) {
  stateIs(9);  // the engine silent: only the impacts sound
  body().maxImpactLeft = 3000.0f;
  frame(0.0f);
  ASSERT_TRUE(isSoundPlaying(kSledImpactLeft));
  EXPECT_FLOAT_EQ(getSoundGain(kSledImpactLeft), 0.98f);
  const sound_test::Levels levels = sound_test::render();
  EXPECT_GT(levels.left, 0.01);
  EXPECT_LT(levels.right, levels.left * 0.05);
  // Stopped by hand, so that the check after the next frame shows that an impact of 300 starts
  // nothing, not that the first sound has run out.
  stopSound(kSledImpactLeft);
  body().maxImpactLeft = 300.0f;
  body().maxImpactRight = 1650.0f;
  frame(0.0f);
  EXPECT_FALSE(isSoundPlaying(kSledImpactLeft));
  ASSERT_TRUE(isSoundPlaying(kSledImpactRight));
  // The gain rises from 0.3 at 300 to 1 at 3000, before the factor 0.98: 1650 gives 0.35 + 0.3 =
  // 0.65, so 0.637.
  EXPECT_FLOAT_EQ(getSoundGain(kSledImpactRight), (1350.0f * 0.7f / 2700.0f + 0.3f) * 0.98f);
}

TEST_F(SledSounds, DeepSnowMarksImpactsWithOneSound) {
  stateIs(9);
  body().springs[6]->snowValue = 15.0f;
  body().maxImpactLeft = 3000.0f;
  body().maxImpactRight = 1000.0f;
  body().maxImpactTrack = 2000.0f;
  frame(0.0f);
  for (int id : {kSledImpactLeft, kSledImpactRight, kSledImpactTrack}) EXPECT_FALSE(isSoundPlaying(id)) << id;
  ASSERT_TRUE(isSoundPlaying(kSledDeepImpact));
  // 500 x 0.7 / 2500 + 0.3 = 0.44, and times 0.98 about 0.431.
  EXPECT_FLOAT_EQ(getSoundGain(kSledDeepImpact), (500.0f * 0.7f / 2500.0f + 0.3f) * 0.98f);
}

TEST_F(SledSounds, ThrottleFromStandstillThroughReleaseToCruise) {
  racer_.controls.throttle = 1.0f;
  frame();
  EXPECT_TRUE(isSoundPlaying(kSledAccelerate));
  EXPECT_FALSE(isSoundPlaying(kSledHighRevs));
  EXPECT_FALSE(isSoundPlaying(kSledIdle));
  EXPECT_FLOAT_EQ(getSoundGain(kSledAccelerate), var_vol * 0.7f);
  // The load pitch at standstill, 0.93 x 0.85, plays the recording slower than the clock.
  EXPECT_NEAR(getSoundPitch(kSledAccelerate), 0.93f * 0.85f, 1e-5f);
  // At pitch 0.7905, 4.6 s of audio cover about 3.64 s of the recording; the 0.3 s played below
  // bring it to about 3.87 s, past the switch at 3.8 s but short of its end at 4.2 s.
  play(4.6);
  EXPECT_LT(getSoundTime(kSledAccelerate), 3.8f);
  frame();
  EXPECT_FALSE(isSoundPlaying(kSledHighRevs)) << "before 3.8 s of the recording";
  play(0.3);
  EXPECT_GE(getSoundTime(kSledAccelerate), 3.8f);
  frame();
  EXPECT_TRUE(isSoundPlaying(kSledHighRevs)) << "after 3.8 s";
  EXPECT_FALSE(isSoundPlaying(kSledAccelerate));
  // Releasing fades the high revs over 0.2 s.
  racer_.controls.throttle = 0.0f;
  // The first frame after the release only starts the fade, so the gain is still full; the next
  // one is 0.05 s into 0.2 s and leaves 75 percent.
  frame(0.05f);
  EXPECT_FLOAT_EQ(getSoundGain(kSledHighRevs), var_vol * 0.7f);
  frame(0.05f);
  EXPECT_NEAR(getSoundGain(kSledHighRevs), var_vol * 0.75f * 0.7f, 1e-5f);
  frame(0.05f);
  frame(0.05f);
  frame(0.05f);
  EXPECT_FALSE(isSoundPlaying(kSledHighRevs));
  EXPECT_TRUE(isSoundPlaying(kSledIdle)) << "idle at standstill";
  EXPECT_FALSE(isSoundPlaying(kSledCruise));
  // The cruise loop comes in once the belt turns faster than 2 km/h.
  body().track.speed = 0.5f;  // 1.8 km/h
  frame();
  EXPECT_FALSE(isSoundPlaying(kSledCruise));
  body().track.speed = 1.0f;  // 3.6 km/h
  frame();
  ASSERT_TRUE(isSoundPlaying(kSledCruise));
  // The pitch counts from the 2 km/h threshold: 3.6 - 2 = 1.6 km/h, which gives 0.508.
  EXPECT_NEAR(getSoundPitch(kSledCruise), 1.6f * 0.5f / 100.0f + 0.5f, 1e-4f);
  EXPECT_TRUE(isSoundPlaying(kSledBelt));
}

TEST_F(SledSounds, EngineStopsThreeSecondsAfterTheFinishOncePerPlacement) {
  racer_.controls.throttle = 1.0f;
  frame();
  stateIs(10);
  racer_.finishTimeStamp = gNow;
  frame(1.0f);
  EXPECT_TRUE(isSoundPlaying(kSledAccelerate) || isSoundPlaying(kSledHighRevs)) << "still running after 1 s";
  EXPECT_FALSE(isSoundPlaying(kSledEngineStop));
  frame(2.0f);
  EXPECT_FALSE(isSoundPlaying(kSledAccelerate));
  EXPECT_FALSE(isSoundPlaying(kSledHighRevs));
  EXPECT_TRUE(isSoundPlaying(kSledEngineStop));
  EXPECT_FLOAT_EQ(getSoundGain(kSledEngineStop), var_vol * 0.7f);
  // Silenced by hand, so that a sound found after the next frame could only be a second start.
  stopSound(kSledEngineStop);
  frame();
  EXPECT_FALSE(isSoundPlaying(kSledEngineStop)) << "once";
  gEngineStopPlayed = 0;  // the sled was placed again
  frame();
  EXPECT_TRUE(isSoundPlaying(kSledEngineStop));
  stopSound(kSledEngineStop);
  // With the played mark cleared again, only state 9 is left to hold the sound back.
  gEngineStopPlayed = 0;
  stateIs(9);
  frame();
  EXPECT_FALSE(isSoundPlaying(kSledEngineStop)) << "never when the rider ends in state 9";
}

}  // namespace
