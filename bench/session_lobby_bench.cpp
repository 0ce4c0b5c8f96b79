// The lobby side of the session: the frame poll of the chat room receiving a batch of datagrams from
// slot 1 (the transport benchmark's rider states, which the chat room checks and drops, and status
// reports, which it handles and answers), beside a raw receive loop over the same batch; and the
// player table's encoding and decoding field by field, beside a plain memcpy of the same entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "game/net/lobby_messages.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/udp.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr int kBatch = 100;

struct Loopback {
  platform::UdpSocket peer;
  Loopback() {
    gSessionBindAddress = kLoopback;
    gSessionPort = 0;
    OpenSessionSocket();
    gSessionPort = platform::udpLocalEndpoint(&gSessionSocket).port;
    platform::udpCreate(&peer);
    platform::udpBind(&peer, {kLoopback + 2, 0});
    platform::udpSetNonBlocking(&peer);
  }
  ~Loopback() {
    platform::udpClose(&peer);
    CloseSessionSocket();
  }
  SessionAddress address() const {
    return SessionAddress{kAddressFamilyIPv4, platform::udpLocalEndpoint(&peer).port, kLoopback + 2};
  }
  void drainPeer() {
    static uint8_t buffer[4096];
    platform::UdpEndpoint from;
    while (platform::udpReceiveFrom(&peer, buffer, sizeof buffer, &from) >= 0) {
    }
    platform::udpClearError(&peer);
  }
};

// A dedicated host (own slot 8) in the chat room with slot 1 connected to the peer.
void chatRoomHost(Loopback& net) {
  ResetSessionPlayerTable();
  gIsSessionHost = 1;
  gOwnSessionSlot = 8;
  gHostSessionSlot = 8;
  gSessionState = kStateChatRoom;
  gSessionRaceParams.maxRacers = 8;
  gSessionPlayers[8].connected = 1;
  gSessionPlayers[1].connected = 1;
  gPeerBlocks[1].address = net.address();
  gPeerBlocks[1].lastHeard = 1e9f;  // never times out during the run
}

void sendBatch(Loopback& net, uint8_t type, uint16_t size) {
  uint8_t m[64] = {};
  m[kFrameType] = type;
  writeLe16(m + kFrameLength, size);
  m[kFrameSender] = 1;
  m[kFrameTarget] = kTargetHost;
  for (int i = 0; i < kBatch; ++i) platform::udpSendTo(&net.peer, m, size, {kLoopback, gSessionPort});
}

void pollBatches(benchmark::State& state, uint8_t type, uint16_t size) {
  Loopback net;
  chatRoomHost(net);
  for (auto _ : state) {
    sendBatch(net, type, size);
    gFrameTime = elapsedSeconds();
    const auto start = std::chrono::steady_clock::now();
    NetworkFramePoll();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    net.drainPeer();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void BM_FramePollChatRoomRiderStates(benchmark::State& state) { pollBatches(state, kMsgRiderState, 24); }
BENCHMARK(BM_FramePollChatRoomRiderStates)->UseManualTime()->Iterations(100);

void BM_FramePollChatRoomStatusReports(benchmark::State& state) { pollBatches(state, kMsgPlayerStatusReport, 36); }
BENCHMARK(BM_FramePollChatRoomStatusReports)->UseManualTime()->Iterations(100);

// The peer: a raw receive loop over the same batch of rider states.
void BM_RawReceive(benchmark::State& state) {
  Loopback net;
  uint8_t buffer[4096];
  for (auto _ : state) {
    sendBatch(net, kMsgRiderState, 24);
    const auto start = std::chrono::steady_clock::now();
    platform::UdpEndpoint from;
    while (platform::udpReceiveFrom(&gSessionSocket, buffer, sizeof buffer, &from) >= 0) {
    }
    const auto end = std::chrono::steady_clock::now();
    platform::udpClearError(&gSessionSocket);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}
BENCHMARK(BM_RawReceive)->UseManualTime()->Iterations(100);

void fillTable() {
  for (int s = 0; s < kSessionSlots; ++s) {
    SessionPlayer& p = gSessionPlayers[s];
    std::snprintf(p.name, sizeof p.name, "Player%d", s);
    p.connected = 1;
    p.status = static_cast<uint8_t>(s % 6);
    p.teamIndex = static_cast<uint8_t>(s);
    p.sledModel = static_cast<uint8_t>(s % 3);
    p.peerAddress = SessionAddress{kAddressFamilyIPv4, 12400, kLoopback + static_cast<uint32_t>(s)};
  }
}

void BM_PlayerTableEncode(benchmark::State& state) {
  fillTable();
  uint8_t m[kPlayerTableSize];
  for (auto _ : state) {
    EncodePlayerTable(m);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_PlayerTableEncode);

void BM_PlayerTableDecode(benchmark::State& state) {
  fillTable();
  uint8_t m[kPlayerTableSize];
  EncodePlayerTable(m);
  gIsSessionHost = 0;
  gOwnSessionSlot = 2;
  gHostSessionSlot = 0;
  for (auto _ : state) {
    DecodePlayerTable(m);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayerTableDecode);

// The peer: the eleven entries copied whole into a buffer and back, as a memcpy serialisation would.
void BM_PlayerTableMemcpyRoundTrip(benchmark::State& state) {
  fillTable();
  static uint8_t buffer[sizeof gSessionPlayers];
  for (auto _ : state) {
    std::memcpy(buffer, gSessionPlayers, sizeof gSessionPlayers);
    benchmark::ClobberMemory();
    std::memcpy(static_cast<void*>(gSessionPlayers), buffer, sizeof gSessionPlayers);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayerTableMemcpyRoundTrip);

}  // namespace
