#include "game/net/rider_state_wire.h"

#include <cmath>
#include <cstring>

#include "engine/base/game_clock.h"
#include "engine/base/oriented_object.h"
#include "game/net/event_wire.h"
#include "game/net/session_bundles.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/time_stamp.h"
#include "game/race/race_state.h"
#include "game/race/replay_store.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/world/pose_transform.h"

float gNextFastStateTime = 0.0f;
float gNextSlowStateTime = 0.0f;
uint8_t gRemoteStateReceived = 0;

namespace {

constexpr float kPositionOffset = 25000.0f;
constexpr float kPositionScale = 0.83f;
constexpr uint32_t kPositionMax = 262143;
constexpr float kHeightOffset = 40000.0f;
constexpr float kHeightScale = 1.63f;
constexpr uint32_t kHeightMax = 131071;
constexpr float kHalfTurn = 3.14159f;
constexpr float kQuarterTurn = 1.5708f;
constexpr float kYawScale = 162.0f;
constexpr float kPitchScale = 325.0f;

constexpr float kSpeedLimit = 5277.7778f;
constexpr float kAccelerationLimit = 2019.2f;
constexpr float kShortestInterval = 0.001f;
constexpr float kPutBackMargin = 200.0f;  // units beyond the speed limit's travel: a put-back
constexpr float kLagWithoutAverage = 0.07f;
constexpr float kSlowLag = 0.05f;
constexpr float kReplayEarliest = -10.0f;
constexpr uint8_t kStoredSequenceWindow = 200;

// Truncation toward zero of a value clamped to 0..max (NaN gives 0).
uint32_t clampedField(float v, uint32_t max) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(max)) return max;
  return static_cast<uint32_t>(v);
}

// Truncation toward zero keeping the low bits of any finite value; NaN and infinities give 0.
uint32_t lowBits(float v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18f) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3 limitLength(const Vector3& v, float limit) {
  const float len = length(v);
  if (!(len > limit)) return v;
  const float f = limit / len;
  return Vector3{v.x * f, v.y * f, v.z * f};
}

Vector3 perSecond(const Vector3& newer, const Vector3& older, float dt) {
  return Vector3{(newer.x - older.x) / dt, (newer.y - older.y) / dt, (newer.z - older.z) / dt};
}

Vector3 angleRate(const Vector3& newer, const Vector3& older, float dt) {
  return Vector3{angleDiffRadians(newer.x, older.x) / dt, angleDiffRadians(newer.y, older.y) / dt,
                 angleDiffRadians(newer.z, older.z) / dt};
}

// 65536 to a full turn, the low 16 bits of the truncated value.
uint16_t replayAngle(float radians) { return static_cast<uint16_t>(lowBits(radians * 32768.0f / kHalfTurn)); }

float atLeastShortest(float dt) { return dt < kShortestInterval ? kShortestInterval : dt; }

// A newer sequence byte: larger, or smaller by more than 200 (the counter wrapped).
bool newerSequence(uint8_t incoming, uint8_t stored) {
  if (incoming > stored) return true;
  return stored - incoming > kStoredSequenceWindow;
}

void keepForRelay(const uint8_t* message) {
  const uint8_t sender = message[kFrameSender];
  if (!isSessionSlot(sender)) return;
  PeerBlock& block = gPeerBlocks[sender];
  if (block.statePending == 0) {
    block.statePending = 1;
    std::memcpy(block.storedState, message, kRiderStateMessageSize);
  } else if (newerSequence(message[kFrameSequence], block.storedState[kFrameSequence])) {
    std::memcpy(block.storedState, message, kRiderStateMessageSize);
  }
}

GameObject* racerOfSlot(uint8_t slot) {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r->slot == slot) return r;
  }
  return nullptr;
}

FSMRider* riderOf(const GameObject& racer) { return racer.rider != nullptr ? racer.rider->stateMachine : nullptr; }

// Steering, lean and the rider state machine from the control bits; true when the state put the
// racer's sled back on the course (its rider rides on after a crash).
bool applyControls(GameObject* racer, const RiderStateRecord& s) {
  const uint8_t* bits = s.controlBits;
  racer->net.history.controlSource = static_cast<int16_t>(kControlSourceNetwork);
  RacerControls& c = racer->controls;
  if (bits[0] != 0) {
    c.steer = 0;
  } else if (bits[1] != 0) {
    c.steer = 255;
  }
  if (bits[2] != 0) {
    c.pitch = 0;
  } else if (bits[3] != 0) {
    c.pitch = 255;
  }
  c.trick = 0;
  FSMRider* fsm = riderOf(*racer);
  if (fsm == nullptr) return false;
  if (bits[4] != 0 && !fsm->IsTimerActive(5)) {
    if (!fsm->isInStates6to9()) fsm->SendEvent(8, 0);
    return false;
  }
  // Only a state of a rider back in the saddle ends a crash or a put-back pause here. The grace after
  // the last one (timer 5) keeps a late crash bit from throwing the rider off again; a put-back that
  // begins within it (a restart soon after) must still last as long as its owner's.
  if (bits[4] != 0 && fsm->isInStates6to9()) return false;
  if (fsm->isInStates6to9()) {
    fsm->SendEvent(-3, 0);
    OrientedObject orientation;
    orientation.setAngles(s.angles[0], s.angles[1], s.angles[2]);
    PlaceSledOnGround(racer, s.position, orientation, 0);
    return true;
  }
  if (racer->kind == kRacerComputer || racer->kind == kRacerReplay) return false;
  if (bits[5] != 0) {
    c.trick = 1;
    if (!fsm->isInStates2to5()) fsm->SendEvent(1, 0);
  }
  if (fsm->isInStates2to5()) {
    const int32_t stunt = bits[0] + 2 * bits[1] + 4 * bits[2] + 8 * bits[3] - 1;
    fsm->onStuntInput(c.trick != 0, stunt);
  }
  return false;
}

void recordReplayPose(GameObject* racer, const RiderStateRecord& s, float stamp, float offset) {
  if (!(gGameClock > kReplayEarliest)) return;
  qv_Pos& pose = racer->instance.pos;
  pose.x = s.position.x;
  pose.y = s.position.y;
  pose.z = s.position.z;
  for (int k = 0; k < 3; ++k) pose.angles[k] = replayAngle(s.angles[k]);
  float at = gGameClock - (gFrameTime - (stamp - offset));
  if (at < kReplayEarliest) at = kReplayEarliest;
  RecordReplaySample(racer, at);
}

// Every history one place older; the newest position and angles are the received ones (the stamp
// follows with the arrival).
void shiftHistory(RiderStateHistory& h, const RiderStateRecord& s) {
  h.previousNewestPosition = h.positions[3];
  h.previousNewestAngles = h.angles[3];
  h.previousNewestVelocity = h.velocities[2];
  h.previousNewestAngularRate = h.angularRates[2];
  h.previousNewestAcceleration = h.accelerations[2];
  h.previousNewestAngularAcceleration = h.angularAccelerations[2];
  h.previousNewestStamp = h.stamps[3];
  for (int i = 0; i < 3; ++i) {
    h.positions[i] = h.positions[i + 1];
    h.angles[i] = h.angles[i + 1];
    h.stamps[i] = h.stamps[i + 1];
  }
  for (int i = 0; i < 2; ++i) {
    h.velocities[i] = h.velocities[i + 1];
    h.angularRates[i] = h.angularRates[i + 1];
    h.accelerations[i] = h.accelerations[i + 1];
    h.angularAccelerations[i] = h.angularAccelerations[i + 1];
  }
  h.positions[3] = s.position;
  h.angles[3] = Vector3{s.angles[0], s.angles[1], s.angles[2]};
}

// The lag of this state, folded into the ten-sample average; the newest state's arrival time.
void noteArrival(RiderStateHistory& h, float stamp, float offset) {
  const float sample = (offset + gFrameTime) - stamp;
  h.lagSum += sample;
  if (++h.lagCount >= 10) {
    h.averageLag = h.lagSum / 10.0f;
    if (h.averageLag < 0.0001f) h.averageLag = 0.0001f;
    h.lagSum = 0.0f;
    h.lagCount = 0;
  }
  float lag = 0.0001f;
  if (h.averageLag == -1.0f) lag = sample > kLagWithoutAverage ? 0.001f : sample;
  h.arrivals[0] = h.arrivals[1];
  h.arrivals[1] = offset + gFrameTime - lag;
  h.stamps[3] = stamp;
}

// A racer put back on the course (after a crash, or by its rider's restart) jumps farther than any
// sled travels between two states, or rides on from its put-back place after a crash (the state that
// ends the crash put it there). The states before then belong to another place or to the crash: they
// become the new place at rest, so that the extrapolation neither slides the racer across the country
// from the old place to the new (past gates on the way) nor carries it on at the jump's speed, and its
// screens agree on where it stands.
void forgetPlaceBeforePutBack(RiderStateHistory& h, bool putBack) {
  const float dt = h.stamps[3] - h.stamps[2];
  if (!(dt >= kShortestInterval) || h.stamps[2] <= 0.0f) return;
  const Vector3 jump = Vector3::subtract(h.positions[3], h.positions[2]);
  const float farthest = kSpeedLimit * dt + kPutBackMargin;
  if (!putBack && jump.x * jump.x + jump.y * jump.y + jump.z * jump.z <= farthest * farthest) return;
  const Vector3 zero{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) h.positions[i] = h.positions[3];
  for (int i = 0; i < 2; ++i) h.velocities[i] = h.accelerations[i] = zero;
  h.previousNewestPosition = h.positions[3];
  h.previousNewestVelocity = h.previousNewestAcceleration = zero;
}

void deriveRates(RiderStateHistory& h, bool putBack) {
  forgetPlaceBeforePutBack(h, putBack);
  const float dt0 = atLeastShortest(h.stamps[3] - h.stamps[2]);
  const float dt1 = atLeastShortest(h.stamps[2] - h.stamps[1]);
  const float dt2 = atLeastShortest(h.stamps[1] - h.stamps[0]);
  h.tooClose = (h.stamps[3] - h.stamps[2]) < kShortestInterval ? 1 : 0;
  const Vector3 zero{0.0f, 0.0f, 0.0f};
  h.velocities[2] = h.tooClose != 0 ? zero : limitLength(perSecond(h.positions[3], h.positions[2], dt0), kSpeedLimit);
  if (h.tooClose != 0 || h.averageLag > kSlowLag) {
    h.accelerations[2] = zero;
  } else {
    h.accelerations[2] = limitLength(perSecond(h.velocities[2], h.velocities[1], dt0), kAccelerationLimit);
  }
  const Vector3 oldest = angleRate(h.angles[1], h.angles[0], dt2);
  const Vector3 middle = angleRate(h.angles[2], h.angles[1], dt1);
  const Vector3 newest = angleRate(h.angles[3], h.angles[2], dt0);
  h.angularRates[0] = oldest;
  h.angularRates[1] = middle;
  h.angularRates[2] = Vector3{(oldest.x + middle.x + newest.x) / 3.0f, (oldest.y + middle.y + newest.y) / 3.0f,
                              (oldest.z + middle.z + newest.z) / 3.0f};
  h.angularAccelerations[2] = zero;
}

// The smoothing's three snapshots are the three newest entries of the history.
void mirrorSnapshots(RacerNetBlock& n) {
  const RiderStateHistory& h = n.history;
  for (int i = 0; i < 3; ++i) {
    n.snapshots[i].position = h.positions[i + 1];
    n.snapshots[i].velocity = h.velocities[i];
    n.snapshots[i].angles = h.angles[i + 1];
    n.snapshots[i].sendTime = h.stamps[i + 1];
  }
  n.acceleration = h.accelerations[2];
  n.previousAcceleration = h.previousNewestAcceleration;
  n.angularVelocity = h.angularRates[2];
  n.angularAcceleration = h.angularAccelerations[2];
  n.effectiveTime = h.arrivals[1];
  n.previousEffectiveTime = h.arrivals[0];
  n.newSnapshot = 1;
}

bool ownSlotValid() { return isSessionSlot(gOwnSessionSlot); }

}  // namespace

// The 96 bits are assembled in one wide word, least significant bit first (the bit stream's order),
// and stored little-endian.
namespace {

__extension__ typedef unsigned __int128 Packed96;

void put(Packed96& word, int& at, int bits, uint32_t value) {
  word |= static_cast<Packed96>(value & ((1u << bits) - 1u)) << at;
  at += bits;
}

uint32_t take(const Packed96& word, int& at, int bits) {
  const uint32_t v = static_cast<uint32_t>(word >> at) & ((1u << bits) - 1u);
  at += bits;
  return v;
}

}  // namespace

void EncodeRiderState(const RiderStateRecord& s, uint8_t* packed) {
  Packed96 word = 0;
  int at = 0;
  put(word, at, 18, clampedField((s.position.x + kPositionOffset) * kPositionScale, kPositionMax));
  put(word, at, 18, clampedField((s.position.y + kPositionOffset) * kPositionScale, kPositionMax));
  put(word, at, 17, clampedField((s.position.z + kHeightOffset) * kHeightScale, kHeightMax));
  put(word, at, 10, lowBits((s.angles[0] + kHalfTurn) * kYawScale));
  put(word, at, 10, lowBits((s.angles[1] + kQuarterTurn) * kPitchScale));
  put(word, at, 10, lowBits((s.angles[2] + kHalfTurn) * kYawScale));
  for (uint8_t b : s.controlBits) put(word, at, 1, b != 0 ? 1u : 0u);
  for (size_t i = 0; i < kPackedRiderStateSize; ++i) packed[i] = static_cast<uint8_t>(word >> (8 * i));
}

void DecodeRiderState(RiderStateRecord* s, const uint8_t* packed) {
  Packed96 word = 0;
  for (size_t i = 0; i < kPackedRiderStateSize; ++i) word |= static_cast<Packed96>(packed[i]) << (8 * i);
  int at = 0;
  s->position.x = static_cast<float>(take(word, at, 18)) / kPositionScale - kPositionOffset;
  s->position.y = static_cast<float>(take(word, at, 18)) / kPositionScale - kPositionOffset;
  s->position.z = static_cast<float>(take(word, at, 17)) / kHeightScale - kHeightOffset;
  s->angles[0] = static_cast<float>(take(word, at, 10)) / kYawScale - kHalfTurn;
  s->angles[1] = static_cast<float>(take(word, at, 10)) / kPitchScale - kQuarterTurn;
  s->angles[2] = static_cast<float>(take(word, at, 10)) / kYawScale - kHalfTurn;
  for (uint8_t& b : s->controlBits) b = static_cast<uint8_t>(take(word, at, 1));
}

void riderStateControlBits(const GameObject& racer, uint8_t bits[6]) {
  std::memset(bits, 0, 6);
  const RacerControls& c = racer.controls;
  const FSMRider* fsm = riderOf(racer);
  if (c.trick != 0 || c.trick2 != 0) {
    const int32_t number = (fsm != nullptr ? fsm->getCurrentStunt() : -1) + 1;
    for (int i = 0; i < 4; ++i) bits[i] = static_cast<uint8_t>((number >> i) & 1);
    bits[5] = 1;
  } else {
    bits[0] = c.steer < 107 ? 1 : 0;
    bits[1] = c.steer > 147 ? 1 : 0;
    bits[2] = c.pitch < 107 ? 1 : 0;
    bits[3] = c.pitch > 147 ? 1 : 0;
  }
  bits[4] = fsm != nullptr && fsm->isInStates6to9() ? 1 : 0;
}

void buildRiderStateMessage(const RiderStateRecord& state, uint8_t senderSlot, float hostTime,
                            uint8_t message[kRiderStateMessageSize]) {
  std::memset(message, 0, kRiderStateMessageSize);
  message[kFrameType] = kMsgRiderState;
  setFrameLength(message, static_cast<uint16_t>(kRiderStateMessageSize));
  message[kFrameSender] = senderSlot;
  EncodeRiderState(state, message + kRiderStatePackedOffset);
  PackTimeStamp(hostTime, message + kRiderStateStampOffset);
}

void ResetRiderStateSendTimes() {
  gNextFastStateTime = 0.0f;
  gNextSlowStateTime = 0.0f;
}

void SendOwnRiderState() {
  bool fast = false;
  bool slow = false;
  if (gFrameTime >= gNextFastStateTime) {
    gNextFastStateTime = gFrameTime + kFastStateInterval;
    fast = true;
  }
  if (gFrameTime >= gNextSlowStateTime) {
    gNextSlowStateTime = gFrameTime + gSendInterval;
    slow = true;
  }
  if (!fast && !slow) return;
  const GameObject* racer = gLocalPlayer;
  if (racer == nullptr || !ownSlotValid()) return;
  RiderStateRecord state;
  if (racer->body != nullptr) {
    state.position = racer->body->position;
    if (gDedicatedHost == 0) {
      state.angles[0] = racer->body->yaw;
      state.angles[1] = racer->body->pitch;
      state.angles[2] = racer->body->roll;
    }
  } else {
    state.position = Vector3{racer->instance.pos.x, racer->instance.pos.y, racer->instance.pos.z};
  }
  if (gDedicatedHost == 0) riderStateControlBits(*racer, state.controlBits);
  uint8_t message[kRiderStateMessageSize];
  const uint8_t own = static_cast<uint8_t>(gOwnSessionSlot);
  buildRiderStateMessage(state, own, gFrameTime + gHostClockOffset, message);
  if (slow) {
    std::memcpy(gPeerBlocks[own].storedState, message, kRiderStateMessageSize);
    if (gIsSessionHost == 0) RequeueUnconfirmedEvents();
    SendBundles();
  }
  if (!fast || gIsSessionHost != 0 || gGameSettings.network_speed != 2 || gRace.preStart != 0) return;
  for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
    if (slot == own || slot == gHostSessionSlot) continue;
    if (gSessionPlayers[slot].connected == 0 || gSessionPlayers[slot].networkSpeed != 2) continue;
    SendSessionMessageAsHost(message, static_cast<uint16_t>(kRiderStateMessageSize), slot, false);
  }
}

void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress&) {
  if (gIsSessionHost != 0) keepForRelay(message);
  RiderStateRecord state;
  DecodeRiderState(&state, message + kRiderStatePackedOffset);
  float stamp = 0.0f;
  UnpackTimeStamp(&stamp, message + kRiderStateStampOffset);
  GameObject* racer = racerOfSlot(message[kFrameSender]);
  if (racer == nullptr) return;
  RacerNetBlock& net = racer->net;
  if (racer == gLocalPlayer) {
    if (net.lastStateTime < stamp) {
      net.lastStateTime = stamp;
      ++net.statesReceived;
    }
    return;
  }
  const bool putBack = applyControls(racer, state);
  gRemoteStateReceived = 1;
  if (!(net.lastStateTime < stamp)) return;
  const float offset = gHostClockOffset;
  recordReplayPose(racer, state, stamp, offset);
  ++net.statesReceived;
  RiderStateHistory& h = net.history;
  shiftHistory(h, state);
  noteArrival(h, stamp, offset);
  h.previousRawPosition = h.rawPosition;
  h.previousRawStamp = h.rawStamp;
  h.rawPosition = state.position;
  h.rawStamp = stamp;
  h.newSample = 1;
  deriveRates(h, putBack);
  net.lastStateTime = stamp;
  mirrorSnapshots(net);
}
