// A second way of driving a sled body that the game never uses: a controller that hangs up to 32
// suspension springs on a body, steps them, turns their contacts into forces and ground responses,
// adds gravity with a weight shift by the driver's input, a drivetrain whose drive forces come from a
// lookup table (zero-filled at start-up and never filled), air levelling and the landing and take-off
// force feedback.
//
// The step adds into the body's body-frame sums (localForce, torque) and hands ground contacts to the
// sled body's contact impulse; the caller clears and integrates the body around it.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class DynamicSpring;
class PhysicalKVShipObject;
struct GameObject;

inline constexpr int32_t kSpringVehicleEntryCount = 32;

// The drive lookup tables: a 128 x 64 table of drive values (row by an entry's table row, column by
// the spring's ground type) and two arrays of 64 values (a scale and an offset per ground type).
struct SpringVehicleTables {
  int32_t drive[128][64];
  int32_t groundScale[64];
  int32_t groundOffset[64];
};
extern SpringVehicleTables gSpringVehicleTables;

// One hung spring.
struct SpringVehicleEntry {
  DynamicSpring* spring = nullptr;  // owned
  uint8_t active = 1;               // takes part in the ground response and the drive
  uint8_t timesContact = 1;         // its timer counts time in contact (0: time out of contact)
  float forceScale = 1.0f;
  int32_t tableRows[2] = {-1, -1};  // drive table rows (forward, backward); -1 none
  // The ground response: the impulse factor at the top and at the bottom of the depth window, the
  // drive factor on a table value and how strongly the slope cuts the drive.
  float responseTop = 0.3f;
  float responseBottom = 1.0f;
  float driveFactor = 3.0f;
  float slopeFactor = 1.0f;
  float depthMin = 0.0f;            // the compression window in which the ground responds
  float depthMax = 1000.0f;
  float timer = 0.0f;
  float value = 0.0f;               // given when the spring is added
};

// The drivetrain: the belt speed pulled toward a target speed.
struct SpringVehicleDrivetrain {
  float speed = 0.0f;
  float target = 0.0f;
  float acceleration = 45.0f;
  float speedLimit = 0.0f;
  float lowest = -5.0f;
  float maxSpeed = 0.0f;
  float responseTime = 0.25f;
  float gasAcc = 0.0f;         // copies of the power-train tunables taken at construction
  float internalSlow = 0.0f;
  float brake = 0.0f;
  float followGround = 0.0f;
  uint8_t outOfRange = 0;      // the speed ended more than 3 from the target

  // One step toward `wanted` (the target moves with min(dt / responseTime, 1)); the maximum speed
  // becomes wanted x gasAcc / (gasAcc - internalSlow - followGround) when that divisor is positive.
  void step(float dt, float wanted);
};

// The driver's two inputs, filtered by the configured device (steering_control_type: 0 keyboard,
// 1 mouse, 2 joystick).
struct SpringVehicleInput {
  float raw[2] = {};
  float filtered[2] = {};
  float accumulated[2] = {};

  void step(float dt);
};

class SpringVehicle {
 public:
  // Links the body and its racer and sets the defaults.
  explicit SpringVehicle(PhysicalKVShipObject* body);
  ~SpringVehicle();
  SpringVehicle(const SpringVehicle&) = delete;
  SpringVehicle& operator=(const SpringVehicle&) = delete;

  // Clears the entries' timers, the contact flags and the two inputs.
  void reset();
  // Hangs a spring from `upper` to `lower` (body frame) with its stiffness and damping and stores it
  // with `value` in the next entry; its index, or -1 when all 32 are used or memory is out.
  int32_t addSpring(const Vector3& upper, const Vector3& lower, float stiffness, float springDamping, float value);

  // ---- setters (an index outside the entries in use is ignored) ----
  void setTableRows(int32_t i, int32_t forwardRow, int32_t backwardRow);
  void setResponse(int32_t i, float top, float bottom, float driveFactor, float slopeFactor);
  void setDepthWindow(int32_t i, float minimum, float maximum);
  // One entry's active flag, or every entry's for an index below 0.
  void setActive(int32_t i, uint8_t active);
  void setScales(float force, float drive);
  void setWeight(float weight, float shiftX, float shiftY, const Vector3& centre);
  void setAngularFactors(const Vector3& factors, const Vector3& thresholds);
  void setAirLevelling(float override, float rate, float rampTime, float startRate);
  void setUserValue(int32_t value) { userValue = value; }

  // One step of dt seconds with the driver's two inputs (-1..1: sideways and lengthwise weight shift);
  // the drive target is the racer's throttle times the speed limit (the lowest speed while braking).
  void step(float dt, float value, float val);

  SpringVehicleEntry entries[kSpringVehicleEntryCount];
  int32_t entryCount = 0;
  int32_t userValue = 0;
  SpringVehicleDrivetrain drivetrain;
  SpringVehicleInput input;
  uint8_t inContact = 0;
  uint8_t wasInContact = 0;
  float contactChangeTime = 0.0f;  // seconds since the contact last changed
  PhysicalKVShipObject* body = nullptr;
  GameObject* racer = nullptr;
  float driverInputs[2] = {};
  float forceScale = 1.0f;
  float driveScale = 1.0f;
  float weight = 100.0f;
  float shiftX = 100.0f;          // lever shift per unit of the first filtered input
  float shiftY = 100.0f;          // and of the second
  Vector3 centre;                 // centre-of-mass offset, body frame
  Vector3 angularFactors{1.0f, 1.0f, 1.0f};
  Vector3 thresholds{1000.0f, 1000.0f, 1000.0f};  // forward speeds: air levelling, in-contact damping, spare
  float airOverride = 0.0f;       // levels whatever the roll
  float airRate = 1.0f;           // the full levelling rate
  float airRampTime = 1.0f;       // seconds after the contact changed until the full rate
  float airStartRate = 0.0f;      // the rate right after the contact changed
};

// Feedback strength of a landing (10000) or take-off (1000) with the force_feedback_strength setting s:
// (s x 0.5 + 0.5) x scale.
int32_t springVehicleFeedback(float strength, float scale);
