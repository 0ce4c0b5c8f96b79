// A test autopilot for races through the real program: from a racer's pose and its next gate it
// decides, once per frame, which of the accelerate and arrow keys are held, and pushes every change
// through the input layer as an SDL key event, as a player's keyboard would. It reads the race state
// only; what the sled does with the keys is the game's own, so two runs from the same start give the
// same keys.
//
// It follows the course as the polyline through the gates' centres in their order (closed after the
// last gate): it finds the point of the leg from the previous gate to the next gate nearest to the
// sled and aims `lookAhead` units further along the polyline (at the next gate's centre itself once
// the sled is past it without having counted it). An arrow key turns the sled while the heading error
// is beyond `deadBand`; the throttle is held while the sled is slower than `cruiseSpeed`.
#pragma once

#include <cstdint>

struct GameObject;

namespace race_testing {

// The default bindings' game scan codes.
inline constexpr int kAccelerateKey = 45;
inline constexpr int kTurnLeftKey = 203;
inline constexpr int kTurnRightKey = 205;

struct AutopilotSettings {
  float deadBand = 0.05f;       // radians
  float lookAhead = 900.0f;     // world units
  float cruiseSpeed = 750.0f;   // world units per second
};

class RaceAutopilot {
 public:
  explicit RaceAutopilot(AutopilotSettings settings = {}) : settings_(settings) {}
  ~RaceAutopilot() { release(); }
  RaceAutopilot(const RaceAutopilot&) = delete;
  RaceAutopilot& operator=(const RaceAutopilot&) = delete;

  // One decision for the racer (the local racer when null): the keys for the frames to come. Only
  // releases the keys when the racer, its body or the gates are missing.
  void step(const GameObject* racer = nullptr);
  // Every held key up.
  void release();

  // The last decision: heading error (radians, positive to the left), aim point and keys.
  float headingError() const { return error_; }
  float aimX() const { return aimX_; }
  float aimY() const { return aimY_; }
  bool throttle() const { return throttle_; }
  int steering() const { return steering_; }  // 1 left, -1 right, 0 none

 private:
  void setKeys(bool throttle, int steering);

  AutopilotSettings settings_;
  bool throttle_ = false;
  int steering_ = 0;
  float error_ = 0.0f;
  float aimX_ = 0.0f, aimY_ = 0.0f;
};

}  // namespace race_testing
