// An Internet game end to end through the chat room, on a LAN of two network namespaces. The host's
// namespace holds the tests' master server and an online service (the session driver's "services") and
// the real program as a dedicated host ("/dedicatedserver race1.cfg", a one-lap race on the sample
// venue), told to host through its console on standard input. The client in the other namespace is the
// whole program in process (the session driver's race-join) in even 1/30-s passes with the test
// autopilot: it finds the host on the master's list, joins, presses Ready and drives the lap. The host
// starts by itself, both finish and return to the chat room; the client is held back after its finish
// (its clock 20 s further behind the host's, as on a slow machine), so the host's results reach it
// while its race still runs: its results pane shows them once it is back in the chat room (its frame
// is kept as screenshots/chat_room_results.bmp beside the sample root), the client leaves, the host is
// told to exit, and everything ends with 0. Skipped where namespaces cannot be made.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/net/netns_harness.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The whole programs keep the system's GL driver loaded to their end: its allocations are not their leaks.
const std::string kDriver = std::string("env ASAN_OPTIONS=detect_leaks=0 ") + RACING_SESSION_DRIVER;

// The first number after `piece` on its last line; -1 when there is none.
double lastNumber(const std::string& out, const std::string& piece) {
  const std::vector<std::string> lines = driverLinesAfter(out, piece);
  return lines.empty() ? -1.0 : std::atof(lines.back().c_str());
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

TEST(NamespaceChatRoomInternetGame, ADedicatedHostStartsByItselfAndTheClientRacesALapSeesTheResultsAndLeaves) {
  const fs::path program = fs::path(testing_support::sampleRoot()).parent_path() / "racing";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
  NetnsLan lan;
  const std::string why = lan.create(2);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const auto began = std::chrono::steady_clock::now();

  // The host's game root: the sample data, its configuration and the endpoints of the services.
  const fs::path root = testing_support::freshScratchFolder();
  copySampleData(root.string());
  writeFile(root / "race1.cfg", "host_name Night Host\nhost_venue Bear Junction\nhost_laplimit 1\nhost_type 0\n");
  const fs::path shots = fs::path(testing_support::sampleRoot()).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path shot = shots / "chat_room_results.bmp";
  fs::remove(shot);

  // Each program's --seconds (and the host's timeout) is only its latest end: on a loaded machine the
  // client's stepped clock falls far behind the real one, and the game takes that much longer.
  ProgramOutput services(lan.start(0, kDriver + " services --seconds 540"));
  ASSERT_TRUE(services.waitFor("master up", 120)) << services.text();
  const double servicePort = lastNumber(services.text(), "online port ");
  ASSERT_GT(servicePort, 0.0) << services.text();
  writeFile(root / "endpoints.cfg", "service_host 127.0.0.1\nservice_port " + std::to_string(static_cast<int>(servicePort)) +
                                        "\nmaster_host " + lan.address(0) + "\nmaster_port 12401\n");

  HostConsolePipe console((root / "console").string());
  ProgramOutput host(lan.start(0, "timeout 570 env -u DISPLAY -u WAYLAND_DISPLAY -C " + root.string() +
                               " ASAN_OPTIONS=detect_leaks=0 " + program.string() + " /dedicatedserver race1.cfg < " +
                               (root / "console").string()));
  ASSERT_TRUE(console.open());
  ProgramOutput client(lan.start(1, kDriver + " race-join --internet 1 --master " + lan.address(0) +
                                 " --even-passes 1 --hold-back 20 --leave 1 --linger 240 --seconds 540 --screenshot " +
                                 shot.string()));
  ASSERT_TRUE(host.waitFor("dedicated host console", 120)) << host.text();
  console.type("host\n");

  const int clientCode = client.finish();
  const std::string c = client.text();
  // The host has seen its player leave; then it is told to exit.
  EXPECT_TRUE(host.waitFor("players: (none)", 120, "players: ClientRider")) << "the host never showed its player gone";
  console.type("exit\n");
  console.close();
  const int hostCode = host.finish();
  const int servicesCode = services.finish();
  const std::string h = host.text();
  const std::string s = services.text();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  SCOPED_TRACE("client:\n" + c + "\nhost:\n" + h + "\nservices:\n" + s);
  std::printf("the Internet game took %.1f s; the client's stepped clock fell behind by %.3f s at most\n", seconds,
              lastNumber(c, "lag "));

  EXPECT_EQ(clientCode, 0);
  EXPECT_EQ(hostCode, 0);
  EXPECT_EQ(servicesCode, 0);
  for (const std::string* out : {&c, &h}) {
    EXPECT_EQ(out->find("AddressSanitizer"), std::string::npos);
    EXPECT_EQ(out->find("runtime error"), std::string::npos);
  }

  // The client: listed, joined, ready, its lap, back in the chat room with the results, left.
  for (const char* step : {"listed Night Host", "joined in slot", "ready", "timer ", "finished at race clock", "held back ",
                           "race over", "chat room ", "screenshot ", "left", "quit"}) {
    EXPECT_EQ(driverLinesAfter(c, step).size(), 1u) << step;
  }
  // The results pane: its heading, then the racer's line.
  const std::vector<std::string> results = driverLinesAfter(c, "results ");
  ASSERT_GE(results.size(), 2u);
  EXPECT_NE(results[0].find("NAME"), std::string::npos) << results[0];
  EXPECT_NE(results[1].find("1 ClientRider"), std::string::npos) << results[1];
  EXPECT_NE(results[1].find("Champion"), std::string::npos) << results[1];
  // Its clock follows the host's: the handshake's round trip is real. How far the stepped clock falls
  // behind the real one is the machine's load, not the game's (the race's time handshake catches it up):
  // it is printed above, not checked.
  const std::vector<std::string> offsets = driverLinesAfter(c, "offset ");
  double offset = 0.0, trip = -1.0;
  if (!offsets.empty()) std::sscanf(offsets.back().c_str(), "%lf trip %lf", &offset, &trip);
  EXPECT_GE(trip, 0.0);
  EXPECT_LT(trip, 0.5);
  EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 54);

  // The dedicated host: hosting, the automatic start, the race's end back in the chat room.
  EXPECT_EQ(countOf(h, "Entering chatroom"), 2u);
  EXPECT_EQ(countOf(h, "Starting race"), 1u);
  EXPECT_NE(h.find("] Internet session on port 12407: listed by the master server at " + lan.address(0) + ":12401;"),
            std::string::npos);
  EXPECT_NE(h.find("players: ClientRider"), std::string::npos);
  EXPECT_EQ(h.find("game event refused"), std::string::npos);

  // The services: the host logged in, validated the racer, opened and closed the race's session and
  // unregistered at the end.
  const std::vector<std::string> requests = driverLinesAfter(s, "online ");
  for (const char* path : {"/cgi-bin/ServerLogin.cgi", "/cgi-bin/ValidateCUSessionUsers.cgi", "/cgi-bin/StartCUSession.cgi",
                           "/cgi-bin/EndCUSession.cgi"}) {
    EXPECT_NE(std::find(requests.begin(), requests.end(), path), requests.end()) << path;
  }
  EXPECT_EQ(lastNumber(s, "registrations "), 0.0);
}

}  // namespace
