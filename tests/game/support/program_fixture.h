// Runs the whole program in this test process: a scratch copy of the sample game root as working
// directory, the manual clock (every wait and fade passes at once), message boxes recorded, the exec of
// a restart recorded instead of made, and a quit request after a few main-loop passes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "game/app/fatal_exit.h"
#include "game/app/init_game.h"
#include "game/app/winmain.h"
#include "game/settings/game_settings.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/pixel_work.h"
#include "tests/support/test_paths.h"

namespace program_test {

struct Box {
  std::string title;
  std::string text;
};

struct Exec {
  std::string path;
  std::vector<std::string> arguments;
};

// The configuration lines of the smallest screen (640 x 480), for runs whose checks do not depend on the
// screen's size: drawing is most of a race's pass, and a race runs the same at any size.
inline constexpr const char* kSmallestScreen = "horiz_game_res 640\nvert_game_res 480\n";

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::freshScratchFolder();
    copySampleRoot(root_);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    oldRoot_ = platform::gameRoot();
    savedPrefs_ = qv_AppPrefs;
    savedSettings_ = gGameSettings;
    ASSERT_EQ(chdir(root_.c_str()), 0);
    platform::setGameRoot(root_);
    platform::setManualClock(true);
    platform::advanceClock(10.0);
    boxes_.clear();
    platform::setMessageBoxRecorder([this](const std::string& title, const std::string& text) {
      boxes_.push_back({title, text});
    });
    execs_.clear();
    platform::setReplaceProcessForTesting([this](const std::string& path, const std::vector<std::string>& args) {
      execs_.push_back({path, args});
      return std::string("recorded by the test");
    });
    setenv("RACING_QUIT_AFTER_FRAMES", "3", 1);
    const char* pixelWork = std::getenv(test_support::kPixelWorkSwitch);
    hadPixelWork_ = pixelWork != nullptr;
    if (hadPixelWork_) savedPixelWork_ = pixelWork;
  }

  void TearDown() override {
    // The run installed the game's engine error procedure; other tests expect the engine's default.
    gErrorProc = nullptr;
    gInErrorProc = 0;
    qv_ClearError();
    // The run set the engine's preferences from its configuration (the renderer and its present
    // procedure among them); a later run or test starts from what was there before.
    qv_AppPrefs = savedPrefs_;
    // The run read its configuration into the game's settings (a host venue among them), which the
    // cases after it would otherwise take for their own.
    gGameSettings = savedSettings_;
    setStartupStepObserver(nullptr);
    setFatalExitObserver(nullptr);
    platform::setReplaceProcessForTesting(nullptr);
    platform::setMessageBoxRecorder(nullptr);
    platform::setManualClock(false);
    unsetenv("RACING_QUIT_AFTER_FRAMES");
    if (hadPixelWork_) {
      setenv(test_support::kPixelWorkSwitch, savedPixelWork_.c_str(), 1);
    } else {
      unsetenv(test_support::kPixelWorkSwitch);
    }
    platform::setGameRoot(oldRoot_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
  }

  static void copySampleRoot(const std::string& to) {
    namespace fs = std::filesystem;
    const fs::path from = testing_support::sampleRoot();
    for (const char* name : {"data.mrg", "LEVELS", "data"}) {
      std::error_code error;
      fs::copy(from / name, fs::path(to) / name, fs::copy_options::recursive, error);
    }
  }

  // Runs the program with these options; returns its exit code.
  int run(std::vector<std::string> options) {
    options.insert(options.begin(), "racing");
    return runProgram(options);
  }

  // For the runs of a test that reads no pixel of what the program draws (neither checks nor keeps a
  // frame): GL draws nothing, though every call is made and checked (tests/support/pixel_work.h). Mesa
  // keeps it for the rest of the process; the case's own process (ALONE, tests/CMakeLists.txt) ends it.
  void drawWithoutPixelWork() {
    setenv(test_support::kPixelWorkSwitch, test_support::kNoPixelWork, 1);
    test_support::gDrawingLeftOut = true;
  }

  bool boxShown(const std::string& title) const {
    for (const Box& box : boxes_) {
      if (box.title == title) return true;
    }
    return false;
  }

  std::string root_;
  std::string oldCwd_;
  std::string oldRoot_;
  qv_AppPrefsRecord savedPrefs_{};
  GameSettings savedSettings_{};
  std::vector<Box> boxes_;
  std::vector<Exec> execs_;

 private:
  bool hadPixelWork_ = false;
  std::string savedPixelWork_;
};

}  // namespace program_test
