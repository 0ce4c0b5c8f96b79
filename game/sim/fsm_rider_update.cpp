// FSMRider: the per-frame step (timers, path samples, recorded events, the state's transitions), the
// crash, obstacle, tipped-over and restart tests, the playback of recorded rider events and the
// network layer's stunt input.
#include <algorithm>
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/ground_ray.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_events.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/terrain.h"

namespace {

// A state change re-runs the step; a chain longer than this waits for the next frame.
constexpr int kMaxStepPasses = 8;
// A quarter turn; it is added to checkpoint headings and to the sled's yaw where they are used as
// put-back headings.
constexpr float kHalfPi = 1.5708f;
constexpr float kTwoPi = 6.28318f;

bool stuntButton(const GameObject* racer) { return racer->controls.trick != 0 || racer->controls.trick2 != 0; }

// The stunt the local racer's stick picks now, -1 for none (stick in neutral or centred).
int32_t stickStunt(const GameObject* racer) {
  const RacerControls& c = racer->controls;
  if (!stickOutOfNeutral(c.steer, c.pitch)) return -1;
  return stuntFromStick(c.steer, c.pitch, c.trick2 != 0);
}

// Brings a heading into one turn from 0. fmod keeps the sign, hence the second step: -1.0 becomes
// 5.28318.
float foldHeading(float heading) {
  float h = std::fmod(heading, kTwoPi);
  if (h < 0.0f) h += kTwoPi;
  return h;
}

}  // namespace

// Steps the rider for one frame. Timers run first, then the path sample and the recorded events,
// and the state's own pose and transitions come last.
void FSMRider::update(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                      const OrientedObject& sledOrientation, const qv_Pos* camera) {
  if (racer == nullptr) return;
  for (int pass = 0; pass < kMaxStepPasses; ++pass) {
    // Taken before the timers and recorded events, so a change made by them also causes another
    // pass.
    const int16_t before = state;
    updateFieldOfView(racer);
    Update();
    recordPathSample(racer, sledPosition, sledOrientation);
    if (racer->kind == kRacerComputer || racer->kind == kRacerReplay) playRecordedEvents();
    stepState(racer, barAngle, foreAft, crouch, sledPosition, sledOrientation, camera);
    if (state == before) break;
  }
}

// Keeps a trail of places where the sled was in contact with the track, which checkRestart() uses
// to put it back. Stumbling and the states around a crash are left out, so the trail holds no
// points from them.
void FSMRider::recordPathSample(GameObject* racer, const Vector3& sledPosition, const OrientedObject& sledOrientation) {
  if (racer->sim.trackContact == 0 || isInStates6to9() || state == 11) return;
  Track sample;
  sample.set(gGameClock, sledPosition.x, sledPosition.y, sledPosition.z, sledOrientation.yaw);
  // Stores a point only when the sled has moved farther than the spacing since the newest one, so
  // standing still does not fill the trail with equal points.
  if (path->count == 0 || isFartherThan(sledPosition, path->fromNewest(0).position(), path->spacing)) {
    path->push(sample);
    lastSample.copy(sample);
  }
  // In this race style the fallback follows the checkpoint before the next one.
  if (gCurrentRaceParams.raceStyle == 0) {
    Vector3 point;
    float heading = 0.0f;
    if (checkpointBeforeNext(racer, &point, &heading)) {
      path->fallback.set(gGameClock, point.x, point.y, point.z, heading + kHalfPi);
    }
  }
}

// Poses the rider for the state he is in and then looks for a way out of it. Most cases stop after
// the first event that changes the state, because their remaining tests belong to the old one.
void FSMRider::stepState(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                         const OrientedObject& sledOrientation, const qv_Pos* camera) {
  const bool live = isLiveRider();
  const bool local = racer == gLocalPlayer;
  const bool contact = racer->sim.trackContact != 0;
  const int16_t entered = state;
  // Time beyond 0.12 s in a slow frame is booked as lost and later taken off the spare time: a
  // frame of 0.2 s adds 0.08 s.
  if ((state == 3 || state == 4 || state == 5) && gFrameStep > 0.12f) comboLostTime += gFrameStep - 0.12f;
  // Runs before the transitions, so states 6 and 7 test the height that this frame's flight step
  // has reached.
  poseForState(racer, barAngle, foreAft, crouch, sledPosition, sledOrientation, camera);
  auto changed = [&] { return state != entered; };
  switch (state) {
    case 0:
      // The clock is negative before the start, which keeps the rider in state 0.
      if (gGameClock >= 0.0f) SendEvent(0, 0);
      break;
    case 1:
      // Landing with an open combination. Computing the score sets comboCount to 0, so the same
      // landing is not scored in the next frame.
      if (contact && local && comboCount != 0) {
        StuntScoreRecord r;
        r.score = computeStuntScore(true);
        r.total = -1;
        // Must follow computeStuntScore(), which sets lastSpareTime.
        r.spareTime = lastSpareTime;
        // The record lives on this stack frame, so its address is good only for the duration of
        // the call.
        SendEvent(15, reinterpret_cast<FSMPayload>(&r));
      }
      if (checkCrash() || changed()) break;
      // A stunt can be readied only in the air; on the ground the same button does nothing here.
      if (local && stuntButton(racer) && !contact && live) {
        SendEvent(1, 0);
        break;
      }
      checkRestart();
      break;
    case 2:
      if (local) {
        // The stick is ignored for the first 0.1 s, the time poseForState() needs to fade the
        // riding pose to neutral.
        const int32_t stunt = timeInState() > 0.1f ? stickStunt(racer) : -1;
        if (stunt != -1 && live) {
          SendEvent(2, stunt);
        } else if (!stuntButton(racer) && live) {
          SendEvent(4, 0);
        }
        if (changed()) break;
      }
      if (checkCrash() || changed()) break;
      if (contact && live) SendEvent(5, 0);
      break;
    case 3: {
      // Touching the ground while the stunt is held out sends event 6, the one used for a crash.
      if (contact && live) {
        SendEvent(6, 0);
        break;
      }
      if (checkCrash() || changed()) break;
      const bool runOut = timeInState() >= stuntDuration(currentStunt);
      // A finished stunt is held for as long as the player keeps both the button and the same
      // stick direction; letting go of either starts the way back.
      if (runOut && local && (stickStunt(racer) != currentStunt || !stuntButton(racer)) && live) SendEvent(3, 0);
      break;
    }
    case 4: {
      const float remaining = stuntDuration(currentStunt) - timeInState();
      if (remaining <= 0.0f && live) {
        if (!local || !stuntButton(racer)) {
          SendEvent(4, 0);
        } else {
          const int32_t next = stickStunt(racer);
          if (next != -1) {
            // Books the finished stunt before event 2 brings in the next one, since appendStunt()
            // reads currentStunt. With the stick centred and the button held, nothing is sent and
            // the state goes on.
            appendStunt();
            SendEvent(2, next);
          }
        }
        if (changed()) break;
      }
      if (contact && live && (gGameSettings.ghost_mode == 0 || local || gNetworkGame != 0)) {
        // Landing almost done with the way back is forgiven: of a 0.8 s stunt, touching down at
        // 0.5 s leaves 0.3 s and sends 6, while at 0.7 s only 0.1 s is left and 4 is sent.
        SendEvent(remaining > 0.2f ? 6 : 4, 0);
        break;
      }
      checkCrash();
      break;
    }
    case 5:
      // Leaves when the riding pose has faded back in, or at once on contact.
      if ((timeInState() > 0.1f && live) || (contact && live)) {
        SendEvent(5, 0);
        break;
      }
      checkCrash();
      break;
    case 6:
      // Goes on when the rider is within 1000 units of the snow, or after 3 s at any height, so a
      // long fall cannot hold him here for good.
      if (riderPosition.z - snowSurfaceHeightAt(riderPosition.x, riderPosition.y) > 1000.0f && timeInState() < 3.0f) break;
      // A rider who is not live may go on as well while his recorder is paused by a crash.
      if (live || recorderPausedByCrash != 0) SendEvent(9, 0);
      break;
    case 7:
      // The same pattern for the last stretch: down to 1 unit, or 1 s at most.
      if (riderPosition.z - snowSurfaceHeightAt(riderPosition.x, riderPosition.y) > 1.0f && timeInState() < 1.0f) break;
      if (live || recorderPausedByCrash != 0) SendEvent(10, 0);
      break;
    case 11:
      if (checkCrash() || changed()) break;
      if (checkRestart() || changed()) break;
      if (timeInState() > 1.0f && live) SendEvent(14, 0);
      break;
    case 12:
      poseShown = 0;
      break;
    default:
      break;
  }
}

// Looks for a crash first and a stumble second, and returns true when it has sent an event.
// Replayed and network racers are left out.
bool FSMRider::checkCrash() {
  GameObject* racer = owner;
  if (racer == nullptr || gReplayPlaying != 0 || crashChecksOff != 0 || racer->kind == kRacerNetwork) return false;
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr) return false;
  const Vector3 a = body->recentAcceleration;
  // One limit for each local axis: sideways, along the sled and upwards. The upward one is far
  // higher, so hard landings are tolerated better than side hits.
  float limits[3] = {49819.996f, 52999.996f, 265000.0f};
  if (state == 11 && timeInState() > 0.2f) {
    const float t = timeInState();
    const float later[3] = {30000.0f, 35000.0f, 20000.0f};
    // During a stumble the limits slide towards the later values: at 0.5 s the sideways one is
    // about 39910 and the upward one 142500. The rider falls more easily the longer he stumbles.
    for (int i = 0; i < 3; ++i) limits[i] = t * later[i] + (1.0f - t) * limits[i];
  }
  // Being pushed forwards is allowed twice as much as being stopped.
  if (a.y > 0.0f) limits[1] *= 2.0f;
  if (racer->kind == kRacerComputer && racer->sim.fallRequest != 0 && gGameSettings.ghost_mode == 0) {
    // The request is used up in any state, but makes the racer fall only in state 1.
    racer->sim.fallRequest = 0;
    if (state == 1) {
      SendEvent(7, 0);
      return true;
    }
  }
  if (racer == gLocalPlayer) {
    const float magnitudes[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
      if (magnitudes[i] > magnitudes[axis]) axis = i;
    }
    // Only the axis with the largest magnitude is held against its limit: with 40000 sideways and
    // 60000 upwards, the 60000 is tested against 265000 and passes.
    if (magnitudes[axis] > limits[axis] || riderHitsObstacle() || isStuckOnSide(0.34f, 70.0f)) {
      SendEvent(6, 0);
      return true;
    }
  }
  if (state == 1 && racer->kind != kRacerComputer) {
    const Vector3 w = body->angularVelocity;
    // Later tests replace earlier ones, so side 1 wins over 2, and 2 over 3.
    int32_t side = 0;
    if (a.x > 50000.0f || w.z > 10000.0f) side = 3;
    if (a.x < -50000.0f || w.z < -10000.0f) side = 2;
    if (a.y < -35000.0f || std::fabs(w.y) > 15.0f) side = 1;
    if (side != 0 && isLiveRider()) {
      SendEvent(13, side);
      return true;
    }
  }
  return false;
}

// Stands a line of 80 units on the seat, turned with the sled, and checks it against terrain and
// objects. It is cast both ways because the terrain test takes the triangle under the start point,
// which differs between the two ends on a tipped sled.
bool FSMRider::riderHitsObstacle() const {
  PhysicalObject* body = racerBody(owner);
  if (body == nullptr) return false;
  OrientedObject& o = body->orientation();
  Vector3 seat{0.0f, 87.34377f, 56.152515f};
  o.toWorld(seat);
  const Vector3 a = Vector3::add(body->position, seat);
  Vector3 up{0.0f, 0.0f, 80.0f};
  o.toWorld(up);
  const Vector3 b = Vector3::add(a, up);
  Vector3 normal;
  float fraction = 0.0f;
  return CastCollisionRay(owner, a, b, &normal, 1, &fraction) || CastCollisionRay(owner, b, a, &normal, 1, &fraction);
}

// True once the sled has lain tipped over, slow and near the ground for more than 1.5 s.
// tippedSince holds the start of that time, with -1 for not running.
bool FSMRider::isStuckOnSide(float minUpright, float height) {
  PhysicalObject* body = racerBody(owner);
  if (body == nullptr) return false;
  OrientedObject& o = body->orientation();
  Vector3 up{0.0f, 0.0f, 1.0f};
  o.toWorld(up);
  // Straight up serves as the ground's normal when no triangle is found under the sled.
  Vector3 normal{0.0f, 0.0f, 1.0f};
  Vector3 corners[3];
  if (terrainTriangleUnder(body->position, corners)) triangleUnitNormal(corners, &normal);
  const Vector3& p = body->position;
  // The dot product is the cosine of the angle between sled and slope, so 0.34 means about 70
  // degrees. Measuring against the slope keeps a sled on a steep hill from counting as tipped.
  if (body->localVelocity.y > 20.0f || p.z - snowSurfaceHeightAt(p.x, p.y) > height ||
      Vector3::dot(up, normal) >= minUpright) {
    tippedSince = -1.0f;
    return false;
  }
  if (tippedSince == -1.0f) {
    tippedSince = gGameClock;
    return false;
  }
  if (gGameClock - tippedSince > 1.5f) {
    // Cleared so that the next report needs a full 1.5 s again.
    tippedSince = -1.0f;
    return true;
  }
  return false;
}

// Turns the player's restart or short reset button into a put-back event. It moves nothing itself,
// and refuses while the sled goes forwards faster than 20.
bool FSMRider::checkRestart() {
  GameObject* racer = owner;
  if (racer == nullptr || racer != gLocalPlayer) return false;
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr || body->localVelocity.y > 20.0f) return false;
  Vector3 point;
  float heading = 0.0f;
  int32_t kind = 0;
  if (racer->controls.restart != 0) {
    if (gCurrentRaceParams.raceStyle != 0) {
      Track sample;
      path->popBack(30, &sample);
      point = sample.position();
      heading = sample.heading;
      kind = 2;
    } else {
      // Before the first gate of the first lap there is no checkpoint to go back to, so the start
      // point is used.
      if ((racer->nextGate != 0 || racer->laps != 0) && checkpointBeforeNext(racer, &point, &heading)) {
        heading = foldHeading(heading + kHalfPi);
        // The lane offset depends on the final heading, so it comes after the quarter turn.
        point = Vector3::add(point, gatePutBackLane(racer, point, heading));
      } else {
        riderStartPoint(racer, &point, &heading);
      }
      // The lane offset may have moved the point over higher or lower snow, so the height is taken
      // again.
      point.z = snowSurfaceHeightAt(point.x, point.y);
      kind = 1;
    }
  } else if (racer->controls.shortReset != 0) {
    // Cleared at once so that one press gives one reset.
    racer->controls.shortReset = 0;
    Track sample;
    path->popBack(3, &sample);
    point = sample.position();
    // Keeps the way the sled points now instead of the heading stored with the sample.
    heading = body->orientation().yaw + kHalfPi;
    kind = 2;
  } else {
    return false;
  }
  postRiderGameEvent(racer, 2.0f, point.x, point.y, point.z, heading, kind);
  return true;
}

// Performs at most one due event per call. In a replay the events come from the racer's replay
// slot, otherwise from his run recorder.
void FSMRider::playRecordedEvents() {
  GameObject* racer = owner;
  if (racer == nullptr || (racer->kind != kRacerComputer && racer->kind != kRacerReplay)) return;
  int32_t code = 0, argument = -1;
  const bool due = gReplayPlaying != 0 ? simReadReplayRiderEvent(racer->slot, &code, &argument)
                                       : simReadRunEvent(racer->runRecorder, &code, &argument);
  if (!due) return;
  // Set just around the event, so that code reached from it can tell a recorded event from a live
  // one.
  fromRecording = 1;
  performRecordedEvent(code, argument);
  fromRecording = 0;
}

void FSMRider::performRecordedEvent(int32_t code, int32_t argument) {
  switch (code) {
    case kRiderEventToSnow: SendEvent(9, 0); break;
    case kRiderEventLying: SendEvent(10, 0); break;
    case kRiderEventStuntReady: SendEvent(1, 0); break;
    case kRiderEventStuntStart:
      // The recording supplies the stunt here, and it is in place before the event is handled.
      currentStunt = static_cast<int16_t>(argument);
      SendEvent(2, argument);
      break;
    case kRiderEventStuntRelease: SendEvent(3, 0); break;
    case kRiderEventStuntDone: SendEvent(4, 0); break;
    case kRiderEventRecovered: SendEvent(5, 0); break;
    case kRiderEventStumble: SendEvent(13, argument); break;
    case kRiderEventStumbleOver: SendEvent(14, 0); break;
    case kRiderEventCrash: SendEvent(6, 0); break;
    case kRiderEventPlaced: {
      // Starts from the present respawn point, which stays in force when neither source delivers a
      // pose.
      Vector3 position = respawn.position;
      float heading = respawn.heading;
      bool found = false;
      if (gReplayPlaying != 0) {
        found = simReplaySampleAhead(owner->slot, 0.4f, &position, &heading);
      } else if (owner->kind == kRacerComputer && recorderPausedByCrash == 0) {
        found = simPlayRun(owner->runRecorder, 0.4f, &position, &heading);
      }
      if (found) {
        respawn.position = position;
        respawn.heading = heading;
        respawn.kind = 0;
      }
      SendEvent(-2, 0);
      // A replayed racer stays at the recording's pose: the placement above (sled set level on the
      // ground) would draw it off that pose for this frame.
      if (gReplayPlaying != 0) simHoldReplayPose(owner->slot);
      break;
    }
    case kRiderEventControl: SendEvent(-3, 0); break;
    default: break;
  }
}

// Drives the stunt states from received button and stunt values, where stepState() reads the stick
// of the local player. A stunt number that is too high becomes the last one.
void FSMRider::onStuntInput(bool buttonHeld, int32_t stunt) {
  if (!isLiveRider()) return;
  if (stunt >= kStuntCount) stunt = kStuntCount - 1;
  switch (state) {
    case 2:
      if (!buttonHeld) {
        SendEvent(5, stunt);
      } else if (stunt != -1) {
        SendEvent(2, stunt);
      }
      break;
    case 3:
      // As for the local player, the pose is held while the button and the same stunt continue.
      if (timeInState() >= stuntDuration(currentStunt) && !(stunt == currentStunt && buttonHeld)) SendEvent(3, 0);
      break;
    case 4:
      if (timeInState() >= stuntDuration(currentStunt)) {
        // Goes straight into the next stunt when one is chosen; otherwise the stunt ends.
        if (buttonHeld && stunt >= 0) {
          SendEvent(2, stunt);
        } else {
          SendEvent(4, 0);
        }
      }
      break;
    default:
      break;
  }
}
