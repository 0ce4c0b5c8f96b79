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
  const Point at{body->position.x, body->position.y};
  // The nearest point of the leg to the next gate, then lookAhead further along the polyline.
  Point from = gateCentre(next - 1), to = gateCentre(next);
  float legX = to.x - from.x, legY = to.y - from.y;
  float length = std::hypot(legX, legY);
  const float along = length > 0.0f ? ((at.x - from.x) * legX + (at.y - from.y) * legY) / length : length;
  Point aim = to;
  if (along < length) {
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
    }
  }
  aimX_ = aim.x;
  aimY_ = aim.y;
  // The body's forward axis (y) in the world: (-sin yaw, cos yaw).
  const float wanted = std::atan2(-(aim.x - at.x), aim.y - at.y);
  error_ = std::remainder(wanted - body->yaw, kTwoPi);
  int steering = 0;
  if (error_ > settings_.deadBand) steering = 1;
  if (error_ < -settings_.deadBand) steering = -1;
  const float speed = std::hypot(body->velocity.x, body->velocity.y);
  setKeys(speed < settings_.cruiseSpeed, steering);
}

}  // namespace race_testing
