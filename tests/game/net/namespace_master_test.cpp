// An Internet game found through the master server, across a LAN of network namespaces: a hosting
// program registers at the tests' master server in one namespace, and a client program in another asks
// it for the list, finds the host, pings it through its session socket and joins it from its list
// entry. Skipped where namespaces cannot be made. The client starts once the host is registered; it
// leaves once it has joined, then the host ends (each by a signal file), and the master server ends once
// the host has unregistered; each program's --seconds only guards against a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/game/net/netns_harness.h"
#include "tests/support/test_paths.h"

namespace {

const std::string kMasterDriver = RACING_SESSION_DRIVER;

int countMasterLines(const std::string& out, const std::string& piece) {
  int n = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) n += line.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

TEST(NamespaceMaster, AHostRegistersAndAClientFindsPingsAndJoinsItFromTheList) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const std::string master = lan.address(2);
  const std::string folder = std::filesystem::absolute(testing_support::freshScratchFolder()).string();
  const std::string leave = folder + "/leave", end = folder + "/end";
  auto server = lan.start(2, kMasterDriver + " master --seconds 120");
  std::string m, h, c, waitedFor;
  const bool up = NetnsLan::readUntil(server, "master up", &m);
  auto host = lan.start(0, kMasterDriver + " host --name Snowfield --seconds 120 --abandon-on " + end + " --master " +
                               master);
  const bool registered = up && NetnsLan::readUntil(host, "registered at the master server", &h);
  auto client = lan.start(1, kMasterDriver + " join --seconds 120 --leave-on " + leave + " --master " + master);
  if (!up) {
    waitedFor = "the master's \"master up\"";
  } else if (!registered) {
    waitedFor = "the host's \"registered at the master server\"";
  } else if (!NetnsLan::readUntil(client, "joined in slot", &c)) {
    waitedFor = "the client's \"joined in slot\"";
  }
  std::ofstream(leave) << "go\n";
  int clientCode = -1, hostCode = -1, masterCode = -1;
  c += NetnsLan::finish(client, &clientCode);
  std::ofstream(end) << "go\n";
  h += NetnsLan::finish(host, &hostCode);
  m += NetnsLan::finish(server, &masterCode);
  SCOPED_TRACE("master:\n" + m + "\nhost:\n" + h + "\nclient:\n" + c);
  ASSERT_EQ(waitedFor, "") << "waited in vain for " << waitedFor;

  // The host registered from its client port and was acknowledged; it unregistered at its end.
  EXPECT_EQ(countMasterLines(m, "master saw 13 71 from " + lan.address(0) + ":12402"), 1);
  EXPECT_EQ(countMasterLines(h, "registered at the master server"), 1);
  EXPECT_EQ(countMasterLines(m, "master saw 5 5 from " + lan.address(0) + ":12402"), 1);
  EXPECT_EQ(countMasterLines(h, "unregistered"), 1);
  EXPECT_EQ(countMasterLines(m, "registrations 0"), 1);
  // The client asked once, pinged the host through its session socket and joined it.
  EXPECT_EQ(countMasterLines(m, "master saw 15 6 from " + lan.address(1) + ":12402"), 1);
  std::smatch listed;
  ASSERT_TRUE(std::regex_search(c, listed, std::regex("listed Snowfield ping ([0-9]+) players 1/8")));
  EXPECT_GE(std::stoi(listed[1]), 1);
  EXPECT_GE(countMasterLines(c, "sent Ping 12 to " + lan.address(0) + ":12400"), 1);
  EXPECT_GE(countMasterLines(c, "saw PingAnswer 18 from " + lan.address(0) + ":12400"), 1);
  EXPECT_EQ(countMasterLines(c, "saw JoinAnswer 28 from " + lan.address(0) + ":12400 result 0"), 1);
  EXPECT_EQ(countMasterLines(c, "joined in slot"), 1);
  EXPECT_EQ(clientCode, 0);
  EXPECT_EQ(hostCode, 0);
  EXPECT_EQ(masterCode, 0);
}

}  // namespace
