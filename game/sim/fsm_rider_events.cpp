// FSMRider: construction, the event handling with the crash and the respawn exchange, the state
// tests and the rider-event recording.
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/audio/commentator.h"
#include "game/racer/game_object.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_events.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_hooks.h"
#include "game/world/track_marks.h"
#include "game/world/sled_models.h"

namespace {

constexpr float kCrashWalkBack = 1000.0f;

}  // namespace

FSMRider::FSMRider() {
  path = new TrackMove;
  Initialise(kId, kTimers, 0);
}

FSMRider::~FSMRider() {
  delete path;
  path = nullptr;
}

FSMRider* riderMachine(const GameObject* racer) {
  return racer != nullptr && racer->rider != nullptr ? racer->rider->stateMachine : nullptr;
}

// The answer stays true for one call after leaving these states: states 1, 6, 6 give true, true,
// false. Each call moves the latch on, so an extra call in a frame uses up that trailing true.
bool FSMRider::wasInState1or11() {
  const bool now = state == 1 || state == 11;
  const bool result = now || wasRidingLatch != 0;
  wasRidingLatch = now ? 1 : 0;
  return result;
}

float FSMRider::timeInState() const { return gGameClock - stateEnteredAt; }
float FSMRider::timeSinceCrash() const { return gGameClock - crashTime; }

// A rider whose owner is not yet set counts as live.
bool FSMRider::isLiveRider() const {
  return owner == nullptr || (owner->kind != kRacerComputer && owner->kind != kRacerReplay);
}

void FSMRider::record(int32_t code, int32_t argument) { RecordRiderEvent(owner, code, argument); }

void RecordRiderEvent(GameObject* racer, int32_t code, int32_t argument) {
  if (racer == nullptr) return;
  if (racer == gLocalPlayer && gReplayPlaying == 0) simRecordRunEvent(racer->runRecorder, code, argument);
  if (gReplayRecording != 0) simRecordReplayRiderEvent(racer->slot, code, argument);
}

void finishRiderRace(GameObject* racer) {
  FSMRider* machine = riderMachine(racer);
  if (machine != nullptr) machine->SendEvent(12, 0);
}

void FSMRider::initiate() {
  currentStunt = -1;
  lastComboScore = -1;
  comboStart = 0.0f;
  comboEnd = 0.0f;
  comboCount = 0;
  stuntScore = 0;
  lastAwardedScore = 0;
  repeatFlag = 0;
  lastSpareTime = 0.0f;
  for (auto& row : repeatCounts) {
    for (int16_t& n : row) n = 0;
  }
  recorderPausedByCrash = 0;
  respawnScheduled = 0;
  lean = 0.0f;
  tippedSince = -1.0f;
  for (int16_t t = 0; t <= 4; ++t) KillTimer(t);
  state = 0;
}

// After crash events 6 and 7 the time sent is the 4.0 delay, not a clock time; event 11 brings
// back the absolute time.
void FSMRider::postRespawnRequest() {
  postRiderGameEvent(owner, respawn.time, respawn.position.x, respawn.position.y, respawn.position.z, respawn.heading,
                     respawn.kind);
}

void FSMRider::HandleEvent(int16_t event, float time, FSMPayload payload) {
  // Once the rider has left, only a new initiate is heard. A finished rider also accepts the leave
  // event, so timers still running cannot put it back into riding.
  if (state == 12 && event != FSM_EVENTINITIATE) return;
  if (state == 10 && event != FSM_EVENTINITIATE && event != 17) return;
  if (event < -7 || event > 17) {
    FSM::HandleEvent(event, time, payload);
    return;
  }
  const int16_t before = state;
  // A mismatch is reported to the base class but does not stop the case: event 1 in state 3 goes
  // to FSM::HandleEvent and still sets state 2. A case that must not act in the wrong state needs
  // its own test.
  auto expect = [&](bool fits) {
    if (!fits) FSM::HandleEvent(event, time, payload);
  };
  const bool live = isLiveRider();
  switch (event) {
    case -1:
      initiate();
      break;
    case 0: {
      expect(state == 0);
      Vector3 start;
      float heading = 0.0f;
      riderStartPoint(owner, &start, &heading);
      lastSample.setPosition(start.x, start.y, start.z);
      lastSample.heading = 0.0f;
      path->fallback.copy(lastSample);
      lean = 0.0f;
      state = 1;
      break;
    }
    case 1:
      expect(state == 1);
      currentStunt = -1;
      state = 2;
      record(kRiderEventStuntReady, -1);
      break;
    case 2:
      expect(state == 2 || state == 4);
      currentStunt = static_cast<int16_t>(clampStuntIndex(static_cast<int32_t>(payload)));
      // Only the first stunt of a combination starts the clock; one chosen later, while returning
      // from another, keeps the earlier start.
      if (comboCount == 0) {
        comboStart = gGameClock;
        comboLostTime = 0.0f;
      }
      state = 3;
      record(kRiderEventStuntStart, currentStunt);
      break;
    case 3:
      expect(state == 3);
      // Each release moves the end forward, so the combination's time runs to the last release.
      if (currentStunt != -1) comboEnd = gGameClock;
      state = 4;
      record(kRiderEventStuntRelease, currentStunt);
      break;
    case 4:
      expect(state == 4 || state == 2);
      // Event 1 sets currentStunt to -1, so a rider who readied a stunt but chose none adds
      // nothing to the combination.
      if (currentStunt != -1) appendStunt();
      state = 5;
      record(kRiderEventStuntDone, currentStunt);
      break;
    case 5:
      expect(state == 5);
      state = 1;
      record(kRiderEventRecovered, currentStunt);
      break;
    case 6:
      expect(state != 0);
      crash(6, time);
      break;
    case 7:
      // The flag stays set until control returns, so a second fall in between does not pause the
      // recorder again or restart the crash.
      if (recorderPausedByCrash == 0) crash(7, time);
      break;
    case 8:
      crash(8, time);
      break;
    case 9:
      expect(state == 6);
      state = 7;
      record(kRiderEventToSnow, -1);
      break;
    case 10:
      expect(state == 7);
      state = 8;
      // In a network game only the local racer asks for its respawn. A computer rider asks only
      // after event 7, which sets recorderPausedByCrash.
      if ((owner == gLocalPlayer || gNetworkGame == 0) && (live || recorderPausedByCrash != 0)) {
        SetTimer(2.0f, 0, 2);
        postRespawnRequest();
      }
      record(kRiderEventLying, -1);
      break;
    case 11:
      if (live || recorderPausedByCrash != 0) {
        KillTimer(2);
        const RiderRespawn* r = reinterpret_cast<const RiderRespawn*>(payload);
        // Requests repeat every 2 s, so the same answer may arrive twice; one with the time
        // already held is dropped, while a different time replaces the schedule. A time of 50
        // places the sled at 48 and returns control at 50.
        if (r != nullptr && (respawnScheduled == 0 || r->time != respawn.time)) {
          respawn = *r;
          respawnScheduled = 1;
          SetTimerAt(r->time - 2.0f, 0, 0);
          SetTimerAt(r->time, 0, 1);
        }
      }
      break;
    case 12:
      // The call overwrites the latch with the present state, so its answer is stored back. A
      // rider who was riding at the finish thus still gets true from the next call.
      wasRidingLatch = wasInState1or11() ? 1 : 0;
      state = 10;
      break;
    case 13: {
      const int32_t side = static_cast<int32_t>(payload);
      state = 11;
      if (side >= 1 && side <= 3) pendingStumbleSide = side;
      if (owner != nullptr && owner == gLocalPlayer && !IsTimerActive(3)) {
        const PhysicalObject* body = racerBody(owner);
        commentStateChange(body != nullptr ? std::sqrt(Vector3::dot(body->velocity, body->velocity)) : 0.0f);
      }
      record(kRiderEventStumble, side);
      break;
    }
    case 14:
      expect(state == 11);
      // Side 2 leaves a lean of 1.999, side 3 one of -1.999 and side 1 none. Unlike most cases,
      // the state change below is guarded, so a late event cannot pull a thrown rider back to
      // riding.
      lean = pendingStumbleSide == 2 ? 1.999f : (pendingStumbleSide == 3 ? -1.999f : 0.0f);
      pendingStumbleSide = 0;
      if (state == 11) {
        state = 1;
        record(kRiderEventStumbleOver, -1);
      }
      break;
    case 15: {
      const StuntScoreRecord* r = reinterpret_cast<const StuntScoreRecord*>(payload);
      // The record is copied because the timer holds a pointer for 0.5 s, and the member outlives
      // the sender's record. A null payload starts the timer with the score already held.
      if (r != nullptr) pendingScore = *r;
      SetTimer(0.5f, reinterpret_cast<FSMPayload>(&pendingScore), 3);
      break;
    }
    case 16: {
      const StuntScoreReport* r = reinterpret_cast<const StuntScoreReport*>(payload);
      // The local racer's own totals are not overwritten by its report unless a replay is playing.
      // The best time and best score are raised separately, so they may come from different
      // combinations.
      if (r != nullptr && (owner != gLocalPlayer || gReplayPlaying != 0)) {
        stuntScore = r->total;
        if (r->spareTime > bestSpareTime) bestSpareTime = r->spareTime;
        if (r->score > bestComboScore) bestComboScore = r->score;
      }
      // Any report that arrives, applied or not, ends the repeating of timer 4.
      KillTimer(4);
      break;
    }
    case 17:
      if (owner != nullptr && owner->rider != nullptr) {
        RiderData* rider = owner->rider;
        if (rider->sledModel != nullptr) {
          rider->sledModel->setView(6);
          rider->sledModel->setVisible(false);
        }
        if (rider->riderModel != nullptr) {
          rider->riderModel->setView(5);
          rider->riderModel->setVisible(false);
        }
      }
      if (owner != nullptr) owner->drawnThisFrame = 0;
      state = 12;
      break;
    case -2: {
      // The sled is put down level, with only the heading kept. If it is not moved, the state
      // still goes to 9 and timer 1 still returns control.
      if (owner != nullptr && owner->body != nullptr && respawn.kind >= 0 && respawn.kind <= 2) {
        OrientedObject angles;
        angles.yaw = respawn.heading;
        angles.pitch = 0.0f;
        angles.roll = 0.0f;
        angles.dirty = 1;
        PlaceSledOnGround(owner, respawn.position, angles, respawn.kind == 1 ? 1 : 0);
      }
      resetSledTrackMarks(owner);
      state = 9;
      if (owner != nullptr && owner == gLocalPlayer) simEndCrashCameras(owner);
      record(kRiderEventPlaced, -1);
      break;
    }
    case -3:
      lean = 0.0f;
      SetTimer(1.5f, 0, 5);
      state = 1;
      // The run is resumed before the control event is recorded, so that event reaches a running
      // recorder. Clearing the flag lets event 7 act again.
      if (recorderPausedByCrash != 0) {
        simResumeRun(owner != nullptr ? owner->runRecorder : nullptr);
        recorderPausedByCrash = 0;
      }
      record(kRiderEventControl, -1);
      break;
    case -4:
      if (live || recorderPausedByCrash != 0) {
        // The timer fires once per setting, so it is set again here; event 11 or a network crash
        // stops the cycle.
        SetTimer(2.0f, 0, 2);
        postRespawnRequest();
      }
      break;
    case -5:
      award();
      break;
    case -6:
      SetTimer(2.0f, 0, 4);
      postScoreReport();
      break;
    default:
      break;
  }
  // An event that leaves the state as it was, such as a second stumble while stumbling, keeps the
  // earlier entry time.
  if (state != before) stateEnteredAt = gGameClock;
}

void FSMRider::chooseCrashRespawn() {
  // Walk back from the newest sample until 1000 units of path lie behind (single steps of 1000 or
  // more do not count), then take that sample and drop it and every newer one.
  int16_t reached = 0;
  float walked = 0.0f;
  // With samples 400 apart the sum goes 400, 800, 1200 and stops at reached 3, so popBack takes 4
  // samples. A path shorter than 1000 ends at its oldest sample; a large jump adds no distance but
  // is still passed over.
  for (int16_t i = 1; i < path->count && walked < kCrashWalkBack; ++i) {
    const Vector3 a = path->fromNewest(static_cast<int16_t>(i - 1)).position();
    const Vector3 b = path->fromNewest(i).position();
    const Vector3 d = Vector3::subtract(a, b);
    const float step = std::sqrt(Vector3::dot(d, d));
    if (step < kCrashWalkBack) walked += step;
    reached = i;
  }
  Track sample;
  path->popBack(static_cast<int16_t>(reached + 1), &sample);
  respawn.position = sample.position();
  respawn.heading = sample.heading;
  respawn.time = 4.0f;
  respawn.kind = 0;
  // Cleared so that the next event 11 is accepted whatever time it carries.
  respawnScheduled = 0;
}

void FSMRider::throwRider() {
  PhysicalObject* body = racerBody(owner);
  if (body == nullptr) return;
  OrientedObject& o = body->orientation();
  Vector3 offset{0.0f, -100.34377f, 56.152515f};
  o.toWorld(offset);
  // The offset is turned from the sled's frame into world space and added to the position already
  // held, so riderPosition must be current before the throw.
  riderPosition = Vector3::add(riderPosition, offset);
  riderVelocity = body->velocity;
  const Vector3 w = body->angularVelocity;
  const float b = o.pitch, c = o.roll;
  // Converts the body's angular velocity into yaw, pitch and roll rates. With the sled level they
  // are simply w.z, w.x and w.y; at 60 degrees of pitch and no roll, a w.z of 1 gives a yaw rate
  // of 2 and takes about 1.73 off the roll rate.
  const float yawRate = (std::cos(c) * w.z - std::sin(c) * w.x) / std::cos(b);
  riderSpin.pitch = std::sin(c) * w.z + std::cos(c) * w.x;
  riderSpin.yaw = yawRate;
  riderSpin.roll = w.y - std::sin(b) * yawRate;
  riderSpin.dirty = 1;
}

void FSMRider::crash(int16_t event, float time) {
  computeStuntScore(false);
  // A rider's own or network crash cancels a landed combination still waiting for its award; a
  // computer rider's fall does not.
  if (event == 6 || event == 8) KillTimer(3);
  if (event == 8) KillTimer(2);
  // Placed after the score and timer work, so a computer or replay rider has those settled but is
  // not thrown.
  if (event == 8 && !isLiveRider()) return;
  if (event == 6) {
    chooseCrashRespawn();
  } else if (event == 7) {
    // The copies start from the current respawn, so anything simPauseRun leaves unchanged keeps
    // its value.
    Vector3 position = respawn.position;
    float heading = respawn.heading;
    simPauseRun(owner != nullptr ? owner->runRecorder : nullptr, &position, &heading);
    respawn.position = position;
    respawn.heading = heading;
    respawn.time = 4.0f;
    respawn.kind = 0;
    respawnScheduled = 0;
    recorderPausedByCrash = 1;
  }
  throwRider();
  // Kind 0 is a computer rider's fall and 2 a network crash; an own crash is 1 when it comes from
  // a recording and 3 otherwise.
  crashKind = event == 7 ? 0 : (event == 8 ? 2 : (fromRecording != 0 ? 1 : 3));
  state = 6;
  crashTime = time;
  if (owner != nullptr && owner == gLocalPlayer) {
    simStartCrashCameras(owner);
    commentRandom();
  }
  if (event != 8) record(kRiderEventCrash, -1);
}
