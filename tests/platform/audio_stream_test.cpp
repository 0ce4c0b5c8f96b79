// Music streams on the loopback device. The MP3 files are encoded here from generated tones with
// Debian's `lame` (a build dependency), run directly without a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "platform/paths.h"
#include "tests/support/mp3_encoder.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int kStreamRate = 44100;

platform::PcmSound stereoTone(int frames, int channels) {
  platform::PcmSound s;
  s.sampleRate = kStreamRate;
  s.channels = channels;
  s.samples.resize(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      s.samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(10000 * std::sin(2 * M_PI * (440 + 110 * c) * i / kStreamRate));
    }
  }
  return s;
}

class AudioStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::freshScratchFolder();
    platform::setGameRoot(folder_);
  }
  void TearDown() override {
    for (auto s : streams_) platform::closeAudioStream(s);
    platform::closeAudio();
  }
  // Encodes `frames` frames of tone into "<name>.mp3" in the scratch folder (a game path).
  std::string mp3(const std::string& name, int frames, int channels = 1) {
    auto wav = platform::writeWav(stereoTone(frames, channels));
    EXPECT_TRUE(platform::writeWholeFile(name + ".wav", wav.data(), wav.size()));
    EXPECT_TRUE(testing_support::encodeMp3(platform::resolvePath(name + ".wav"), platform::resolvePath(name + ".mp3")));
    return name + ".mp3";
  }
  void openLoopback() {
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(kStreamRate, 0, &why), platform::AudioStatus::Ok) << why;
  }
  platform::AudioStreamId open(const std::string& path, bool loop, bool thread = false) {
    platform::AudioStreamId id = platform::openAudioStream(path, {loop, thread});
    if (id != 0) streams_.push_back(id);
    return id;
  }
  // Renders in small steps, feeding the stream by hand; the RMS level of everything rendered.
  double play(platform::AudioStreamId id, int frames) {
    std::vector<float> out(1024 * 2);
    double sum = 0;
    for (int done = 0; done < frames; done += 1024) {
      platform::serviceAudioStream(id);
      platform::renderAudio(out.data(), 1024);
      for (float v : out) sum += v * v;
    }
    return std::sqrt(sum / (2.0 * frames));
  }
  std::string folder_;
  std::vector<platform::AudioStreamId> streams_;
};

TEST_F(AudioStreamTest, LameFilesDecodeToTheirExactLength) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::string path = mp3("tone" + std::to_string(channels), 22050, channels);
    platform::PcmSound decoded;
    std::string why;
    ASSERT_TRUE(platform::decodeMp3File(path, decoded, &why)) << why;
    EXPECT_EQ(decoded.sampleRate, kStreamRate);
    EXPECT_EQ(decoded.channels, channels);
    EXPECT_EQ(decoded.frames(), 22050u);
    platform::PcmSound tooLong;
    EXPECT_FALSE(platform::decodeMp3File(path, tooLong, &why, 0.25));
    EXPECT_TRUE(tooLong.samples.empty());
  }
  std::string junk = "not music at all";
  ASSERT_TRUE(platform::writeWholeFile("junk.mp3", junk.data(), junk.size()));
  platform::PcmSound decoded;
  EXPECT_FALSE(platform::decodeMp3File("junk.mp3", decoded));
  EXPECT_FALSE(platform::decodeMp3File("missing.mp3", decoded));
}

TEST_F(AudioStreamTest, PlaysToItsEndAndThenIsNoLongerActive) {
  std::string path = mp3("short", 11025);
  EXPECT_EQ(platform::openAudioStream(path), 0u);  // no device, no stream
  openLoopback();
  EXPECT_EQ(platform::audioStreamInterfaceVersion(), 0x80000u);
  EXPECT_EQ(open("junk.mp3", false), 0u);

  auto id = open(path, false);
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(platform::audioStreamActive(id));  // opened, not started
  platform::playAudioStream(id);
  EXPECT_TRUE(platform::audioStreamActive(id));
  EXPECT_GT(play(id, 8192), 0.05);
  play(id, 8192);
  EXPECT_FALSE(platform::audioStreamActive(id));
  EXPECT_EQ(platform::audioStreamFramesQueued(id), 11025u);
  EXPECT_LT(play(id, 4096), 1e-6);
}

TEST_F(AudioStreamTest, LoopingVolumeAndStop) {
  std::string path = mp3("loop", 11025);
  openLoopback();
  auto id = open(path, true);
  ASSERT_NE(id, 0u);
  platform::playAudioStream(id);
  double full = play(id, 44100);  // four times its length
  EXPECT_TRUE(platform::audioStreamActive(id));
  EXPECT_GE(platform::audioStreamFramesQueued(id), 44100u);
  platform::setAudioStreamVolume(id, 0.5f);
  EXPECT_FLOAT_EQ(platform::audioStreamVolume(id), 0.5f);
  play(id, 4096);
  EXPECT_NEAR(play(id, 44100) / full, 0.5, 0.05);
  platform::stopAudioStream(id);
  EXPECT_FALSE(platform::audioStreamActive(id));
  EXPECT_LT(play(id, 4096), 1e-6);
  platform::playAudioStream(id);  // a stopped stream stays stopped
  EXPECT_FALSE(platform::audioStreamActive(id));
}

TEST_F(AudioStreamTest, ItsThreadKeepsTheQueueFilledWithoutTheCaller) {
  std::string path = mp3("threaded", 88200);
  openLoopback();
  auto id = open(path, false, true);
  ASSERT_NE(id, 0u);
  platform::playAudioStream(id);
  uint64_t first = platform::audioStreamFramesQueued(id);
  EXPECT_GT(first, 0u);
  // Render what is queued; the thread alone refills it (no service calls here).
  std::vector<float> out(8192 * 2);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (platform::audioStreamFramesQueued(id) <= first && std::chrono::steady_clock::now() < deadline) {
    platform::renderAudio(out.data(), 8192);
    std::this_thread::yield();
  }
  EXPECT_GT(platform::audioStreamFramesQueued(id), first);
  // Closing the device ends the thread; the stream is then inactive.
  platform::closeAudio();
  EXPECT_FALSE(platform::audioStreamActive(id));
}

// A stream fed by the caller plays what it was given, waits (silent) while nothing comes, holds while
// paused, and ends with the last of it once the feeding has finished.
TEST_F(AudioStreamTest, FedStreamPlaysWhatItIsGivenAndEndsAfterTheFinish) {
  EXPECT_EQ(platform::openPcmAudioStream(kStreamRate, 1), 0u);  // no device, no stream
  openLoopback();
  EXPECT_EQ(platform::openPcmAudioStream(kStreamRate, 3), 0u);
  EXPECT_EQ(platform::openPcmAudioStream(0, 1), 0u);
  auto id = platform::openPcmAudioStream(kStreamRate, 2, {false, false});
  ASSERT_NE(id, 0u);
  streams_.push_back(id);
  EXPECT_FALSE(platform::feedAudioStreamPcm(open(mp3("other", 1152), false), nullptr, 0));  // not a fed stream

  const platform::PcmSound sound = stereoTone(11025, 2);
  platform::playAudioStream(id);
  ASSERT_TRUE(platform::feedAudioStreamPcm(id, sound.samples.data(), 11025));
  EXPECT_GT(play(id, 4096), 0.05);
  platform::pauseAudioStream(id, true);
  EXPECT_LT(play(id, 4096), 1e-6);  // held
  platform::pauseAudioStream(id, false);
  EXPECT_GT(play(id, 4096), 0.05);
  play(id, 8192);  // a whole device buffer heard; the stream waits for more
  EXPECT_TRUE(platform::audioStreamActive(id));
  EXPECT_EQ(platform::audioStreamFramesQueued(id), 8192u);
  // Less than a device buffer waits for more or for the finish, then plays and ends the stream.
  ASSERT_TRUE(platform::feedAudioStreamPcm(id, sound.samples.data(), 1000));
  platform::serviceAudioStream(id);
  EXPECT_EQ(platform::audioStreamFramesQueued(id), 8192u);
  platform::finishAudioStreamPcm(id);
  EXPECT_FALSE(platform::feedAudioStreamPcm(id, sound.samples.data(), 1000));
  play(id, 4096);
  EXPECT_EQ(platform::audioStreamFramesQueued(id), 12025u);
  play(id, 4096);
  EXPECT_FALSE(platform::audioStreamActive(id));
}

}  // namespace
