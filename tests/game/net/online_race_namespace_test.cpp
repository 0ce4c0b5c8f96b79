// An Internet race between two programs on a LAN of network namespaces (the session driver's race
// modes): a short stunt contest. Each program logs in at a fake online service of its own, and the host
// counts as registered at the master server. The host's service validates the racers at the start, opens the race's session while it
// runs and takes the results at its end; the client's scoreboard then shows the rank titles of the
// host's results. Skipped where namespaces cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/net/netns_harness.h"
#include "tests/support/pixel_work.h"
#include "tests/support/test_paths.h"

namespace {

// The race drivers run the whole program, which keeps the system's GL driver loaded to its end: its
// allocations are not the program's leaks. No pixel of theirs is read: the driver skips the pixel work.
const std::string kRaceDriver = std::string("env ASAN_OPTIONS=detect_leaks=0 ") + test_support::kPixelWorkSwitch +
                                "=" + test_support::kNoPixelWork + " " + RACING_SESSION_DRIVER;

bool anyHolds(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& line : lines) {
    if (line.find(piece) != std::string::npos) return true;
  }
  return false;
}

// Two whole programs start, load the venue and race on the real clock: about 75 s on a loaded machine
// (most of it the programs' start and the venue's load).
TEST(NamespaceOnlineRace, TheServiceSeesTheRaceAndTheClientsScoreboardShowsTheHostsRankTexts) {
  NetnsLan lan;
  const std::string why = lan.create(2);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  // The host stays in its chat room after the race until the client has ended (a signal file); the
  // client ends once its scoreboard changed. Each one's --seconds and the client's --linger only guard
  // against a hang.
  const std::string end = (std::filesystem::absolute(testing_support::freshScratchFolder()) / "end").string();
  const std::string race = " --internet 1 --time-limit 4 --seconds 540";
  auto host = lan.start(0, kRaceDriver + " race-host --clients 1 --end-on " + end + race);
  // The client asks to join once the host's session is open (a slow start can take longer than the
  // client would keep asking).
  std::string h;
  const bool hosting = NetnsLan::readUntil(host, "hosting", &h);
  auto client = lan.start(1, kRaceDriver + " race-join --linger 240 --address " + lan.address(0) + race);
  int hostCode = -1, clientCode = -1;
  std::thread hostReader([&] { h += NetnsLan::finish(host, &hostCode); });  // its pipe never fills
  const std::string c = NetnsLan::finish(client, &clientCode);
  std::ofstream(end) << "go\n";
  hostReader.join();
  SCOPED_TRACE("host:\n" + h + "\nclient:\n" + c);
  ASSERT_TRUE(hosting) << "waited in vain for the host's session (\"hosting\")";
  ASSERT_EQ(hostCode, 0);
  ASSERT_EQ(clientCode, 0);

  const std::vector<std::string> expected = {"/cgi-bin/ClientLogin.cgi", "/cgi-bin/ValidateCUSessionUsers.cgi",
                                             "/cgi-bin/StartCUSession.cgi", "/cgi-bin/EndCUSession.cgi"};
  EXPECT_EQ(driverLinesAfter(h, "online "), expected);
  EXPECT_EQ(driverLinesAfter(c, "online "), std::vector<std::string>{"/cgi-bin/ClientLogin.cgi"});

  // The first racer of the race order got "Champion", the second "Expert": their sample titles.
  const std::vector<std::string> board = driverLinesAfter(c, "scoreboard ");
  ASSERT_EQ(board.size(), 2u);
  EXPECT_TRUE(anyHolds(board, "HostRider")) << board[0];
  EXPECT_TRUE(anyHolds(board, "ClientRider")) << board[1];
  EXPECT_NE(board[0].find("Peak Champion"), std::string::npos) << board[0];
  EXPECT_NE(board[1].find("Ridge Expert"), std::string::npos) << board[1];
}

}  // namespace
