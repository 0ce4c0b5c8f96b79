// The intro video in the whole program, run in this process on a copy of the sample game root with its
// intro (".\intro\intro.mpg", made by the sample data builder from tools/samplegen/intro_frames.h) on
// the manual clock: where it plays in the start-up, what it shows and plays, the keys that end it, and
// what happens when it must not or cannot play.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "game/app/init_game.h"
#include "game/app/intro_video.h"
#include "game/settings/startup_flags.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "platform/video_player.h"
#include "tests/game/support/program_fixture.h"
#include "tools/samplegen/intro_frames.h"

namespace {

namespace fs = std::filesystem;
using program_test::ProgramFixture;

constexpr int kScanA = 30;

// The last presented frame as red, green, blue rows from the top; empty when there is none.
std::vector<uint8_t> presentedRgb(int* width, int* height) {
  std::vector<uint8_t> bottomUp;
  if (!platform::readPresentedFrame(width, height, &bottomUp)) return {};
  const size_t stride = (static_cast<size_t>(*width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(*width) * *height * 3);
  for (int y = 0; y < *height; ++y) {
    const uint8_t* row = bottomUp.data() + static_cast<size_t>(*height - 1 - y) * stride;
    for (int x = 0; x < *width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * *width + x) * 3];
      p[0] = row[x * 3 + 2];
      p[1] = row[x * 3 + 1];
      p[2] = row[x * 3];
    }
  }
  return rgb;
}

// The mean difference per channel between the presented frame and the intro's source picture.
double errorAgainstSource(int index) {
  int width = 0, height = 0;
  const std::vector<uint8_t> shown = presentedRgb(&width, &height);
  if (width != samplegen::kIntroWidth || height != samplegen::kIntroHeight) return 255;
  const samplegen::Image source = samplegen::introPicture(index);
  double sum = 0;
  for (size_t i = 0; i < source.pixels.size(); ++i) {
    sum += std::abs(shown[i * 3] - source.pixels[i].r) + std::abs(shown[i * 3 + 1] - source.pixels[i].g) +
           std::abs(shown[i * 3 + 2] - source.pixels[i].b);
  }
  return sum / (3.0 * static_cast<double>(source.pixels.size()));
}

class IntroVideoTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::error_code error;
    fs::copy(fs::path(testing_support::sampleRoot()) / "intro", fs::path(root_) / "intro", fs::copy_options::recursive,
             error);
    ASSERT_FALSE(error) << error.message();
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(44100, 0, &why), platform::AudioStatus::Ok) << why;
    platform::setVideoPictureObserverForTesting([this](const platform::VideoPicture& picture) {
      if (picture.index == 0) plays_.emplace_back();
      plays_.back().push_back(picture.index);
      if (onPicture_) onPicture_(picture.index);
    });
  }
  void TearDown() override {
    platform::setVideoPictureObserverForTesting(nullptr);
    platform::closeAudio();
    ProgramFixture::TearDown();
  }

  // Runs the program (Enter pushed at the splash), calling `atMusic` once, where the start-up goes on
  // after the intro; the steps are recorded.
  void runWith(const std::function<void()>& atMusic) {
    bool done = false;
    setStartupStepObserver([&](const std::string& step) {
      steps_.push_back(step);
      if (step == "showSplashScreen") platform::input_testing::pushKey(platform::scan::kEnter, true);
      if (step == "showLogoScreen") platform::input_testing::pushKey(platform::scan::kEnter, false);
      if (step == "PlayIntroVideo") logoFrame_ = presentedRgb(&width_, &height_);
      if (step == "selectMusic" && !done) {
        done = true;
        afterIntro_ = presentedRgb(&width_, &height_);
        if (atMusic) atMusic();
      }
    });
    EXPECT_EQ(run({}), 0);
    setStartupStepObserver(nullptr);
    for (const auto& box : boxes_) ADD_FAILURE() << "box: " << box.title << ": " << box.text;
  }

  std::vector<std::vector<int>> plays_;  // the picture numbers each play showed
  std::function<void(int)> onPicture_;
  std::vector<std::string> steps_;
  std::vector<uint8_t> logoFrame_;
  std::vector<uint8_t> afterIntro_;
  int width_ = 0;
  int height_ = 0;
};

// The intro plays whole between the logo and the music, its pictures match the source pictures and its
// sound reaches the audio layer; played again, Enter, Escape and the space bar end it at once, while
// another key does not.
TEST_F(IntroVideoTest, PlaysAfterTheLogoShowsItsPicturesAndSoundAndEndsOnItsKeys) {
  std::vector<double> errors;
  double level = 0;
  onPicture_ = [&](int index) {
    if (plays_.size() != 1) return;
    if (index == 12 || index == 37) errors.push_back(errorAgainstSource(index));
    if (index == 20) {
      std::vector<float> out(2 * 4096);
      platform::renderAudio(out.data(), 4096);
      for (float v : out) level += static_cast<double>(v) * v;
      level = std::sqrt(level / static_cast<double>(out.size()));
    }
  };
  struct KeyPlay {
    const char* name;
    int scan;
    size_t lastShown;  // the last picture the play may show
  };
  const KeyPlay keyPlays[] = {{"Enter", platform::scan::kEnter, 16},
                              {"Escape", platform::scan::kEscape, 16},
                              {"space", platform::scan::kSpace, 16}};
  std::vector<bool> shownResults;
  runWith([&] {
    // The start-up showed the whole intro, then presented black.
    ASSERT_EQ(plays_.size(), 1u);
    EXPECT_EQ(static_cast<int>(plays_[0].size()), samplegen::kIntroPictures);
    EXPECT_EQ(plays_[0].back(), samplegen::kIntroPictures - 1);
    ASSERT_FALSE(afterIntro_.empty());
    EXPECT_EQ(afterIntro_[0] + afterIntro_[1] + afterIntro_[afterIntro_.size() / 2], 0);
    EXPECT_EQ(gIntroVideoOpen, 0);
    for (const KeyPlay& play : keyPlays) {
      // The letter A held from picture 5 to 8 changes nothing; the key pressed at picture 15 ends the play.
      onPicture_ = [&](int index) {
        if (index == 5 || index == 8) platform::input_testing::pushKey(kScanA, index == 5);
        if (index == 15) platform::input_testing::pushKey(play.scan, true);
      };
      shownResults.push_back(PlayIntroVideo());
      platform::input_testing::pushKey(play.scan, false);
      ASSERT_FALSE(plays_.back().empty()) << play.name;
      EXPECT_GE(plays_.back().back(), 15) << play.name;
      EXPECT_LE(static_cast<size_t>(plays_.back().back()), play.lastShown) << play.name;
    }
    onPicture_ = nullptr;
  });
  EXPECT_EQ(shownResults, std::vector<bool>(3, true));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_LT(errors[0], 8.0);
  EXPECT_LT(errors[1], 8.0);
  EXPECT_GT(level, 0.02);
  // Between the logo and the music, and the start-up goes on to the version screen.
  const auto at = [&](const char* step) { return std::find(steps_.begin(), steps_.end(), step) - steps_.begin(); };
  EXPECT_LT(at("wait4000"), at("PlayIntroVideo"));
  EXPECT_LT(at("PlayIntroVideo"), at("selectMusic"));
  EXPECT_LT(at("selectMusic"), at("showVersionScreen"));
  EXPECT_NE(at("mainLoop"), static_cast<long>(steps_.size()));
}

// Skipped on a dedicated host and with "/reload", and unplayable when missing or not a video: false with
// nothing drawn; a file cut in half plays what it holds and ends. Failures are logged with the file's
// name. Then the steps' flags.
TEST_F(IntroVideoTest, SkipsOrFailsWithNothingDrawnPlaysWhatACutFileHoldsAndKeepsItsFlags) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> undo;
    const char* log;
  };
  std::vector<uint8_t> whole;
  ASSERT_TRUE(platform::readWholeFile("intro\\intro.mpg", whole));
  const auto writeIntro = [](const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::writeWholeFile("intro\\intro.mpg", bytes.data(), bytes.size()));
  };
  std::vector<uint8_t> noise(whole.size() / 4);
  uint32_t seed = 11;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::vector<Case> cases = {
      {"reload", [] { gReloadStart = 1; }, [] { gReloadStart = 0; }, ""},
      {"dedicated host", [] { gDedicatedHost = 1; }, [] { gDedicatedHost = 0; }, ""},
      {"dedicated host with the view", [] { gDedicatedHost = gRenderAnyway = 1; },
       [] { gDedicatedHost = gRenderAnyway = 0; }, ""},
      {"missing", [] { platform::removeFile("intro\\intro.mpg"); }, [&] { writeIntro(whole); },
       "racing: the video \".\\intro\\intro.mpg\" cannot be played: the file cannot be opened\n"},
      {"random bytes", [&] { writeIntro(noise); }, [&] { writeIntro(whole); },
       "racing: the video \".\\intro\\intro.mpg\" cannot be played: it holds no picture\n"},
  };
  runWith([&] {
    ASSERT_EQ(plays_.size(), 1u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A frame of our own presented first: nothing may replace it.
      std::vector<uint8_t> mark(8 * 8 * 3, 77);
      ASSERT_TRUE(platform::presentMainMemoryFrame({mark.data(), 8, 8, 24, platform::MemoryFrameFormat::Rgb24, nullptr}));
      c.prepare();
      testing::internal::CaptureStderr();
      EXPECT_FALSE(PlayIntroVideo());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
      c.undo();
      int width = 0, height = 0;
      EXPECT_EQ(presentedRgb(&width, &height), mark);
      EXPECT_EQ(plays_.size(), 1u);
      EXPECT_EQ(gIntroVideoOpen, 0);
    }
    // Cut in half (not on a packet's end): the first half of the pictures, then the end.
    std::vector<uint8_t> half(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2 + 101));
    writeIntro(half);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PlayIntroVideo());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "racing: the video \".\\intro\\intro.mpg\" ended early: it is cut short or damaged\n");
    ASSERT_EQ(plays_.size(), 2u);
    EXPECT_GT(plays_[1].size(), 10u);
    EXPECT_LT(plays_[1].size(), 40u);
    writeIntro(whole);

    // The steps one at a time: reverse play is refused, a pause holds, a second open closes the first.
    ASSERT_TRUE(openIntroVideo());
    EXPECT_EQ(gIntroVideoOpen, 1);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Stopped);
    playOrPauseIntroVideo(2);  // reverse: refused
    EXPECT_EQ(gIntroVideoPlaying, 0);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Stopped);
    playOrPauseIntroVideo(1);
    EXPECT_EQ(gIntroVideoPlaying, 1);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Playing);
    playOrPauseIntroVideo(2);
    EXPECT_EQ(gIntroVideoPlaying, 1);
    playOrPauseIntroVideo(1);  // playing: pauses
    EXPECT_EQ(gIntroVideoPlaying, 0);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Paused);
    playOrPauseIntroVideo(1);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Playing);
    playOrPauseIntroVideo(0);
    EXPECT_EQ(gIntroVideoPlaying, 0);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Paused);
    ASSERT_TRUE(openIntroVideo());  // closes the open one first
    EXPECT_EQ(gIntroVideoPlaying, 0);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Stopped);
    closeIntroVideo();
    EXPECT_EQ(gIntroVideoOpen, 0);
    EXPECT_EQ(introVideoMode(), platform::VideoMode::Closed);
  });
  EXPECT_NE(std::find(steps_.begin(), steps_.end(), "showVersionScreen"), steps_.end());
}

}  // namespace
