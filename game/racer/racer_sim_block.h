// What the simulation keeps in the racer record: the hull and its contact memory, the probes under
// the sled, the target state the body is pulled toward, the contact, stun and reset state of the sled
// body and the rigid-body step, the handling block, and the racer's copies of its body's pose.
// Boxes are six floats in node order: x-max, x-min, y-max, y-min, z-max, z-min.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "game/racer/handling_record.h"

struct GameObject;
class PhysicalObject;

// One remembered contact of a hull point: the triangle touched and its unit normal (in the frame of
// the body that was hit, world axes for a fixed obstacle), when the memory lapses (gFrameTime seconds),
// the body hit (none for a fixed obstacle) and the contact kind.
struct RememberedContact {
  Vector3 triangle[3];
  Vector3 normal;
  float expiry = -1.0f;
  PhysicalObject* body = nullptr;
  int32_t kind = 0;
};

// One contact point of a sled's hull (26 a sled).
struct HullPoint {
  Vector3 local;         // in the body's frame
  Vector3 current;       // world position now
  Vector3 previous;      // world position before this sub-step
  Vector3 pairCurrent;   // positions in another racer's frame, for the sled-against-sled test
  Vector3 pairPrevious;
  float segmentBox[6];   // bounds of previous and current
  float pairBox[6];      // bounds of the two pair positions
  // The point's ring of remembered contacts (contactRingCapacity entries) and its write position.
  RememberedContact* contacts = nullptr;
  int16_t contactWrite = 0;
};

// One probe segment under the sled (5 a sled): its ends in the body's frame and the working values
// of the ground tests along it.
struct SledProbe {
  Vector3 upper;
  Vector3 lower;
  int32_t workA[3] = {};
  int32_t workB[3] = {};
  int32_t workC[3] = {};
  int32_t workD[6] = {};
  int32_t workE[6] = {};
  int32_t workF[10] = {};
};

// What the sled body and the rigid-body step keep in the record.
struct RacerSimBlock {
  HullPoint* hullPoints = nullptr;  // hullPointCount entries (the sled body allocates them)
  int16_t hullPointCount = 0;
  uint8_t onTrack = 0;              // the racer is on the course (other sleds collide with it)
  uint8_t runOver = 0;              // a finished computer rider on its run-out or past its run's end: no other sled meets it
  // Other sleds' contacts and look-aheads find the racer's sled.
  bool metBySleds() const { return onTrack != 0 && runOver == 0; }
  uint8_t trackCounters = 0;        // the racer takes part in sled-against-sled contacts
  uint8_t farAbove = 0;             // far above the others: no sled contact
  uint8_t trackContact = 0;         // the track touches the snow
  int32_t followsTarget = 0;        // 1: the body is pulled toward a target state

  // Contact memory: ring capacity per hull point, how long a contact is remembered (s), how deep a
  // remembered contact is probed along its normal, and the restitution scale of a re-hit; the
  // remembered contact hit in the current sub-step (hull point and ring entry, -1 when none).
  int16_t contactRingCapacity = 0;
  float contactHoldTime = 0.0f;
  float contactProbeDepth = 0.0f;
  float contactRestitutionScale = 0.0f;
  int32_t rememberedHitPoint = -1;
  int32_t rememberedHitEntry = -1;

  // The state the body is pulled toward when it is not fully simulated (network smoothing, run
  // recorder, replay player, start runs): position, Euler angles (yaw, pitch, roll) and velocity.
  Vector3 targetPosition;
  Vector3 targetAngles;
  Vector3 targetVelocity;
  // The target a network racer's blended sled went along with in its last blend, once there was one.
  Vector3 blendedTarget;
  uint8_t blendedTargetKept = 0;

  // Full simulation of an opponent: the flag, its value before this frame, and the game clock before
  // which it may not change again.
  uint8_t fullSimulation = 0;
  uint8_t fullSimulationBefore = 0;
  float modeHoldTime = 0.0f;
  uint8_t nearGround = 0;  // the hull is within 50 units of the ground

  // Collisions: the switch (on unless the sled set-up or the sled body turns it off), suspended for a
  // while, and switched off for straying from the target state.
  uint8_t collisionsOn = 1;
  uint8_t collisionsSuspended = 0;
  uint8_t collisionsOffStraying = 0;
  int32_t stuckCounter = 0;  // the contact hold: 2 on a contact, counted down without one
  float stuckTimer = 0.0f;
  uint8_t contactState = 0;
  // Seconds of collision steps, back to back, in which another sled held this one to less than half
  // its step; past a fifth of a second the body passes through the sleds it overlaps (body step).
  float heldBySledTime = 0.0f;

  // Contact and impact state.
  GameObject* lastContact = nullptr;        // the contact partner: the racer last touched (none for an obstacle)
  GameObject* lastContactSecond = nullptr;  // the same, kept by the hull search
  uint8_t contactSeen = 0;
  uint8_t inContact = 0;
  uint8_t racerContact = 0;  // the last contact was with another racer
  float impactLevel = 0.0f;  // the stun level: negative none, falls by impactDecayRate a second
  float racerImpactLevel = 0.0f;
  float impactDecayRate = 0.0f;
  int32_t handlingMode = 0;  // the handling profile's mode value
  uint8_t noFriction = 0;    // static contacts give no friction impulse
  uint8_t noFrictionBefore = 0;
  int32_t contactMode = 0;   // 0, 1, 2, 3, 5, 6; 7 while a friction impulse is applied
  uint8_t fallRequest = 0;   // the rider state machine makes the rider fall

  // The engine value the drive tables and the engine sound read, and its roll-back copy.
  int32_t engineValue = 0;
  int32_t savedEngineValue = 0;

  // The racer's copies of its body's pose and motion.
  Vector3 bodyPosition;
  Vector3 bodyPreviousPosition;
  OrientedObject bodyOrientation;
  Vector3 bodyForce;
  Vector3 bodyAngularVelocity;
  Vector3 bodyVelocity;
  // ---- the sled set-up's part ----
  float localBox[6] = {};      // the collision box about the body (body frame)
  float collisionBox[6] = {};  // the same in the world
  // Second contact count and its value, with that many points per hull point (hullPointCount x count).
  int16_t pairPointCount = 0;
  float pairPointValue = 0.0f;
  Vector3* pairPoints = nullptr;
  SledProbe* probes = nullptr;  // probeCount entries (the sled set-up allocates them)
  int16_t probeCount = 0;

  // Reference pose beside the target (the network smoothing's), the smoothed velocity command of the
  // path following, and the extra motion a reset clears.
  Vector3 referencePosition;
  Vector3 referenceAngles;
  Vector3 steerVelocity;
  Vector3 extraVelocity;
  Vector3 extraAngularVelocity;

  // Path following and crash state.
  float offLineTime = 0.0f;  // seconds spent stunned off the target line
  uint8_t lostTarget = 0;    // a network racer lost its line
  float nextImpactRecordTime = 0.0f;
  uint8_t onScriptedPath = 0;  // the racer follows its scripted path (FollowScriptedPath)
  uint8_t replayDrives = 0;    // in replay playback the body keeps its physics toward the replayed state

  // The sled body's part: health (the racer's energy: 100 at respawn, impacts take it), the air timer
  // (counts down from 1.0 after take-off, -1 on the ground) and the landing timer (counts down from
  // contact_scale_time after touch-down, -1 in the air).
  int16_t health = 0;
  float airTimer = -1.0f;
  float landingTimer = -1.0f;

  // Per-frame state: the hit flag and object of this frame, the frames the contact partner is kept,
  // the effect timer (counts down to 0), and a byte the frame clears for the local racer.
  uint8_t frameHit = 0;
  void* frameHitObject = nullptr;
  int8_t contactPartnerFrames = 0;
  float effectTimer = 0.0f;
  uint8_t localFrameFlag = 0;
  // Three timers a reset sets to -1 and a value it sets to 2.0.
  float resetTimers[3] = {};
  float resetValue = 0.0f;
  int16_t riderVariant = 0;  // 0-5

  // The last state stored for the network and the replay: position and 16-bit angles (yaw, pitch,
  // roll), and the previous frame's copy.
  Vector3 statePosition;
  int16_t stateAngles[3] = {};
  Vector3 previousStatePosition;
  int16_t previousStateAngles[3] = {};

  // Handling: the ship type (the configured flight model) and the handling block.
  int32_t shipType = 0;
  HandlingRecord handling;
};
