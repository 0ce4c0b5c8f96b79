// The sound output on OpenAL Soft's loopback device, rendering into memory: no sound card, no sleeps.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"

extern char** environ;

namespace {

using platform::AudioVec;

constexpr int kRate = 44100;

platform::PcmSound tone(double seconds, double hz, int amplitude = 12000) {
  platform::PcmSound s;
  s.sampleRate = kRate;
  s.channels = 1;
  size_t n = static_cast<size_t>(seconds * kRate);
  s.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    s.samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
  }
  return s;
}

struct Levels {
  double left = 0;
  double right = 0;
};

// Renders `frames` frames and measures each channel's RMS level.
Levels advance(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(platform::renderAudio(out.data(), frames));
  Levels l;
  for (int i = 0; i < frames; ++i) {
    l.left += out[2 * i] * out[2 * i];
    l.right += out[2 * i + 1] * out[2 * i + 1];
  }
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

// The mixer moves to new settings smoothly: let it settle, then measure.
Levels render(int frames) {
  advance(4096);
  return advance(frames);
}

class AudioLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { open(0); }
  void TearDown() override {
    for (auto e : emitters_) platform::deleteEmitter(e);
    for (auto b : buffers_) platform::deleteAudioBuffer(b);
    platform::closeAudio();
  }
  void open(int voices) {
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(kRate, voices, &why), platform::AudioStatus::Ok) << why;
    platform::setAudioListener({}, {}, {0, 0, -1}, {0, 1, 0});
    platform::setAudioUnitsPerMetre(1);
  }
  platform::AudioEmitterId emitter(double seconds = 1.0, double hz = 441) {
    buffers_.push_back(platform::createAudioBuffer(tone(seconds, hz)));
    emitters_.push_back(platform::createEmitter(buffers_.back()));
    return emitters_.back();
  }
  std::vector<platform::AudioBufferId> buffers_;
  std::vector<platform::AudioEmitterId> emitters_;
};

TEST_F(AudioLoopbackTest, FlatPanValuesSetTheChannelLevels) {
  auto e = emitter();
  struct Case {
    float left, right;
    double ratio;  // expected left / right
  };
  for (Case c : {Case{1, 1, 1}, Case{1, 0.5f, 2}, Case{0.5f, 1, 0.5}, Case{1, 0.25f, 4}, Case{0.1f, 0.8f, 0.125}}) {
    SCOPED_TRACE(::testing::Message() << "pan " << c.left << ", " << c.right);
    platform::emitterSetFlat(e, true);
    platform::emitterSetPan(e, c.left, c.right);
    ASSERT_TRUE(platform::emitterPlay(e, true));
    Levels l = render(4410);
    EXPECT_NEAR(l.left / l.right, c.ratio, 0.03 * c.ratio);
  }
  // The louder channel is as loud as that channel of a centred sound at the same value.
  platform::emitterSetPan(e, 1, 1);
  Levels centre = render(4410);
  platform::emitterSetPan(e, 1, 0.5f);
  Levels left = render(4410);
  EXPECT_NEAR(left.left, centre.left, 0.02 * centre.left);
  // A flat sound ignores where it is and where the listener is.
  platform::emitterSetPosition(e, {1000, 0, 0});
  platform::setAudioListenerPosition({-5000, 0, 0});
  Levels moved = render(4410);
  EXPECT_NEAR(moved.left, left.left, 0.005 * left.left);
  EXPECT_NEAR(moved.right, left.right, 0.005 * left.right);
}

TEST_F(AudioLoopbackTest, PositionedSoundIsHeardOnItsSideAndFadesWithDistance) {
  auto e = emitter();
  platform::emitterSetFlat(e, false);
  platform::emitterSetDistances(e, 1, 1e6f, false);
  platform::emitterSetPosition(e, {3, 0, 0});
  ASSERT_TRUE(platform::emitterPlay(e, true));
  Levels right = render(4410);
  EXPECT_GT(right.right, 0.05);
  EXPECT_LT(right.left, right.right * 0.01);

  platform::emitterSetPosition(e, {-3, 0, 0});
  Levels left = render(4410);
  EXPECT_LT(left.right, left.left * 0.01);

  // Turning the listener round swaps the sides.
  platform::setAudioListenerOrientation({0, 0, 1}, {0, 1, 0});
  Levels turned = render(4410);
  EXPECT_LT(turned.left, turned.right * 0.01);

  // Inverse distance beyond the minimum distance: twice as far, half as loud.
  platform::setAudioListenerOrientation({0, 0, -1}, {0, 1, 0});
  platform::emitterSetDistances(e, 2, 1e6f, false);
  platform::emitterSetPosition(e, {0, 0, -4});
  Levels near = render(4410);
  platform::emitterSetPosition(e, {0, 0, -8});
  Levels far = render(4410);
  EXPECT_NEAR(far.left / near.left, 0.5, 0.01);

  // Clamped at the maximum distance, or muted beyond it.
  platform::emitterSetDistances(e, 2, 6, false);
  Levels clamped = render(4410);
  platform::emitterSetPosition(e, {0, 0, -6});
  Levels atMax = render(4410);
  EXPECT_NEAR(clamped.left, atMax.left, 0.01 * atMax.left);
  platform::emitterSetPosition(e, {0, 0, -8});
  platform::emitterSetDistances(e, 2, 6, true);
  EXPECT_LT(render(4410).left, 1e-6);
  platform::setAudioListenerPosition({0, 0, -3});  // the listener comes closer: heard again
  EXPECT_GT(render(4410).left, 0.01);
}

// Counts rising zero crossings of the left channel: the tone's frequency over one second.
int frequency(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  platform::renderAudio(out.data(), frames);
  int crossings = 0;
  for (int i = 1; i < frames; ++i) {
    if (out[2 * (i - 1)] < 0 && out[2 * i] >= 0) ++crossings;
  }
  return crossings;
}

TEST_F(AudioLoopbackTest, PitchAndPerEmitterDopplerShift) {
  auto e = emitter(3.0, 441);
  platform::emitterSetFlat(e, false);
  platform::emitterSetPosition(e, {0, 0, -10});
  ASSERT_TRUE(platform::emitterPlay(e, true));
  render(2048);  // let the resampler settle
  EXPECT_NEAR(frequency(kRate), 441, 2);
  platform::emitterSetPitch(e, 1.5f);
  render(2048);
  EXPECT_NEAR(frequency(kRate), 661, 3);

  // Approaching at a tenth of the speed of sound: f * c / (c - v) = 441 * 1.5 / 0.9.
  platform::emitterSetVelocity(e, {0, 0, 34.33f});
  render(2048);
  EXPECT_NEAR(frequency(kRate), 735, 4);
  // The same with the emitter's Doppler scale 2: c / (c - 2v).
  platform::emitterSetDopplerScale(e, 2);
  render(2048);
  EXPECT_NEAR(frequency(kRate), 827, 4);
  // Without Doppler the velocity changes nothing; the units per metre set the speed of sound.
  platform::emitterSetDopplerScale(e, 0);
  render(2048);
  EXPECT_NEAR(frequency(kRate), 661, 3);
  platform::emitterSetDopplerScale(e, 1);
  platform::setAudioUnitsPerMetre(100);  // the same velocity is now a thousandth of the speed of sound
  platform::setAudioListenerPosition({});
  render(2048);
  EXPECT_NEAR(frequency(kRate), 662, 3);
}

TEST_F(AudioLoopbackTest, PlaysOnceOrLoopingAndReportsItsState) {
  auto e = emitter(0.1);
  EXPECT_FALSE(platform::emitterPlaying(e));
  ASSERT_TRUE(platform::emitterPlay(e, false));
  EXPECT_TRUE(platform::emitterPlaying(e));
  advance(kRate / 20);
  EXPECT_NEAR(platform::emitterTime(e), 0.05, 0.01);
  advance(kRate / 10);
  EXPECT_FALSE(platform::emitterPlaying(e));

  ASSERT_TRUE(platform::emitterPlay(e, true));
  render(kRate / 2);
  EXPECT_TRUE(platform::emitterPlaying(e));
  platform::emitterStop(e);
  EXPECT_FALSE(platform::emitterPlaying(e));
  EXPECT_LT(render(1024).left, 1e-6);

  // Settings are kept and clamped whether or not the emitter plays.
  platform::emitterSetGain(e, 1.5f);
  EXPECT_EQ(platform::emitterGain(e), 1.0f);
  platform::emitterSetGain(e, -1);
  EXPECT_EQ(platform::emitterGain(e), 0.0f);
  platform::emitterSetPitch(e, 0);
  EXPECT_GT(platform::emitterPitch(e), 0.0f);
  EXPECT_EQ(platform::emitterGain(12345), 0.0f);  // unknown ids do nothing
  platform::emitterSetGain(12345, 1);
}

TEST_F(AudioLoopbackTest, WhenVoicesRunOutPriorityDecidesWhatIsHeard) {
  TearDown();
  open(2);
  ASSERT_EQ(platform::audioVoiceCount(), 2);
  auto low = emitter(1.0, 300);
  auto mid = emitter(1.0, 500);
  auto high = emitter(1.0, 700);
  auto lower = emitter(1.0, 900);
  platform::emitterSetPriority(low, 0.5f);
  platform::emitterSetPriority(mid, 0.6f);
  platform::emitterSetPriority(high, 0.8f);
  platform::emitterSetPriority(lower, 0.4f);
  ASSERT_TRUE(platform::emitterPlay(low, true));
  ASSERT_TRUE(platform::emitterPlay(mid, true));
  // No voice is free: the higher priority takes the lowest one's voice.
  EXPECT_TRUE(platform::emitterPlay(high, true));
  EXPECT_FALSE(platform::emitterPlaying(low));
  EXPECT_TRUE(platform::emitterPlaying(mid));
  EXPECT_TRUE(platform::emitterPlaying(high));
  // A lower priority than every playing one is not heard, nor is an equal one.
  EXPECT_FALSE(platform::emitterPlay(lower, true));
  platform::emitterSetPriority(lower, 0.6f);
  EXPECT_FALSE(platform::emitterPlay(lower, true));
  // A finished voice is free again.
  platform::emitterStop(mid);
  EXPECT_TRUE(platform::emitterPlay(low, true));
  EXPECT_TRUE(platform::emitterPlaying(high));
}

TEST_F(AudioLoopbackTest, MasterGainScalesEverything) {
  auto e = emitter();
  ASSERT_TRUE(platform::emitterPlay(e, true));
  Levels full = render(4410);
  platform::setAudioMasterGain(0.25f);
  Levels quarter = render(4410);
  EXPECT_NEAR(quarter.left / full.left, 0.25, 0.01);
  platform::setAudioMasterGain(1);
}

TEST_F(AudioLoopbackTest, RecordsOutliveTheDevice) {
  auto e = emitter();
  platform::emitterSetGain(e, 0.3f);
  platform::emitterPlay(e, true);
  platform::closeAudio();
  EXPECT_FALSE(platform::audioAvailable());
  EXPECT_FALSE(platform::emitterPlaying(e));
  EXPECT_FALSE(platform::emitterPlay(e, true));  // silent, and says so
  EXPECT_FLOAT_EQ(platform::emitterGain(e), 0.3f);
  // Opened again, the same sound plays.
  open(0);
  EXPECT_TRUE(platform::emitterPlay(e, true));
  EXPECT_GT(render(4410).left, 0.01);
}

TEST(AudioSilentTest, WithoutDeviceEverythingIsKeptAndNothingIsHeard) {
  platform::closeAudio();
  auto buffer = platform::createAudioBuffer(tone(0.5, 441));
  ASSERT_NE(buffer, 0u);
  EXPECT_NEAR(platform::audioBufferSeconds(buffer), 0.5, 1e-6);
  auto e = platform::createEmitter(buffer);
  platform::emitterSetGain(e, 0.4f);
  platform::emitterSetPitch(e, 1.2f);
  EXPECT_FALSE(platform::emitterPlay(e, false));
  EXPECT_FALSE(platform::emitterPlaying(e));
  EXPECT_FLOAT_EQ(platform::emitterGain(e), 0.4f);
  EXPECT_FLOAT_EQ(platform::emitterPitch(e), 1.2f);
  EXPECT_EQ(platform::emitterTime(e), 0.0f);
  float out[4];
  EXPECT_FALSE(platform::renderAudio(out, 2));
  platform::deleteEmitter(e);
  platform::deleteAudioBuffer(buffer);
  EXPECT_EQ(platform::createAudioBuffer(platform::PcmSound{}), 0u);
}

// With no output device at all the layer reports it and runs silent. OpenAL chooses its backends once
// per process, so this runs in a child process of this test program with no usable backend.
TEST(AudioNoDeviceTest, OpeningWithoutAnyOutputRunsSilent) {
  if (std::getenv("RACING_AUDIO_NO_DEVICE_CHILD") != nullptr) {
    std::string why;
    EXPECT_EQ(platform::openAudio(0, &why), platform::AudioStatus::NoDevice);
    EXPECT_FALSE(platform::audioAvailable());
    EXPECT_EQ(platform::openAudio(0, &why), platform::AudioStatus::NoDevice);  // logged once only
    return;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    if (v.rfind("ALSOFT_DRIVERS=", 0) != 0 && v.rfind("GTEST_", 0) != 0) env.push_back(v);
  }
  env.push_back("ALSOFT_DRIVERS=no_such_output");
  env.push_back("RACING_AUDIO_NO_DEVICE_CHILD=1");
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=AudioNoDeviceTest.OpeningWithoutAnyOutputRunsSilent";
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), nullptr};
  int outPipe[2];
  ASSERT_EQ(pipe(outPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  std::string errors;
  char chunk[512];
  ssize_t n;
  while ((n = read(outPipe[0], chunk, sizeof chunk)) > 0) errors.append(chunk, static_cast<size_t>(n));
  close(outPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
  // One line of ours, however often it was tried.
  size_t first = errors.find("runs without sound");
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find("runs without sound", first + 1), std::string::npos);
}

TEST(AudioPanTest, PlacementFollowsThePanValues) {
  EXPECT_FLOAT_EQ(platform::panPlacement(1, 1).azimuth, 0);
  EXPECT_FLOAT_EQ(platform::panPlacement(0.5f, 0.5f).gain, 0.5f);
  EXPECT_LT(platform::panPlacement(1, 0.5f).azimuth, 0);   // left of centre
  EXPECT_GT(platform::panPlacement(0.5f, 1).azimuth, 0);
  EXPECT_FLOAT_EQ(platform::panPlacement(1, 0.5f).azimuth, -platform::panPlacement(0.5f, 1).azimuth);
  EXPECT_EQ(platform::panPlacement(0, 0).gain, 0);
  EXPECT_LE(platform::panPlacement(1, 0).gain, 1.0f);
  EXPECT_GE(platform::panPlacement(1, 0).azimuth, -1.0472f - 1e-4f);  // never beyond hard left
}

}  // namespace
