/*
 * Puts the global master-server client into a known state around each test and drives it by hand
 * against a fake master in the same process. Setup starts the fake, points the endpoints at its
 * port and opens the client; teardown undoes this. Replies travel through real UDP sockets, so
 * nothing sent to the client takes effect until the polling loop runs.
 */
#include "tests/game/net/master_test_support.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/net/online_endpoints.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/host_lookup.h"

void resetMasterServerClient() {
  MasterServerClient& c = gMasterServer;
  c.closeSocket();
  c.clearServerList();
  c.lookupThread.reset();
  c.lookupName[0] = '\0';
  c.isOpen = c.listChanged = 0;
  c.localAddress = c.masterAddress = platform::UdpEndpoint{};
  c.masterHostOrder = 0;
  c.lastListRequestTime = c.listRequestedAt = 0.0f;
  c.registerPending = c.registered = 0;
  c.registerSentAt = 0.0f;
  c.registerTries = 0;
  c.unregisterPending = 0;
  c.unregisterSentAt = 0.0f;
  c.unregisterTries = 0;
  c.infoPending = 0;
  c.infoSentAt = 0.0f;
  c.infoTries = 0;
  std::fill(std::begin(c.pendingInfo), std::end(c.pendingInfo), 0);
  c.sortMode = 2;
  c.maxTimeFilter = 600;
  c.teamModeFilter = c.styleFilter = 0;
  c.pingsInFlight = 0;
  c.pingRoundStartedAt = c.lastPingAnswerAt = c.lastRedrawTick = 0.0f;
  c.refreshState = kRefreshIdle;
  c.listChanged = 0;
  gMasterListRequestPending = 1;
}

void MasterServerTest::SetUp() {
  SessionTest::SetUp();
  master_ = std::make_unique<FakeMasterServer>(kFakeMasterIp);
  ASSERT_TRUE(master_->ok());
  OnlineEndpoints endpoints;
  endpoints.masterServer.host = "127.0.0.20";
  // The port comes from the running fake, so the fake has to exist before the endpoints are set.
  endpoints.masterServer.port = master_->endpoint().port;
  setOnlineEndpoints(endpoints);
  resetMasterServerClient();
  gMasterClientBindAddress = kLoopback;
  ASSERT_TRUE(gMasterServer.open(0));
}

void MasterServerTest::TearDown() {
  // The client is reset while the fake still exists; the lookups are then reaped, and none may
  // remain for the next test.
  resetMasterServerClient();
  platform::setHostResolver({});
  EXPECT_EQ(platform::reapHostLookups(true), 0);
  gMasterClientBindAddress = platform::kUdpAnyAddress;
  resetOnlineEndpoints();
  master_.reset();
  gDedicatedHost = gRenderAnyway = 0;
  SessionTest::TearDown();
}

bool MasterServerTest::pollUntil(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    gMasterServer.poll();
    // Checked after a poll and before the deadline, so even zero seconds gives one poll and one
    // check.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void MasterServerTest::deliver(const Bytes& bytes, bool fromOtherPort) {
  master_->sendRaw(bytes, clientEndpoint(), fromOtherPort);
  // Set by hand, with no request sent, so that the acknowledgement below has a flag to clear; the
  // loop waits for that change.
  gMasterServer.infoPending = 1;
  master_->sendRaw(masterReply(kMasterStateAcknowledged, 3, 3), clientEndpoint());
  ASSERT_TRUE(pollUntil([] { return gMasterServer.infoPending == 0; }));
}

platform::UdpEndpoint MasterServerTest::clientEndpoint() const {
  platform::UdpEndpoint e = platform::udpLocalEndpoint(&gMasterServer.socket);
  e.ip = kLoopback;
  return e;
}

void MasterServerTest::registerNow(int32_t playerCount) {
  gIsSessionHost = 1;
  gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, 8, playerCount);
  ASSERT_TRUE(pollUntil([] { return gMasterServer.registered != 0; }));
}

// The length field is written high byte first and need not match the size: 300 gives bytes 1 and
// 44. Sizes 1 and 2 carry no length, and size 0 gives an empty datagram.
Bytes masterReply(uint8_t type, uint16_t lengthField, size_t size) {
  Bytes b(size, 0);
  if (size > 0) b[0] = type;
  if (size > 2) {
    b[1] = static_cast<uint8_t>(lengthField >> 8);
    b[2] = static_cast<uint8_t>(lengthField);
  }
  return b;
}
