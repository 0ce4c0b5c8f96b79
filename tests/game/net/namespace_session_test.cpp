// Hosts and clients as separate programs on a LAN of network namespaces: discovery by broadcast,
// joining, the keep-alive, leaving, the host going away and a full session. Skipped where namespaces
// cannot be made. Each step follows the one before: a program starts, leaves or abandons once the
// others' output shows what it needs (a leave or an abandonment is signalled by a file); a program's
// --seconds only guards against a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/game/net/netns_harness.h"
#include "tests/support/test_paths.h"

namespace {

const std::string kSessionDriver = RACING_SESSION_DRIVER;

int countLines(const std::string& out, const std::string& piece) {
  int n = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) n += line.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

// A signal file for a driver's --leave-on or --abandon-on in the test's scratch folder, not made yet.
std::string signalFile(const std::string& name) {
  return (std::filesystem::absolute(testing_support::freshScratchFolder()) / name).string();
}
void makeSignal(const std::string& file) { std::ofstream(file) << "go\n"; }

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
  const std::string leave = signalFile("leave"), abandon = signalFile("abandon");
  auto host = lan.start(0, kSessionDriver + " host --name Snowfield --seconds 120 --abandon-on " + abandon);
  std::string h;
  const bool hosting = NetnsLan::readUntil(host, "hosting", &h);  // the clients start once the host is up
  auto leaving = lan.start(1, kSessionDriver + " join --seconds 120 --wait 0.5 --leave-on " + leave);
  auto staying = lan.start(2, kSessionDriver + " join --seconds 120 --wait 0.5");
  // Both clients in; then two of the leaving client's reports answered; then it leaves; once it has
  // gone and the host has answered the staying client (a host tells its going only to the players it
  // has heard from), the host abandons. Each wait ends at the latest when that program's --seconds
  // are over.
  std::string a, b, waitedFor;
  if (!hosting) {
    waitedFor = "the host's \"hosting\"";
  } else if (!NetnsLan::readUntil(host, "players 3", &h)) {
    waitedFor = "the host's \"players 3\" (both clients in)";
  } else if (!NetnsLan::readUntil(leaving, "saw StatusAnswer", &a, 2)) {
    waitedFor = "two StatusAnswers to the leaving client";
  }
  makeSignal(leave);
  int leavingCode = -1, stayingCode = -1, hostCode = -1;
  a += NetnsLan::finish(leaving, &leavingCode);
  if (waitedFor.empty() && !NetnsLan::readUntil(staying, "saw StatusAnswer", &b)) {
    waitedFor = "a StatusAnswer to the staying client";
  }
  makeSignal(abandon);
  b += NetnsLan::finish(staying, &stayingCode);
  h += NetnsLan::finish(host, &hostCode);
  SCOPED_TRACE("host:\n" + h + "\nleaving client:\n" + a + "\nstaying client:\n" + b);
  ASSERT_EQ(waitedFor, "") << "waited in vain for " << waitedFor;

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
  for (const std::string* out : std::initializer_list<const std::string*>{&a, &b, &h}) {
    EXPECT_EQ(out->find("password"), std::string::npos);
    EXPECT_EQ(out->find("key"), std::string::npos);
  }
}

TEST(NamespaceSession, ASecondClientOfAFullSessionIsRefused) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  // The second client starts once the first has joined; the host abandons (and so the first client
  // ends) once the second has been refused and the host has answered the first one's report.
  const std::string abandon = signalFile("abandon");
  auto host = lan.start(0, kSessionDriver + " host --max 2 --seconds 120 --abandon-on " + abandon);
  std::string h, a;
  const bool hosting = NetnsLan::readUntil(host, "hosting", &h);
  auto first = lan.start(1, kSessionDriver + " join --seconds 120 --wait 0.5");
  const bool joined = hosting && NetnsLan::readUntil(first, "joined in slot", &a);
  auto second = lan.start(2, kSessionDriver + " join --seconds 120");
  int secondCode = -1;
  const std::string b = NetnsLan::finish(second, &secondCode);
  const bool answered = joined && NetnsLan::readUntil(first, "saw StatusAnswer", &a);
  makeSignal(abandon);
  int firstCode = -1;
  a += NetnsLan::finish(first, &firstCode);
  h += NetnsLan::finish(host);
  SCOPED_TRACE("host:\n" + h + "\nfirst:\n" + a + "\nsecond:\n" + b);
  ASSERT_TRUE(hosting) << "waited in vain for the host's \"hosting\"";
  ASSERT_TRUE(joined) << "waited in vain for the first client's \"joined in slot\"";
  ASSERT_TRUE(answered) << "waited in vain for a StatusAnswer to the first client";
  EXPECT_EQ(firstCode, 5) << "the first client stays in until the host goes";
  EXPECT_EQ(countLines(a, "result 0"), 1);
  EXPECT_EQ(countLines(b, "result 2 slot 255"), 1);
  EXPECT_EQ(countLines(b, "refused with reason 3"), 1);
  EXPECT_EQ(secondCode, 3);
}

}  // namespace
