// The start-up screens drawn from the sample data's common pictures: the whole program runs on a copy
// of the sample game root, Enter is pushed at the splash screen, and the frame presented by the splash,
// the logo and the version screen is read back, checked where its pictures stand and kept as a PNG
// under the build folder (screenshots/startup_*.png).
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/input/keyboard_chars.h"
#include "game/shell/display_modes.h"
#include "game/world/picture_loader.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "platform/process.h"
#include "tests/game/support/program_fixture.h"

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // rows from the top, 3 bytes a pixel
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    const uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
    return {p[2], p[1], p[0]};
  }
  bool black(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r < 8 && c.g < 8 && c.b < 8;
  }
  // Pixels of the rectangle that are not black.
  int lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += black(x, y) ? 0 : 1;
    return n;
  }
};

bool writePng(const std::string& path, const Frame& frame) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_bgr(png);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
      png_write_row(png, const_cast<png_bytep>(frame.bgr.data() + static_cast<size_t>(y) * frame.width * 3));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

class StartupScreens : public program_test::ProgramFixture {
 protected:
  // Runs the program from the splash (Enter pushed there) with this configuration and keeps the
  // frames presented by the splash, the logo and the version screen.
  std::map<std::string, Frame> runAndCapture(const std::string& config, bool* loadedAtSplash = nullptr) {
    if (!config.empty()) {
      std::FILE* file = std::fopen((root_ + "/config.cfg").c_str(), "wb");
      if (file != nullptr) {
        std::fputs(config.c_str(), file);
        std::fclose(file);
      }
    }
    // Each screen's frame is the one presented last before the step that follows it.
    const std::map<std::string, std::string> shotBefore = {
        {"buildLevelTable", "splash"}, {"PlayIntroVideo", "logo"}, {"resetCurvePool", "version"}};
    std::map<std::string, Frame> shots;
    setStartupStepObserver([&](const std::string& step) {
      if (step == "showSplashScreen") {
        if (loadedAtSplash != nullptr) *loadedAtSplash = commonPicture(96) != nullptr && commonPicture(99) != nullptr;
        platform::input_testing::pushKey(platform::scan::kEnter, true);
      }
      auto it = shotBefore.find(step);
      if (it == shotBefore.end() || shots.count(it->second) != 0) return;
      Frame frame;
      std::vector<uint8_t> bottomUp;
      if (!platform::readPresentedFrame(&frame.width, &frame.height, &bottomUp)) return;
      // Rows come from the bottom up, each padded to a multiple of 4 bytes.
      const size_t stride = (static_cast<size_t>(frame.width) * 3 + 3) / 4 * 4;
      frame.bgr.resize(static_cast<size_t>(frame.width) * frame.height * 3);
      for (int y = 0; y < frame.height; ++y) {
        std::copy_n(bottomUp.data() + (frame.height - 1 - y) * stride, static_cast<size_t>(frame.width) * 3,
                    frame.bgr.data() + static_cast<size_t>(y) * frame.width * 3);
      }
      shots[it->second] = frame;
    });
    EXPECT_EQ(run({}), 0);
    setStartupStepObserver(nullptr);
    for (const auto& box : boxes_) ADD_FAILURE() << "box: " << box.title << ": " << box.text;
    return shots;
  }

  static std::string screenshotFolder() {
    const std::string folder =
        (std::filesystem::path(testing_support::sampleRoot()).parent_path() / "screenshots").string();
    std::filesystem::create_directories(folder);
    return folder;
  }
};

TEST_F(StartupScreens, SplashLogoAndVersionScreensShowTheSamplePictures) {
  bool loadedAtSplash = false;
  std::map<std::string, Frame> shots = runAndCapture("", &loadedAtSplash);
  EXPECT_TRUE(loadedAtSplash);
  ASSERT_EQ(shots.size(), 3u);

  const std::string folder = screenshotFolder();
  for (const auto& [name, frame] : shots) {
    EXPECT_TRUE(writePng(folder + "/startup_" + name + ".png", frame)) << name;
  }

  const Frame& splash = shots["splash"];
  const int w = splash.width / 2, h = splash.height / 2;
  // The four quadrants of the night scene around the centre: a dark blue sky at the top, snow below.
  const Frame::Rgb sky = splash.at(w - 200, std::max(0, h - 230));
  EXPECT_GT(sky.b, sky.r) << sky.r << "," << sky.g << "," << sky.b;
  const Frame::Rgb snow = splash.at(w + 100, std::min(splash.height - 1, h + 200));
  EXPECT_GT(snow.r + snow.g + snow.b, 500) << snow.r << "," << snow.g << "," << snow.b;
  EXPECT_GT(splash.lit(w - 250, std::max(0, h - 250), w + 250, std::min(splash.height - 1, h + 250)), 100000);

  const Frame& logo = shots["logo"];
  // Picture 10 (the red emblem) at (W/2 - 253, H/2 - 93), picture 5 (a red-to-gold banner) beside it.
  const Frame::Rgb disc = logo.at(w - 253 + 80, h + 30);  // on the disc, between its arms
  EXPECT_GT(disc.r, disc.g + 60) << disc.r << "," << disc.g << "," << disc.b;
  EXPECT_GT(logo.lit(w + 10, h - 80, w + 240, h + 80), 30000);
  EXPECT_EQ(logo.lit(0, 0, 40, 40), 0);

  const Frame& version = shots["version"];
  // Picture 1 (a blue bar, 256 x 32) at (W/2 - 128, H - 32); 8 and 9 where the logo stood; 4 in the
  // lower right corner; 11 in the lower left.
  const Frame::Rgb bar = version.at(w, version.height - 16);
  EXPECT_GT(bar.b, bar.r) << bar.r << "," << bar.g << "," << bar.b;
  EXPECT_GT(version.lit(w - 240, h - 80, w - 20, h + 80), 20000);
  EXPECT_GT(version.lit(version.width - 150, version.height - 50, version.width - 10, version.height - 10), 4000);
  EXPECT_GT(version.lit(10, version.height - 60, 240, version.height - 40), 3000);
}

// A quick Enter, down and up again before the splash reads the keyboard, leaves the splash as a held
// one does. A guard ends the program (as a quit signal would) when the splash still waits after 120 s.
TEST_F(StartupScreens, AQuickEnterLeavesTheSplash) {
  // No key held or remembered from a run before this one in the process (the other cases hold Enter).
  platform::input_testing::flushEvents();
  platform::clearKeyboardState();
  resetKeyboardChars();
  std::mutex lock;
  std::condition_variable changed;
  bool past = false, ended = false;
  setStartupStepObserver([&](const std::string& step) {
    if (step == "showSplashScreen") {
      platform::input_testing::pushKey(platform::scan::kEnter, true);
      platform::input_testing::pushKey(platform::scan::kEnter, false);
    } else if (step == "buildLevelTable") {
      std::lock_guard<std::mutex> hold(lock);
      past = true;
      changed.notify_all();
    }
  });
  std::thread guard([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!changed.wait_for(hold, std::chrono::seconds(120), [&] { return past || ended; })) {
      ADD_FAILURE() << "the splash still waited for a key 120 s after the quick Enter";
      platform::raiseQuitSignalForTesting();
    }
  });
  EXPECT_EQ(run({}), 0);
  {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    changed.notify_all();
  }
  guard.join();
  setStartupStepObserver(nullptr);
  EXPECT_TRUE(past);
  for (const auto& box : boxes_) ADD_FAILURE() << "box: " << box.title << ": " << box.text;
}

// The same screens on the software renderer (640 x 480, 16 bits) and on OpenGL at that size: the
// pictures stand in the same places and, away from their edges, agree within one level of the
// software frame's 5:6:5 channels. The software frames are kept as screenshots/startup_soft_*.png.
TEST_F(StartupScreens, TheSoftwareRendererShowsTheSameScreens) {
  const std::string size = "horiz_game_res 640\nvert_game_res 480\ndepth 16\n";
  // The program runs once a process: the OpenGL run is made in a child process, which hands its
  // frames over in files.
  const std::vector<std::string> names = {"splash", "logo", "version"};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::map<std::string, Frame> shots = runAndCapture(size);
    bool written = shots.size() == names.size();
    for (const std::string& name : names) {
      const Frame& f = shots[name];
      std::FILE* file = std::fopen((root_ + "/gl_" + name + ".raw").c_str(), "wb");
      if (file == nullptr) _exit(2);
      const int header[2] = {f.width, f.height};
      written = written && std::fwrite(header, sizeof header, 1, file) == 1 &&
                std::fwrite(f.bgr.data(), 1, f.bgr.size(), file) == f.bgr.size();
      std::fclose(file);
    }
    _exit(written && !HasFailure() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the OpenGL run failed: " << status;
  std::map<std::string, Frame> gl;
  for (const std::string& name : names) {
    std::FILE* file = std::fopen((root_ + "/gl_" + name + ".raw").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int header[2] = {0, 0};
    ASSERT_EQ(std::fread(header, sizeof header, 1, file), 1u);
    Frame& f = gl[name];
    f.width = header[0];
    f.height = header[1];
    f.bgr.resize(static_cast<size_t>(f.width) * f.height * 3);
    ASSERT_EQ(std::fread(f.bgr.data(), 1, f.bgr.size(), file), f.bgr.size());
    std::fclose(file);
  }
  std::map<std::string, Frame> soft = runAndCapture("renderer 1\n" + size);
  ASSERT_EQ(gl.size(), 3u);
  ASSERT_EQ(soft.size(), 3u);
  const std::string folder = screenshotFolder();
  for (const auto& [name, frame] : soft) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(writePng(folder + "/startup_soft_" + name + ".png", frame));
    const Frame& other = gl[name];
    ASSERT_EQ(frame.width, other.width);
    ASSERT_EQ(frame.height, other.height);
    // A pixel lies on an edge when a neighbour of the OpenGL frame differs from it by more than a
    // level; elsewhere both frames, cut to 5:6:5, differ by at most one level a channel.
    const auto level = [](const Frame::Rgb& c) { return std::array<int, 3>{c.r >> 3, c.g >> 2, c.b >> 3}; };
    const auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
      return std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1 && std::abs(a[2] - b[2]) <= 1;
    };
    int compared = 0, differing = 0, lit = 0;
    for (int y = 1; y + 1 < frame.height; ++y) {
      for (int x = 1; x + 1 < frame.width; ++x) {
        const std::array<int, 3> g = level(other.at(x, y));
        bool edge = false;
        for (int dy = -1; dy <= 1 && !edge; ++dy)
          for (int dx = -1; dx <= 1 && !edge; ++dx) edge = !near(level(other.at(x + dx, y + dy)), g);
        if (edge) continue;
        ++compared;
        lit += other.black(x, y) ? 0 : 1;
        if (!near(level(frame.at(x, y)), g)) {
          if (differing++ < 5) {
            const Frame::Rgb s = frame.at(x, y), o = other.at(x, y);
            ADD_FAILURE() << "(" << x << ", " << y << "): software " << s.r << "," << s.g << "," << s.b << " OpenGL "
                          << o.r << "," << o.g << "," << o.b;
          }
        }
      }
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_GT(lit, 10000);  // the pictures are there
  }
}

}  // namespace
