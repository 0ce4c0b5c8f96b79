// The replay store's recording and playback without a running race: racer records in their slots,
// the store filled by the recording calls or by hand, the game clock set by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/replay_playback.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"

namespace {

// y is always twice x, so one expected x also gives the expected y.
ReplaySample sample(float time, int32_t x, int32_t a0 = 0) {
  ReplaySample s;
  s.time = time, s.x = x, s.y = 2 * x, s.z = 500;
  s.angles[0] = a0;
  return s;
}

class ReplayPlayback : public ::testing::Test {
 protected:
  // The recording is started to reset the store, then the playback flags are cleared, so a test
  // chooses by its own calls whether it records or plays.
  void SetUp() override {
    if (!gameEventPoolsExist()) {
      ASSERT_TRUE(initGameEventPools());
    }
    resetGameEvents();
    freeReplayMemory();
    ASSERT_TRUE(AllocateReplayMemory(4));
    startReplayRecording();
    gReplayState = 1;
    gReplayPlaying = gReplayRecording = gDemoReplay = gNetworkGame = 0;
    gGameClock = 0.0f;
    gFrameTime = 100.0f;
    gFrameStep = 1.0f / 30.0f;
    gPlayerList = nullptr;
    // Racers are pushed at the head of the list, so counting down from 3 leaves it in slot order
    // 0, 1, 2, 3.
    for (int32_t s = 3; s >= 0; --s) {
      GameObject& r = racers_[s];
      r.slot = static_cast<uint8_t>(s);
      r.kind = kRacerReplay;
      r.instance.state = kInstanceAttached;  // as a race's racers are: their instances move
      r.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
      std::snprintf(r.name, sizeof r.name, "Rider%d", s);
      r.next = gPlayerList;
      gPlayerList = &r;
      gRacersBySlot[s] = &r;
      // Playback ignores racers not marked present. No file is read here to fill the header, so
      // the marks are set by hand.
      gReplayStore.header.players[s].present = 1;
    }
    gMessageLines = MessageLines{};
  }
  void TearDown() override {
    // The header and the racer pointers are global and would carry over into the next test; the
    // racers themselves are members that end with the fixture.
    for (ReplayPlayerRecord& p : gReplayStore.header.players) p = ReplayPlayerRecord{};
    for (GameObject*& r : gRacersBySlot) r = nullptr;
    gPlayerList = nullptr;
    freeReplayMemory();
    resetGameEvents();
    gReplayState = 0;
    gReplayPlaying = gReplayRecording = gDemoReplay = gReplayFinished = 0;
    gGameClock = 0.0f;
    // Checked after each test, so an error raised anywhere during it fails that test; it is then
    // cleared so the next one does not inherit it.
    EXPECT_EQ(gErrorCode, 0);
    qv_ClearError();
  }
  // Writes the track directly, without the recorder's spacing rule. The samples must fit the
  // track's capacity, and StartReplayPlayback should follow before any frame is played.
  void setSamples(int32_t slot, std::vector<ReplaySample> samples) {
    ReplayTrack& t = gReplayStore.racers[slot];
    for (size_t i = 0; i < samples.size(); ++i) t.samples[i] = samples[i];
    t.count = static_cast<int32_t>(samples.size());
  }
  // Playback moves forward through the store, so clocks must not decrease between calls;
  // StartReplayPlayback goes back to the beginning.
  void playAt(float clock) {
    gGameClock = clock;
    playReplayFrame();
  }
  // Joins all message lines, so a text split over several lines can still be found.
  static std::string shownText() {
    std::string all;
    for (const char* line : gMessageLines.lines) all += line;
    return all;
  }
  std::string newestLine() const { return gMessageLines.lines[gMessageLines.newest]; }

  GameObject racers_[4];
};

// From 32000 to -32000 the short way is up by 65536 - 64000 = 1536. Half of it gives 32000 + 768 =
// 32768, three quarters give 33152, and the end, -32000, appears as 33536. Plain interpolation
// would swing the racer through 0, the opposite direction.
TEST_F(ReplayPlayback, PosesAreInterpolatedAcrossTheAngleWrapAndHeldAtTheEnds) {
  setSamples(0, {sample(1.0f, 100, 32000), sample(1.125f, 200, -32000), sample(1.25f, 300, -32000)});
  setSamples(1, {sample(5.0f, 40), sample(6.0f, 80)});  // a late racer
  StartReplayPlayback();
  struct Case {
    float clock;
    int32_t slot;
    float x;
    int32_t yaw;  // the instance's 16-bit angle
  } cases[] = {
      {1.0625f, 0, 150.0f, 32768},  // halfway across the wrap, not through 0
      {1.09375f, 0, 175.0f, 33152},
      {1.09375f, 1, 40.0f, 0},      // stands at its first sample until its time
      {5.5f, 1, 60.0f, 0},
      {9.0f, 0, 300.0f, 33536},     // the last sample after the end
  };
  // The clock 1.09375 is played twice, for slots 0 and 1, so a repeated frame at the same time
  // must leave the poses as they are.
  for (const Case& c : cases) {
    playAt(c.clock);
    const GameObject& r = racers_[c.slot];
    EXPECT_FLOAT_EQ(r.instance.pos.x, c.x) << c.clock << " slot " << c.slot;
    EXPECT_FLOAT_EQ(r.instance.pos.y, 2.0f * c.x) << c.clock;
    EXPECT_EQ(r.instance.pos.angles[0], c.yaw) << c.clock << " slot " << c.slot;
    // The simulation's target follows the replayed pose along with the instance.
    EXPECT_FLOAT_EQ(r.sim.targetPosition.x, c.x);
  }
  EXPECT_EQ(gReplayFinished, 0) << "every sample used in this frame: finished in the next";
  playAt(9.1f);
  EXPECT_EQ(gReplayFinished, 1);
  // The look-ahead does not move the playback: back at 1.0625 from the start, 0.0625 s ahead.
  StartReplayPlayback();
  playAt(1.0f);
  Vector3 at;
  OrientedObject o;
  // 1.0 + 0.0625 is again halfway between the first two samples. The yaw comes in radians here,
  // and half a turn may be +pi or -pi, hence the absolute value.
  ASSERT_TRUE(InterpolateReplaySample(&racers_[0], 0.0625f, &at, &o));
  EXPECT_FLOAT_EQ(at.x, 150.0f);
  EXPECT_NEAR(std::fabs(o.yaw), 3.14159f, 1e-4f);
  EXPECT_EQ(gReplayStore.racers[0].readCount, 0);
  EXPECT_FALSE(InterpolateReplaySample(&racers_[3], 0.0f, &at, &o));  // no samples
  // Samples out of time order (a network racer's) or at one time: the later sample, no division by 0.
  for (float earlier : {2.0f, 2.5f}) {
    // An earlier time of 2.0 equals the later sample's and would make the time span 0; 2.5 would
    // make it negative. Both return the second sample as it is.
    const ReplaySample s = interpolateReplaySamples(sample(earlier, 10), sample(2.0f, 90), 2.2f);
    EXPECT_EQ(s.x, 90) << earlier;
  }
}

TEST_F(ReplayPlayback, RecordingSamplesEveryRacerOnceAnEighthAndAFullBufferEndsThePass) {
  // Three racers in list order 0, 1, 2; racer 1's buffer (the second) is full.
  racers_[2].next = nullptr;
  ReplayTrack& full = gReplayStore.racers[1];
  // Both the count and the write cursor are set, as a buffer filled by recording would have them.
  full.count = full.writeCursor = kReplaySampleCapacity;
  // Positions are cut toward zero, so -12.9 becomes -12 and not -13. The angle 65472 is stored as
  // the signed 16-bit value -64.
  racers_[0].instance.pos.x = -12.9f;
  racers_[0].instance.pos.angles[1] = 65472;
  gGameClock = -6.0f;
  RecordReplayFrame();
  EXPECT_EQ(gReplayStore.racers[0].count, 1);
  EXPECT_EQ(gReplayStore.racers[2].count, 0) << "the pass ended at the full buffer";
  EXPECT_EQ(gReplayStore.racers[0].samples[0].x, -12);
  EXPECT_EQ(gReplayStore.racers[0].samples[0].angles[1], -64);
  // With the buffer emptied, the pass gets past racer 1 and reaches racer 2 again.
  full.count = full.writeCursor = 0;
  // More than an eighth of a second must pass since a racer's own last sample. For racer 0, -5.875
  // is exactly 0.125 after -6 and is skipped, while -5.874 is taken. Racer 2 starts at -5.95, so
  // -5.874 is too soon for it and -5.7 is its second.
  for (float clock : {-5.95f, -5.875f, -5.874f, -5.7f}) {
    gGameClock = clock;
    RecordReplayFrame();
  }
  EXPECT_EQ(gReplayStore.racers[0].count, 3);  // -6, -5.874, -5.7
  EXPECT_EQ(gReplayStore.racers[2].count, 2);  // -5.95, -5.7: from its own first sample on
  EXPECT_FLOAT_EQ(gReplayStore.racers[2].samples[0].time, -5.95f);
  // A network racer is sampled here only on its start run.
  racers_[3].kind = kRacerNetwork;
  racers_[2].next = &racers_[3];
  gGameClock = 0.0f;
  RecordReplayFrame();
  EXPECT_EQ(gReplayStore.racers[3].count, 0);
  // The same network racer is sampled once it is on the scripted path; the clock moves on by 0.2
  // so that the spacing rule cannot be what holds the others back.
  racers_[3].sim.onScriptedPath = 1;
  gGameClock = 0.2f;
  RecordReplayFrame();
  EXPECT_EQ(gReplayStore.racers[3].count, 1);

  EXPECT_TRUE(ReplayHasData());
  gReplayState = 0;
  EXPECT_FALSE(ReplayHasData()) << "nothing to save without a replay state";
}

TEST_F(ReplayPlayback, RiderEventsReachOnlyTheirSlotAtTheirTime) {
  // Recorded: slot 3 at 1.0 s, slot 1 at 2.0 s, slot 3 at 2.5 s; and one before the start.
  gGameClock = 1.0f;
  RecordReplayRiderEvent(&racers_[3], 5, 1);
  gGameClock = 2.0f;
  RecordReplayRiderEvent(&racers_[1], 7, 2);
  gGameClock = 2.5f;
  RecordReplayRiderEvent(&racers_[3], 9, 3);
  // This record is last in the store though its time is the earliest: records keep the order in
  // which they were made, not time order.
  gGameClock = -3.0f;
  RecordReplayRiderEvent(&racers_[2], 1, 0);
  EXPECT_EQ(unpackReplayRiderEvent(gReplayStore.riderEvents.record(3)).timeMs, 0u) << "before the start: at 0";
  StartReplayPlayback();
  int32_t kind = -1, argument = -1, ms = -1;
  gGameClock = 1.5f;
  // The result is -1 when nothing is due for the racer, 0 when an event was delivered and the next
  // record is not due or does not exist, and 1 when the next record is due as well.
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[1], &kind, &argument, &ms), -1) << "slot 1's event is not due";
  // Every slot has its own cursor into the shared list, so stepping over slot 3's record here does
  // not take it away from racer 3 below.
  EXPECT_EQ(gReplayStore.riderCursor[1], 1) << "slot 3's record was stepped over";
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[3], &kind, &argument, &ms), 0);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(argument, 1);
  EXPECT_EQ(ms, 1000);
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[3], &kind, &argument, &ms), -1);
  gGameClock = 3.0f;
  // The record after it, at 2.5 s, belongs to slot 3: the 1 speaks of the next record in the list,
  // whichever slot it is for.
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[1], &kind, &argument, &ms), 1) << "the next record is due too";
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[3], &kind, &argument, &ms), 1);
  EXPECT_EQ(kind, 9);
  // The last record in the list, so the result is 0; its time of -3 s was stored as 0 ms.
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[2], &kind, &argument, &ms), 0);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[2], &kind, &argument, &ms), -1);
  EXPECT_EQ(ReadReplayRiderEvent(&racers_[0], &kind, &argument, &ms), -1);
}

TEST_F(ReplayPlayback, StreamsPlayAtTheirTimesUpToTheirCountsForPresentRacersOnly) {
  setSamples(0, {sample(0.0f, 1)});
  gReplayStore.header.players[2].present = 0;
  // Kind 1 sets the brake and 0 releases it; 3 sets the throttle and 2 releases it. Slot 2 is
  // marked absent and slot 9 does not exist, so their events must be passed over without blocking
  // the later ones.
  const struct {
    float time;
    int32_t slot, kind;
  } flags[] = {{1.0f, 0, 1}, {1.0f, 0, 3}, {2.0f, 2, 1}, {2.0f, 9, 1}, {3.0f, 0, 0}, {4.0f, 0, 2}};
  for (const auto& f : flags) {
    gGameClock = f.time;
    RecordReplayFlagEvent(f.slot, f.kind);
  }
  // Slot 1 goes from 80 to 55. The records for absent slot 2 and nonexistent slot 12 lie between
  // the two, so the second value arrives only if they are skipped.
  for (auto [time, slot, health] : {std::tuple{1.0f, 1, 80}, {2.0f, 2, 10}, {2.0f, 12, 5}, {3.0f, 1, 55}}) {
    gGameClock = time;
    RecordReplayHealth(slot, health);
  }
  gGameClock = 1.5f;
  RecordReplayChat(&racers_[1], "see you at the finish");
  RecordReplayChat(&racers_[2], "not in the replay");
  gGameClock = 2.5f;
  RecordReplayChat(&racers_[3], "second");
  gReplayStore.chat.count = 2;  // the third line lies past the stored count
  for (int k = 0; k < 3; ++k) {
    GameEventNode* n = allocGameEvent();
    initGameEvent(n->event);
    n->event->kind = 9;  // an unknown-to-this-test kind performs nothing harmful here
    n->event->target = 0;
    n->event->raceTime = 1.0f + static_cast<float>(k);
    numberGameEvent(n);
  }
  StartReplayPlayback();
  // Starting playback must switch playing on and recording off, or the frames below would not test
  // the streams.
  ASSERT_EQ(gReplayPlaying, 1);
  ASSERT_EQ(gReplayRecording, 0);
  struct Step {
    float clock;
    uint8_t brake0;
    float throttle0;
    int16_t health1;
    const char* line;
    int32_t eventsPlayed;
  } steps[] = {
      {0.5f, 0, 0.0f, 0, "", 0},
      {1.0f, 1, 1.0f, 80, "", 1},
      {1.6f, 1, 1.0f, 80, "Rider1> see you at the finish", 1},
      {2.2f, 1, 1.0f, 80, "Rider1> see you at the finish", 2},
      {3.0f, 0, 1.0f, 55, "Rider1> see you at the finish", 3},
      {9.0f, 0, 0.0f, 55, "Rider1> see you at the finish", 3},
  };
  // The steps share one playback and build on each other: 2.2 s, for example, has no flag event
  // for slot 0, so the brake set at 1.0 s must still be on.
  for (const Step& s : steps) {
    playAt(s.clock);
    EXPECT_EQ(racers_[0].controls.brake, s.brake0) << s.clock;
    EXPECT_FLOAT_EQ(racers_[0].controls.throttle, s.throttle0) << s.clock;
    EXPECT_EQ(racers_[1].sim.health, s.health1) << s.clock;
    if (s.line[0] == 0) {
      EXPECT_EQ(newestLine(), "") << s.clock;
    } else {
      // rfind at position 0 tests for a prefix, so anything after the expected text in the line
      // does not matter.
      EXPECT_EQ(newestLine().rfind(s.line, 0), 0u) << s.clock << " " << newestLine();
    }
    EXPECT_EQ(gReplayStore.gameEventsPlayed, s.eventsPlayed) << s.clock;
  }
  EXPECT_EQ(racers_[2].controls.brake, 0) << "slot 2 is not in the replay";
  EXPECT_EQ(racers_[2].sim.health, 0);
  // Racer 2's line counts as played although it was not shown, so the cursor moves past it; the
  // third line stays outside the count of 2.
  EXPECT_EQ(gReplayStore.chat.played, 2);
}

TEST_F(ReplayPlayback, TheDemoReplayShowsItsTextsAtTheirTimesOnce) {
  setSamples(0, {sample(0.0f, 1)});
  gDemoReplay = 1;
  StartReplayPlayback();
  // Before the first text's time, so its flag must still be clear; the next frame, 0.6 s later,
  // passes that time.
  playAt(-6.5f);
  EXPECT_EQ(gDemoReplayMessages[0].shown, 0);
  playAt(-5.9f);
  EXPECT_EQ(gDemoReplayMessages[0].shown, 1);
  // The first 20 characters are enough to recognise the text, wherever the rest of it is placed.
  EXPECT_NE(shownText().find(std::string(gDemoReplayMessages[0].text, 20)), std::string::npos) << shownText();
  EXPECT_EQ(gDemoReplayMessages[1].shown, 0);
  // A single late frame must catch up on every remaining text, not just one.
  playAt(200.0f);
  for (const DemoReplayMessage& m : gDemoReplayMessages) EXPECT_EQ(m.shown, 1) << m.text;
  // The lines are emptied so that a text shown a second time would be noticed.
  gMessageLines = MessageLines{};
  playAt(201.0f);
  EXPECT_EQ(shownText(), "") << "shown once";
  // Restarting clears the flags, so a replay watched again shows its texts again.
  StartReplayPlayback();
  for (const DemoReplayMessage& m : gDemoReplayMessages) EXPECT_EQ(m.shown, 0);
}

}  // namespace
