/*
 * Drives the state machine by setting the global game clock by hand and calling Update or
 * SendEvent, then inspects the recorded events. Handling an event is followed by a pass over the
 * timers, but only if the clock differs from its value at the previous pass. Timers that are due
 * send their own events through the same handler. A recording subclass keeps the events in order
 * and lets a test change the machine from within the handler, which is how re-arming and nesting
 * are checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/base/fsm.h"
#include "engine/base/game_clock.h"
#include "tests/doubles/game_doubles.h"

namespace {

struct Seen {
  int16_t event;
  float time;
  FSMPayload payload;
  // The comparison covers all three fields and is exact for the time, which works because the
  // tests use times that floats hold exactly.
  bool operator==(const Seen&) const = default;
};

// A derived machine that records every event and lets a test act inside the handler.
class RecordingFSM : public FSM {
 public:
  // Initialise sends the first event from inside the constructor. That reaches the override below
  // because the call is made in this class's own constructor body, when its members already exist;
  // from the base constructor it would run the base handler.
  RecordingFSM(int16_t timers, FSMPayload initiatePayload) { Initialise(7, timers, initiatePayload); }

  void HandleEvent(int16_t event, float time, FSMPayload payload) override {
    // Recording comes before the callback, so an event sent from within the callback is listed
    // after the one that caused it.
    seen.push_back({event, time, payload});
    if (event == FSM_EVENTINITIATE) state = 0;
    // The callback is still empty while the constructor sends its event, and calling an empty
    // std::function throws.
    if (onEvent) onEvent(*this, event);
  }
  void setState(int16_t s) { state = s; }

  std::vector<Seen> seen;
  std::function<void(RecordingFSM&, int16_t)> onEvent;
};

class FSMTest : public ::testing::Test {
 protected:
  // The clock is a global that outlives each machine, so it is reset on both sides of a test.
  void SetUp() override {
    game_doubles::resetGameDoubles();
    gGameClock = 0.0f;
  }
  void TearDown() override {
    gGameClock = 0.0f;
    game_doubles::resetGameDoubles();
  }
};

TEST_F(FSMTest, InitialisationSendsTheInitiateEvent) {
  gGameClock = 2.5f;
  RecordingFSM fsm(3, 42);
  ASSERT_EQ(fsm.seen.size(), 1u);
  EXPECT_EQ(fsm.seen[0], (Seen{FSM_EVENTINITIATE, 2.5f, 42}));
  EXPECT_EQ(fsm.GetState(), 0);
  EXPECT_EQ(fsm.GetId(), 7);
  EXPECT_EQ(fsm.GetTimerCount(), 3);
  for (int16_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(fsm.IsTimerActive(i));
    EXPECT_EQ(fsm.GetTimerPayload(i), 0);
  }
  // The initiate event's SendEvent examined the timers at 2.5.
  EXPECT_EQ(fsm.GetLastUpdateTime(), 2.5f);
}

TEST_F(FSMTest, BaseHandlerReportsUnhandledEvents) {
  gGameClock = 1.5f;
  // The constructor already sends the initiate event, which is why the trace holds five lines for
  // the four events sent below. The base handler leaves the state at -2.
  FSM base(1, 4, 0);
  EXPECT_EQ(base.GetState(), -2);
  // Timer 3 exists in this machine, but its event, value -5, is traced as unknown.
  for (int16_t event : {FSMTimerEvent(0), FSMTimerEvent(2), FSMTimerEvent(3), int16_t{12}}) base.SendEvent(event, 0);
  EXPECT_EQ(game_doubles::state().debugTraces,
            (std::vector<std::string>{"FSM, Unhandled FSM_EVENTINITIATE event: Time: 1.500000\n",
                                      "FSM, Unhandled FSM_EVENTTIMER0 event: Time: 1.500000\n",
                                      "FSM, Unhandled FSM_EVENTTIMER2 event: Time: 1.500000\n",
                                      "FSM, Unhandled unknown event: Event: -5 Time: 1.500000\n",
                                      "FSM, Unhandled unknown event: Event: 12 Time: 1.500000\n"}));
  EXPECT_EQ(base.GetState(), -2);
}

TEST_F(FSMTest, ATimerInThePastWaitsForTheNextClockValue) {
  gGameClock = 10.0f;
  RecordingFSM fsm(2, 0);
  // Construction already examined the timers at 10.0, so this overdue timer has to wait until the
  // clock moves.
  fsm.SetTimerAt(5.0f, 99, 1);  // already passed
  EXPECT_TRUE(fsm.IsTimerActive(1));
  fsm.Update();  // same clock as the last examination: nothing
  fsm.SendEvent(3, 0);
  EXPECT_EQ(fsm.seen.size(), 2u);
  gGameClock = 10.5f;
  fsm.Update();
  ASSERT_EQ(fsm.seen.size(), 3u);
  // The event carries the clock at which the timer was noticed, 10.5, and not the 5.0 it was set
  // for. Firing also disarms the timer and clears its payload.
  EXPECT_EQ(fsm.seen[2], (Seen{FSMTimerEvent(1), 10.5f, 99}));
  EXPECT_FALSE(fsm.IsTimerActive(1));
  EXPECT_EQ(fsm.GetTimerPayload(1), 0);
}

TEST_F(FSMTest, TimersAreExaminedOncePerClockValue) {
  RecordingFSM fsm(1, 0);
  gGameClock = 1.0f;
  // SetTimer counts from the current clock, 1.0 + 0.5 = 1.5, whereas SetTimerAt takes the fire
  // time itself.
  fsm.SetTimer(0.5f, 5, 0);
  EXPECT_EQ(fsm.GetTimerFireTime(0), 1.5f);
  gGameClock = 2.0f;
  fsm.SendEvent(1, 0);  // handled, then the timer fires
  // The timer is overdue as soon as it is set, yet the pass at 2.0 is over, so it stays armed
  // through the next event.
  fsm.SetTimerAt(1.0f, 6, 0);
  fsm.SendEvent(2, 0);  // same clock: not examined again
  ASSERT_EQ(fsm.seen.size(), 4u);
  EXPECT_EQ(fsm.seen[1].event, 1);
  EXPECT_EQ(fsm.seen[2], (Seen{FSMTimerEvent(0), 2.0f, 5}));
  EXPECT_EQ(fsm.seen[3].event, 2);
  EXPECT_TRUE(fsm.IsTimerActive(0));
}

TEST_F(FSMTest, FiringOrderAndReArmingDuringAPass) {
  RecordingFSM fsm(3, 0);
  gGameClock = 1.0f;
  fsm.SetTimerAt(0.5f, 10, 0);
  fsm.SetTimerAt(0.5f, 11, 1);
  // While handling timer 1, re-arm timer 0 (lower: waits for the next clock value) and timer 2
  // (higher: fires in this pass).
  fsm.onEvent = [](RecordingFSM& m, int16_t event) {
    if (event == FSMTimerEvent(1)) {
      m.SetTimerAt(0.0f, 20, 0);
      // A fire time equal to the clock counts as due, so timer 2 goes off at 1.0 as the pass moves
      // up to it.
      m.SetTimerAt(1.0f, 22, 2);
    }
  };
  fsm.Update();
  std::vector<int16_t> events;
  for (const Seen& s : fsm.seen) events.push_back(s.event);
  EXPECT_EQ(events, (std::vector<int16_t>{FSM_EVENTINITIATE, FSMTimerEvent(0), FSMTimerEvent(1), FSMTimerEvent(2)}));
  EXPECT_EQ(fsm.seen[3].payload, 22);
  EXPECT_TRUE(fsm.IsTimerActive(0));
  fsm.onEvent = nullptr;
  gGameClock = 1.25f;
  fsm.Update();
  // Timer 0 kept its own payload 20 while it waited, because it was not the timer being handled
  // when it was re-armed.
  EXPECT_EQ(fsm.seen.back(), (Seen{FSMTimerEvent(0), 1.25f, 20}));
}

TEST_F(FSMTest, ReArmingTheHandledTimerKeepsTheTimeButLosesThePayload) {
  RecordingFSM fsm(1, 0);
  fsm.SetTimerAt(0.5f, 1, 0);
  fsm.onEvent = [](RecordingFSM& m, int16_t event) {
    // The handler runs at clock 1.0, so the new fire time is 3.0. The payload 77 never arrives; a
    // handler that re-arms its own timer cannot pass data this way.
    if (event == FSMTimerEvent(0)) m.SetTimer(2.0f, 77, 0);
  };
  gGameClock = 1.0f;
  fsm.Update();
  EXPECT_TRUE(fsm.IsTimerActive(0));
  EXPECT_EQ(fsm.GetTimerFireTime(0), 3.0f);
  EXPECT_EQ(fsm.GetTimerPayload(0), 0);  // cleared after the handler returned
  fsm.onEvent = nullptr;
  gGameClock = 3.0f;
  fsm.Update();
  EXPECT_EQ(fsm.seen.back(), (Seen{FSMTimerEvent(0), 3.0f, 0}));
}

TEST_F(FSMTest, IndicesOutsideTheCountAreRefused) {
  RecordingFSM fsm(2, 0);
  fsm.SetTimerAt(1.0f, 5, 1);
  // Index 2 is the first one outside a count of two; the negative ones check the lower end.
  // Setters ignore such indices, queries answer false or 0, and the timer armed at index 1 stays
  // as it was.
  for (int16_t index : {int16_t{2}, int16_t{3}, int16_t{-1}, int16_t{-32768}}) {
    fsm.SetTimer(1.0f, 9, index);
    fsm.SetTimerAt(1.0f, 9, index);
    fsm.KillTimer(index);
    EXPECT_FALSE(fsm.IsTimerActive(index)) << index;
    EXPECT_EQ(fsm.GetTimerPayload(index), 0);
  }
  EXPECT_TRUE(fsm.IsTimerActive(1));
  EXPECT_EQ(fsm.GetTimerPayload(1), 5);
  EXPECT_FALSE(fsm.IsTimerActive(0));
  fsm.KillTimer(1);
  EXPECT_FALSE(fsm.IsTimerActive(1));
  EXPECT_EQ(fsm.GetTimerPayload(1), 0);
}

TEST_F(FSMTest, NoTimersNeverRecordsTheClock) {
  gGameClock = 4.0f;
  RecordingFSM fsm(0, 0);
  // Without timers no pass takes place, so the last update time keeps its starting value -1.
  EXPECT_EQ(fsm.GetLastUpdateTime(), -1.0f);
  fsm.SendEvent(1, 0);
  fsm.SendEvent(2, 0);
  EXPECT_EQ(fsm.GetLastUpdateTime(), -1.0f);
  EXPECT_FALSE(fsm.IsTimerActive(0));
  fsm.SetTimer(1.0f, 1, 0);  // nothing to arm
  EXPECT_EQ(fsm.seen.size(), 3u);
}

TEST_F(FSMTest, TheClockMayRunBackwards) {
  gGameClock = 50.0f;
  RecordingFSM fsm(1, 0);
  fsm.SetTimer(1.0f, 3, 0);  // fires at 51
  // The clock differs from the last pass, so the timers are examined, but -3 has not reached 51.
  // The timer keeps its absolute fire time and is neither lost nor fired early.
  gGameClock = -3.0f;        // a new start sets the clock below 0
  fsm.Update();
  EXPECT_TRUE(fsm.IsTimerActive(0));
  gGameClock = 50.5f;
  fsm.Update();
  EXPECT_TRUE(fsm.IsTimerActive(0));
  gGameClock = 51.0f;
  fsm.Update();
  EXPECT_FALSE(fsm.IsTimerActive(0));
  EXPECT_EQ(fsm.seen.back(), (Seen{FSMTimerEvent(0), 51.0f, 3}));
}

TEST_F(FSMTest, HandlersMayNestEventsAndChangeTheState) {
  RecordingFSM fsm(1, 0);
  fsm.onEvent = [](RecordingFSM& m, int16_t event) {
    if (event == 1) {
      m.setState(5);
      // The nested event is handled in full before the outer call returns. The recursion ends
      // there because the callback reacts to event 1 only.
      m.SendEvent(2, 8);
    }
  };
  gGameClock = 1.0f;
  fsm.SendEvent(1, 0);
  EXPECT_EQ(fsm.GetState(), 5);
  ASSERT_EQ(fsm.seen.size(), 3u);
  EXPECT_EQ(fsm.seen[2], (Seen{2, 1.0f, 8}));
}

}  // namespace
