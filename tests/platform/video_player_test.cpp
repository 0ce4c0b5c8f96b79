// The MPEG program-stream decoder and the video player, on videos encoded here by Debian's ffmpeg from
// pictures and a tone made in the test.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/video_decoder.h"
#include "platform/video_player.h"
#include "tests/support/test_paths.h"
#include "tools/video/mpeg_writer.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kPictures = 25;  // one second at 25 a second
constexpr int kRate = 44100;

// Picture i: a gradient whose colours move with i and a bright square that walks to the right.
std::vector<uint8_t> sourcePicture(int i) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      // The square is 32 x 32 pixels and moves 5 pixels a picture; in the last one, i = 24, it
      // covers columns 124 to 155, still inside the 160 wide frame.
      const bool square = x >= 4 + 5 * i && x < 36 + 5 * i && y >= 40 && y < 72;
      // Red may pass 255 and wraps in the cast: from picture 15 on the right edge does so, where
      // 40 + 159 + 60 = 259 becomes 3. Green and blue stay in range.
      p[0] = square ? 250 : static_cast<uint8_t>(40 + x + 4 * i);
      p[1] = square ? 240 : static_cast<uint8_t>(30 + y);
      p[2] = square ? 60 : static_cast<uint8_t>(200 - 4 * i);
    }
  }
  return rgb;
}

double meanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Vectors of different or no size count as 255, the largest error two bytes can have, so a wrong
  // picture size fails the limits below and a division by zero is avoided.
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

int threadCount() {
  int n = 0;
  // Linux lists one numbered entry per thread of this process here; the names starting with a dot
  // are the folder itself and its parent.
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
  }
  return n;
}

// The video is encoded once and shared by the tests, which read it but do not change it; each test
// gets its own scratch folder, game root and manual clock at its start.
class VideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tools::video::MpegSource source;
    source.width = kWidth;
    source.height = kHeight;
    for (int i = 0; i < kPictures; ++i) source.pictures.push_back(sourcePicture(i));
    source.sampleRate = kRate;
    for (int i = 0; i < kRate; ++i) {
      // A 440 Hz sine with a peak of 8000, one second long to match the 25 pictures; the level
      // checks below are worked out from this peak.
      source.sound.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / kRate)));
    }
    std::string why;
    ASSERT_TRUE(tools::video::encodeMpeg(source, *video_, &why)) << why;
  }

  void SetUp() override {
    ASSERT_FALSE(video_->empty());
    folder_ = testing_support::freshScratchFolder();
    platform::setGameRoot(folder_);
    write("intro.mpg", *video_);
    // From here time moves through advanceClock alone, so the player tests do not depend on the
    // machine's speed.
    platform::setManualClock(true);
  }
  void TearDown() override {
    platform::setManualClock(false);
    platform::closeAudio();
  }

  static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A fatal assertion in a helper returns from the helper and not from the test, so a failed
    // write marks the test failed while the caller runs on.
    ASSERT_TRUE(platform::writeWholeFile(name, bytes.data(), bytes.size()));
  }

  static inline std::vector<uint8_t>* video_ = new std::vector<uint8_t>;
  std::string folder_;
};

TEST_F(VideoTest, DecodesEveryPictureCloseToItsSourceAtItsTimeWithTheSound) {
  platform::VideoDecoder decoder;
  std::string why;
  ASSERT_TRUE(decoder.openFile("INTRO.MPG", &why)) << why;  // names are found regardless of case
  EXPECT_EQ(decoder.width(), kWidth);
  EXPECT_EQ(decoder.height(), kHeight);
  EXPECT_DOUBLE_EQ(decoder.frameRate(), 25.0);
  platform::VideoPicture picture;
  int count = 0;
  double worst = 0;
  while (decoder.nextPicture(picture)) {
    ASSERT_EQ(picture.index, count);
    EXPECT_NEAR(picture.seconds, count / 25.0, 1e-6);
    ASSERT_LT(picture.index, kPictures);
    worst = std::max(worst, meanError(picture.rgb, sourcePicture(picture.index)));
    ++count;
  }
  EXPECT_EQ(count, kPictures);
  EXPECT_LT(worst, 8.0);
  EXPECT_TRUE(decoder.ended());
  EXPECT_EQ(decoder.endNote(), "");
  EXPECT_EQ(decoder.sampleRate(), kRate);
  EXPECT_EQ(decoder.channels(), 1);
  std::vector<int16_t> sound;
  decoder.takeSound(sound);
  EXPECT_NEAR(static_cast<double>(sound.size()), kRate, kRate * 0.1);
  double level = 0;
  for (int16_t v : sound) level += static_cast<double>(v) * v;
  // The root mean square of a sine is its peak over the square root of two, here about 5657;
  // silence or a wrong gain falls outside the 800 allowed.
  EXPECT_NEAR(std::sqrt(level / static_cast<double>(sound.size())), 8000 / std::sqrt(2.0), 800);
}

TEST_F(VideoTest, RefusesWhatIsNoPlayableProgramStream) {
  // An MPEG-2 picture wider than 4096, made by the writer's encoder at that size.
  std::vector<uint8_t> wide;
  {
    tools::video::MpegSource source;
    // 4112 is 257 blocks of 16 pixels, the first such multiple above the 4096 limit.
    source.width = 4112;
    source.height = 16;
    source.pictures.assign(2, std::vector<uint8_t>(4112 * 16 * 3, 128));
    source.mpeg2 = true;
    std::string why;
    ASSERT_TRUE(tools::video::encodeMpeg(source, wide, &why)) << why;
  }
  std::vector<uint8_t> noise(20000);
  uint32_t seed = 7;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::vector<uint8_t> soundOnly = platform::writeWav({kRate, 1, std::vector<int16_t>(4410, 1000)});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"random bytes", noise, "it holds no picture"},
      {"empty", {}, "it holds no picture"},
      {"a WAV file", soundOnly, "it holds no picture"},
      {"too wide", wide, "its pictures are larger than 4096 x 4096"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::VideoDecoder decoder;
    std::string why;
    // A refused open must leave the decoder closed, and a later nextPicture() must return false
    // rather than a picture.
    EXPECT_FALSE(decoder.openMemory(c.bytes.data(), c.bytes.size(), &why));
    EXPECT_EQ(why, c.reason);
    EXPECT_FALSE(decoder.isOpen());
    platform::VideoPicture picture;
    EXPECT_FALSE(decoder.nextPicture(picture));
  }
  platform::VideoDecoder decoder;
  std::string why;
  EXPECT_FALSE(decoder.openFile("missing.mpg", &why));
  EXPECT_EQ(why, "the file cannot be opened");
  EXPECT_FALSE(decoder.openFile(".", &why));  // a folder
}

TEST_F(VideoTest, AFileCutInHalfGivesWhatItHoldsAndSaysSo) {
  const std::vector<uint8_t> half(video_->begin(), video_->begin() + static_cast<long>(video_->size() / 2 + 101));
  platform::VideoDecoder decoder;
  std::string why;
  ASSERT_TRUE(decoder.openMemory(half.data(), half.size(), &why)) << why;
  platform::VideoPicture picture;
  int count = 0;
  while (decoder.nextPicture(picture)) {
    // The pictures are checked by their own index, so those before the cut must match the source
    // as closely as in the whole file.
    EXPECT_LT(meanError(picture.rgb, sourcePicture(picture.index)), 8.0) << picture.index;
    ++count;
  }
  EXPECT_GT(count, 3);
  EXPECT_LT(count, kPictures);
  EXPECT_EQ(decoder.endNote(), "it is cut short or damaged");
}

// On the manual clock: each picture shows once its time has come (late ones are skipped), a pause
// holds the position, the end is the stopped mode, and the sound reaches the loopback device.
TEST_F(VideoTest, PlayerShowsPicturesOnTheClockPausesAndStopsAtTheEnd) {
  std::string why;
  ASSERT_EQ(platform::openAudioLoopback(kRate, 0, &why), platform::AudioStatus::Ok) << why;
  // Counted once the loopback device is open, so any threads of the audio side are in both counts
  // and the comparison at the end is about the player.
  const int threadsBefore = threadCount();
  std::vector<int> shown;
  platform::VideoPlayer player;
  player.setPictureSink([&](const platform::VideoPicture& p) { shown.push_back(p.index); });
  EXPECT_EQ(player.mode(), platform::VideoMode::Closed);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(player.open("nothing.mpg", &why));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the video \"nothing.mpg\" cannot be played"), std::string::npos);
  ASSERT_TRUE(player.open("intro.mpg", &why)) << why;
  EXPECT_EQ(player.mode(), platform::VideoMode::Stopped);
  player.service();
  EXPECT_TRUE(shown.empty());  // nothing before it plays

  player.play();
  EXPECT_EQ(player.mode(), platform::VideoMode::Playing);
  // play() itself hands over picture 0; no service() call comes between.
  EXPECT_EQ(shown, std::vector<int>{0});
  EXPECT_NEAR(player.secondsToNextPicture(), 0.04, 1e-6);
  // Picture 1 is due at 0.04: 0.039 is just short of it, and the next step to 0.041 is just past
  // it.
  platform::advanceClock(0.039);
  player.service();
  EXPECT_EQ(shown.size(), 1u);
  platform::advanceClock(0.002);
  player.service();
  EXPECT_EQ(shown.back(), 1);
  platform::advanceClock(0.2);  // pictures 2 to 5 fell behind: only 6 shows
  player.service();
  // The clock stands at 0.241; picture 6 is due at 0.24 and picture 7 at 0.28.
  EXPECT_EQ(shown.back(), 6);
  EXPECT_EQ(shown.size(), 3u);

  std::vector<float> out(2 * 4096);
  platform::renderAudio(out.data(), 4096);
  double level = 0;
  for (float v : out) level += static_cast<double>(v) * v;
  // A peak of 8000 is about 0.24 of the 16-bit range, a level near 0.17 for the sine, so 0.05
  // tells sound from silence with room for gain.
  EXPECT_GT(std::sqrt(level / out.size()), 0.05);
  EXPECT_GT(player.soundFramesQueued(), 0u);

  player.pause();
  EXPECT_EQ(player.mode(), platform::VideoMode::Paused);
  // Five seconds would run past the one-second video if the pause did not hold the position.
  platform::advanceClock(5.0);
  player.service();
  EXPECT_EQ(shown.back(), 6);
  player.play();
  platform::advanceClock(0.05);
  player.service();
  // The position goes on from 0.241 to 0.291, past picture 7 at 0.28 but short of picture 8 at
  // 0.32.
  EXPECT_EQ(shown.back(), 7);

  // 200 steps of 0.01 are two seconds, more than the video has left, so the loop ends even when
  // the player never stops, and the mode check then fails.
  for (int i = 0; i < 200 && player.mode() == platform::VideoMode::Playing; ++i) {
    platform::advanceClock(0.01);
    player.service();
  }
  EXPECT_EQ(player.mode(), platform::VideoMode::Stopped);
  EXPECT_EQ(shown.back(), kPictures - 1);
  EXPECT_EQ(player.picturesShown(), static_cast<int>(shown.size()));
  player.play();  // at its end it stays stopped
  EXPECT_EQ(player.mode(), platform::VideoMode::Stopped);
  player.close();
  EXPECT_EQ(player.mode(), platform::VideoMode::Closed);
  EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_F(VideoTest, PlayerStopsAtTheEndOfACutFileAndLogsIt) {
  const std::vector<uint8_t> half(video_->begin(), video_->begin() + static_cast<long>(video_->size() / 2 + 101));
  write("half.mpg", half);
  platform::VideoPlayer player;
  int shown = 0;
  player.setPictureSink([&](const platform::VideoPicture&) { ++shown; });
  ASSERT_TRUE(player.open("half.mpg"));
  player.play();
  // Capture begins after open() and play(), so the exact comparison below covers what is logged
  // while the clock runs, a single line.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 200 && player.mode() == platform::VideoMode::Playing; ++i) {
    platform::advanceClock(0.01);
    player.service();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "racing: the video \"half.mpg\" ended early: it is cut short or damaged\n");
  EXPECT_EQ(player.mode(), platform::VideoMode::Stopped);
  EXPECT_GT(shown, 3);
  EXPECT_LT(shown, kPictures);
}

}  // namespace
