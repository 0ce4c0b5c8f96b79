// The game event queue through the network seam: the test plays the session (which slots are in use,
// host or client) and hands back what the queue sends.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/game_event_wire.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

struct Sent {
  int32_t peer;
  std::vector<uint8_t> message;
};
struct Net {
  bool host = false;
  int32_t slotsInUse = 3;  // slots 0 .. n-1; this machine on slot 0
  std::vector<Sent> sent;
  std::vector<int32_t> acks;
  std::vector<int32_t> joinFailures;
};
Net gNet;
// What the handlers were asked to perform: the test puts a recorder in every row's perform column.
std::vector<GameEvent> gPerformed;
void recordPerformed(GameEvent* e) { gPerformed.push_back(*e); }

class EventQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    gNet = Net{};
    gRaceHooks = RaceHooks{};
    gRaceHooks.isHost = [] { return gNet.host; };
    gRaceHooks.localSessionSlot = [] { return 0; };
    gRaceHooks.slotInUse = [](int32_t s) { return s < gNet.slotsInUse; };
    gRaceHooks.queueGameEventMessage = [](int32_t peer, const uint8_t* m, int32_t n) {
      gNet.sent.push_back(Sent{peer, std::vector<uint8_t>(m, m + n)});
    };
    gRaceHooks.sendGameEventAck = [](int32_t s) { gNet.acks.push_back(s); };
    gRaceHooks.showJoinFailure = [](int32_t r) { gNet.joinFailures.push_back(r); };
    gNetworkGame = 1;
    gReplayPlaying = 0;
    gRace = RaceContext{};
    gFrameTime = 100.0f;
    gGameClock = 10.0f;
    gPlayerList = nullptr;
    for (int i = 3; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      racers[i].kind = i == 0 ? kRacerLocal : kRacerNetwork;
      racers[i].net.lastStateTime = gFrameTime;
      insertRacer(&gPlayerList, &racers[i]);
    }
    gLocalPlayer = &racers[0];
    indexRacersBySlot();
    ASSERT_TRUE(initGameEventPools());
    resetGameEvents();
    gPerformed.clear();
    for (int k = 0; k < 11; ++k) {
      savedRows[k] = gameEventHandlers[k];
      gameEventHandlers[k].perform = recordPerformed;
    }
  }
  void TearDown() override {
    for (int k = 0; k < 11; ++k) gameEventHandlers[k] = savedRows[k];
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
    resetGameEvents();
  }
  // The host's message of an event with that sequence, kind and target.
  static std::vector<uint8_t> fromHost(int32_t sequence, uint8_t kind = 3, uint8_t target = 1) {
    GameEvent e;
    e.sequence = sequence;
    e.kind = kind;
    e.target = target;
    std::vector<uint8_t> m(kLongEventMessageSize);
    m.resize(encodeGameEventMessage(e, false, 8, m.data()));
    return m;
  }
  static void receive(const std::vector<uint8_t>& m) { ASSERT_TRUE(receiveGameEventMessage(m.data(), m.size())); }
  static std::vector<int32_t> performedSequences() {
    std::vector<int32_t> out;
    for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) out.insert(out.begin(), n->event->sequence);
    return out;
  }
  static int32_t sentTo(int32_t peer) {
    int32_t n = 0;
    for (const Sent& s : gNet.sent) n += s.peer == peer ? 1 : 0;
    return n;
  }
  GameObject racers[4];
  GameEventHandlerRow savedRows[11];
};

TEST_F(EventQueue, ClientPerformsInSequenceOrderAndDropsDuplicates) {
  gGameEventQueue.nextSequence = 5;
  receive(fromHost(5));
  receive(fromHost(7));
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{5}));
  EXPECT_TRUE(findPackageInReceivedList(7));
  receive(fromHost(6));
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{5, 6}));
  performAllReceivedEvents();
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(gPerformed.size(), 3u);
  EXPECT_EQ(gGameEventQueue.received.count, 0);
  const int32_t freeBefore = freeGameEventCount();
  receive(fromHost(6));  // already performed
  receive(fromHost(9));
  receive(fromHost(9));  // already parked
  EXPECT_EQ(gNet.acks, (std::vector<int32_t>{5, 7, 6, 6, 9, 9}));
  EXPECT_EQ(gPerformed.size(), 3u);
  EXPECT_EQ(freeGameEventCount(), freeBefore - 1);  // only 9 is kept, parked
}

TEST_F(EventQueue, ReversedArrivalNeedsSeveralWalks) {
  for (int32_t s = 6; s >= 1; --s) receive(fromHost(s));
  receive(fromHost(0));
  performAllReceivedEvents();
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(gGameEventQueue.nextSequence, 7);
}

TEST_F(EventQueue, BadKindsAndTargetsAreRefusedOnTheHostAndSkippedInOrderOnAClient) {
  // Client: the host's events 0 (kind 11), 1 (target 8), 2 numbered, acknowledged, only 2 performed.
  receive(fromHost(1, 3, 8));
  receive(fromHost(0, 11, 1));
  receive(fromHost(2, 3, 1));
  performAllReceivedEvents();
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(gPerformed.size(), 1u);
  EXPECT_EQ(gPerformed[0].target, 1);
  EXPECT_EQ(gPerformed[0].kind, 3);
  EXPECT_EQ(gNet.acks.size(), 3u);
  // Host: a client's and its own bad events are refused; a good one goes on.
  resetGameEvents();
  gPerformed.clear();
  gNet.host = true;
  GameEvent bad;
  bad.kind = 11;
  bad.target = 1;
  uint8_t m[kLongEventMessageSize];
  receiveGameEventMessage(m, encodeGameEventMessage(bad, true, 1, m));
  bad.kind = 4;
  bad.target = 9;
  receiveGameEventMessage(m, encodeGameEventMessage(bad, true, 1, m));
  postGameEvent(12, 0, 0, 1, nullptr, 0.0f);
  postGameEvent(3, 0, 255, 1, nullptr, 0.0f);  // 255 is a fine source
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{0}));
  EXPECT_EQ(freeGameEventCount(), kGameEventPoolSize - 1);
}

// A dedicated host has no racer: it announces the race's limits (kind 10, which names no racer) from its
// own slot 8. Performed on the host and on a client; any other kind with that target stays refused.
TEST_F(EventQueue, ADedicatedHostsRaceLimitsFromItsOwnSlotArePerformed) {
  gNet.host = true;
  postGameEvent(10, 1, 8, 8, nullptr, 0.0f);
  postGameEvent(6, 0, 8, 8, nullptr, 0.0f);
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{0}));
  ASSERT_EQ(gPerformed.size(), 1u);
  EXPECT_EQ(gPerformed[0].kind, 10);
  resetGameEvents();
  gPerformed.clear();
  gNet.host = false;
  receive(fromHost(0, 10, 8));
  ASSERT_EQ(gPerformed.size(), 1u);
  EXPECT_EQ(gPerformed[0].target, 8);
}

TEST_F(EventQueue, HostChecksNumbersBroadcastsAndResendsUntilAcknowledged) {
  gNet.host = true;
  racers[2].nextGate = 4;
  GameEvent gate;
  gate.kind = 6;
  gate.target = 2;
  gate.value1 = 3000;  // arrives as 2999: gate 3, a late duplicate
  uint8_t m[kLongEventMessageSize];
  receiveGameEventMessage(m, encodeGameEventMessage(gate, true, 2, m));
  EXPECT_TRUE(performedSequences().empty());
  gate.value1 = 4000;
  receiveGameEventMessage(m, encodeGameEventMessage(gate, true, 2, m));
  EXPECT_EQ(performedSequences(), (std::vector<int32_t>{0}));
  EXPECT_EQ(sentTo(-2), 1);  // to all
  EXPECT_EQ(gGameEventQueue.resend[1].count, 1);
  EXPECT_EQ(gGameEventQueue.resend[2].count, 1);
  EXPECT_EQ(gGameEventQueue.resend[0].count, 0);  // not to itself
  // Resent every 0.25 s to each peer that has not acknowledged.
  acknowledgeGameEvent(2, 0);
  EXPECT_EQ(gGameEventQueue.resend[2].count, 0);
  for (int i = 1; i <= 20; ++i) {
    gFrameTime = 100.0f + 0.05f * static_cast<float>(i);
    resendGameEvents();
  }
  EXPECT_EQ(sentTo(1), 3);  // at 100.3, 100.6, 100.9 (each more than 0.25 s after the last)
  EXPECT_EQ(sentTo(2), 0);
  // One acknowledgement removes one entry.
  postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(gGameEventQueue.resend[1].count, 2);
  acknowledgeGameEvent(1, 1);
  EXPECT_EQ(gGameEventQueue.resend[1].count, 1);
  EXPECT_EQ(gGameEventQueue.resend[1].head->node->event->sequence, 0);
}

TEST_F(EventQueue, HostGivesUpAPeerSixtySecondsAfterTheFirstSendButNotBeforeTheStart) {
  gNet.host = true;
  postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
  acknowledgeGameEvent(2, 0);
  gFrameTime = 159.9f;
  resendGameEvents();  // not yet 60 s
  gRace.preStart = 1;
  gFrameTime = 160.5f;
  resendGameEvents();  // still in the pre-start phase
  EXPECT_EQ(performedSequences().size(), 1u);
  gRace.preStart = 0;
  gFrameTime = 160.8f;
  resendGameEvents();
  ASSERT_EQ(gPerformed.size(), 2u);
  const GameEvent& removal = gPerformed[1];
  EXPECT_EQ(removal.kind, 4);
  EXPECT_EQ(removal.source, 0);
  EXPECT_EQ(removal.target, 1);
  EXPECT_EQ(removal.reason, 1);
  gFrameTime = 170.0f;
  resendGameEvents();  // given up once
  EXPECT_EQ(sentTo(1), 3);  // resent at 159.9 and 160.5, and the removal itself resent at 170
  EXPECT_EQ(gPerformed.size(), 2u);
}

TEST_F(EventQueue, ClientSendsToTheHostAndKeepsAtMostFortyInItsHistory) {
  for (int i = 0; i < 41; ++i) postGameEvent(3, i % 256, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(gGameEventQueue.history.count, 31);
  for (int i = 0; i < 100; ++i) {
    postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
    ASSERT_LE(gGameEventQueue.history.count, kSentHistoryLimit);
  }
  EXPECT_EQ(sentTo(-1), 141);
  EXPECT_TRUE(gPerformed.empty());  // only what the host sends back is performed
  EXPECT_EQ(freeGameEventCount(), kGameEventPoolSize - gGameEventQueue.history.count);
  EXPECT_NE(findInSentHistory(3, 1, 0, 0), nullptr);
  EXPECT_EQ(findInSentHistory(5, 1, 0, 0), nullptr);
}

TEST_F(EventQueue, PostsThatDoNothing) {
  gNetworkGame = 0;
  gReplayPlaying = 1;
  postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
  gReplayPlaying = 0;
  gRace.raceOver = 1;
  postGameEvent(6, 0, 0, 1, nullptr, 0.0f);
  postGameEvent(8, 0, 0, 1, nullptr, 0.0f);
  EXPECT_TRUE(gPerformed.empty());
  EXPECT_EQ(freeGameEventCount(), kGameEventPoolSize);
  postGameEvent(4, 0, 0, 1, nullptr, 0.0f);  // other kinds still count after the race is over
  ASSERT_EQ(gPerformed.size(), 1u);
  EXPECT_EQ(gPerformed[0].raceTime, 10.0f);  // the race clock
  // An exhausted pool drops posts.
  std::vector<GameEventNode*> taken;
  while (GameEventNode* n = allocGameEvent()) taken.push_back(n);
  postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(gPerformed.size(), 1u);
  for (GameEventNode* n : taken) freeGameEvent(n);
  EXPECT_EQ(freeGameEventCount(), kGameEventPoolSize - 1);
}

TEST_F(EventQueue, AStuntContestAtItsLimitFreesGatesAndScoresByTheRacesOwnStyle) {
  // The race's style is what set-up left in gRaceStyle; the parameters' copy may say otherwise.
  const struct {
    int16_t raceStyle;
    int16_t paramsStyle;
    bool limitReached;
    bool performed;
  } cases[] = {
      {1, 1, true, false}, {1, 0, true, false}, {0, 1, true, true},
      {1, 1, false, true}, {0, 0, true, true},
  };
  gNetworkGame = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.raceStyle << " parameters' style " << c.paramsStyle
                                    << (c.limitReached ? " at the limit" : ""));
    resetRaceLimitState();
    gRaceLimits.scoreLimitReached = c.limitReached ? 1 : 0;
    gRaceStyle = c.raceStyle;
    gCurrentRaceParams.raceStyle = c.paramsStyle;
    for (uint8_t kind : {6, 8}) {
      gPerformed.clear();
      postGameEvent(kind, 0, 0, 1, nullptr, 0.0f);
      EXPECT_EQ(gPerformed.size(), c.performed ? 1u : 0u) << "kind " << int(kind);
    }
  }
  resetRaceLimitState();
  gRaceStyle = 0;
  gCurrentRaceParams = RaceParams{};
}

TEST_F(EventQueue, RacerTimeOuts) {
  gNet.host = true;
  racers[2].net.lastStateTime = 97.9f;
  gFrameTime = 100.0f;
  checkRacerTimeouts();
  EXPECT_EQ(racers[2].net.silent, 1);
  EXPECT_EQ(racers[1].net.silent, 0);
  racers[2].net.lastStateTime = 99.5f;
  checkRacerTimeouts();
  EXPECT_EQ(racers[2].net.silent, 0);
  gFrameTime = 160.0f;  // 60 s for racers 1 and 3, 60.5 s for racer 2
  checkRacerTimeouts();
  ASSERT_EQ(gPerformed.size(), 1u);
  EXPECT_EQ(gPerformed[0].target, 2);
  gFrameTime = 161.0f;
  checkRacerTimeouts();
  checkRacerTimeouts();
  ASSERT_EQ(gPerformed.size(), 3u);  // racers 1, 2 and 3 are network racers
  for (const GameEvent& e : gPerformed) {
    EXPECT_EQ(e.kind, 4);
    EXPECT_EQ(e.reason, 1);
    EXPECT_EQ(e.source, 0);
    EXPECT_NE(e.target, 0);
  }
  // A client unheard from the host for over 60 s removes itself and says so.
  resetGameEvents();
  gPerformed.clear();
  gNet.host = false;
  racers[0].net.lastStateTime = 100.0f;
  gFrameTime = 160.5f;
  checkRacerTimeouts();
  EXPECT_EQ(gNet.joinFailures, (std::vector<int32_t>{1}));
  EXPECT_EQ(sentTo(-1), 1);
}

}  // namespace
