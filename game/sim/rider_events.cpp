/*
 * Carries a rider's respawn and stunt score from the place they arise to the rider's state
 * machine. Each post function hands the raw values to its hook in gSimHooks if one is set;
 * otherwise it scales them to event units and calls the matching perform function, which scales
 * them back and sends the machine a report.
 */
#include "game/sim/rider_events.h"

#include <algorithm>
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/sim_hooks.h"

namespace {

constexpr float kPi = 3.14159265f;

// Halves go upwards for both signs: 25 gives 3 and -25 gives -2.
int32_t tensRoundedHalfUp(int32_t value) { return static_cast<int32_t>(std::floor(static_cast<float>(value) / 10.0f + 0.5f)); }

}  // namespace

uint8_t headingToEventByte(float heading) {
  // The mask wraps negative headings: minus a quarter turn is -64, stored as 192, and reads back
  // as three quarters of a turn, the same direction.
  return static_cast<uint8_t>(static_cast<int32_t>(heading / kPi * 128.0f) & 0xFF);
}

float eventByteToHeading(uint8_t reason) { return static_cast<float>(reason) * kPi / 128.0f; }

void postRiderGameEvent(GameObject* racer, float delay, float x, float y, float z, float heading, int32_t extra) {
  if (racer == nullptr) return;
  if (gSimHooks.postRiderGameEvent != nullptr) {
    gSimHooks.postRiderGameEvent(racer, delay, x, y, z, heading, extra);
    return;
  }
  // The casts cut towards zero, so -12.7 becomes -12.
  performRiderAction(racer, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                     (gGameClock + delay) * 10.0f, headingToEventByte(heading), static_cast<uint8_t>(extra));
}

void postStuntScoreEvent(GameObject* racer, int32_t score, int32_t total, float spareTime) {
  if (racer == nullptr) return;
  if (gSimHooks.postStuntScoreEvent != nullptr) {
    gSimHooks.postStuntScoreEvent(racer, score, total, spareTime);
    return;
  }
  performStuntScore(racer, tensRoundedHalfUp(score), tensRoundedHalfUp(total), spareTime * 1000.0f);
}

void performRiderAction(GameObject* racer, int32_t value1, int32_t value2, int32_t value3, float value4,
                        uint8_t reason, uint8_t extra) {
  FSMRider* machine = riderMachine(racer);
  if (machine == nullptr) return;
  RiderRespawn respawn;
  respawn.position = Vector3{static_cast<float>(value1), static_cast<float>(value2), static_cast<float>(value3)};
  respawn.time = value4 / 10.0f;
  respawn.heading = eventByteToHeading(reason);
  respawn.kind = extra;
  // The payload is the address of a local, so the receiver must use or copy it before SendEvent
  // returns.
  machine->SendEvent(11, reinterpret_cast<FSMPayload>(&respawn));
}

void performStuntScore(GameObject* racer, int32_t value1, int32_t value2, float value4) {
  FSMRider* machine = riderMachine(racer);
  if (machine == nullptr) return;
  StuntScoreReport report;
  report.score = value1 * 10;
  report.total = value2 * 10;
  // A spare time of 12.5 s arrives as 12500 and is held to 9.99.
  report.spareTime = std::clamp(value4 / 1000.0f, 0.0f, 9.99f);
  report.slot = racer->slot;
  machine->SendEvent(16, reinterpret_cast<FSMPayload>(&report));
}
