// The test autopilot: the racer's pose and gates in, key events out.
#include "tests/game/support/race_autopilot.h"

#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/sim/physical_object.h"
#include "game/world/checkpoints.h"
#include "platform/input_testing.h"

namespace race_testing {

namespace {

constexpr float kTwoPi = 6.28318531f;
// A sled this far past its next gate's line without having counted the gate has missed it.
constexpr float kMissedBeyond = 100.0f;

struct Point {
  float x, y;
};

Point gateCentre(int32_t n) {
  const int32_t count = gCheckPointList->getCount();
  Vector3 p;
  gCheckPointList->getPosition(&p, ((n % count) + count) % count);
  return Point{p.x, p.y};
}

}  // namespace

void RaceAutopilot::setKeys(bool throttle, int steering) {
  if (throttle != throttle_) platform::input_testing::pushKey(kAccelerateKey, throttle);
  if (steering != steering_) {
    if (steering_ == 1) platform::input_testing::pushKey(kTurnLeftKey, false);
    if (steering_ == -1) platform::input_testing::pushKey(kTurnRightKey, false);
    if (steering == 1) platform::input_testing::pushKey(kTurnLeftKey, true);
    if (steering == -1) platform::input_testing::pushKey(kTurnRightKey, true);
  }
  throttle_ = throttle;
  steering_ = steering;
}

void RaceAutopilot::release() { setKeys(false, 0); }

void RaceAutopilot::step(const GameObject* racer) {
  if (racer == nullptr) racer = gLocalPlayer;
  const auto* body = racer != nullptr ? static_cast<const PhysicalObject*>(racer->body) : nullptr;
  if (body == nullptr || gCheckPointList == nullptr || gCheckPointList->getCount() == 0) {
    release();
    return;
  }
  const int32_t count = gCheckPointList->getCount();
  const int32_t next = racer->nextGate >= 0 && racer->nextGate < count ? racer->nextGate : 0;
  if (missedGate_ != next) missedGate_ = -1;
  const Point at{body->position.x, body->position.y};
  // The nearest point of the leg to the next gate, then lookAhead further along the polyline.
  Point from = gateCentre(next - 1), to = gateCentre(next);
  float legX = to.x - from.x, legY = to.y - from.y;
  float length = std::hypot(legX, legY);
  const float along = length > 0.0f ? ((at.x - from.x) * legX + (at.y - from.y) * legY) / length : length;
  // The unit direction of the leg that holds the aim point (its right is (y, -x)).
  float dirX = length > 0.0f ? legX / length : 0.0f, dirY = length > 0.0f ? legY / length : 1.0f;
  // How far the sled is past the next gate's line, along the way through it (a quarter turn left of
  // the line from its first post to its second, the post line's heading being the gate's).
  const float heading = gCheckPointList->getHeading(next);
  float throughX = -std::cos(heading), throughY = -std::sin(heading);
  if (throughX * legX + throughY * legY < 0.0f) {
    throughX = -throughX;
    throughY = -throughY;
  }
  const float beyond = (at.x - to.x) * throughX + (at.y - to.y) * throughY;
  if (settings_.approach > 0.0f && beyond > kMissedBeyond) missedGate_ = next;
  if (missedGate_ == next && beyond < -settings_.approach / 2.0f) missedGate_ = -1;
  Point aim = to;
  if (missedGate_ == next) {
    aim = Point{to.x - throughX * settings_.approach, to.y - throughY * settings_.approach};
    dirX = throughX;
    dirY = throughY;
  } else if (along < length) {
    float left = settings_.lookAhead;
    float t = std::max(along, 0.0f);
    for (int32_t k = 0; k < count; ++k) {
      if (length - t >= left) {
        aim = Point{from.x + legX * (t + left) / length, from.y + legY * (t + left) / length};
        break;
      }
      left -= length - t;
      aim = to;
      from = to;
      to = gateCentre(next + k + 1);
      legX = to.x - from.x;
      legY = to.y - from.y;
      length = std::hypot(legX, legY);
      t = 0.0f;
      if (length <= 0.0f) break;
      dirX = legX / length;
      dirY = legY / length;
    }
  }
  aim = Point{aim.x + dirY * settings_.lane, aim.y - dirX * settings_.lane};
  aimX_ = aim.x;
  aimY_ = aim.y;
  // The body's forward axis (y) in the world: (-sin yaw, cos yaw).
  const float wanted = std::atan2(-(aim.x - at.x), aim.y - at.y);
  error_ = std::remainder(wanted - body->yaw, kTwoPi);
  // The error as it will be yawLead from now if the sled keeps turning as it turns now (the body's z
  // axis is up: the angular velocity's z is the yaw rate).
  const float coming = error_ - body->angularVelocity.z * settings_.yawLead;
  int steering = 0;
  if (coming > settings_.deadBand) steering = 1;
  if (coming < -settings_.deadBand) steering = -1;
  const float speed = std::hypot(body->velocity.x, body->velocity.y);
  const bool sharp = settings_.sharpTurn > 0.0f && std::fabs(error_) > settings_.sharpTurn;
  setKeys(speed < (sharp ? settings_.turnSpeed : settings_.cruiseSpeed), steering);
}

}  // namespace race_testing
