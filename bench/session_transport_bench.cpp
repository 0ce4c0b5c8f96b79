// The session transport's hot paths over loopback, each beside a peer that does the least the same job
// needs: the host's bundles for eight full slots against plain sends of the same datagrams, and receive
// and dispatch of rider states (type 2 from slot 1 in a race) against a raw receive loop. The
// datagrams are sent in batches the socket buffer holds; only the receiving side is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/net/session_bundles.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "platform/udp.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr int kBatch = 100;

struct Loopback {
  platform::UdpSocket peers[8];
  Loopback() {
    gSessionBindAddress = kLoopback;
    gSessionPort = 0;
    OpenSessionSocket();
    gSessionPort = platform::udpLocalEndpoint(&gSessionSocket).port;
    for (int i = 0; i < 8; ++i) {
      platform::udpCreate(&peers[i]);
      platform::udpBind(&peers[i], {kLoopback + 1 + static_cast<uint32_t>(i), 0});
      platform::udpSetNonBlocking(&peers[i]);
    }
  }
  ~Loopback() {
    for (auto& p : peers) platform::udpClose(&p);
    CloseSessionSocket();
  }
  SessionAddress address(int i) const {
    return SessionAddress{kAddressFamilyIPv4, platform::udpLocalEndpoint(&peers[i]).port, kLoopback + 1 + static_cast<uint32_t>(i)};
  }
  void drain() {
    static uint8_t buffer[4096];
    for (auto& p : peers) {
      platform::UdpEndpoint from;
      while (platform::udpReceiveFrom(&p, buffer, sizeof buffer, &from) >= 0) {
      }
      platform::udpClearError(&p);
    }
  }
};

// A dedicated host (own slot 8) with slots 0-7 connected to the eight peers.
void hostOfEight(Loopback& net) {
  ResetSessionPlayerTable();
  gIsSessionHost = 1;
  gOwnSessionSlot = 8;
  gHostSessionSlot = 8;
  gSessionState = kStateRacing;
  for (int slot = 0; slot < 8; ++slot) {
    gSessionPlayers[slot].connected = 1;
    gPeerBlocks[slot].address = net.address(slot);
  }
}

// Every state pending and every queue full.
void fillQueues() {
  for (int slot = 0; slot < 8; ++slot) {
    PeerBlock& b = gPeerBlocks[slot];
    b.storedState[0] = kMsgRiderState;
    b.storedState[kFrameSender] = static_cast<uint8_t>(slot);
    b.statePending = 1;
    for (auto& r : b.smallQueue) r[0] = kMsgShortEventToAll;
    for (auto& r : b.bigQueue) r[0] = kMsgGameEventToAll;
    b.smallCount = kQueueRecords;
    b.bigCount = kQueueRecords;
  }
  for (auto& r : gOutgoingQueues.hostSmall) r[0] = kMsgShortEventToAll;
  for (auto& r : gOutgoingQueues.hostBig) r[0] = kMsgGameEventToAll;
  gOutgoingQueues.hostSmallCount = kHostQueueRecords;
  gOutgoingQueues.hostBigCount = kHostQueueRecords;
}

void BM_SendBundlesEightSlots(benchmark::State& state) {
  Loopback net;
  hostOfEight(net);
  int64_t bytes = 0;
  for (auto _ : state) {
    fillQueues();
    SendBundles();
    state.PauseTiming();
    net.drain();
    state.ResumeTiming();
    bytes += 8 * 512;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SendBundlesEightSlots);

// The peer: the same eight datagrams, built once, refilled from the same queues and sent plainly.
void BM_PlainSendsEightSlots(benchmark::State& state) {
  Loopback net;
  hostOfEight(net);
  fillQueues();
  uint8_t datagrams[8][kMaxBundleSize];
  uint16_t lengths[8];
  SendBundles();
  for (int i = 0; i < 8; ++i) {
    uint8_t buffer[4096];
    platform::UdpEndpoint from;
    lengths[i] = static_cast<uint16_t>(platform::udpReceiveFrom(&net.peers[i], buffer, sizeof buffer, &from));
    std::memcpy(datagrams[i], buffer, lengths[i]);
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    fillQueues();  // the same refill as above, so that only the bundles' own work differs
    for (int i = 0; i < 8; ++i) {
      platform::udpSendTo(&gSessionSocket, datagrams[i], lengths[i],
                          {gPeerBlocks[i].address.ip, gPeerBlocks[i].address.port});
    }
    state.PauseTiming();
    net.drain();
    state.ResumeTiming();
    bytes += 8 * 512;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainSendsEightSlots);

// One batch of rider states from slot 1 (peer 1) to the session socket.
void sendRiderStates(Loopback& net) {
  const uint8_t rider[24] = {kMsgRiderState, 0, 24, 0, 1, 0, kTargetHost, 0};
  for (int i = 0; i < kBatch; ++i) platform::udpSendTo(&net.peers[1], rider, sizeof rider, {kLoopback, gSessionPort});
}

int64_t gHandledCount = 0;
void countHandled(const uint8_t*, uint16_t, const SessionAddress&) { ++gHandledCount; }

// Rider states from slot 1 to the host in a race, received and dispatched.
void BM_ReceiveAndDispatch(benchmark::State& state) {
  Loopback net;
  hostOfEight(net);
  gSessionHandledObserver = countHandled;
  gHandledCount = 0;
  int64_t items = 0;
  for (auto _ : state) {
    sendRiderStates(net);
    const auto start = std::chrono::steady_clock::now();
    PumpSessionMessages();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    items += gHandledCount;
    gHandledCount = 0;
  }
  gSessionHandledObserver = nullptr;
  state.SetItemsProcessed(items);
}
BENCHMARK(BM_ReceiveAndDispatch)->UseManualTime()->Iterations(100);

// The peer: a raw receive loop over the same batches.
void BM_RawReceive(benchmark::State& state) {
  Loopback net;
  uint8_t buffer[4096];
  int64_t items = 0;
  for (auto _ : state) {
    sendRiderStates(net);
    const auto start = std::chrono::steady_clock::now();
    platform::UdpEndpoint from;
    int received = 0;
    while (platform::udpReceiveFrom(&gSessionSocket, buffer, sizeof buffer, &from) >= 0) ++received;
    const auto end = std::chrono::steady_clock::now();
    platform::udpClearError(&gSessionSocket);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    items += received;
  }
  state.SetItemsProcessed(items);
}
BENCHMARK(BM_RawReceive)->UseManualTime()->Iterations(100);

}  // namespace
