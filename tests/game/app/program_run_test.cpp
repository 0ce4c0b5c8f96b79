// The real program, started as its own process on a copy of the sample data: headless (SDL's offscreen
// driver) and under Xvfb, twice each, the player's settings kept over two headless runs, its main menu
// under Xvfb, a quit signal, and a restart that replaces the process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pixel_work.h"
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

  // Polls `met` until it holds; false when `guardSeconds` of real time passed first (a hang).
  static bool waitUntil(const std::function<bool()>& met, double guardSeconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (!met()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Starts the program in the scratch root with these arguments and extra environment values.
  // With `errors`, its standard error goes to that file.
  pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment,
              const std::string& errors = {}) {
    // Leak checks stay with the test programs, which keep Mesa loaded to the end; in the program the
    // unloaded driver would be blamed. No case reads a pixel the program draws: Mesa draws none.
    std::vector<std::string> ours = {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=2",
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     std::string(test_support::kPixelWorkSwitch) + "=" + test_support::kNoPixelWork};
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
    if (!errors.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  // Waits for the program to end (a guard of ten minutes against a hang); its exit code, or -1 for a
  // kill or a hang.
  static int finish(pid_t pid) {
    int status = 0;
    if (waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 600.0)) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// What a player sets on the pages, or README tells them to put into "config.cfg", is in the file after
// two headless runs: each key's value as given (numbers compared as numbers, texts as they stand).
TEST_F(ProgramRunTest, HeadlessWhatThePlayerSetIsKeptOverTwoRuns) {
  struct Setting {
    const char* key;
    const char* value;
  };
  const Setting settings[] = {
      // The software renderer and its screen (README; the display set-up page's apply restarts with them).
      {"renderer", "1"}, {"horiz_game_res", "640"}, {"vert_game_res", "480"}, {"depth", "16"},
      // The set-up menu: graphics, sound, system, options and controls.
      {"graphicalQuality", "1"}, {"quality_particles", "0"}, {"game_volume", "60"}, {"soundQuality", "2"},
      {"voice_on", "0"}, {"sound_music_on", "0"}, {"sound_TitleMusicVolume", "5"}, {"sound_GameMusicVolume", "4"},
      {"sound_GameMusic", "2"}, {"network_speed", "2"}, {"network_enableproxy", "1"},
      {"network_proxy", "10.0.0.9"}, {"network_port", "3128"}, {"save_replay_online", "1"},
      {"talkMessage1", "Well driven"}, {"show_map", "0"}, {"show_meters", "0"}, {"nametags", "1"},
      {"default_view", "0"}, {"default_outside_camera", "2"}, {"steering_control_type", "1"},
      {"mouse_sensitivity", "3.5"}, {"keyboard_sensitivity", "0.7"}, {"force_feedback", "0"}, {"turn_left", "a"},
      // The game set-up menu: player, colour, the chosen sled configuration and the tuning it gives.
      {"player_name", "Tester"}, {"player_color", "3"}, {"tuning_selection", "2"}, {"sled_type", "2"},
      // Single race and championships.
      {"training_venue", "Lumber Run"}, {"training_weather", "1"}, {"training_laplimit", "3"},
      {"training_difficulty", "2"}, {"training_maxplayers", "4"}, {"champ_season", "1"},
      // The host page, the chat room's host settings and the dedicated host's window.
      {"host_name", "Ridge Host"}, {"host_venue", "Lumber Run"}, {"host_type", "1"}, {"host_stuntmode", "1"},
      {"host_maxplayers", "6"}, {"host_laplimit", "4"}, {"usepassword", "1"}, {"usemapcycle", "1"},
      {"useplayerList", "1"},
  };
  {
    std::ofstream config(fs::path(root_) / "config.cfg");
    for (const Setting& s : settings) config << s.key << ' ' << s.value << '\n';
  }
  const int code = runTwiceKeepingTheConfiguration(
      {programPath().string(), "/reload"}, {"SDL_VIDEODRIVER=offscreen", "RACING_QUIT_AFTER_FRAMES=5"});
  ASSERT_EQ(code, 0);
  std::istringstream written(readFile(fs::path(root_) / "config.cfg"));
  std::map<std::string, std::string> kept;
  for (std::string line; std::getline(written, line);) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) kept.emplace(line.substr(0, blank), line.substr(blank + 1));
  }
  for (const Setting& s : settings) {
    const auto found = kept.find(s.key);
    if (found == kept.end()) {
      ADD_FAILURE() << s.key << " is not in the file";
      continue;
    }
    char* end = nullptr;
    const double given = std::strtod(s.value, &end);
    if (*end == '\0') {
      EXPECT_DOUBLE_EQ(std::strtod(found->second.c_str(), nullptr), given) << s.key << " " << found->second;
    } else {
      EXPECT_EQ(found->second, s.value) << s.key;
    }
  }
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
  ASSERT_TRUE(waitUntil([&] { return fs::exists(fs::path(root_) / "config.cfg"); }, 600.0))
      << "waited in vain for the settings file";
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  EXPECT_EQ(finish(pid), 0);
  std::printf("the program ended %.2f s after SIGTERM\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count());
  EXPECT_FALSE(fs::exists(fs::path(root_) / "tmp")) << "the folder its start made is taken away";
}

// QUIT on the quit page: the program ends with 0 and writes its settings on the way. The time from the
// click to its end is printed (the closing screen takes 1.5 s: a half-second fade, then a black second).
TEST_F(ProgramRunTest, QuitOnTheQuitPageEndsItWithItsSettingsWritten) {
  {
    std::ofstream config(fs::path(root_) / "config.cfg");
    config << "horiz_game_res 640\nvert_game_res 480\n";
    // Escape on the main menu opens the quit page; its QUIT button is at (99, 438), 150 x 39.
    std::ofstream keys(fs::path(root_) / "keys.txt");
    keys << "screen 1\n2 Escape\nscreen 15\nfile " << root_ << "/go\n1 click 170 455\n";
  }
  const std::string errors = root_ + "/errors.txt";
  const pid_t pid = start({programPath().string(), "/reload"},
                          {"SDL_VIDEODRIVER=offscreen", "RACING_KEY_SCRIPT=" + root_ + "/keys.txt"}, errors);
  ASSERT_GT(pid, 0);
  // The program reports each screen its key script waited for; a guard of minutes only against a hang.
  const bool quitPage = waitUntil(
      [&] { return readFile(errors).find("key script: screen 15 at pass") != std::string::npos; }, 600.0);
  if (!quitPage) kill(pid, SIGKILL);
  ASSERT_TRUE(quitPage) << "waited in vain for the quit page (screen 15):\n" << readFile(errors);
  // The settings read at the start go; the end writes them again.
  fs::remove(fs::path(root_) / "config.cfg");
  const auto clicked = std::chrono::steady_clock::now();
  std::ofstream(fs::path(root_) / "go").close();
  EXPECT_EQ(finish(pid), 0) << readFile(errors);
  std::printf("the program ended %.2f s after the quit page's QUIT was due\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
  EXPECT_NE(readFile(fs::path(root_) / "config.cfg").find("horiz_game_res 640"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(root_) / "tmp")) << "the music copies' folder is taken away";
}

}  // namespace
