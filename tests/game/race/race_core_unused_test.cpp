// The race core's uncalled routines: the text squeeze and wrap, the gates' stream pairs, the delayed
// resend store and the small racer steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/race/game_event_queue.h"
#include "game/race/race_core_unused.h"
#include "game/race/race_hooks.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"

namespace {

// Calls the routines directly on small hand-made input and checks what they leave behind, without
// starting a race. The text and bit-stream cases work on local buffers alone. The delayed resend
// case also goes through the global race hooks and the event pools, so it installs a counting
// hook, sets the pools up before the first event is stored, and puts both back at the end.
TEST(RaceCoreUnused, SqueezeJoinsLinesShrinksBlanksAndWraps) {
  const struct {
    const char* in;
    int width;
    bool ok;
    const char* out;
  } cases[] = {
      {"one\ntwo  three", 40, true, "one two three"},
      {"aaa bbb ccc ddd", 7, true, "aaa bbb\nccc ddd"},
      {"aaa bbb ccc", 5, true, "aaa\nbbb\nccc"},
      {"abcdefgh ij", 4, false, ""},
      {"\r\n\n", 3, true, " "},
  };
  for (const auto& c : cases) {
    char text[64];
    // The squeeze rewrites the text in place, so each case is copied into a writable buffer first.
    std::strcpy(text, c.in);
    EXPECT_EQ(squeezeText(text, c.width), c.ok) << c.in;
    if (c.ok) {
      EXPECT_STREQ(text, c.out) << c.in;
    } else {
      // "abcdefgh ij" fails because its first word has 8 characters for a width of 4. Its 11
      // characters are replaced by the first 11 of the error message.
      EXPECT_EQ(std::string(text, 11), std::string("Error, foun"));  // over the text's own length only
      EXPECT_EQ(std::strlen(text), 11u);
    }
  }
}

TEST(RaceCoreUnused, GatePairsTravelAsEighteenBitsOffsetBy25000) {
  uint8_t buffer[96] = {};
  BitStream out;
  // 96 bytes are 768 bits, room for 21 pairs of 36 bits.
  BitStreamInit(buffer, sizeof buffer, &out);
  const int32_t coords[2] = {-25000, 100000};  // the smallest and a large value that fit in 18 bits
  BitStreamWrite(18, static_cast<uint32_t>(coords[0] + 25000), &out);
  BitStreamWrite(18, static_cast<uint32_t>(coords[1] + 25000), &out);
  for (int i = 1; i < kStreamHeaderPairs; ++i) {
    BitStreamWrite(18, static_cast<uint32_t>(i + 25000), &out);
    // Pair 15 travels as 25015 and 24985, so swapped coordinates or a lost offset would show in
    // the checks below.
    BitStreamWrite(18, static_cast<uint32_t>(-i + 25000), &out);
  }
  ASSERT_FALSE(out.overrun);
  BitStream in;
  BitStreamInit(buffer, sizeof buffer, &in);
  Vector3 pairs[kStreamHeaderPairs];
  readCheckpointPairs(&in, pairs);
  EXPECT_FALSE(in.overrun);
  EXPECT_FLOAT_EQ(pairs[0].x, -25000.0f);
  EXPECT_FLOAT_EQ(pairs[0].y, 100000.0f);
  EXPECT_FLOAT_EQ(pairs[15].x, 15.0f);
  EXPECT_FLOAT_EQ(pairs[15].y, -15.0f);
  EXPECT_FLOAT_EQ(pairs[15].z, 0.0f);
}

TEST(RaceCoreUnused, DelayedCopiesGoToTheHostAfterOneAndTwoSeconds) {
  int sent = 0;
  // The hook's lambda captures nothing, so it reaches this run's count through a static pointer.
  static int* counter = nullptr;
  counter = &sent;
  gRaceHooks = RaceHooks{};
  gRaceHooks.queueGameEventMessage = [](int32_t peer, const uint8_t*, int32_t) {
    if (peer == -1) ++*counter;
  };
  ASSERT_TRUE(initGameEventPools());
  resetGameEvents();
  DelayedEventStore store;
  GameEvent e;
  e.kind = 3;
  e.raceTime = 10.0f;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(storeDelayedEvent(&store, e));
  EXPECT_FALSE(storeDelayedEvent(&store, e));  // ten places
  // The event's race time is 10, so 10.9 is just short of the first send at 11.
  EXPECT_EQ(sendDelayedEvents(&store, 10.9f), 0);
  EXPECT_EQ(sendDelayedEvents(&store, 11.0f), 10);
  EXPECT_EQ(sendDelayedEvents(&store, 11.5f), 0);
  EXPECT_EQ(sendDelayedEvents(&store, 12.0f), 10);
  EXPECT_EQ(sendDelayedEvents(&store, 20.0f), 0);  // each copy twice, then its place is free
  EXPECT_EQ(sent, 20);
  EXPECT_TRUE(storeDelayedEvent(&store, e));
  clearDelayedEvents(&store);
  // An event of race time 10 would be due at 20, so a result of 0 shows that the clear emptied the
  // store.
  EXPECT_EQ(sendDelayedEvents(&store, 20.0f), 0);
  // The hook counts into a local of this test, so it must not stay installed after the test
  // returns.
  gRaceHooks = RaceHooks{};
  resetGameEvents();
}

TEST(RaceCoreUnused, OutOfViewAndTheRespawnPhaseCountdown) {
  GameObject racer;
  racer.instance.pos.z = 50.0f;
  racer.instance.pos.angles[0] = 100;
  racer.instance.pos.angles[2] = 7;
  takeRacerOutOfView(&racer);
  EXPECT_FLOAT_EQ(racer.instance.pos.z, 10050.0f);
  EXPECT_EQ(racer.instance.pos.angles[0], 0);
  EXPECT_EQ(racer.instance.pos.angles[2], 0);
  // The phase drops by one a call and stays at 0 once there.
  EXPECT_EQ(stepRespawnPhase(3), 2);
  EXPECT_EQ(stepRespawnPhase(0), 0);
}

}  // namespace
