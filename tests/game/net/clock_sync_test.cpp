// The clocks of a session on the manual clock with scripted peers: the time stamps, the host's answers
// to time-sync requests, the client's ten-sample offset and ping, the answers it refuses, the blocking
// synchronisation against a scripted host, the race start time and the match-over notice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/base/byte_order.h"
#include "game/net/clock_sync.h"
#include "game/net/clock_sync_state.h"
#include "game/net/race_start_handshake.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"
#include "tests/game/net/join_test_support.h"
#include "tests/game/net/session_harness.h"

namespace {

std::function<void()> gTick;

float stampOf(const uint8_t* p) {
  float t = 0.0f;
  UnpackTimeStamp(&t, p);
  return t;
}

class ClockSyncTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    gRace = RaceContext{};
    gRaceRunning = 0;
    gNetworkGame = 1;
    gHostClockOffset = 0.0f;
    gTimeSyncSampleCount = 0;
    gClockSyncing = 0;
    gRaceStartTimeReceived = 0;
    gAverageRoundTrip = 0.0f;
    gChatRoomEntryTime = 0.0f;
    gPlayerTableChanged = 0;
    gQuitGame = 0;
    gRaceHooks = RaceHooks{};
    gRaceHooks.osTick = [] {
      if (gTick) gTick();
      return true;
    };
    installClockSyncHooks();
  }
  void TearDown() override {
    gTick = nullptr;
    gRaceHooks = RaceHooks{};
    gRace = RaceContext{};
    gNetworkGame = 0;
    gHostClockOffset = 0.0f;
    gQuitGame = 0;
    SessionTest::TearDown();
  }
  SessionPeer& host() { return *peers_[0]; }
  // The host's answer to `request`, stamped with `hostTime`.
  static Bytes answerTo(const Bytes& request, float hostTime, uint8_t sequence = 1) {
    Bytes a = buildFrame(kMsgTimeSyncAnswer, 0, sequence, 1);
    std::memcpy(a.data() + 8, request.data() + 8, 20);
    PackTimeStamp(hostTime, a.data() + 23);
    return a;
  }
  // A request sent at `sendAt`, answered by the host at `hostAt` (its clock) and received at `receiveAt`.
  void sample(double sendAt, float hostAt, double receiveAt) {
    setTime(sendAt);
    SendTimeSyncRequest();
    const auto requests = ofType(host().received(), kMsgTimeSyncRequest);
    ASSERT_EQ(requests.size(), 1u);
    setTime(receiveAt);
    host().send(answerTo(requests[0], hostAt));
    pump();
  }
};

TEST(TimeStamp, MillisecondsCutTowardZeroAndNegativeTimesWrap) {
  const struct {
    float seconds;
    uint32_t ms;
    float back;
  } cases[] = {
      {0.0005f, 0, 0.0f},
      {1.5f, 1500, 1.5f},
      {12.3456f, 12345, 12.345f},
      {-1.0f, 4294966296u, 4294966.5f},  // 2^32 - 1000 ms, read back as a large positive time
  };
  for (const auto& c : cases) {
    uint8_t bytes[4] = {};
    PackTimeStamp(c.seconds, bytes);
    EXPECT_EQ(readLe32(bytes), c.ms) << c.seconds;
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(c.ms)) << "least significant byte first";
    EXPECT_FLOAT_EQ(stampOf(bytes), c.back) << c.seconds;
  }
}

TEST_F(ClockSyncTest, TheHostAnswersOnlyTheVerifiedSenderAndNotJustAfterARaceSetUp) {
  hostWith(2, kStateRacing);
  SessionPeer& one = *peers_[0];
  SessionPeer& two = *peers_[1];
  setTime(20.0);
  auto request = [](uint8_t sender, uint8_t named) {
    Bytes r = buildFrame(kMsgTimeSyncRequest, sender, 9, kTargetHost);
    writeLe16(r.data() + 8, 77);
    r[10] = named;
    PackTimeStamp(3.25f, r.data() + 11);
    r[20] = 0x5A;  // carried back unchanged
    return r;
  };
  one.send(request(1, 1));
  pump();
  const auto answers = ofType(one.received(), kMsgTimeSyncAnswer);
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  EXPECT_EQ(a.size(), 28u);
  EXPECT_EQ(readLe16(a.data() + 8), 77);
  EXPECT_EQ(a[10], 1);
  EXPECT_FLOAT_EQ(stampOf(a.data() + 11), 3.25f);
  EXPECT_EQ(a[20], 0x5A);
  EXPECT_FLOAT_EQ(stampOf(a.data() + 23), 20.0f);
  EXPECT_TRUE(two.received().empty());

  // Naming another slot, or claiming another slot's sender byte: no answer to anybody.
  one.send(request(1, 2));
  one.send(request(2, 2));
  pump();
  EXPECT_TRUE(one.received().empty());
  EXPECT_TRUE(two.received().empty());

  // In the first 2 s after a race set-up the host keeps quiet.
  gRaceRunning = 1;
  gRace.raceLoadedTime = 18.5f;
  one.send(request(1, 1));
  pump();
  EXPECT_TRUE(one.received().empty());
  gRace.raceLoadedTime = 17.9f;
  one.send(request(1, 1));
  pump();
  EXPECT_EQ(ofType(one.received(), kMsgTimeSyncAnswer).size(), 1u);
  gRaceRunning = 0;
}

TEST_F(ClockSyncTest, TenAnswersGiveTheOffsetAndPingThenTheCountStartsAgain) {
  clientOf(1, kStateLoading);
  const uint16_t firstNumber = gTimeSyncRequestNumber;
  // The host's clock runs 100 s ahead; each answer leaves the host halfway through its round trip.
  const double trips[10] = {0.030, 0.050, 0.070, 0.040, 0.060, 0.050, 0.050, 0.045, 0.055, 0.050};
  for (int i = 0; i < 10; ++i) {
    const double send = 10.0 + i * 0.5;
    sample(send, static_cast<float>(send + 100.0 + trips[i] / 2), send + trips[i]);
    if (i < 9) {
      EXPECT_EQ(gTimeSyncSampleCount, i + 1);
      EXPECT_EQ(gRace.clockSynchronised, 0);
    }
  }
  EXPECT_EQ(gTimeSyncRequestNumber, firstNumber + 10);
  EXPECT_EQ(gTimeSyncSampleCount, 0);
  EXPECT_EQ(gRace.clockSynchronised, 1);
  EXPECT_EQ(gClockSyncing, 0);
  EXPECT_NEAR(gHostClockOffset, 100.0f, 0.001f);  // stamps are whole milliseconds
  EXPECT_NEAR(gAverageRoundTrip, 0.050f, 0.001f);
  EXPECT_NEAR(gSessionPlayers[1].pingMs, 50, 1);
  EXPECT_EQ(gPlayerTableChanged, 1);
  float hookOffset = gRaceHooks.hostClockOffset();
  EXPECT_EQ(hookOffset, gHostClockOffset);

  // The next ten answers replace the offset; nine of them leave it alone.
  for (int i = 0; i < 10; ++i) {
    const double send = 20.0 + i * 0.5;
    sample(send, static_cast<float>(send + 101.0 + 0.010), send + 0.020);
    if (i == 8) {
      EXPECT_NEAR(gHostClockOffset, 100.0f, 0.001f);
    }
  }
  EXPECT_NEAR(gHostClockOffset, 101.0f, 0.001f);
  EXPECT_NEAR(gSessionPlayers[1].pingMs, 20, 1);
}

TEST_F(ClockSyncTest, AnswersAtUnsuitableTimesOrForOtherSlotsAreNotCounted) {
  clientOf(1, kStateLoading);
  struct Case {
    const char* what;
    std::function<void()> before;
    double trip;
    uint8_t namedSlot;
    bool counted;
  };
  const Case cases[] = {
      {"an ordinary answer", [] {}, 0.1, 1, true},
      {"for another slot", [] {}, 0.1, 2, false},
      {"after a round trip above 2 s", [] {}, 2.1, 1, false},
      {"in the first 5 s of a race set-up", [] { gRace.timeSyncHold = 1; }, 0.1, 1, false},
      {"6.9 s after entering the chat room",
       [] {
         gSessionState = kStateChatRoom;
         gChatRoomEntryTime = gFrameTime - 6.9f;
       },
       0.1, 1, false},
      {"7.1 s after entering the chat room",
       [] {
         gSessionState = kStateChatRoom;
         gChatRoomEntryTime = gFrameTime - 7.1f;
       },
       0.1, 1, true},
  };
  double t = 10.0;
  for (const Case& c : cases) {
    gTimeSyncSampleCount = 3;
    gRace.timeSyncHold = 0;
    gSessionState = kStateLoading;
    setTime(t);
    SendTimeSyncRequest();
    const auto requests = ofType(host().received(), kMsgTimeSyncRequest);
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0][10], 1);
    setTime(t + c.trip);
    c.before();
    Bytes answer = answerTo(requests[0], static_cast<float>(t + 5.0));
    answer[10] = c.namedSlot;
    host().send(answer);
    pump();
    EXPECT_EQ(gTimeSyncSampleCount, c.counted ? 4 : 3) << c.what;
    t += 10.0;
  }
  // An answer to a request stamped before the game's timer restarted (a race set-up after the chat
  // room's requests): its send stamp lies after now, a negative round trip.
  gTimeSyncSampleCount = 3;
  gSessionState = kStateLoading;
  setTime(t);
  SendTimeSyncRequest();
  Bytes stale = answerTo(ofType(host().received(), kMsgTimeSyncRequest)[0], static_cast<float>(t + 5.0));
  PackTimeStamp(static_cast<float>(t + 3.0), stale.data() + 11);
  setTime(t + 0.1);
  host().send(stale);
  pump();
  EXPECT_EQ(gTimeSyncSampleCount, 3);
  t += 10.0;
  // A full table takes nothing more.
  gTimeSyncSampleCount = 10;
  gSessionState = kStateLoading;
  setTime(t);
  SendTimeSyncRequest();
  host().send(answerTo(ofType(host().received(), kMsgTimeSyncRequest)[0], 1.0f));
  pump();
  EXPECT_EQ(gTimeSyncSampleCount, 10);
  EXPECT_EQ(gRace.clockSynchronised, 0);
}

// A host 3.7 s ahead that answers each request it sees at once.
void answerEveryRequest(SessionPeer& host) {
  for (const Bytes& r : ofType(host.received(), kMsgTimeSyncRequest)) {
    Bytes a = buildFrame(kMsgTimeSyncAnswer, 0, 3, r[10]);
    std::memcpy(a.data() + 8, r.data() + 8, 20);
    PackTimeStamp(elapsedSeconds() + 3.7f, a.data() + 23);
    host.send(a);
  }
}

TEST_F(ClockSyncTest, SynchroniseClockWaitsForTenAnswersGivesUpAfterFortySecondsAndStopsOnQuit) {
  clientOf(1, kStateLoading);
  setTime(5.0);
  gTick = [this] { answerEveryRequest(host()); };
  EXPECT_TRUE(SynchroniseClock());
  const double took = platform::clockSeconds() - 5.0;
  EXPECT_GT(took, 4.4);  // ten requests 0.5 s apart
  EXPECT_LT(took, 5.0);
  EXPECT_NEAR(gHostClockOffset, 3.7f, 0.0015f);
  EXPECT_EQ(gRace.clockSynchronised, 1);

  // A silent host.
  gTick = nullptr;
  host().received();
  setTime(20.0);
  EXPECT_FALSE(SynchroniseClock());
  EXPECT_NEAR(platform::clockSeconds() - 20.0, 40.0, 0.01);
  EXPECT_NEAR(static_cast<double>(ofType(host().received(), kMsgTimeSyncRequest).size()), 80.0, 1.0);

  // The window asks the program to quit.
  setTime(100.0);
  gTick = [] {
    if (elapsedSeconds() > 101.0f) gQuitGame = 1;
  };
  EXPECT_FALSE(SynchroniseClock());
  EXPECT_LT(platform::clockSeconds(), 101.01);
}

TEST_F(ClockSyncTest, TheRaceStartTimeArrivesInTheHostsClockAndTheLocalOne) {
  hostWith(2, kStateRacing);
  gSessionPlayers[2].connected = 0;
  gSessionPlayers[2].reserved = 1;  // waits for the race's end
  setTime(10.0);
  gRaceHooks.sendRaceStartTime(61.5f);
  const auto sent = ofType(peers_[0]->received(), kMsgRaceStartTime);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 16u);
  EXPECT_EQ(sent[0][kFrameReliable], 1);
  EXPECT_EQ(sent[0][kReliableTransmissions], 7);
  EXPECT_EQ(readLe16(sent[0].data() + kReliableInterval), 750);
  EXPECT_FLOAT_EQ(stampOf(sent[0].data() + 12), 61.5f);
  EXPECT_TRUE(ofType(peers_[1]->received(), kMsgRaceStartTime).empty());

  // The match-over notice goes to the waiting player only.
  for (int32_t slot = 0; slot < 8; ++slot) gRaceHooks.sendMatchOver(slot);
  EXPECT_TRUE(ofType(peers_[0]->received(), kMsgMatchOver).empty());
  const auto over = ofType(peers_[1]->received(), kMsgMatchOver);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].size(), 14u);
  EXPECT_EQ(over[0][kReliableTransmissions], 5);
  EXPECT_EQ(readLe16(over[0].data() + kReliableInterval), 1000);
  ClearReliableTable();

  // The client's side: host time as sent, local time with the offset taken off.
  CloseSessionSocket();
  peers_.clear();
  ResetSessionPlayerTable();
  ASSERT_TRUE(OpenSessionSocket());
  clientOf(1, kStateRacing);
  gHostClockOffset = 2.5f;
  float start = 0.0f;
  EXPECT_FALSE(gRaceHooks.hasRaceStartTime(&start));
  host().send(sent[0]);
  pump();
  ASSERT_TRUE(gRaceHooks.hasRaceStartTime(&start));
  EXPECT_FLOAT_EQ(gRaceStartHostTime, 61.5f);
  EXPECT_FLOAT_EQ(start, 59.0f);
  EXPECT_EQ(ofType(host().received(), kMsgAck).size(), 1u);

  // A fresh offset after the start moves the local start with it.
  gRace.preStart = 0;
  for (int i = 0; i < 10; ++i) {
    const double send = 20.0 + i * 0.5;
    sample(send, static_cast<float>(send + 3.0 + 0.005), send + 0.010);
  }
  EXPECT_NEAR(gRace.raceStartTime, 58.5f, 0.002f);
}

}  // namespace
