// Rider states on the wire: the packed form bit for bit, the control bits, the history a remote racer
// keeps from the states it receives, the host's relay store and the own state's sends.
#include "game/net/rider_state_wire.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/race/race_state.h"
#include "game/race/replay_store.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/pose_transform.h"
#include "tests/game/net/session_harness.h"

namespace {

std::vector<uint32_t> unpackFields(const uint8_t* packed) {
  static const int16_t widths[] = {18, 18, 17, 10, 10, 10, 1, 1, 1, 1, 1, 1, 7};
  uint8_t copy[kPackedRiderStateSize];
  std::memcpy(copy, packed, sizeof copy);
  BitStream bits;
  BitStreamInit(copy, sizeof copy, &bits);
  std::vector<uint32_t> fields;
  for (int16_t w : widths) {
    uint32_t v = 0;
    BitStreamRead(w, &v, &bits);
    fields.push_back(v);
  }
  return fields;
}

std::vector<uint8_t> hexBytes(const char* hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  return out;
}

RiderStateRecord state(float x, float y, float z, float yaw, float pitch, float roll,
                       std::initializer_list<uint8_t> bits = {}) {
  RiderStateRecord s;
  s.position = Vector3{x, y, z};
  s.angles[0] = yaw;
  s.angles[1] = pitch;
  s.angles[2] = roll;
  int i = 0;
  for (uint8_t b : bits) s.controlBits[i++] = b;
  return s;
}

TEST(RiderStateCodec, GoldenFieldsAndBytes) {
  struct Case {
    RiderStateRecord in;
    std::vector<uint32_t> fields;  // x, y, z, yaw, pitch, roll, six bits, the spare 7 bits
    const char* bytes;
  };
  const Case cases[] = {
      {state(1234.5f, -5000.25f, 150.0f, 1.0f, -0.5f, -2.0f, {1, 0, 0, 1, 0, 0}),
       {21774, 16599, 65444, 670, 348, 184, 1, 0, 0, 1, 0, 0, 0},
       "0e555c0341facf53ae704900"},
      // x -25000 is the field's 0, 300000 clamps, a height of -40001 clamps to 0, 3.14159 is 1017, a
      // pitch of 2.0 and a roll of -4.0 keep the low 10 bits of their out-of-range counts.
      {state(-25000.0f, 300000.0f, -40001.0f, 3.14159f, 2.0f, -4.0f, {0, 1, 1, 0, 1, 1}),
       {0, 262143, 0, 1017, 136, 885, 0, 1, 1, 0, 1, 1, 0},
       "0000fcff0f00207f44eab601"},
  };
  for (const Case& c : cases) {
    uint8_t packed[kPackedRiderStateSize];
    std::memset(packed, 0xAA, sizeof packed);
    EncodeRiderState(c.in, packed);
    EXPECT_EQ(unpackFields(packed), c.fields);
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + sizeof packed), hexBytes(c.bytes));
  }
  // Not-a-number and infinite inputs give zero fields rather than undefined conversions.
  uint8_t packed[kPackedRiderStateSize];
  EncodeRiderState(state(NAN, INFINITY, -INFINITY, NAN, INFINITY, 1e30f), packed);
  const std::vector<uint32_t> fields = unpackFields(packed);
  EXPECT_EQ(fields[0], 0u);
  EXPECT_EQ(fields[1], 262143u);
  EXPECT_EQ(fields[2], 0u);
  EXPECT_EQ(fields[3], 0u);
}

TEST(RiderStateCodec, DecodeIsWithinOneStepOfTheInput) {
  const float xs[] = {-24000.5f, -3.25f, 0.0f, 777.7f, 12345.6f, 290000.0f};
  for (float x : xs) {
    for (float a : {-3.0f, -1.2f, 0.0f, 0.4f, 1.5f, 3.1f}) {
      const RiderStateRecord in = state(x, -x / 20.0f, x / 10.0f, a, a / 2.0f, -a, {1, 1, 0, 0, 1, 0});
      uint8_t packed[kPackedRiderStateSize];
      EncodeRiderState(in, packed);
      RiderStateRecord out;
      DecodeRiderState(&out, packed);
      const float clampedX = std::min(x, 262143.0f / 0.83f - 25000.0f);
      EXPECT_NEAR(out.position.x, clampedX, 1.21f);
      EXPECT_NEAR(out.position.y, -x / 20.0f, 1.21f);
      EXPECT_NEAR(out.position.z, x / 10.0f, 0.62f);
      EXPECT_NEAR(out.angles[0], a, 0.0062f);
      EXPECT_NEAR(out.angles[1], a / 2.0f, 0.0031f);
      EXPECT_NEAR(out.angles[2], -a, 0.0062f);
      EXPECT_EQ(std::vector<uint8_t>(out.controlBits, out.controlBits + 6), (std::vector<uint8_t>{1, 1, 0, 0, 1, 0}));
    }
  }
}

TEST(RiderStateCodec, ControlBitsFromTheAxesAndFromAHeldTrickKey) {
  struct Case {
    int16_t steer, pitch;
    uint8_t trick, trick2;
    std::vector<uint8_t> bits;
  };
  const Case cases[] = {
      {127, 127, 0, 0, {0, 0, 0, 0, 0, 0}}, {106, 127, 0, 0, {1, 0, 0, 0, 0, 0}},
      {107, 147, 0, 0, {0, 0, 0, 0, 0, 0}}, {148, 127, 0, 0, {0, 1, 0, 0, 0, 0}},
      {127, 0, 0, 0, {0, 0, 1, 0, 0, 0}},   {127, 255, 0, 0, {0, 0, 0, 1, 0, 0}},
      // A held trick key: the stunt number (none: -1 + 1 = 0) replaces the axes, bit 5 set.
      {0, 255, 1, 0, {0, 0, 0, 0, 0, 1}},   {255, 0, 0, 1, {0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    GameObject racer;
    racer.controls.steer = c.steer;
    racer.controls.pitch = c.pitch;
    racer.controls.trick = c.trick;
    racer.controls.trick2 = c.trick2;
    uint8_t bits[6];
    riderStateControlBits(racer, bits);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 6), c.bits) << c.steer << " " << c.pitch;
  }
}

TEST(RiderStateCodec, MessageCarriesTheSlotAndTheStamp) {
  uint8_t message[kRiderStateMessageSize];
  buildRiderStateMessage(state(0, 0, 0, 0, 0, 0), 3, 12.5f, message);
  EXPECT_EQ(message[kFrameType], kMsgRiderState);
  EXPECT_EQ(frameLength(message), kRiderStateMessageSize);
  EXPECT_EQ(message[kFrameSender], 3);
  float stamp = 0.0f;
  UnpackTimeStamp(&stamp, message + kRiderStateStampOffset);
  EXPECT_FLOAT_EQ(stamp, 12.5f);
}

// A remote racer in slot 2 and the local one in slot 1, on a client with a zero clock offset.
class ApplyRiderState : public ::testing::Test {
 protected:
  void SetUp() override {
    gIsSessionHost = 0;
    gOwnSessionSlot = 1;
    gHostClockOffset = 0.0f;
    gFrameTime = 100.0f;
    gGameClock = -20.0f;
    remote_.slot = 2;
    remote_.kind = kRacerNetwork;
    local_.slot = 1;
    local_.kind = kRacerLocal;
    remote_.next = &local_;
    gPlayerList = &remote_;
    gLocalPlayer = &local_;
    gRemoteStateReceived = 0;
  }
  void TearDown() override {
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gIsSessionHost = 0;
    gOwnSessionSlot = -1;
    gGameClock = 0.0f;
    gHostClockOffset = 0.0f;
    ResetSessionPlayerTable();
  }

  // A state of slot `slot` stamped `stamp`, arriving at frame time `arrival`.
  void receive(float stamp, float x, float arrival, std::initializer_list<uint8_t> bits = {}, uint8_t slot = 2,
               uint8_t sequence = 0) {
    uint8_t message[kRiderStateMessageSize];
    buildRiderStateMessage(state(x, 100.0f, 50.0f, 0.5f, 0.1f, -0.2f, bits), slot, stamp, message);
    message[kFrameSequence] = sequence;
    gFrameTime = arrival;
    ApplyRemoteRiderState(message, SessionAddress{});
  }

  static float decodedX(float x) {
    uint8_t packed[kPackedRiderStateSize];
    EncodeRiderState(state(x, 0, 0, 0, 0, 0), packed);
    RiderStateRecord out;
    DecodeRiderState(&out, packed);
    return out.position.x;
  }

  GameObject remote_;
  GameObject local_;
};

TEST_F(ApplyRiderState, AnOlderOrRepeatedStateMovesTheControlsButNotTheHistory) {
  receive(1.0f, 500.0f, 1.02f, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(remote_.net.statesReceived, 1);
  EXPECT_EQ(remote_.controls.steer, 0);
  EXPECT_EQ(remote_.controls.pitch, 255);
  EXPECT_EQ(remote_.net.history.controlSource, kControlSourceNetwork);
  const RiderStateHistory before = remote_.net.history;
  for (float stamp : {1.0f, 0.5f}) {
    gRemoteStateReceived = 0;
    receive(stamp, 900.0f, 1.1f, {0, 1, 1, 0, 0, 0});
    EXPECT_EQ(remote_.controls.steer, 255);
    EXPECT_EQ(remote_.controls.pitch, 0);
    EXPECT_EQ(remote_.net.statesReceived, 1);
    EXPECT_FLOAT_EQ(remote_.net.lastStateTime, 1.0f);
    EXPECT_EQ(remote_.net.history.positions[3].x, before.positions[3].x);
    EXPECT_EQ(remote_.net.history.stamps[3], before.stamps[3]);
    EXPECT_EQ(gRemoteStateReceived, 1);
    remote_.controls.steer = 0;
    remote_.controls.pitch = 255;
  }
}

TEST_F(ApplyRiderState, TheLocalRacersEchoOnlyAdvancesItsStateTime) {
  receive(3.0f, 500.0f, 3.0f, {1, 0, 0, 0, 0, 0}, 1);
  EXPECT_FLOAT_EQ(local_.net.lastStateTime, 3.0f);
  EXPECT_EQ(local_.net.statesReceived, 1);
  EXPECT_EQ(local_.controls.steer, 127);
  EXPECT_EQ(local_.net.history.positions[3].x, 0.0f);
  receive(2.0f, 500.0f, 3.0f, {}, 1);
  EXPECT_EQ(local_.net.statesReceived, 1);
  // No racer in the slot: nothing happens.
  receive(4.0f, 500.0f, 4.0f, {}, 5);
  EXPECT_EQ(remote_.net.statesReceived, 0);
}

TEST_F(ApplyRiderState, VelocityAndAccelerationAreDerivedAndCapped) {
  receive(1.0f, 0.0f, 1.0f);
  receive(1.1f, 0.0f, 1.1f);
  EXPECT_EQ(remote_.net.history.velocities[2].x, 0.0f);
  // 600 units in 0.1 s: 6000 units per second, stored as 5277.7778.
  receive(1.2f, 600.0f, 1.2f);
  const RiderStateHistory& h = remote_.net.history;
  EXPECT_NEAR(h.velocities[2].x, 5277.7778f, 0.01f);
  EXPECT_EQ(h.velocities[2].y, 0.0f);
  EXPECT_EQ(h.velocities[1].x, 0.0f);
  // From 0 to 5277.78 units per second in 0.1 s: capped at 2019.2.
  EXPECT_NEAR(h.accelerations[2].x, 2019.2f, 0.01f);
  EXPECT_EQ(h.accelerations[1].x, 0.0f);
  // The snapshots the smoothing reads are the three newest entries.
  EXPECT_EQ(remote_.net.snapshots[2].position.x, h.positions[3].x);
  EXPECT_EQ(remote_.net.snapshots[2].velocity.x, h.velocities[2].x);
  EXPECT_FLOAT_EQ(remote_.net.snapshots[2].sendTime, 1.2f);
  EXPECT_FLOAT_EQ(remote_.net.snapshots[1].sendTime, 1.1f);
  EXPECT_EQ(remote_.net.acceleration.x, h.accelerations[2].x);
  EXPECT_EQ(remote_.net.newSnapshot, 1);
  EXPECT_EQ(h.newSample, 1);
  EXPECT_EQ(h.rawPosition.x, decodedX(600.0f));
  EXPECT_EQ(h.previousRawPosition.x, decodedX(0.0f));
  EXPECT_EQ(h.previousNewestPosition.x, decodedX(0.0f));

  // Stamps travel in milliseconds and read back as floats: 1.201 - 1.2 is a hair under 0.001 s, so
  // the state is too close to the one before: zero velocity and acceleration.
  receive(1.201f, 650.0f, 1.21f);
  EXPECT_EQ(remote_.net.history.tooClose, 1);
  EXPECT_EQ(remote_.net.history.velocities[2].x, 0.0f);
  EXPECT_EQ(remote_.net.history.accelerations[2].x, 0.0f);
  EXPECT_EQ(remote_.net.statesReceived, 4);
}

// A racer put back on the course jumps farther than any sled rides between two states: the racer is shown at
// its new place at rest, all three snapshots there, with no speed towards it that the smoothing would
// carry on (or slide along from the old place).
TEST_F(ApplyRiderState, APutBackRacerStandsAtItsNewPlace) {
  receive(1.0f, 500.0f, 1.0f);
  receive(1.125f, 560.0f, 1.125f);
  receive(1.25f, 620.0f, 1.25f);
  EXPECT_GT(remote_.net.history.velocities[2].x, 400.0f);
  receive(1.375f, 9000.0f, 1.375f);
  const RiderStateHistory& h = remote_.net.history;
  EXPECT_EQ(h.velocities[2].x, 0.0f);
  EXPECT_EQ(h.accelerations[2].x, 0.0f);
  for (const RacerSnapshot& s : remote_.net.snapshots) {
    EXPECT_EQ(s.position.x, decodedX(9000.0f));
    EXPECT_EQ(s.velocity.x, 0.0f);
  }
  EXPECT_EQ(remote_.net.previousAcceleration.x, 0.0f);
  // It sets off again from there as usual.
  receive(1.5f, 9050.0f, 1.5f);
  EXPECT_NEAR(remote_.net.history.velocities[2].x, (decodedX(9050.0f) - decodedX(9000.0f)) / 0.125f, 1.0f);
  EXPECT_EQ(remote_.net.snapshots[1].position.x, decodedX(9000.0f));
  // A put-back a little faster than any sled rides (880 units in 0.125 s) is one too.
  receive(1.625f, 9930.0f, 1.625f);
  EXPECT_EQ(remote_.net.history.velocities[2].x, 0.0f);
}

// The crash bit (bit 4) and the remote rider: it throws a riding rider off, but not in the grace after
// the rider was let ride again (a late crash bit); and only a state without it ends a crash or a
// put-back pause, also one that begins within that grace (a restart soon after a put-back). Let go at
// once, the copy rode on while its owner's sled still stood, and was thrown off when the grace ran out.
TEST_F(ApplyRiderState, OnlyARiderBackInTheSaddleEndsAPutBackPause) {
  FSMRider machine;
  RiderData rider;
  machine.owner = &remote_;
  rider.stateMachine = &machine;
  remote_.rider = &rider;
  gGameClock = 10.0f;
  machine.SendEvent(0, 0);  // riding
  ASSERT_EQ(machine.GetState(), 1);
  receive(1.0f, 500.0f, 1.0f, {0, 0, 0, 0, 1, 0});
  EXPECT_EQ(machine.GetState(), 6) << "a crash bit throws a riding rider off";
  machine.SendEvent(-2, 0);  // put back (no body to place)
  ASSERT_EQ(machine.GetState(), 9);
  receive(1.125f, 500.0f, 1.125f, {0, 0, 0, 0, 1, 0});
  EXPECT_EQ(machine.GetState(), 9) << "the owner's sled still stands put back";
  machine.SendEvent(-3, 0);  // the rider may ride: the grace begins
  ASSERT_EQ(machine.GetState(), 1);
  receive(1.25f, 500.0f, 1.25f, {0, 0, 0, 0, 1, 0});
  EXPECT_EQ(machine.GetState(), 1) << "a late crash bit in the grace";
  machine.SendEvent(-2, 0);  // a restart puts the sled back within the grace
  ASSERT_EQ(machine.GetState(), 9);
  receive(1.375f, 500.0f, 1.375f, {0, 0, 0, 0, 1, 0});
  EXPECT_EQ(machine.GetState(), 9) << "a put-back pause that began in the grace";
  receive(1.5f, 500.0f, 1.5f, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(machine.GetState(), 1) << "the owner's rider rides on";
  remote_.rider = nullptr;
}

TEST_F(ApplyRiderState, AngularRatesAreWrappedAndAveraged) {
  const float yaws[] = {3.0f, -3.0f, -2.9f, -2.8f};
  for (int i = 0; i < 4; ++i) {
    uint8_t message[kRiderStateMessageSize];
    buildRiderStateMessage(state(0, 0, 0, yaws[i], 0, 0), 2, 1.0f + 0.1f * static_cast<float>(i), message);
    gFrameTime = 1.0f + 0.1f * static_cast<float>(i);
    ApplyRemoteRiderState(message, SessionAddress{});
  }
  const RiderStateHistory& h = remote_.net.history;
  // 3.0 to -3.0 is +0.28 rad across the half turn, not -6 rad.
  EXPECT_NEAR(h.angularRates[0].x, 2.83f, 0.1f);
  EXPECT_NEAR(h.angularRates[1].x, 1.0f, 0.1f);
  EXPECT_NEAR(h.angularRates[2].x, (h.angularRates[0].x + h.angularRates[1].x + 1.0f) / 3.0f, 0.1f);
  EXPECT_EQ(h.angularAccelerations[2].x, 0.0f);
}

TEST_F(ApplyRiderState, LagEstimateAndArrivalTimes) {
  gHostClockOffset = 2.0f;
  // Host clock at arrival = 2 + frame time; the first state is 0.03 s late, the next 0.5 s.
  receive(10.0f, 0.0f, 8.03f);
  EXPECT_NEAR(remote_.net.history.arrivals[1], 10.0f, 1e-4f);  // the lag itself taken off
  receive(10.1f, 0.0f, 8.6f);
  EXPECT_NEAR(remote_.net.history.arrivals[1], 10.6f - 0.001f, 1e-4f);  // above 0.07 s: 1 ms
  EXPECT_NEAR(remote_.net.history.arrivals[0], 10.0f, 1e-4f);
  EXPECT_EQ(remote_.net.history.averageLag, -1.0f);
  for (int i = 2; i < 10; ++i) receive(10.0f + 0.1f * static_cast<float>(i), 0.0f, 8.0f + 0.1f * static_cast<float>(i) + 0.02f);
  EXPECT_NEAR(remote_.net.history.averageLag, (0.03f + 0.5f + 8 * 0.02f) / 10.0f, 1e-4f);
  EXPECT_EQ(remote_.net.history.lagCount, 0);
  receive(11.0f, 0.0f, 9.05f);
  EXPECT_NEAR(remote_.net.history.arrivals[1], 11.05f - 0.0001f, 1e-4f);
  // An average above 0.05 s turns the acceleration off.
  EXPECT_GT(remote_.net.history.averageLag, 0.05f);
  EXPECT_EQ(remote_.net.history.accelerations[2].x, 0.0f);
  EXPECT_FLOAT_EQ(remote_.net.effectiveTime, remote_.net.history.arrivals[1]);
}

TEST_F(ApplyRiderState, TheSameStatesGiveTheSameHistoryBitForBit) {
  auto run = [this] {
    remote_.net = RacerNetBlock{};
    std::vector<uint32_t> bits;
    float x = 0.0f;
    for (int i = 0; i < 40; ++i) {
      x += 37.5f + static_cast<float>(i % 7);
      receive(5.0f + 0.125f * static_cast<float>(i), x, 5.03f + 0.125f * static_cast<float>(i) + 0.01f * static_cast<float>(i % 3));
      const RiderStateHistory& h = remote_.net.history;
      for (const Vector3* v : {&h.positions[3], &h.velocities[2], &h.accelerations[2], &h.angularRates[2]}) {
        bits.push_back(std::bit_cast<uint32_t>(v->x));
        bits.push_back(std::bit_cast<uint32_t>(v->y));
        bits.push_back(std::bit_cast<uint32_t>(v->z));
      }
      bits.push_back(std::bit_cast<uint32_t>(h.arrivals[1]));
      bits.push_back(std::bit_cast<uint32_t>(h.averageLag));
    }
    return bits;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(ApplyRiderState, ReplaySamplesFollowTheGameClock) {
  ASSERT_TRUE(AllocateReplayMemory(3));
  ASSERT_TRUE(resetReplayCursors());
  const int32_t before = gReplayStore.racers[2].count;
  gGameClock = -12.0f;
  receive(1.0f, 0.0f, 1.0f);
  EXPECT_EQ(gReplayStore.racers[2].count, before);  // still before -10 s
  gGameClock = 30.0f;
  gHostClockOffset = 0.5f;
  // Stamp 4.0 in the host's clock is 3.5 locally, 0.25 s before this frame.
  uint8_t message[kRiderStateMessageSize];
  buildRiderStateMessage(state(300.0f, 400.0f, 50.0f, 1.0f, 0.0f, -1.0f), 2, 4.0f, message);
  gFrameTime = 3.75f;
  ApplyRemoteRiderState(message, SessionAddress{});
  ASSERT_EQ(gReplayStore.racers[2].count, before + 1);
  const ReplaySample& s = gReplayStore.racers[2].samples[gReplayStore.racers[2].writeCursor - 1];
  EXPECT_FLOAT_EQ(s.time, 29.75f);
  EXPECT_NEAR(static_cast<float>(s.x), 300.0f, 1.5f);
  EXPECT_EQ(remote_.instance.pos.angles[0], static_cast<uint16_t>(static_cast<int32_t>(remote_.net.history.angles[3].x * 32768.0f / 3.14159f)));
  EXPECT_EQ(s.angles[2], static_cast<int16_t>(remote_.instance.pos.angles[2]));
  EXPECT_LT(static_cast<int16_t>(remote_.instance.pos.angles[2]), 0);
  freeReplayMemory();
}

TEST_F(ApplyRiderState, TheHostKeepsTheNewestStateOfEachSlotForTheRelay) {
  gIsSessionHost = 1;
  gOwnSessionSlot = 0;
  struct Case {
    uint8_t stored, incoming;
    bool replaced;
  };
  // Newer: larger, or smaller by more than 200 (the counter wrapped).
  const Case cases[] = {{250, 5, true}, {250, 100, false}, {10, 20, true}, {20, 10, false}, {201, 0, true}, {200, 0, false}};
  for (const Case& c : cases) {
    ResetSessionPlayerTable();
    receive(1.0f, 0.0f, 1.0f, {}, 2, c.stored);
    EXPECT_EQ(gPeerBlocks[2].statePending, 1);
    EXPECT_EQ(gPeerBlocks[2].storedState[kFrameSequence], c.stored);
    receive(0.5f, 0.0f, 1.0f, {}, 2, c.incoming);
    EXPECT_EQ(gPeerBlocks[2].storedState[kFrameSequence], c.replaced ? c.incoming : c.stored)
        << int(c.stored) << " " << int(c.incoming);
  }
}

class OwnRiderState : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    body_.position = Vector3{1000.0f, -2000.0f, 300.0f};
    body_.setAngles(0.3f, 0.1f, -0.2f);
    racer_.body = &body_;
    racer_.controls.steer = 0;
    gLocalPlayer = &racer_;
    gSendInterval = 0.125f;
    gHostClockOffset = 0.0f;
    gRace = RaceContext{};
    ResetRiderStateSendTimes();
  }
  void TearDown() override {
    gLocalPlayer = nullptr;
    gDedicatedHost = 0;
    gRace = RaceContext{};
    SessionTest::TearDown();
  }

  // The rider states in what a peer received: bundles' inner messages and direct ones.
  static std::vector<RiderStateRecord> states(SessionPeer& peer, int* bundles = nullptr) {
    std::vector<RiderStateRecord> out;
    for (const Bytes& d : peer.received()) {
      if (d[kFrameType] == kMsgBundle) {
        if (bundles != nullptr) ++*bundles;
        size_t at = kBundleHeaderSize;
        for (int i = 0; i < d[kFrameSender]; ++i) {
          const uint8_t* inner = d.data() + at;
          if (inner[kFrameType] == kMsgRiderState) {
            RiderStateRecord r;
            DecodeRiderState(&r, inner + kRiderStatePackedOffset);
            out.push_back(r);
          }
          at += frameLength(inner);
        }
      } else if (d[kFrameType] == kMsgRiderState) {
        RiderStateRecord r;
        DecodeRiderState(&r, d.data() + kRiderStatePackedOffset);
        out.push_back(r);
      }
    }
    return out;
  }

  DynamicOrientedPositionObject body_;
  GameObject racer_;
};

TEST_F(OwnRiderState, TheHostSendsItsStateInTheBundleEverySendInterval) {
  hostWith(1, kStateRacing);
  racer_.slot = 0;
  setTime(1.0);
  SendOwnRiderState();
  int bundles = 0;
  std::vector<RiderStateRecord> got = states(*peers_[0], &bundles);
  EXPECT_EQ(bundles, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].position.x, 1000.0f, 1.21f);
  EXPECT_NEAR(got[0].angles[0], 0.3f, 0.0062f);
  EXPECT_EQ(got[0].controlBits[0], 1);
  // The fast tick alone sends nothing from the host; the next send interval does.
  setTime(1.07);
  SendOwnRiderState();
  EXPECT_TRUE(peers_[0]->received().empty());
  setTime(1.13);
  SendOwnRiderState();
  EXPECT_EQ(states(*peers_[0]).size(), 1u);
  // A dedicated host sends zero angles and controls.
  gDedicatedHost = 1;
  setTime(1.3);
  SendOwnRiderState();
  got = states(*peers_[0]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].angles[0], 0.0f, 0.0062f);
  EXPECT_EQ(got[0].controlBits[0], 0);
}

TEST_F(OwnRiderState, FastClientsAlsoSendDirectlyToEachOther) {
  clientOf(1, kStateRacing);
  racer_.slot = 1;
  SessionPeer& fast = connect(2, 3);
  SessionPeer& slow = connect(3, 4);
  gSessionPlayers[2].networkSpeed = 2;
  gSessionPlayers[0].networkSpeed = 2;  // the host is never sent to directly
  gGameSettings.network_speed = 2;
  setTime(1.0);
  SendOwnRiderState();
  int bundles = 0;
  EXPECT_EQ(states(*peers_[0], &bundles).size(), 1u);
  EXPECT_EQ(bundles, 1);
  EXPECT_EQ(states(fast).size(), 1u);
  EXPECT_TRUE(slow.received().empty());
  setTime(1.07);
  SendOwnRiderState();
  EXPECT_TRUE(peers_[0]->received().empty());
  EXPECT_EQ(states(fast).size(), 1u);
  // Not during the pre-start phase, nor at network speed 0.
  gRace.preStart = 1;
  setTime(1.14);
  SendOwnRiderState();
  EXPECT_TRUE(fast.received().empty());
  gRace.preStart = 0;
  gGameSettings.network_speed = 0;
  setTime(1.21);
  SendOwnRiderState();
  EXPECT_TRUE(fast.received().empty());
}

using HostileRiderStates = SessionTest;

TEST_F(HostileRiderStates, AClientClaimingAnotherSlotsRiderIsIgnored) {
  hostWith(2, kStateRacing);
  GameObject one, two, own;
  one.slot = 1;
  one.kind = kRacerNetwork;
  two.slot = 2;
  two.kind = kRacerNetwork;
  own.slot = 0;
  one.next = &two;
  two.next = &own;
  gPlayerList = &one;
  gLocalPlayer = &own;
  setTime(10.0);
  auto riderState = [](uint8_t sender, float stamp, uint8_t sequence) {
    Bytes m(kRiderStateMessageSize);
    buildRiderStateMessage(state(100.0f * sender, 0, 0, 0, 0, 0), sender, stamp, m.data());
    m[kFrameSequence] = sequence;
    m[kFrameTarget] = kTargetHost;
    return m;
  };
  SessionPeer& client1 = *peers_[0];
  // Directly, and inside a bundle behind its own state: slot 2's rider from slot 1's address.
  client1.send(riderState(2, 9.0f, 1));
  client1.send(buildBundle({riderState(1, 9.5f, 2), riderState(2, 9.5f, 3)}));
  pump();
  EXPECT_EQ(two.net.statesReceived, 0);
  EXPECT_EQ(gPeerBlocks[2].statePending, 0);
  EXPECT_EQ(one.net.statesReceived, 1);
  EXPECT_EQ(gPeerBlocks[1].statePending, 1);
  // Replayed and older copies change nothing of the history, nor the relay store's newer state.
  client1.send(riderState(1, 9.5f, 2));
  client1.send(riderState(1, 9.25f, 1));
  pump();
  EXPECT_EQ(one.net.statesReceived, 1);
  EXPECT_EQ(gPeerBlocks[1].storedState[kFrameSequence], 2);
  EXPECT_FLOAT_EQ(one.net.lastStateTime, 9.5f);
  // Cut short: never handed on.
  Bytes cut = riderState(1, 11.0f, 4);
  cut.resize(20);
  writeLe16(cut.data() + kFrameLength, 20);
  client1.send(cut);
  pump();
  EXPECT_EQ(one.net.statesReceived, 1);
  gPlayerList = nullptr;
  gLocalPlayer = nullptr;
}

}  // namespace
