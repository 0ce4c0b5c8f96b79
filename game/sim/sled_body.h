// The sled body: every racer's snowmobile is one rigid body of this class, driven through nine
// suspension springs, its track and its skis. The rigid-body step calls its operations: the pre-step
// (controls, a computer racer's recorded run), the forces of each sub-step (suspension with track and
// skis, drag, the pull toward a target state, gravity), the collision step's bookkeeping (path
// deviation, layer triggers, soft objects, the world edge, the height correction), the collision mode,
// and the reactions to impacts (health, replay records, sounds, force feedback).
//
// Files: sled_body.cpp construction, contact impulse and the small routines; sled_body_step.cpp the
// step operations; sled_suspension.cpp the suspension step and controls; sled_drag.cpp the drag;
// sled_impacts.cpp the impact reactions and record; sled_path_following.cpp the pull toward a target.
//
// Spring table (body frame, x right, y forward, z up): 0 left ski, 1 right ski, 2 and 3 the front
// track pair (right, left), 4 and 5 the rear pair (right, left), 6 the middle of the track, 7 and 8 the
// left and right ski tips. Each hangs straight down over twice the rider's half-travel: the front one
// for the ski springs, the rear one for the track springs.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/physical_object.h"
#include "game/sim/ski_steering.h"
#include "game/sim/track_drive.h"

struct SurfaceFriction;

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
  // The drag table's defaults.
  void setDefaultCoefficients();
  // The drag of one sub-step (dt unused); the scales grow in deep snow.
  void applyDragForces(float dt, float linearScale, float angularScale);
  // Once per frame: the racer's controls into the axes and commands of the sub-steps, the impact
  // maxima cleared, brake and throttle changes recorded for a replay.
  void readControls();
  // The suspension at rest, the track and skis reset (a sled placed on the ground).
  void resetSuspension();
  // The springs, their forces and impacts, the snow lift, track and skis, the rider's weight, the
  // air levelling and the contact timers of one sub-step.
  void stepSuspension(float dt);
  // The sled's feedback after the step (pose, sounds, spray).
  void updateAfterStep(float frameDelta);
  // The sled's sounds of this frame (the racer the camera follows only).
  void playSledSounds(float dt);

  // ---- the pull toward a target state ----
  // The force and torque that pull the body toward the target pose over a step of t seconds: the
  // torque is overwritten, the force added to (x and y only).
  void steerTowardTarget(const Vector3& targetPosition, OrientedObject& target, Vector3& torqueOut, Vector3& forceOut,
                         float t);
  // Once per collision step while the body follows its target: the height toward the target's and
  // out of the ground, and the track-contact flag.
  void correctTargetHeight();
  // The flags that say whether the racer is still on its target line.
  void checkTrackDeviation(uint8_t hadContact);

  // ---- impacts ----
  // The 8-byte impact record into the replay, at most one per 0.2 s of the racer.
  void writeImpactEvent(GameObject* other, int32_t kind, float scrapeSpeed, float impactSpeed,
                        const Vector3& contactOffset);
  // The force-feedback jolt of an impact (the local racer in view only).
  void playImpactFeedback(float impactSpeed, const Vector3& contactOffset, float weight);
  // A shake, a sound and a stun while the sled crosses a soft object (the viewed racer only).
  void shakeInSoftObject();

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

  // The drag table by face (motion toward +x, -x, +y, -y, +z, -z; spin about the same).
  float linearDrag[6] = {};
  Vector3 dragPoint[6];
  Vector3 dragDirection[6];
  float angularDrag[6] = {};

  DynamicSpring* springs[kSledSpringCount] = {};  // owned

  // The suspension's per-frame state: the largest impact speeds of the left ski springs (0, 7), the
  // right (1, 8) and the track springs (2-6) in this frame (-1 none), the steering and lean commands
  // -1..1 after the dead zone, the rider's lean and landing impact the feedback keeps, and the brake
  // and throttle states last written to the replay.
  float maxImpactLeft = -1.0f;
  float maxImpactRight = -1.0f;
  float maxImpactTrack = -1.0f;
  float steerAxis = 0.0f;
  float leanAxis = 0.0f;
  float riderLean = 0.0f;
  float landingImpact = 0.0f;
  uint8_t brakeRecorded = 0;
  uint8_t throttleRecorded = 0;
  TrackDrive track;
  SkiSteering skis;

 private:
  // The surface record of the middle track spring (deep snow, its class, or the default record).
  const SurfaceFriction& trackSurface() const;
};

// Gravity of a racer's sled: 1962, or for the local racer outside network games, replay playback and
// championship races 981 with the fly-high cheat, else 3924 with the gravity cheat.
float sledGravity(const GameObject* racer);

// The drag ratio nothing calls: 62915956 / max(b, 62916440); a is unused.
float unusedDragRatio(float a, float b);

// The impact record: 8 bytes, least significant bit first.
constexpr int32_t kImpactRecordSize = 8;
constexpr int32_t kNoOtherRacer = 9;
struct ImpactRecord {
  int32_t slot = 0;        // the racer whose body handled it, 0-7
  int32_t otherSlot = kNoOtherRacer;  // 0-7, 9 none
  int32_t kind = 0;        // 0-3
  Vector3 offset;          // contact point relative to the body, body frame, -512..511 each
  float scrapeSpeed = 0.0f;  // multiples of 100, 0..51100
  float impactSpeed = 0.0f;
};
// Packs (values out of their field's range are held to it first) and unpacks.
void packImpactRecord(const ImpactRecord& record, uint8_t out[kImpactRecordSize]);
ImpactRecord unpackImpactRecord(const uint8_t in[kImpactRecordSize]);
// Plays back a replayed impact: the racer of the first field's slot handles it with no damage.
void ReadImpactEvent(const uint8_t* record);
// Health lost by an impact of that speed (none for a network racer, in replay playback, on the scripted
// path or below 3000).
void ApplyImpactEnergyLoss(GameObject* racer, float impactSpeed);
// A hull hit against an object: a linear and an angular impulse, and a stun.
void ApplySledCollisionImpulse(GameObject* racer, const Vector3* normal, const Vector3* offset);

// The impact limiter shared by all sleds: the earliest next force-feedback kick and the strength of
// the last, and the time of the last scrape sound (gFrameTime seconds). All start at 0.
extern float gFeedbackNextTime;
extern float gFeedbackLastStrength;
extern float gScrapeSoundTime;

// The share of the approach speed a spring-end impact removes: for a compressed spring,
// (end_impact - start_impact) x |extension / max_amp| + start_impact; otherwise 0.
float springImpactScale(const DynamicSpring* spring);
