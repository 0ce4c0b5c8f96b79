// Sound slots on the loopback device: loading, flat and placed playing, the listener, fades, the
// queue, the count-down, the sound mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/support/sound_test_support.h"

namespace {

using namespace sound_test;

// The slot tests share one pattern: load generated tones into numbered slots, act on them, then
// compare state queries with the left and right levels that render returns. Settings, hooks and
// slots are global, so each test sets what it depends on. Time moves through advanceClock, the
// frameTime hook or the number of rendered frames, which makes fades and sound ends repeatable.
class SoundTest : public SoundFixture {};

TEST_F(SoundTest, LoadingFillsSlotsByNumberAndRefusesBadFolders) {
  Folder folder;
  // Slots run from 0 to 129. Entries numbered -1, 130 and 4000 are passed over without an error,
  // and their data is not needed, as the empty ones show. The order of the entries does not
  // matter, since slot 0 comes last.
  folder.files = {{5, toneWav(0.1)}, {-1, {}}, {129, toneWav(0.1)}, {130, toneWav(0.1)}, {4000, {}}, {0, toneWav(0.1)}};
  std::string why;
  ASSERT_TRUE(loadSoundFolder(folder.view(), &why)) << why;
  for (int id : {0, 5, 129}) EXPECT_TRUE(isSoundLoaded(id)) << id;
  for (int id : {1, 4, 6, 128, 130, -1}) EXPECT_FALSE(isSoundLoaded(id)) << id;

  struct Case {
    const char* name;
    Folder folder;
    const char* text;
  };
  std::vector<Case> cases;
  cases.push_back({"two files of one number", Folder{{{7, toneWav(0.1)}, {7, toneWav(0.1)}}}, "ExtSound already loaded"});
  // Four bytes of "RIFF" are a header cut short, so the data is there but cannot be parsed. The
  // next case has no data at all, and both end in the same message.
  cases.push_back({"not a WAV", Folder{{{7, std::vector<uint8_t>{'R', 'I', 'F', 'F'}}}}, "Sound file 7 could not be read"});
  cases.push_back({"missing data", Folder{{{8, {}}}}, "Sound file 8 could not be read"});
  Folder tooMany;
  // The 131 entries take positions 0 to 130 and only the last has a usable number. The limit
  // therefore counts positions, not loaded sounds. The last entry has no data either, so the
  // overflow must be found before the file is read.
  for (int i = 0; i < 131; ++i) tooMany.files.push_back({i == 130 ? 3 : -1, {}});
  cases.push_back({"a numbered file past position 129", tooMany, "MaxExtSounds overflow"});
  // The cases run one after another with no release between them. Number 7 comes up again in the
  // second case, which must still report its own error.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    EXPECT_FALSE(loadSoundFolder(c.folder.view(), &text));
    EXPECT_EQ(text, c.text);
  }
}

// The priority depends on the slot number alone, as all slots hold the same kind of tone. Some
// neighbours differ, such as 62 with 0.8 and 63 with 0.7, so the ids mark where the values change.
TEST_F(SoundTest, PrioritiesFollowTheTable) {
  loadSlots({1, 2, 6, 14, 21, 28, 37, 43, 56, 62, 63, 67, 70, 72, 84, 86, 89, 98, 123, 127});
  struct Case {
    int id;
    float priority;
  };
  for (Case c : {Case{1, 0.65f}, Case{2, 0.6f}, Case{6, 0.6f}, Case{14, 0.5f}, Case{21, 0.5f}, Case{28, 0.6f},
                 Case{37, 0.65f}, Case{43, 0.8f}, Case{56, 0.8f}, Case{62, 0.8f}, Case{63, 0.7f}, Case{67, 0.6f},
                 Case{70, 0.5f}, Case{72, 0.65f}, Case{84, 0.7f}, Case{86, 0.65f}, Case{89, 0.6f}, Case{98, 0.8f},
                 Case{123, 0.5f}, Case{127, 0.8f}}) {
    EXPECT_FLOAT_EQ(getSoundPriority(c.id), c.priority) << c.id;
  }
}

TEST_F(SoundTest, FlatSoundsPanBySideAndClampTheirGain) {
  loadSlots({5});
  // The gain of 1.5 is cut to 1.0, so this level can serve as the full-volume reference for the
  // checks below.
  playSound(5, true, 1.5f, -1);
  EXPECT_TRUE(isSoundPlaying(5));
  EXPECT_FLOAT_EQ(getSoundGain(5), 1.0f);
  Levels left = render();
  EXPECT_NEAR(left.left / left.right, 2.0, 0.06);  // left 1.0, right 0.5

  playSound(5, true, 1.0f, 1);
  Levels right = render();
  EXPECT_NEAR(right.right / right.left, 2.0, 0.06);
  EXPECT_NEAR(right.right, left.left, 0.02 * left.left);

  playSound(5, true, 1.0f, 0);
  Levels centre = render();
  // A centred sound has both channels at full gain. Moving to a side only halves the far channel,
  // so the near one stays equally loud.
  EXPECT_NEAR(centre.left, centre.right, 1e-3 * centre.left);
  EXPECT_NEAR(centre.left, left.left, 0.02 * left.left);

  // playSoundAt spreads the sound differently from playSound: the two channel gains add up to 1
  // here. Setting the pan to 0.5 afterwards mirrors them while the sound plays.
  playSoundAt(5, true, 1.0f, -0.5f);  // left 0.75, right 0.25
  Levels at = render();
  EXPECT_NEAR(at.left / at.right, 3.0, 0.1);
  setSoundPan(5, 0.5f);
  Levels panned = render();
  EXPECT_NEAR(panned.right / panned.left, 3.0, 0.1);
}

// Places a sound `distance` units to the camera's right, along the camera's own x axis.
void placeRightOf(const ListenerCamera& camera, SoundId id, float distance) {
  // A half turn is 32768 units. The casts to int16_t read 0x8000 and above as negative angles,
  // which leaves sine and cosine unchanged.
  const double unit = 3.14159265358979323846 / 32768.0;
  double a1 = static_cast<int16_t>(camera.angles[0]) * unit;
  double a2 = static_cast<int16_t>(camera.angles[1]) * unit;
  double a3 = static_cast<int16_t>(camera.angles[2]) * unit;
  // First column of R(a1, a2, a3) = Rz(a1) Rx(a2) Ry(a3): the camera's x axis in the world.
  double rx = std::cos(a1) * std::cos(a3) - std::sin(a1) * std::sin(a2) * std::sin(a3);
  double ry = std::sin(a1) * std::cos(a3) + std::cos(a1) * std::sin(a2) * std::sin(a3);
  double rz = -std::cos(a2) * std::sin(a3);
  // A negative distance puts the sound on the camera's left.
  setSoundPosition(id, camera.position[0] + static_cast<float>(distance * rx),
                   camera.position[1] + static_cast<float>(distance * ry),
                   camera.position[2] + static_cast<float>(distance * rz));
}

TEST_F(SoundTest, APlacedSoundOnTheListenersRightIsHeardOnTheRight) {
  loadSlots({32});
  setSoundMinMaxDistance(32, 100, 100000);
  playSound3d(32, true, 1.0f);
  struct Case {
    const char* name;
    uint16_t angles[3];
  };
  for (Case c : {Case{"facing +y", {0, 0, 0}}, Case{"turned a quarter left", {0x4000, 0, 0}},
                 Case{"turned round", {0x8000, 0, 0}}, Case{"turned a quarter right", {0xC000, 0, 0}},
                 Case{"an eighth, looking down", {0x2000, 0xF000, 0}}, Case{"upside down", {0x1000, 0, 0x8000}}}) {
    SCOPED_TRACE(c.name);
    ListenerCamera camera;
    // A camera away from the origin makes sure that its position counts as well as its angles.
    camera.position[0] = 5000;
    camera.position[1] = -3000;
    camera.position[2] = 400;
    std::copy(c.angles, c.angles + 3, camera.angles);
    update3dListener(camera, 1.0f / 30);
    placeRightOf(camera, 32, 300);
    Levels right = render();
    // Requires a sound that is really heard, because the ratio check that follows would mean
    // little on near silence.
    EXPECT_GT(right.right, 0.02);
    EXPECT_LT(right.left, 0.2 * right.right);
    placeRightOf(camera, 32, -300);
    Levels left = render();
    EXPECT_LT(left.right, 0.2 * left.left);
  }
}

// The expected values fit (angle + 0.5) * 180 / 32768 with the angle read as signed and the
// fraction cut off. So 0x8000 gives -32767.5 * 180 / 32768 = -179.997, hence -179 and not -180,
// and 182 gives 1.0025, hence 1, while 181 stays below 1.
TEST_F(SoundTest, ListenerOrientationInWholeDegreesTruncatedTowardZero) {
  struct Case {
    uint16_t angle;
    int degrees;
  };
  for (Case c : {Case{0, 0}, Case{0x4000, 90}, Case{0x2000, 45}, Case{0x7FFF, 179}, Case{0x8000, -179},
                 Case{0xC000, -89}, Case{0xFFFF, 0}, Case{182, 1}, Case{181, 0}}) {
    ListenerCamera camera;
    camera.angles[1] = c.angle;
    int degrees[3];
    listenerDegrees(camera, degrees);
    EXPECT_EQ(degrees[1], c.degrees) << c.angle;
  }
}

TEST_F(SoundTest, ATwoSecondFadeIsAtHalfAfterOneSecondAndStoppedAfterTwo) {
  loadSlots({63}, 4.0);
  playSound(63, true, 1.0f, 0);
  Levels full = render();
  startSoundFade(63, 2.0f, 1.0f, 0.0f);
  // A fading sound still counts as playing but not as steady, so the two queries differ until the
  // fade ends or is cleared.
  EXPECT_FALSE(isSoundPlayingSteady(63));
  EXPECT_TRUE(isSoundPlaying(63));

  platform::advanceClock(1.0);
  updateSoundFades();
  EXPECT_FLOAT_EQ(getSoundGain(63), 0.5f);
  EXPECT_NEAR(render().left / full.left, 0.5, 0.01);

  platform::advanceClock(0.5);
  updateSoundFades();
  // 1.5 of 2 seconds have passed, so the gain is 1 - 1.5 / 2 = 0.25.
  EXPECT_FLOAT_EQ(getSoundGain(63), 0.25f);
  platform::advanceClock(0.5);
  updateSoundFades();  // at the end time itself the fade reaches its end gain
  EXPECT_TRUE(isSoundPlaying(63));
  // The sound is stopped by the first update after the end time, not by the one that falls exactly
  // on it.
  platform::advanceClock(0.01);
  updateSoundFades();
  EXPECT_FALSE(isSoundPlaying(63));
  EXPECT_FALSE(soundFadeActive(63));
  EXPECT_LT(render().left, 1e-6);

  // The main loop's frame time rules when a hook gives it.
  static float frameTime;
  // Static, so the hook's lambda needs no capture and still reads a live variable if it is called
  // after the test body. Being static it also keeps its value, hence the reset.
  frameTime = 0.0f;
  gSoundHooks.frameTime = [] { return frameTime; };
  playSound(63, true, 1.0f, 0);
  startSoundFade(63, 4.0f, 0.2f, 1.0f);
  frameTime = 3.0f;
  updateSoundFades();
  // Three of four seconds on the way from 0.2 to 1.0: 0.2 + 0.8 * 3 / 4 = 0.8. The manual clock
  // was not moved, so the time came from the hook.
  EXPECT_FLOAT_EQ(getSoundGain(63), 0.8f);
  // Clearing drops the fade but not the sound, which goes on playing.
  clearSoundFades();
  EXPECT_TRUE(isSoundPlayingSteady(63));
}

// The sound being played stays at the head of the queue, so the length includes it.
// updateSoundQueue removes the head once it has ended and starts the next, which means nothing
// follows without that call.
TEST_F(SoundTest, TheQueuePlaysOneAfterAnotherAndHoldsTwenty) {
  loadSlots({89, 98}, 0.05);
  queueSound(89, 0.4f, 0);
  EXPECT_TRUE(isSoundPlaying(89));  // the first plays at once
  queueSound(98, 0.5f, 1);
  EXPECT_FALSE(isSoundPlaying(98));
  updateSoundQueue();
  EXPECT_EQ(soundQueueLength(), 2);  // the head still plays
  // A tenth of a second of output, twice the length of the sounds, so the head has surely ended.
  render(kRate / 10);
  updateSoundQueue();
  EXPECT_EQ(soundQueueLength(), 1);
  EXPECT_TRUE(isSoundPlaying(98));
  EXPECT_FLOAT_EQ(getSoundGain(98), 0.5f);

  // One entry is left at this point, so 19 of the 30 fit and the rest are dropped.
  for (int i = 0; i < 30; ++i) queueSound(89, 0.4f, 0);
  EXPECT_EQ(soundQueueLength(), 20);
  clearSoundQueue();
  EXPECT_EQ(soundQueueLength(), 0);
}

TEST_F(SoundTest, ReplayPlaybackHoldsSoundsUntilItsResumeTime) {
  loadSlots({5, 6});
  static bool replay;
  static float now;
  replay = true;
  now = 10;
  gSoundHooks.replayPlaying = [] { return replay; };
  gSoundHooks.frameTime = [] { return now; };
  gSoundHooks.replaySoundResumeTime = [] { return 12.0f; };
  playSound(5, false, 1, 0);
  EXPECT_FALSE(isSoundPlaying(5));
  queueSound(6, 1, 0);
  // A sound queued while sounds are held back is dropped, not kept for later.
  EXPECT_EQ(soundQueueLength(), 0);
  now = 12;
  playSound(5, false, 1, 0);
  EXPECT_TRUE(isSoundPlaying(5));
  replay = false;
  // The time is before the resume time again, but without replay playback that time has no effect.
  now = 0;
  playSound(6, false, 1, 0);
  EXPECT_TRUE(isSoundPlaying(6));
}

TEST_F(SoundTest, SoundOffPlaysNothingAndLeavesTheListener) {
  loadSlots({5, 32});
  gGameSettings.soundQuality = 0;
  playSound(5, true, 1, 0);
  playSound3d(32, true, 1);
  EXPECT_FALSE(isSoundPlaying(5));
  EXPECT_FALSE(isSoundPlaying(32));
  // Settings still apply while off.
  setSoundGain(5, 0.3f);
  EXPECT_FLOAT_EQ(getSoundGain(5), 0.3f);

  // The listener is not moved: a sound placed beside where it stays keeps its side.
  gGameSettings.soundQuality = 2;
  ListenerCamera camera;  // at the origin, facing +y
  update3dListener(camera, 0.1f);
  setSoundPosition(32, 300, 0, 0);
  playSound3d(32, true, 1);
  gGameSettings.soundQuality = 0;
  // If this turn were applied, the sound at x = 300 would move to the listener's left and the
  // level check would fail.
  camera.angles[0] = 0x8000;  // turned round, not applied
  update3dListener(camera, 0.1f);
  gGameSettings.soundQuality = 2;
  Levels l = render();
  EXPECT_GT(l.right, 5 * l.left);
}

TEST_F(SoundTest, ADedicatedHostWithoutTheRaceViewDoesNothing) {
  gSoundHooks.noRaceView = [] { return true; };
  Folder folder;
  folder.files = {{5, toneWav(0.1)}};
  std::string why;
  // Loading reports success although no slot is filled, so a host without the race view does not
  // take it for an error.
  EXPECT_TRUE(loadSoundFolder(folder.view(), &why));
  EXPECT_FALSE(isSoundLoaded(5));
  gSoundHooks.noRaceView = nullptr;
  loadSlots({5});
  gSoundHooks.noRaceView = [] { return true; };
  playSound(5, true, 1, 0);
  // The hook is cleared before the query, so the answer shows the slot's real state and not an
  // effect of the hook on the query.
  gSoundHooks.noRaceView = nullptr;
  EXPECT_FALSE(isSoundPlaying(5));
}

TEST_F(SoundTest, WithoutOutputSlotsLoadAndPlayingIsSilent) {
  shutdownA3dSound();
  loadSlots({5, 6});
  EXPECT_TRUE(isSoundLoaded(6));
  setMasterGain();  // plays slot 6 as a preview: silently
  playSound(5, false, 0.7f, 0);
  EXPECT_FALSE(isSoundPlaying(5));
  EXPECT_FLOAT_EQ(getSoundGain(5), 0.7f);
}

TEST_F(SoundTest, MasterGainFollowsGameVolume) {
  loadSlots({5, 6});
  playSound(5, true, 1, 0);
  Levels full = render();
  gGameSettings.game_volume = 40;
  setMasterGain();
  // setMasterGain also plays slot 6 at the new volume as a preview, 0.4 for a setting of 40. It
  // must be stopped before rendering, or it would add to the level of slot 5.
  EXPECT_TRUE(isSoundPlaying(6));
  EXPECT_FLOAT_EQ(getSoundGain(6), 0.4f);
  stopSound(6);
  EXPECT_NEAR(render().left / full.left, 0.4, 0.01);
  // A value above 1 is limited to 1, so the output returns to the full level and no further.
  setMasterGainValue(2.0f);
  EXPECT_NEAR(render().left / full.left, 1.0, 0.01);
}

// One racer for each path: the local one, an opponent of the default kind, and one of kind 3. The
// engine sound of a racer is slot 20 plus its own slot number.
std::vector<RacerSound> racers() {
  std::vector<RacerSound> list(3);
  list[0].slot = 0;
  list[0].local = true;
  list[1].slot = 1;
  list[1].position[0] = 1500;
  list[2].slot = 2;
  list[2].kind = 3;
  return list;
}

TEST_F(SoundTest, OpponentsEngineSoundsFollowTheirRacers) {
  loadSlots({20, 21, 22});
  std::vector<RacerSound> list = racers();
  initRacerSounds3d(list);
  EXPECT_FALSE(isSoundPlaying(20));  // the local racer's
  EXPECT_TRUE(isSoundPlaying(21));
  EXPECT_TRUE(isSoundPlaying(22));
  EXPECT_FLOAT_EQ(getSoundGain(21), 0.28f);

  list[1].bodySpeed = 3611.1113f / 2;
  list[1].bodyVelocity[1] = 1000;
  list[1].targetVelocity[1] = 5000;  // not used for kind 0
  list[2].bodySpeed = 99999;
  list[2].trackContact = false;
  list[2].targetVelocity[0] = 800;
  list[2].bodyVelocity[0] = 99;  // not used for kind 3
  updateOpponentSounds(list, 0.25f);  // half of the way
  // Half of the speed 3611.1113 gives pitch 0.85. The far higher speed of racer 2 counts as the
  // full one and gives 1.0, raised by the factor 1.03.
  EXPECT_FLOAT_EQ(getSoundPitch(21), 0.85f);
  EXPECT_FLOAT_EQ(getSoundPitch(22), 1.0f * 1.03f);
  // A step of 0.25 seconds covers half of the way from 0 to 1000. The share is capped at the whole
  // way, so the 2-second step below lands on 1000 without overshooting.
  EXPECT_FLOAT_EQ(list[1].smoothedVelocity[1], 500);
  EXPECT_FLOAT_EQ(list[2].smoothedVelocity[0], 400);
  updateOpponentSounds(list, 2.0f);  // the whole way
  EXPECT_FLOAT_EQ(list[1].smoothedVelocity[1], 1000);
  list[1].onScriptedPath = true;
  updateOpponentSounds(list, 0.01f);
  // On a scripted path the velocity drops to 0 at once. Smoothing over 0.01 seconds would have
  // left most of the 1000.
  EXPECT_FLOAT_EQ(list[1].smoothedVelocity[1], 0);
  EXPECT_FLOAT_EQ(list[0].smoothedVelocity[0], 0);  // the local racer is left alone
}

TEST_F(SoundTest, SwitchingTheSoundModeDuringARace) {
  loadSlots({5, 21, 22});
  std::vector<RacerSound> list = racers();
  applySoundMode(true, list);  // no race running: nothing
  EXPECT_FALSE(isSoundPlaying(21));
  gSoundHooks.raceRunning = [] { return true; };

  gGameSettings.soundQuality = 1;
  applySoundMode(false, list);
  EXPECT_TRUE(isSoundPlaying(21));
  stopAllSounds();
  applySoundMode(false, list);  // unchanged mode, not forced: nothing restarts
  EXPECT_FALSE(isSoundPlaying(21));
  applySoundMode(true, list);
  EXPECT_TRUE(isSoundPlaying(21));

  gGameSettings.soundQuality = 0;
  playSound(5, true, 1, 0);  // off: nothing starts...
  gGameSettings.soundQuality = 1;
  playSound(5, true, 1, 0);
  gGameSettings.soundQuality = 0;
  applySoundMode(false, list);  // ...and switching off stops what plays
  EXPECT_FALSE(isSoundPlaying(5));
  EXPECT_FALSE(isSoundPlaying(21));

  // Switching to 2 puts every slot in the world and restarts the engine sounds.
  gGameSettings.soundQuality = 2;
  applySoundMode(false, list);
  EXPECT_TRUE(isSoundPlaying(22));
  setSoundPosition(5, 400, 0, 0);
  ListenerCamera camera;
  update3dListener(camera, 0.1f);
  // Silences the engine sounds, so that only slot 5 is measured.
  stopAllSounds();
  playSound3d(5, true, 1);
  Levels l = render();
  EXPECT_GT(l.right, 5 * l.left);
}

TEST_F(SoundTest, CountdownCuesRunOncePerRace) {
  loadSlots({43, 54, 55, 56});
  static std::vector<CountdownPopup> popups;
  // The list is static so that the hook's lambda can reach it without a capture, and it has to be
  // emptied by hand for each run.
  popups.clear();
  gSoundHooks.spawnCountdownPopup = [](const CountdownPopup& p) { popups.push_back(p); };

  playStartCountdown(-5);
  EXPECT_FALSE(isSoundPlaying(43));
  playStartCountdown(-3.4f);
  EXPECT_TRUE(isSoundPlaying(43));
  EXPECT_FLOAT_EQ(getSoundGain(43), 0.98f);
  // Stopped by hand, so that the next call would show a restart if the cue could run twice.
  stopSound(43);
  playStartCountdown(-3.0f);
  EXPECT_FALSE(isSoundPlaying(43));  // once only
  EXPECT_TRUE(popups.empty());
  playStartCountdown(-1.9f);
  playStartCountdown(-1.0f);  // not above -1 yet
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].number, 10);
  EXPECT_FLOAT_EQ(popups[0].x, 512);
  EXPECT_FLOAT_EQ(popups[0].y, 256);
  EXPECT_FLOAT_EQ(popups[0].values[5], 0.8f);
  // The call jumps past the due times of both remaining cues, so popups 11 and 12 come together
  // and in order.
  playStartCountdown(0.5f);  // a late call shows what is due
  ASSERT_EQ(popups.size(), 3u);
  EXPECT_EQ(popups[1].number, 11);
  EXPECT_EQ(popups[2].number, 12);
  playStartCountdown(1);
  EXPECT_EQ(popups.size(), 3u);

  // During replay playback the cues are sounds; with voice off there is no spoken cue.
  resetCountdownSounds();
  popups.clear();
  gSoundHooks.replayPlaying = [] { return true; };
  gGameSettings.voice_on = 0;
  playStartCountdown(-1.5f);
  EXPECT_FALSE(isSoundPlaying(43));
  EXPECT_TRUE(isSoundPlaying(54));
  playStartCountdown(0);
  EXPECT_TRUE(isSoundPlaying(55));
  // Slots 54, 55 and 56 take the place of popups 10, 11 and 12. By time 0 the last two are both
  // due.
  EXPECT_TRUE(isSoundPlaying(56));
  EXPECT_TRUE(popups.empty());

  // Once the race is over nothing happens.
  resetCountdownSounds();
  stopAllSounds();
  gSoundHooks.raceOver = [] { return true; };
  playStartCountdown(0);
  EXPECT_FALSE(isSoundPlaying(56));
}

}  // namespace
