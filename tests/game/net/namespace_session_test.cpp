// Hosts and clients as separate programs on a LAN of network namespaces: discovery by broadcast,
// joining, the keep-alive, leaving, the host going away and a full session. Skipped where namespaces
// cannot be made. Each program ends by itself within its --seconds.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/game/net/netns_harness.h"

namespace {

const std::string kSessionDriver = RACING_SESSION_DRIVER;

int countLines(const std::string& out, const std::string& piece) {
  int n = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) n += line.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

// The time stamp of the last line holding `piece`, or -1.
double lastTimeOf(const std::string& out, const std::string& piece) {
  double at = -1.0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.find(piece) != std::string::npos) at = std::stod(line);
  }
  return at;
}

TEST(NamespaceSession, AClientFindsJoinsReportsAndLeavesWhileAnotherSeesTheHostGo) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  auto host = lan.start(0, kSessionDriver + " host --name Snowfield --seconds 14 --abandon-after 10");
  const std::string hosting = NetnsLan::readLine(host);  // the clients start once the host is up
  ASSERT_NE(hosting.find("hosting"), std::string::npos) << hosting;
  auto leaving = lan.start(1, kSessionDriver + " join --seconds 12 --leave-after 7 --wait 0.5");
  auto staying = lan.start(2, kSessionDriver + " join --seconds 12 --wait 0.5");
  int leavingCode = -1, stayingCode = -1, hostCode = -1;
  const std::string a = NetnsLan::finish(leaving, &leavingCode);
  const std::string b = NetnsLan::finish(staying, &stayingCode);
  const std::string h = hosting + NetnsLan::finish(host, &hostCode);
  SCOPED_TRACE("host:\n" + h + "\nleaving client:\n" + a + "\nstaying client:\n" + b);

  // Found by broadcast within one 2-s refresh, joined with result 0.
  std::smatch found;
  ASSERT_TRUE(std::regex_search(a, found, std::regex("found Snowfield ([0-9.]+) s after its refresh")));
  EXPECT_LT(std::stod(found[1]), 2.0);
  EXPECT_EQ(countLines(a, "saw JoinAnswer 28 from 10.213.0.1:12400 result 0"), 1);
  EXPECT_EQ(countLines(b, "result 0"), 1);
  // Table and settings arrive; every 2 s a report goes out and is answered.
  EXPECT_GE(countLines(a, "saw PlayerTable"), 1);
  EXPECT_GE(countLines(a, "saw SessionSettings"), 1);
  const int reports = countLines(a, "sent PlayerStatusReport");
  EXPECT_GE(reports, 2);
  EXPECT_GE(countLines(a, "saw StatusAnswer"), reports - 1);
  // Leaves with a confirmed request; the host counts it out.
  EXPECT_GE(countLines(a, "sent LeaveRequest"), 1);
  EXPECT_EQ(countLines(a, "leave confirmed"), 1);
  EXPECT_EQ(leavingCode, 0);
  EXPECT_GE(countLines(h, "players 3"), 1);
  EXPECT_GT(lastTimeOf(h, "players 2"), lastTimeOf(h, "players 3"));  // the leaving client counted out
  // The host's going away shows the staying client reason 2.
  EXPECT_EQ(countLines(h, "abandoned the session"), 1);
  EXPECT_EQ(countLines(b, "join failure with reason 2"), 1);
  EXPECT_EQ(stayingCode, 5);
  // No program names a password or a key.
  for (const std::string* out : {&a, &b, &h}) {
    EXPECT_EQ(out->find("password"), std::string::npos);
    EXPECT_EQ(out->find("key"), std::string::npos);
  }
}

TEST(NamespaceSession, ASecondClientOfAFullSessionIsRefused) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  auto host = lan.start(0, kSessionDriver + " host --max 2 --seconds 8");
  const std::string hosting = NetnsLan::readLine(host);
  ASSERT_NE(hosting.find("hosting"), std::string::npos) << hosting;
  auto first = lan.start(1, kSessionDriver + " join --seconds 8 --wait 0.5");
  auto second = lan.start(2, kSessionDriver + " join --seconds 8 --wait 3");
  int secondCode = -1;
  const std::string b = NetnsLan::finish(second, &secondCode);
  const std::string a = NetnsLan::finish(first);
  const std::string h = hosting + NetnsLan::finish(host);
  SCOPED_TRACE("host:\n" + h + "\nfirst:\n" + a + "\nsecond:\n" + b);
  EXPECT_EQ(countLines(a, "result 0"), 1);
  EXPECT_EQ(countLines(b, "result 2 slot 255"), 1);
  EXPECT_EQ(countLines(b, "refused with reason 3"), 1);
  EXPECT_EQ(secondCode, 3);
}

}  // namespace
