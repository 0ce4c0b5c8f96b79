// The sled body: every racer's snowmobile is one rigid body of this class, driven through nine
// suspension springs. This file holds its construction (the springs of the spring table, from the
// rider's travels), its destruction, the contact impulse of one body point against a surface, the
// spring preset nothing calls, and the limiter values the impact sounds and force feedback share.
//
// Spring table (body frame, x right, y forward, z up): 0 left ski, 1 right ski, 2 and 3 the front
// track pair (right, left), 4 and 5 the rear pair (right, left), 6 the middle of the track, 7 and 8 the
// left and right ski tips. Each hangs straight down over twice the rider's half-travel: the front one
// for the ski springs, the rear one for the track springs.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/physical_object.h"

constexpr int32_t kSledSpringCount = 9;
constexpr int32_t kMiddleTrackSpring = 6;

class PhysicalKVShipObject : public PhysicalObject {
 public:
  // The rigid body (mass, inertia, child slots, contact modes), the owner, the nine springs in table
  // order (a spring that cannot be allocated stays null), then the default coefficients.
  PhysicalKVShipObject(float bodyMass, Vector3 bodyInertia, int32_t childSlots, int32_t modes, GameObject* racer);
  // Deletes the springs that exist.
  ~PhysicalKVShipObject() override;

  // ---- the sled body's operations in the step ----
  void spareHook(int32_t) override {}
  void computeForces(float h) override;
  void preStep() override;
  void postStep() override;
  void collideSubStep(float usedTime, bool collided, bool hitRacer) override;
  void setCollisionResponse() override;
  void handleImpact(PhysicalObject* other, int32_t kind, const Vector3& worldPoint, float tangentialSpeed,
                    float normalSpeed, const Vector3& contactPoint, bool silent) override;
  void setDefaultCoefficients();
  void readControls();
  void resetSuspension();

  // The impulse that removes `factor` of the approach speed of the body point `point` (body frame)
  // against a surface of unit normal `surfaceNormal` (world). speedOut receives the approach speed
  // (the positive separation speed when the point moves away, which gives false and no impulse).
  // With softStart, approach speeds below snow_damp_min_speed give nothing and those below
  // snow_damp_max_speed are taken as a / max x a.
  bool applyContactImpulse(const Vector3& point, const Vector3& surfaceNormal, float factor, float* speedOut,
                           uint8_t softStart);
  // Every spring to extension -6 at rest (nothing calls it).
  void presetSpringCompression();

  // Whether a body point moves into a surface of the given normal (body frame), the racer's engine
  // value taken off its vertical speed ten times over; and the length of a vector's part across a
  // unit direction. Nothing calls either.
  bool pointMovesIntoSurface(const Vector3& point, const Vector3& normal) const;
  static float perpendicularLength(const Vector3& v, const Vector3& direction);

  uint8_t flagA = 0;  // kept for the suspension step
  DynamicSpring* springs[kSledSpringCount] = {};  // owned
  float contactState[4] = {};
  uint8_t flagB = 0;
};

// The impact limiter shared by all sleds: the earliest next force-feedback kick and the strength of
// the last, and the time of the last scrape sound (gFrameTime seconds). All start at 0.
extern float gFeedbackNextTime;
extern float gFeedbackLastStrength;
extern float gScrapeSoundTime;

// The share of the approach speed a spring-end impact removes: for a compressed spring,
// (end_impact - start_impact) x |extension / max_amp| + start_impact; otherwise 0.
float springImpactScale(const DynamicSpring* spring);
