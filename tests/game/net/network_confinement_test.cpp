// The run is confined: nothing a test sends can reach past this machine. The check itself sends
// nothing that could leave: it first makes sure no route leads off the machine, and only then tries
// a datagram to a documentation address, which must be refused on the spot.
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/net/online_endpoints.h"
#include "platform/host_lookup.h"
#include "platform/udp.h"
#include "tests/support/network_confinement.h"

namespace {

// The IPv4 routes of this network namespace other than loopback's (the main table, as
// /proc/net/route lists it: interface, destination, gateway ...).
std::string routesOffTheMachine() {
  std::ifstream table("/proc/net/route");
  std::string line, routes;
  std::getline(table, line);  // the column heads
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, destination;
    fields >> device >> destination;
    if (device != "lo") routes += line + "\n";
  }
  return routes;
}

TEST(NetworkConfinement, NoDatagramAndNoNameLookUpLeavesTheMachine) {
  SKIP_WHEN_NETWORK_UNCONFINED();
  const std::string routes = routesOffTheMachine();
  ASSERT_EQ(routes, "") << "this test run can reach past the machine; run it through scripts/run-tests.sh, "
                           "or by hand inside: unshare -n bash -c 'ip link set lo up; ...'";

  platform::UdpSocket socket;
  ASSERT_TRUE(platform::udpCreate(&socket));
  uint32_t documentationAddress = 0;
  ASSERT_TRUE(platform::udpParseAddress("192.0.2.1", &documentationAddress));
  const char probe[] = "confinement probe";
  EXPECT_LT(platform::udpSendTo(&socket, probe, sizeof probe, {documentationAddress, 9}), 0);
  EXPECT_EQ(platform::udpLastError(&socket), platform::kUdpOtherError);
  EXPECT_EQ(socket.lastErrno, ENETUNREACH);
  platform::udpClose(&socket);

  // The default master server's name: the look-up fails at once (its DNS query cannot be sent).
  const std::string master = OnlineEndpoints{}.masterServer.host;
  const auto started = std::chrono::steady_clock::now();
  const platform::HostLookupAnswer answer = platform::resolveHostWithTimeout(master.c_str(), 10000);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(answer.found) << master;
  EXPECT_FALSE(answer.timedOut) << master;
  EXPECT_LT(took, std::chrono::seconds(2)) << master;
}

}  // namespace
