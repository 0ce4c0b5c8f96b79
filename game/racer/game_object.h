// The racer record, GameObject: one per racer slot (the same record also serves missiles), and the
// containers around it: the eight slots, the racer list, the race order, the racers by slot. The race
// session creates and links the records (game/race/racer_pool.h); the simulation, the race world, the
// input and sound layers and the network code read and write their fields.
//
// The body is held through its pose base (DynamicOrientedPositionObject: position, previous position,
// orientation, previous orientation), so that the race world reads and moves the pose without knowing
// the rigid body. Boxes are six floats in node order: x-max, x-min, y-max, y-min, z-max, z-min.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "engine/scene/instance.h"
#include "game/input/racer_controls.h"
#include "game/racer/level_object.h"
#include "game/racer/racer_arms_block.h"
#include "game/racer/racer_sim_block.h"
#include "game/racer/rider_state_history.h"

class DynamicOrientedPositionObject;
struct GameObject;
class PhysicalObject;
class RunRecorder;
struct CollisionBoxNode;
struct RiderData;
struct SledLightQuads;
struct TeamMember;

// Racer kinds.
inline constexpr int32_t kRacerLocal = 0;
inline constexpr int32_t kRacerNetwork = 1;
inline constexpr int32_t kRacerComputer = 2;
inline constexpr int32_t kRacerReplay = 3;
inline constexpr int32_t kRacerMissile = 4;
inline constexpr int32_t kRacerUnassigned = 5;

using GameObjectCallback = void (*)(GameObject* object);

// One racer state as it arrived: position, velocity, angles in radians (yaw, pitch, roll) and when
// it was sent (the host's clock).
struct RacerSnapshot {
  Vector3 position;
  Vector3 velocity;
  Vector3 angles;
  float sendTime = 0.0f;
};

// The racer's network state (kept by the network session and the remote-racer smoothing).
struct RacerNetBlock {
  float lastStateTime = 0.0f;  // the time stamp (host clock) of the newest racer state applied
  int32_t statesReceived = 0;  // racer states received; 0 at creation
  uint8_t silent = 0;          // no state for too long
  float silentSince = 0.0f;    // when `silent` was raised
  // The last three states, oldest first, with what came with the newest (and the one before): the
  // accelerations, the angular velocity and angular acceleration, and their effective times (the
  // host's clock). The network session stores them and sets newSnapshot; the smoothing reads them.
  RacerSnapshot snapshots[3];
  Vector3 acceleration;
  Vector3 previousAcceleration;
  Vector3 angularVelocity;
  Vector3 angularAcceleration;
  float effectiveTime = 0.0f;
  float previousEffectiveTime = 0.0f;
  uint8_t newSnapshot = 0;
  float delayAdjustment = -1.0f;  // added to the play-back delay
  Vector3 blendFrom;              // the smoothed position when the newest state arrived
  Vector3 lastGoodPosition;       // the last smoothed position that was a number
  // A sled held away from its target: how far from it the sled stood when the hold began (or when it
  // last came nearer), and for how long it has come no nearer.
  float heldGap = 0.0f;
  float heldFor = 0.0f;
  RiderStateHistory history;      // every state applied, as received (the snapshots mirror its newest)
};

// A racer's best lap before it has one.
inline constexpr float kNoBestLap = 99999.9f;

// The record of one racer slot, its fields in their declared order. The simulation block is the
// rigid bodies' and the race world's (collision layer, hull boxes, nearby roots).
struct GameObject {
  GameObject* next = nullptr;  // the list that holds it (gPlayerList for racers)
  GameObject* prev = nullptr;  // null for the head
  int32_t kind = kRacerUnassigned;
  char name[32] = {};
  uint8_t slot = 0;            // 0-7
  int32_t firstShapeSlot = 0;  // the external shape slots loaded for the racer's models
  int32_t lastShapeSlot = 0;
  float engineSoundBase = 0.0f;
  qv_Instance instance{};      // the racer's engine instance
  ObjectRegistryEntry* registryEntry = nullptr;
  int32_t positionAfterStep[5] = {};   // the instance's position block after the physics step
  int32_t positionBeforeStep[5] = {};  // and before it

  // Race progress.
  int16_t nextGate = 0;
  int16_t laps = 0;
  float bestLap = 0.0f;          // kNoBestLap: none
  float previousBestLap = 0.0f;  // 99999.1 after a reset
  float lapStartTime = 0.0f;
  float lastLapTime = 0.0f;
  float lastGateTime = 0.0f;     // race time of the last gate passed (the finish time after the finish)
  float contestEndTime = 0.0f;   // stunt contest: when the racer's contest ended
  int16_t cameraValues[3] = {};
  GameObject* targetRacer = nullptr;
  uint8_t targetActive = 0;
  int16_t skin = 0;              // suit and sled colour 0-7
  GameObject* orderNext = nullptr;  // gRaceOrder, front runner first
  GameObject* orderPrev = nullptr;
  void* sprayEmitter = nullptr;

  RacerNetBlock net;
  uint8_t crashed = 0;
  uint8_t crashing = 0;
  uint8_t heldAtStart = 0;     // the start sequence runs: the simulation holds the racer in place
  float speed = 0.0f;          // units per second moved over the last frame (replays)
  uint8_t viewFlags = 0;       // bit 0: the racer is shown from a scene camera
  float nextTickTime = 0.0f;   // the local racer's half-second tick
  float deathTimer = 0.0f;     // cleared when the racer's death starts

  // The driving controls, with the two action flags the race frame reads.
  RacerControls controls;
  uint8_t startControl = 0;      // ends the pre-start wait
  uint8_t standingsControl = 0;  // toggles the standings
  uint8_t startFlagLastFrame = 0;
  GameObjectCallback updateCallback = nullptr;
  GameObjectCallback auxCallback = nullptr;
  GameObjectCallback stepCallback = nullptr;

  // Simulation block.
  RacerSimBlock sim;
  uint16_t collisionMask = 0;  // collision layer (CO_LAYER_A or CO_LAYER_B)
  uint8_t portalPassed = 0;    // the portal it last passed
  Vector3 portalOffset;
  float hullBox[6] = {};       // bounds of the hull points' current positions
  float sweptHullBox[6] = {};  // bounds of every hull point's motion this sub-step
  float areaBox[6] = {};       // the neighbourhood the nearby list covers
  // The collision roots near the racer, rebuilt once per body step; grows when full.
  CollisionBoxNode** nearby = nullptr;
  int32_t nearbyCount = 0;
  int32_t nearbyCapacity = 0;
  CollisionBoxNode* collisionRoot = nullptr;  // the racer's own sled tree

  uint8_t drawnThisFrame = 0;  // the engine's visibility hook saw the racer in the frame being drawn
  uint8_t drawnLastFrame = 0;  // the same of the frame before
  ObjectRegistryEntry* registryEntryCopy = nullptr;
  TeamMember* teamMember = nullptr;
  DynamicOrientedPositionObject* body = nullptr;
  RiderData* rider = nullptr;
  SledLightQuads* lightQuads = nullptr;  // spray, headlight and brake-light quads
  uint8_t sprayOff = 0;                  // no snow spray for this racer
  uint8_t finished = 0;
  float finishTimeStamp = 0.0f;      // gFrameTime at the finish
  uint8_t engineAccelerating = 0;    // the engine sound's state of the last frame
  float engineReleaseTimer = 0.0f;   // counts down 0.2 s after the throttle drops
  // The pose the rider is drawn in while the game is paused.
  OrientedObject storedOrientation;
  Vector3 storedPosition;
  float storedValues[3] = {};
  RunRecorder* runRecorder = nullptr;
  int32_t remoteDriven = 0;    // 1 for kinds 1-3
  uint8_t inReplay = 0;        // present in the replay's header
  int32_t validationError = 0;  // the online service's check of the racer's user; 0 accepted
  int16_t points = 0;           // the race's points and activity value (the older result posting)
  int16_t activity = 0;
  RacerArmsBlock arms;          // balls and weapons (nothing in the race sets them)
};

inline constexpr int kRacerSlotCount = 8;
inline constexpr int kObjectsBySlotCount = 219;

// The eight racer slots (created per race), the racers of the race (newest first) and the racer
// driven on this machine (a dedicated host without a racer of its own uses gHostSpareRacer), the race
// order (front runner first, through orderNext), the racers by slot number (null for empty slots), and
// the table of the two further object lists that nothing fills.
extern GameObject* gRacerSlots;
extern GameObject* gPlayerList;
extern GameObject* gLocalPlayer;
extern GameObject gHostSpareRacer;
extern GameObject* gRaceOrder;
extern GameObject* gRacersBySlot[kRacerSlotCount];
extern GameObject* gObjectsBySlot[kObjectsBySlotCount];
extern GameObject* gObjectListA;
extern GameObject* gObjectListB;
// Racer records allocated one by one (the missile path) so far, and alive now.
extern int32_t gRacerObjectsAllocated;
extern int32_t gRacerObjectsAlive;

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
