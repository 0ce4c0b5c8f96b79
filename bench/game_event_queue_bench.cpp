// The game event queue's two hot walks.
//
// BM_ClientReceivesReversed1000: a client handed 1000 event messages from the host in reverse order
// (999 first, 0 last), as the network hands them in (receiveGameEventMessage: decode, the duplicate
// search of the parked list, parking), then the ordered walk that performs them all; against
// BM_SequenceArrayReversed1000, the same messages decoded into an array indexed by sequence number and
// performed from nextSequence on while the next slot is filled. One iteration is the whole 1000.
// BM_HostResendWalk800x10: the host's once-a-frame resend walk over 800 unacknowledged entries, 80
// for each of 10 peers, every entry due (each is encoded and queued again); against
// BM_HostResendWalkNoneDue, the same walk when nothing is due yet.
//
// The events are of the spare kind, whose handlers do nothing; they are swapped for empty ones here so
// that both sides of each pair measure the ordering and not what performing records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/game_event_wire.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

constexpr int32_t kEvents = 1000;
constexpr uint8_t kSpareKind = 3;
constexpr int32_t kPeers = 10;
constexpr int32_t kEntriesPerPeer = kResendPoolSize / kPeers;

// The session as the queue sees it: this machine on slot 0, slots 0 to 10 in use.
bool gHost = false;
int64_t gQueuedBytes = 0;
int32_t gPerformed = 0;

void noAnnounce(GameEvent*) {}
void countPerformed(GameEvent*) { ++gPerformed; }

// Empty handlers for the spare kind and the network seam, restored when the benchmark ends.
class QueueSession {
 public:
  explicit QueueSession(bool host) {
    savedHooks_ = gRaceHooks;
    savedRow_ = gameEventHandlers[kSpareKind];
    gameEventHandlers[kSpareKind].announce = noAnnounce;
    gameEventHandlers[kSpareKind].perform = countPerformed;
    gHost = host;
    gRaceHooks = RaceHooks{};
    gRaceHooks.isHost = [] { return gHost; };
    gRaceHooks.localSessionSlot = [] { return 0; };
    gRaceHooks.slotInUse = [](int32_t s) { return s <= kPeers; };
    gRaceHooks.queueGameEventMessage = [](int32_t, const uint8_t*, int32_t n) { gQueuedBytes += n; };
    gNetworkGame = 1;
    gReplayPlaying = 0;
    gRace = RaceContext{};
    gFrameTime = 100.0f;
    gGameClock = 10.0f;
    gPlayerList = nullptr;
    initGameEventPools();
    resetGameEvents();
  }
  ~QueueSession() {
    resetGameEvents();
    gameEventHandlers[kSpareKind] = savedRow_;
    gRaceHooks = savedHooks_;
    gNetworkGame = 0;
    gRace = RaceContext{};
  }

 private:
  RaceHooks savedHooks_;
  GameEventHandlerRow savedRow_;
};

// The host's messages of events 0 to 999, in the order they arrive: 999 first.
std::vector<std::vector<uint8_t>> reversedMessages() {
  std::vector<std::vector<uint8_t>> out;
  for (int32_t s = kEvents - 1; s >= 0; --s) {
    GameEvent e;
    e.sequence = s;
    e.kind = kSpareKind;
    e.target = static_cast<uint8_t>(s % 8);
    std::vector<uint8_t> m(kLongEventMessageSize);
    m.resize(encodeGameEventMessage(e, false, 0, m.data()));
    out.push_back(std::move(m));
  }
  return out;
}

void BM_ClientReceivesReversed1000(benchmark::State& state) {
  QueueSession session(false);
  const auto messages = reversedMessages();
  for (auto _ : state) {
    resetGameEvents();
    gPerformed = 0;
    for (const auto& m : messages) receiveGameEventMessage(m.data(), m.size());
    performAllReceivedEvents();
    if (gPerformed != kEvents || gGameEventQueue.nextSequence != kEvents) state.SkipWithError("not all performed");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ClientReceivesReversed1000)->Unit(benchmark::kMillisecond);

// The peer: an array indexed by sequence number (from the next one to perform), with a filled mark.
struct SequenceArray {
  std::vector<GameEvent> events = std::vector<GameEvent>(kEvents);
  std::vector<uint8_t> filled = std::vector<uint8_t>(kEvents, 0);
  int32_t nextSequence = 0;
  void clear() {
    std::fill(filled.begin(), filled.end(), 0);
    nextSequence = 0;
  }
  void receive(const uint8_t* message, size_t size) {
    GameEvent e;
    if (!decodeGameEventMessage(message, size, &e)) return;
    const int32_t at = e.sequence - nextSequence;
    if (at < 0 || at >= kEvents || filled[static_cast<size_t>(e.sequence)] != 0) return;  // a duplicate
    events[static_cast<size_t>(e.sequence)] = e;
    filled[static_cast<size_t>(e.sequence)] = 1;
    while (nextSequence < kEvents && filled[static_cast<size_t>(nextSequence)] != 0) {
      GameEvent& next = events[static_cast<size_t>(nextSequence)];
      next.stamp = gFrameTime;
      performGameEvent(&next);
      ++nextSequence;
    }
  }
};

void BM_SequenceArrayReversed1000(benchmark::State& state) {
  QueueSession session(false);
  const auto messages = reversedMessages();
  SequenceArray array;
  for (auto _ : state) {
    array.clear();
    gPerformed = 0;
    for (const auto& m : messages) array.receive(m.data(), m.size());
    if (gPerformed != kEvents || array.nextSequence != kEvents) state.SkipWithError("not all performed");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SequenceArrayReversed1000)->Unit(benchmark::kMillisecond);

// The host with 800 unacknowledged events, 80 for each of its 10 peers, first sent at gFrameTime.
void fillResendLists() {
  resetGameEvents();
  for (int32_t i = 0; i < kEntriesPerPeer; ++i) {
    GameEventNode* node = allocGameEvent();
    initGameEvent(node->event);
    node->event->kind = kSpareKind;
    numberGameEvent(node);
    sendGameEventToPeers(node);
  }
}

// Every 0.3 s every entry is due; the entries are sent anew before a minute passes, so no peer is
// given up.
void walkResends(benchmark::State& state, float step) {
  QueueSession session(true);
  fillResendLists();
  if (freeResendNodeCount() != 0) state.SkipWithError("the resend pool is not full");
  int32_t k = 0;
  for (auto _ : state) {
    gFrameTime += step;
    resendGameEvents();
    if (++k == 100) {
      state.PauseTiming();
      gFrameTime = 100.0f;
      fillResendLists();
      k = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kResendPoolSize);
  state.counters["queued_bytes_per_walk"] =
      benchmark::Counter(static_cast<double>(gQueuedBytes) / static_cast<double>(state.iterations()));
  gQueuedBytes = 0;
}

void BM_HostResendWalk800x10(benchmark::State& state) { walkResends(state, 0.3f); }
BENCHMARK(BM_HostResendWalk800x10)->Unit(benchmark::kMicrosecond);

void BM_HostResendWalkNoneDue(benchmark::State& state) { walkResends(state, 0.0f); }
BENCHMARK(BM_HostResendWalkNoneDue)->Unit(benchmark::kMicrosecond);

}  // namespace
