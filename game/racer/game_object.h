// The racer record, GameObject: one per racer (the same record also serves missiles). This is its
// beginning: identity, links to the body, the rider and the run recorder, what the race world's
// collision queries read and keep each sub-step, and the simulation block that the rigid bodies and the
// sled body keep. Later fields (controls, network state, race progress, handling) join it as their code
// is built.
//
// The body is held through its pose base (DynamicOrientedPositionObject: position, previous position,
// orientation, previous orientation), so that the race world reads and moves the pose without knowing
// the rigid body. Boxes are six floats in node order: x-max, x-min, y-max, y-min, z-max, z-min.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "engine/scene/instance.h"

class DynamicOrientedPositionObject;
struct GameObject;
class PhysicalObject;
class RunRecorder;
struct CollisionBoxNode;
struct RiderData;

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

// What the sled body and the rigid-body step keep in the record.
struct RacerSimBlock {
  HullPoint* hullPoints = nullptr;  // hullPointCount entries (the sled body allocates them)
  int16_t hullPointCount = 0;
  uint8_t onTrack = 0;              // the racer is on the course (other sleds collide with it)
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
  int32_t stuckCounter = 0;
  float stuckTimer = 0.0f;
  uint8_t contactState = 0;

  // Contact and impact state.
  GameObject* lastContact = nullptr;        // the racer last touched (none for an obstacle)
  GameObject* lastContactSecond = nullptr;  // the same, kept by the hull search
  uint8_t contactSeen = 0;
  uint8_t inContact = 0;
  uint8_t racerContact = 0;  // the last contact was with another racer
  float impactLevel = 0.0f;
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
};

// Racer kinds.
inline constexpr int32_t kRacerLocal = 0;
inline constexpr int32_t kRacerNetwork = 1;
inline constexpr int32_t kRacerComputer = 2;
inline constexpr int32_t kRacerReplay = 3;
inline constexpr int32_t kRacerMissile = 4;
inline constexpr int32_t kRacerUnassigned = 5;

struct GameObject {
  GameObject* next = nullptr;  // the racer list's link
  int32_t kind = kRacerUnassigned;
  uint8_t slot = 0;            // 0-7
  qv_Instance instance{};      // the racer's engine instance
  float lastGateTime = 0.0f;   // race time of the last gate passed (the finish time after the finish)
  uint8_t heldAtStart = 0;     // the start sequence runs: the simulation holds the racer in place
  uint8_t drawnThisFrame = 0;  // the racer was drawn in the frame last rendered
  uint8_t inReplay = 0;        // present in the replay's header
  DynamicOrientedPositionObject* body = nullptr;
  RiderData* rider = nullptr;
  RunRecorder* runRecorder = nullptr;

  // The engine's visibility hook marks a racer seen while a frame is drawn.
  uint8_t seenThisFrame = 0;
  uint8_t seenLastFrame = 0;

  // Collision layer (CO_LAYER_A or CO_LAYER_B) and the portal it last passed.
  uint16_t collisionMask = 0;
  uint8_t portalPassed = 0;
  Vector3 portalOffset;

  RacerSimBlock sim;

  float hullBox[6] = {};       // bounds of the hull points' current positions
  float sweptHullBox[6] = {};  // bounds of every hull point's motion this sub-step
  float areaBox[6] = {};       // the neighbourhood the nearby list covers

  // The collision roots near the racer, rebuilt once per body step; grows when full.
  CollisionBoxNode** nearby = nullptr;
  int32_t nearbyCount = 0;
  int32_t nearbyCapacity = 0;
  CollisionBoxNode* collisionRoot = nullptr;  // the racer's own sled tree
};

// The racers of the race (newest first, linked through `next`) and the racer driven on this machine;
// both none outside a race.
extern GameObject* gPlayerList;
extern GameObject* gLocalPlayer;

// Room for at least `capacity` nearby roots (the list keeps its entries); false when memory is out.
bool reserveNearbyList(GameObject* racer, int32_t capacity);
// Frees the nearby list.
void releaseNearbyList(GameObject* racer);

// Gives every hull point a ring of `capacity` remembered contacts, each expired (expiry -1) with the
// corners (0, 0, 0), (1, 1, 1), (2, 2, 2), write positions 0; false (and no rings) when memory is out
// or the capacity is below 1. Rings already there are released first.
bool allocateContactRings(GameObject* racer, int16_t capacity);
// Frees the rings; the capacity becomes 0.
void releaseContactRings(GameObject* racer);
