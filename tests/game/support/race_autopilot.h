// A test autopilot for races through the real program: from a racer's pose and its next gate it
// decides, once per frame, which of the accelerate and arrow keys are held, and pushes every change
// through the input layer as an SDL key event, as a player's keyboard would. It reads the race state
// only; what the sled does with the keys is the game's own, so two runs from the same start give the
// same keys.
//
// It follows the course as the polyline through the gates' centres in their order (closed after the
// last gate), shifted `lane` units to the right of each leg: it finds the point of the leg from the
// previous gate to the next gate nearest to the sled and aims `lookAhead` units further along the
// polyline. Once the sled is past the next gate's line without having counted it, it aims at the
// gate's centre itself, or, with `approach` set, at the point that far before the gate's line until the
// sled is half that far before it again, so that it comes at the gate anew instead of circling it. An
// arrow key turns the sled while the heading error is beyond `deadBand`; the throttle is held while
// the sled is slower than `cruiseSpeed`, or than `turnSpeed` while the heading error is beyond
// `sharpTurn` (a slower sled turns on a smaller circle). With `yawLead` set, the arrow keys follow the
// heading error as it will be that long from now if the sled keeps turning as it turns now: they are
// let go while the sled is still coming round, so that it settles on its line instead of swinging
// across it (without it the sled, which turns hard on a held key, weaves some 200 units either side
// of a straight). Every decision is made from the sled's pose and turn and its next gate alone, so a
// long pass between two decisions puts the sled off its line but not off its way.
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
  float lookAhead = 600.0f;     // world units
  float cruiseSpeed = 750.0f;   // world units per second
  float lane = 0.0f;            // world units to the right of the gates' centres (within a gate's half width)
  float approach = 0.0f;        // world units before a missed gate; 0: aim at its centre
  float sharpTurn = 0.0f;       // radians; 0: no slower speed in turns
  float turnSpeed = 0.0f;       // world units per second
  float yawLead = 0.0f;         // seconds; 0: the keys follow the heading error as it is now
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
  // The lane from now on (see AutopilotSettings).
  void setLane(float lane) { settings_.lane = lane; }

  // The last decision: heading error (radians, positive to the left), aim point and keys.
  float headingError() const { return error_; }
  float aimX() const { return aimX_; }
  float aimY() const { return aimY_; }
  bool throttle() const { return throttle_; }
  int steering() const { return steering_; }  // 1 left, -1 right, 0 none

 private:
  void setKeys(bool throttle, int steering);

  AutopilotSettings settings_;
  int32_t missedGate_ = -1;  // the gate come at again from its approach point (-1 none)
  bool throttle_ = false;
  int steering_ = 0;
  float error_ = 0.0f;
  float aimX_ = 0.0f, aimY_ = 0.0f;
};

}  // namespace race_testing
