// The network branches of the race start and the race frame through a scripted double of the
// session's calls: the host's wait for silent racers and its start, the removal of racers that never
// reported ready, and a client's wait for the host's start time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_frame.h"
#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/shell/frame_clock.h"

namespace {

// The session as the double plays it: four slots in use, this machine on slot 0.
struct Session {
  // The defaults describe a LAN host whose four racers are ready, so a test sets just the fields
  // in which its case differs.
  bool host = true;
  bool internet = false;
  bool ready[kSessionSlotCount] = {true, true, true, true};
  int32_t state[kSessionSlotCount] = {};
  int validations = 0;
  std::vector<float> startTimesSent;
  std::vector<int32_t> joinFailures;
  // While this is false the double's hasRaceStartTime answers false, which keeps a client waiting.
  bool startArrived = false;
  float startTime = 0.0f;
};
// The hook lambdas capture nothing, so the state they share with the tests has to live at
// namespace scope.
Session gSession;

// The events the host performed, oldest first.
std::vector<GameEvent> performedEvents() {
  std::vector<GameEvent> out;
  // The performed list runs newest first, so inserting each event at the front restores the order
  // of performance. The events are copied, which lets a test reset the queue without losing them.
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) out.insert(out.begin(), *n->event);
  return out;
}

// Puts four racers in slots 0 to 3 into a network race that has loaded but not started, with the
// local racer in slot 0.
class NetworkStart : public ::testing::Test {
 protected:
  void SetUp() override {
    gSession = Session{};
    gRaceHooks = RaceHooks{};
    // The hooks read gSession when called, so a test can change the session after SetUp and the
    // next call sees it.
    gRaceHooks.isHost = [] { return gSession.host; };
    gRaceHooks.internetGame = [] { return gSession.internet; };
    gRaceHooks.localSessionSlot = [] { return 0; };
    gRaceHooks.slotInUse = [](int32_t slot) { return slot < 4; };
    gRaceHooks.playerReady = [](int32_t slot) { return gSession.ready[slot]; };
    gRaceHooks.playerSessionState = [](int32_t slot) { return gSession.state[slot]; };
    gRaceHooks.validateSessionUsers = [] { ++gSession.validations; };
    gRaceHooks.sendRaceStartTime = [](float t) { gSession.startTimesSent.push_back(t); };
    gRaceHooks.showJoinFailure = [](int32_t reason) { gSession.joinFailures.push_back(reason); };
    gRaceHooks.hasRaceStartTime = [](float* t) {
      *t = gSession.startTime;
      return gSession.startArrived;
    };
    gNetworkGame = 1;
    gPlayerList = nullptr;
    for (int i = 3; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      // A nonzero count marks the racer as reporting; the silent racer's test sets it back to 0.
      racers[i].net.statesReceived = 3;
      insertRacer(&gPlayerList, &racers[i]);
    }
    gLocalPlayer = &racers[0];
    indexRacersBySlot();
    gRace = RaceContext{};
    gRace.preStart = 1;
    // Loading at time 0 makes each frame time passed to waitAt equal to the seconds waited since
    // loading.
    gRace.raceLoadedTime = 0.0f;
    // A value far from the expected results, so a start time that was not replaced fails the
    // checks on 99.5 and 42.
    gRace.raceStartTime = 1200.0f;
    initGameEventPools();
    resetGameEvents();
  }
  void TearDown() override {
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    // The racers are members of the fixture and end with it, so the globals must not keep pointers
    // to them.
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
  }
  // Runs the start synchronisation at each time of the list.
  void waitAt(std::initializer_list<float> times) {
    // The race state carries over from one time to the next, so a start scheduled at one time
    // takes effect at a later one.
    for (float t : times) {
      gFrameTime = t;
      waitForNetworkStart();
    }
  }
  GameObject racers[4];
};

TEST_F(NetworkStart, HostWaitsNinetySecondsForASilentRacerThenStartsWithoutIt) {
  racers[2].net.statesReceived = 0;
  waitAt({1.0f, 5.0f, 30.0f, 89.9f});
  // The value -1000 stands for no start scheduled yet.
  EXPECT_EQ(gRace.scheduledStart, -1000.0f);
  waitAt({90.0f});
  // The wait runs out at 90 and the start is scheduled 2 seconds later, at 92.
  EXPECT_FLOAT_EQ(gRace.scheduledStart, 92.0f);
  EXPECT_EQ(gRace.preStart, 1);
  waitAt({91.0f});
  EXPECT_EQ(gRace.preStart, 1);
  EXPECT_EQ(performedEvents().size(), 0u);
  waitAt({92.0f});
  EXPECT_EQ(gRace.preStart, 0);
  // The race starts 7.5 seconds after the scheduled moment: 92 + 7.5 = 99.5. The game clock
  // therefore reads 92 - 99.5 = -7.5.
  EXPECT_FLOAT_EQ(gRace.raceStartTime, 99.5f);
  EXPECT_FLOAT_EQ(gGameClock, -7.5f);
  ASSERT_EQ(performedEvents().size(), 1u);
  EXPECT_EQ(performedEvents()[0].kind, 4);
  EXPECT_EQ(performedEvents()[0].reason, 1);
  EXPECT_EQ(performedEvents()[0].source, 0);
  EXPECT_EQ(performedEvents()[0].target, 2);
  EXPECT_EQ(gSession.startTimesSent, std::vector<float>{99.5f});
}

TEST_F(NetworkStart, HostWithEveryRacerReportingStartsSevenSecondsAfterLoading) {
  waitAt({4.9f});
  EXPECT_EQ(gRace.scheduledStart, -1000.0f);
  // With every racer reporting, the start is scheduled at 5.0 and falls due 2 seconds later, so
  // 6.9 is still too early.
  waitAt({5.0f, 6.9f});
  EXPECT_EQ(gRace.preStart, 1);
  waitAt({7.0f});
  EXPECT_EQ(gRace.preStart, 0);
  EXPECT_EQ(performedEvents().size(), 0u);
}

TEST_F(NetworkStart, HostRemovesRacersNotReadyAndAsksTheServiceOnlyOnline) {
  gSession.ready[1] = false;       // never reported ready
  gSession.state[2] = 2;           // left the race's session state
  racers[3].validationError = 7;   // refused by the online service
  removeRacersNotReady();
  EXPECT_EQ(gSession.validations, 0);  // a LAN game asks no service
  ASSERT_EQ(performedEvents().size(), 3u);
  // Pairs of target slot and reason: a racer not ready gives reason 1, a changed session state or
  // a validation error gives 2.
  const int32_t expected[3][2] = {{1, 1}, {2, 2}, {3, 2}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(performedEvents()[i].kind, 4);
    EXPECT_EQ(performedEvents()[i].target, expected[i][0]);
    EXPECT_EQ(performedEvents()[i].reason, expected[i][1]);
    EXPECT_EQ(performedEvents()[i].source, 0);
  }
  // Emptying the queue first makes the later count of 3 belong to the second call alone.
  resetGameEvents();
  gSession.internet = true;
  removeRacersNotReady();
  EXPECT_EQ(gSession.validations, 1);
  EXPECT_EQ(performedEvents().size(), 3u);
}

TEST_F(NetworkStart, ClientGivesUpAfterItsWaitUnlessTheStartArrives) {
  gSession.host = false;
  struct Case {
    bool synchronised;
    float lastWait;
  };
  // The last wait is inclusive: at exactly 100 seconds (180 with a synchronised clock) the client
  // still waits, and 0.1 later it reports one join failure.
  for (const Case& c : {Case{false, 100.0f}, Case{true, 180.0f}}) {
    gRace.preStart = 1;
    gRace.clockSynchronised = c.synchronised ? 1 : 0;
    gSession.joinFailures.clear();
    waitAt({10.0f, c.lastWait - 0.1f, c.lastWait});
    EXPECT_TRUE(gSession.joinFailures.empty()) << c.lastWait;
    EXPECT_EQ(gRace.preStart, 1);
    waitAt({c.lastWait + 0.1f});
    EXPECT_EQ(gSession.joinFailures, std::vector<int32_t>{1}) << c.lastWait;
  }
  gRace.preStart = 1;
  gSession.joinFailures.clear();
  gSession.startArrived = true;
  gSession.startTime = 42.0f;
  waitAt({20.0f});
  EXPECT_EQ(gRace.preStart, 0);
  EXPECT_FLOAT_EQ(gRace.raceStartTime, 42.0f);
  EXPECT_TRUE(gSession.joinFailures.empty());
}

// Each entry starts with the control's number, or with "clear" and that number, so one list checks
// both the text and the order of the calls.
std::vector<std::string> gStartHostLines;

TEST_F(NetworkStart, HostWindowListsRacersInRaceOrderAndLeavesWhenEmpty) {
  gStartHostLines.clear();
  gRaceHooks.clearHostList = [](int32_t control) { gStartHostLines.push_back("clear " + std::to_string(control)); };
  gRaceHooks.addHostListLine = [](int32_t control, const char* text) {
    gStartHostLines.push_back(std::to_string(control) + " " + text);
  };
  static int leaves = 0;
  // A static is initialised once per process, so it is set back here in case the test is repeated.
  leaves = 0;
  gRaceHooks.leaveNetworkSession = [] { ++leaves; };
  const char* names[4] = {"Ann", "Bo", "Cy", "Di"};
  for (int i = 0; i < 4; ++i) std::strcpy(racers[i].name, names[i]);
  buildRaceOrderList();
  updateHostPlayerList();
  EXPECT_EQ(gStartHostLines, (std::vector<std::string>{"clear 120", "120 Ann", "120 Bo", "120 Cy", "120 Di"}));
  EXPECT_EQ(leaves, 0);
  // A racer that left the race keeps its place at the end of the race order, off the list.
  gStartHostLines.clear();
  removeRacer(&gPlayerList, &racers[1]);
  moveRacerToOrderEnd(&racers[1]);
  updateHostPlayerList();
  EXPECT_EQ(gStartHostLines, (std::vector<std::string>{"clear 120", "120 Ann", "120 Cy", "120 Di"}));
  gStartHostLines.clear();
  gPlayerList = nullptr;
  gRaceOrder = nullptr;
  updateHostPlayerList();
  // The list control 120 is still cleared, but the notice goes to control 122.
  EXPECT_EQ(gStartHostLines, (std::vector<std::string>{"clear 120", "122 No Players - Returning to chatroom"}));
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(gRace.hostReturningToChat, 1);
}

}  // namespace
