// A dedicated host stopped by its operator during a LAN race, on a LAN of two network namespaces. The
// real program as a dedicated host without a display ("/dedicatedserver race1.cfg" with host_type 1, a
// three-lap race on the sample venue) hosts through its console, with a time-out chosen there, and logs
// the kind of session it opened; the client in the other namespace (the session driver's race-join)
// finds it on its LAN list, joins, sees that time-out in the chat room, presses Ready and races once
// the host has started by itself. With the race under way the
// console's status tells the race and its player, then the host gets SIGTERM: it leaves the race and
// the session, its player is told that the host closed the session, its console's player list is
// emptied, and it ends with 0, its settings written and nothing of its own left in its root. The
// host's timeout and the client's --seconds are guards against a hang only: each ends on the states
// above. Skipped where namespaces cannot be made.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/net/netns_harness.h"
#include "tests/support/pixel_work.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(NamespaceDedicatedHost, SigtermInALanRaceEndsTheHostAndItsPlayerIsTold) {
  const fs::path program = fs::path(testing_support::sampleRoot()).parent_path() / "racing";
  ASSERT_TRUE(fs::exists(program)) << "the program is not built: " << program;
  NetnsLan lan;
  const std::string why = lan.create(2);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;

  const fs::path root = testing_support::freshScratchFolder();
  copySampleData(root.string());
  {
    std::ofstream config(root / "race1.cfg");
    config << "host_name Lan Host\nhost_venue Bear Junction\nhost_laplimit 3\nhost_type 1\n";
  }
  // The host's shell writes its process number and becomes the program.
  const fs::path pidFile = root / "host.pid";
  HostConsolePipe console((root / "console").string());
  ProgramOutput host(lan.start(0, "timeout 900 sh -c 'echo $$ > \"" + pidFile.string() + "\"; exec env -u DISPLAY -u WAYLAND_DISPLAY -C \"" +
                                      root.string() + "\" ASAN_OPTIONS=detect_leaks=0 \"" + program.string() +
                                      "\" /dedicatedserver race1.cfg' < \"" + (root / "console").string() + "\""));
  ASSERT_TRUE(console.open());
  ASSERT_TRUE(host.waitFor("dedicated host console", 120)) << host.text();
  // The settings file holds no time-out (15 s): the console's choice is the one the session takes.
  console.type("select timeout 3\nhost\n");
  ASSERT_TRUE(host.waitFor("] LAN session on port ", 120)) << host.text();
  // The client reads no pixel of its screen: the GL driver skips the pixel work.
  ProgramOutput client(lan.start(1, std::string("env ASAN_OPTIONS=detect_leaks=0 ") + test_support::kPixelWorkSwitch + "=" +
                                        test_support::kNoPixelWork + " " + RACING_SESSION_DRIVER + " race-join --seconds 900"));

  // The race is under way on both: the client's race clock started, the host's status tells the race.
  EXPECT_TRUE(client.waitFor(" start ", 300)) << client.text();
  console.type("status\n");
  EXPECT_TRUE(host.waitFor("race under way", 60, "Starting race")) << host.text();
  const pid_t pid = static_cast<pid_t>(std::atol(readText(pidFile).c_str()));
  ASSERT_GT(pid, 1);
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int hostCode = host.finish();
  const double stopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  const int clientCode = client.finish();
  const std::string h = host.text();
  const std::string c = client.text();
  SCOPED_TRACE("host:\n" + h + "\nclient:\n" + c);
  // How long the stop took, for the log only: the closing notice goes out for 3 s, then the closing pause.
  std::printf("the host ended %.2f s after SIGTERM in the race\n", stopSeconds);

  EXPECT_EQ(hostCode, 0);
  EXPECT_EQ(clientCode, 5) << "the client was not told that the host closed the session";
  for (const std::string* out : {&c, &h}) {
    EXPECT_EQ(out->find("AddressSanitizer"), std::string::npos);
    EXPECT_EQ(out->find("runtime error"), std::string::npos);
  }
  // The host: its session's kind, the player in its status, the signal, one players line per change.
  EXPECT_NE(h.find("] Leaving: SIGTERM asked the host to stop\n"), std::string::npos);
  EXPECT_NE(h.find("session players: 1\n"), std::string::npos);
  EXPECT_NE(h.find(": ClientRider, "), std::string::npos);
  EXPECT_EQ(countOf(h, "] players: ClientRider\n"), 1u);
  // Its session over, the host's window lists nobody, and the console says so.
  const size_t leaving = h.find("] Leaving: SIGTERM");
  EXPECT_NE(h.find("] players: (none)\n", leaving == std::string::npos ? 0 : leaving), std::string::npos);
  // The client: found on the LAN list, joined, raced, told.
  for (const char* step : {"joined in slot", "ready", "timer "}) EXPECT_EQ(driverLinesAfter(c, step).size(), 1u) << step;
  EXPECT_EQ(driverLinesAfter(c, "time-out row "), std::vector<std::string>{"1 minute"});
  const std::vector<std::string> closed = driverLinesAfter(c, "host closed the session: ");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], "The host has closed the session.");
  // The settings were written.
  const std::string config = readText(root / "race1.cfg");
  EXPECT_NE(config.find("host_name Lan Host"), std::string::npos) << config;
  EXPECT_NE(config.find("host_type 1"), std::string::npos) << config;
  EXPECT_NE(config.find("host_timeout 3"), std::string::npos) << config;
  EXPECT_FALSE(fs::exists(root / "tmp")) << "the start-up's folder for music copies stays";
}

}  // namespace
