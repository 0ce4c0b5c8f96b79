// The real program as a dedicated host without a display, started as its own process on a copy of the
// sample data: commands piped to its standard input work the window's controls, its log comes out on
// standard output, closed input leaves it running, and SIGTERM ends it with 0 and its configuration
// written. Stubs of the shells and of xdg-open on its PATH show that it starts no program through them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"
#include "tests/support/network_confinement.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path programPath() { return fs::path(testing_support::sampleRoot()).parent_path() / "racing"; }

class DedicatedHostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
    root_ = testing_support::freshScratchFolder();
    for (const char* name : {"data.mrg", "LEVELS", "data"}) {
      std::error_code error;
      fs::copy(fs::path(testing_support::sampleRoot()) / name, fs::path(root_) / name, fs::copy_options::recursive,
               error);
    }
    // Programs that must never be started: each leaves a mark.
    stubs_ = root_ + "/stubs";
    fs::create_directories(stubs_);
    for (const char* name : {"sh", "bash", "dash", "xdg-open"}) {
      std::ofstream stub(stubs_ + "/" + name);
      stub << "#!/bin/sh\necho \"$0\" >> '" << root_ << "/started.txt'\n";
      stub.close();
      fs::permissions(stubs_ + "/" + name, fs::perms::owner_all);
    }
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
  }

  // Starts the host with its standard input a pipe (input_) and its output in out.txt.
  void start() {
    const std::string path = stubs_ + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::vector<std::string> ours = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                                     "LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0", "PATH=" + path};
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = nameOf(entry) == "DISPLAY" || nameOf(entry) == "WAYLAND_DISPLAY";
      for (const std::string& mine : ours) replaced = replaced || nameOf(mine) == nameOf(entry);
      if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), ours.begin(), ours.end());
    const std::string program = programPath().string();
    std::vector<const char*> argv = {program.c_str(), "/dedicatedserver", "race1.cfg", nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
    posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    posix_spawn_file_actions_addclose(&actions, p[0]);
    posix_spawn_file_actions_addopen(&actions, 1, (root_ + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(p[0]);
    input_ = p[1];
    ASSERT_EQ(failed, 0);
  }

  void send(const std::string& text) const {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string output() const { return readFile(fs::path(root_) / "out.txt"); }
  // Waits (at most a minute) until the output holds `text`.
  bool waitForOutput(const std::string& text) const {
    for (int i = 0; i < 600; ++i) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Waits (at most a minute) for the end; the exit code, or -1.
  int finish() {
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  std::string root_;
  std::string stubs_;
  pid_t pid_ = -1;
  int input_ = -1;
};

TEST_F(DedicatedHostProgramTest, ItsConsoleWorksTheControlsAndSigtermEndsItCleanly) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  start();
  ASSERT_TRUE(waitForOutput("dedicated host console")) << output();
  // The first map cycle was made at start and its path logged.
  ASSERT_TRUE(waitForOutput("] Edit " + root_ + "/race1-mapcycle 0.txt")) << output();
  send("set venue bear junction\ncheck usepassword on\npassword Sesame\nset hostname Night Host\n");
  send("select weather 2\nmapcycle new\nstatus\n");
  ASSERT_TRUE(waitForOutput("newmapcycle (145)")) << output();
  const std::string status = output();
  for (const char* line : {"venue (107): Bear Junction\n", "usepassword (123): on\n", "password (126): set\n",
                           "hostname (105): \"Night Host\"\n", "weather (136): Blizzard\n",
                           "mapcycle (143): race1-mapcycle 1.txt\n", "Config: race1\n"}) {
    EXPECT_NE(status.find(line), std::string::npos) << line << status;
  }
  EXPECT_NE(status.find("] Edit " + root_ + "/race1-mapcycle 1.txt\n"), std::string::npos) << status;
  EXPECT_TRUE(fs::exists(fs::path(root_) / "race1-mapcycle 1.txt"));

  // Host: the request is logged and taken (the button stays disabled), then the input closes.
  send("host\nstatus\n");
  ASSERT_TRUE(waitForOutput("] Host\n")) << output();
  ASSERT_TRUE(waitForOutput("host (100): button [disabled]")) << output();
  close(input_);
  input_ = -1;
  ASSERT_TRUE(waitForOutput("standard input closed")) << output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(running());

  const auto signalled = std::chrono::steady_clock::now();
  kill(pid_, SIGTERM);
  EXPECT_EQ(finish(), 0);
  // How long the stop took, for the log: the hosted session's closing notice is sent for 3 s, and the
  // closing screen waits 1.5 s.
  std::printf("the host ended %.2f s after SIGTERM\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count());
  // It said why it left, and took away the copy folder its start made.
  EXPECT_FALSE(fs::exists(fs::path(root_) / "tmp"));
  EXPECT_NE(output().find("] Leaving: SIGTERM asked the host to stop\n"), std::string::npos) << output();
  const std::string config = readFile(fs::path(root_) / "race1.cfg");
  EXPECT_NE(config.find("host_name Night Host"), std::string::npos) << config;
  EXPECT_NE(config.find("host_venue Bear Junction"), std::string::npos) << config;
  EXPECT_EQ(config.find("Sesame"), std::string::npos);
  EXPECT_EQ(output().find("Sesame"), std::string::npos);
  // Nothing was started through a shell, and no editor without a display.
  EXPECT_FALSE(fs::exists(fs::path(root_) / "started.txt")) << readFile(fs::path(root_) / "started.txt");
}

}  // namespace
