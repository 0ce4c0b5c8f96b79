// What the master-server tests share: a fixture with the session socket on loopback (manual clock), a
// fake master at 127.0.0.20 that the client's endpoints name, and the client opened on 127.0.0.1.
#pragma once

#include <functional>
#include <memory>

#include "game/net/master_server.h"
#include "tests/game/net/session_harness.h"
#include "tests/game/support/fake_master_server.h"

inline constexpr uint32_t kFakeMasterIp = kLoopback + 19;  // 127.0.0.20

// Every field of the client back to its state at program start (socket closed, list empty).
void resetMasterServerClient();

class MasterServerTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Polls (real time, at most `seconds`) until `done` holds; the manual clock stands still. The default
  // only guards against a hang; a check that something does not happen passes its own short time.
  bool pollUntil(const std::function<bool()>& done, double seconds = 30.0);
  // Sends `bytes` from the master (or its other port), then a 142 as a marker, and polls until the
  // marker has been read: everything sent before it has been handled.
  void deliver(const Bytes& bytes, bool fromOtherPort = false);
  // The client's own address.
  platform::UdpEndpoint clientEndpoint() const;
  // Hosts and registers (the fake answers): the client is registered.
  void registerNow(int32_t playerCount = 1);

  std::unique_ptr<FakeMasterServer> master_;
};

// A master reply of `type` whose length field says `lengthField` and that carries `size` bytes.
Bytes masterReply(uint8_t type, uint16_t lengthField, size_t size);
