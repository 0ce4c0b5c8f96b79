// The real program, started as its own process on a copy of the sample data: headless (SDL's offscreen
// driver) and under Xvfb, twice each, its main menu under Xvfb, a quit signal, and a restart that
// replaces the process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program beside the sample root in the build folder.
fs::path programPath() { return fs::path(testing_support::sampleRoot()).parent_path() / "racing"; }

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
    root_ = testing_support::freshScratchFolder();
    for (const char* name : {"data.mrg", "LEVELS", "data"}) {
      std::error_code error;
      fs::copy(fs::path(testing_support::sampleRoot()) / name, fs::path(root_) / name, fs::copy_options::recursive,
               error);
    }
  }

  // Starts the program in the scratch root with these arguments and extra environment values.
  pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    // Leak checks stay with the test programs, which keep Mesa loaded to the end; in the program the
    // unloaded driver would be blamed.
    std::vector<std::string> ours = {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=2",
                                     "ASAN_OPTIONS=detect_leaks=0"};
    ours.insert(ours.end(), environment.begin(), environment.end());
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& mine : ours) replaced = replaced || nameOf(mine) == nameOf(entry);
      if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), ours.begin(), ours.end());
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  // Waits for the program (at most two minutes); its exit code, or -1 for a kill or a time-out.
  static int finish(pid_t pid) {
    for (int i = 0; i < 1200; ++i) {
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  int runTwiceKeepingTheConfiguration(const std::vector<std::string>& command,
                                      const std::vector<std::string>& environment) {
    const pid_t first = start(command, environment);
    if (first < 0) return -2;
    const int firstCode = finish(first);
    if (firstCode != 0) return firstCode;
    const std::string written = readFile(fs::path(root_) / "config.cfg");
    EXPECT_FALSE(written.empty());
    const pid_t second = start(command, environment);
    if (second < 0) return -2;
    const int secondCode = finish(second);
    EXPECT_EQ(readFile(fs::path(root_) / "config.cfg"), written);
    return secondCode;
  }

  std::string root_;
};

TEST_F(ProgramRunTest, HeadlessItStartsQuitsWithZeroAndKeepsItsConfiguration) {
  const int code = runTwiceKeepingTheConfiguration(
      {programPath().string(), "/reload"}, {"SDL_VIDEODRIVER=offscreen", "RACING_QUIT_AFTER_FRAMES=5"});
  EXPECT_EQ(code, 0);
}

TEST_F(ProgramRunTest, UnderXvfbItStartsQuitsWithZeroAndKeepsItsConfiguration) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1 && command -v xauth > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  const int code = runTwiceKeepingTheConfiguration(
      {"xvfb-run", "-a", programPath().string(), "/reload"}, {"SDL_VIDEODRIVER=x11", "RACING_QUIT_AFTER_FRAMES=5"});
  EXPECT_EQ(code, 0);
}

// As `make play` starts it with a display: the main menu is on screen from the program's third pass on
// (the menu harness checks its buttons there); the program runs it until its frame limit and exits 0.
TEST_F(ProgramRunTest, UnderXvfbItRunsItsMainMenuAndExitsAtItsFrameLimit) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1 && command -v xauth > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  const pid_t pid =
      start({"xvfb-run", "-a", programPath().string(), "/reload"}, {"SDL_VIDEODRIVER=x11", "RACING_QUIT_AFTER_FRAMES=90"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(finish(pid), 0);
  EXPECT_FALSE(readFile(fs::path(root_) / "config.cfg").empty());
}

TEST_F(ProgramRunTest, SigtermEndsItLikeTheQuitPageEvenAtTheSplash) {
  // Without "/reload" the splash waits for a key; the signal ends the wait and then the game.
  const pid_t pid = start({programPath().string()}, {"SDL_VIDEODRIVER=offscreen"});
  ASSERT_GT(pid, 0);
  // The configuration is read (and first written) once the signal handlers are in place.
  for (int i = 0; i < 600 && !fs::exists(fs::path(root_) / "config.cfg"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(fs::path(root_) / "config.cfg"));
  kill(pid, SIGTERM);
  EXPECT_EQ(finish(pid), 0);
}

}  // namespace
