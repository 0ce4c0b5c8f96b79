/*
 * Builds, places and destroys the physics side of a racer: its body, hull points, contact storage,
 * ground probes and boxes. CreateSledBody allocates all of it, SetupPlayerPhysics then sets the
 * limits and controls for the kind of racer and ends in ResetPlayerBody, which clears the ride
 * state and sets the pose. PlaceSledOnGround finds a pose from the ground and goes through the
 * same reset, while MoveSledBody changes pose and velocity without clearing the ride state. Every
 * placement must update body, boxes and both hull point buffers together, because the racer holds
 * copies of the pose.
 */
#include "game/sim/sled_setup.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/angles.h"
#include "game/sim/ground_ray.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/physics_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_sounds.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hull.h"
#include "game/world/terrain.h"
#include "platform/random.h"

namespace {

constexpr int16_t kHullPointCount = 26;
constexpr int16_t kContactRingCapacity = 3;
constexpr int16_t kPairPointCount = 2;
constexpr int16_t kProbeCount = 5;
constexpr float kBoxHalf = 364.0f;
constexpr float kAreaHalf = 400.0f;

// Points in the sled's own frame: ten on the right side, six along the middle, then the same ten
// mirrored to the left. A change on one side needs the matching change sixteen entries away.
constexpr float kHull[kHullPointCount][3] = {
    {40, 41, -5},   {37, -34, -8},  {38, -74, -3},  {21, -130, 4},   {22, 93, 15},
    {38, 67, 16},   {49, 10, 15},   {48, -19, 16},  {36, -66, 15},   {21, -140, 15},
    {0, 98.09255f, 21.387863f},     {0, 44.23415f, 44.026646f},      {0, 0.41764992f, 72.540146f},
    {0, -96.64334f, 44.272015f},    {0, -130.14455f, 34.665768f},    {0, -139.17876f, 15.442256f},
    {-40, 41, -5},  {-37, -34, -8}, {-38, -74, -3}, {-21, -130, 4},  {-22, 93, 15},
    {-38, 67, 16},  {-49, 10, 15},  {-48, -19, 16}, {-36, -66, 15},  {-21, -140, 15}};

// One point at the centre, two near the front and two near the back; CreateSledBody gives each a
// lower end 1000 beneath it.
constexpr float kProbeUpper[kProbeCount][3] = {{0, 0, 0}, {5, 81, -13}, {-5, 81, -13}, {1, -109, -4}, {-1, -109, -4}};

// Each axis stores its maximum before its minimum, the same layout that CreateSledBody gives
// localBox.
void setBox(float box[6], const Vector3& p, float half) {
  box[0] = p.x + half;
  box[1] = p.x - half;
  box[2] = p.y + half;
  box[3] = p.y - half;
  box[4] = p.z + half;
  box[5] = p.z - half;
}

// Clears each pointer and count after freeing, so it can run on a half-built racer and more than
// once. Both outOfMemory and a repeated CreateSledBody rely on this.
void releaseSledArrays(GameObject* racer) {
  releaseNearbyList(racer);
  releaseContactRings(racer);
  RacerSimBlock& sim = racer->sim;
  delete[] sim.hullPoints;
  sim.hullPoints = nullptr;
  sim.hullPointCount = 0;
  delete[] sim.pairPoints;
  sim.pairPoints = nullptr;
  sim.pairPointCount = 0;
  delete[] sim.probes;
  sim.probes = nullptr;
  sim.probeCount = 0;
}

void deleteBody(GameObject* racer) {
  PhysicalObject* body = racerBody(racer);
  racer->body = nullptr;
  if (body == nullptr) return;
  // The body must leave its list before it is deleted, or the list would keep a dangling pointer.
  if (body->ownerList != nullptr) body->ownerList->remove(body);
  delete body;
}

// Callers use their pointers right after the check without an else branch, which holds only
// because this never returns. What was built so far is freed before the error is raised.
[[noreturn]] void outOfMemory(GameObject* racer, const char* what) {
  releaseSledArrays(racer);
  deleteBody(racer);
  static char text[96];
  snprintf(text, sizeof text, "CreateSledBody error: no memory for the %s", what);
  FatalClientError(text);
}

// The body at p with angles a and no motion; the racer's copy of the position and 16-bit angles.
void placeBody(GameObject* racer, PhysicalObject* body, const Vector3& p, const Vector3& a) {
  BodyState state;
  state.position = p;
  state.orientation.setAngles(a.x, a.y, a.z);
  body->setState(state);
  racer->sim.statePosition = p;
  racer->sim.stateAngles[0] = radiansToAngle16(a.x);
  racer->sim.stateAngles[1] = radiansToAngle16(a.y);
  racer->sim.stateAngles[2] = radiansToAngle16(a.z);
}

void setBoxes(GameObject* racer, const Vector3& p) {
  setBox(racer->sim.collisionBox, p, kBoxHalf);
  setBox(racer->hullBox, p, kBoxHalf);
  setBox(racer->areaBox, p, kAreaHalf);
}

// The transform runs once on each side of the swap so that both point buffers come from the pose
// just set. With a single pass one buffer would still describe the old place, and the move would
// look like motion.
void placeHull(GameObject* racer) {
  TransformHullPoints(racer);
  SwapHullPointBuffers(racer);
  TransformHullPoints(racer);
}

}  // namespace

// Frees any earlier body and arrays first, so it can be called again for the same racer. It gives
// the sled no position; that is left to ResetPlayerBody.
void CreateSledBody(GameObject* racer) {
  if (racer == nullptr) return;
  gPhysicsPageTopSpeed = 0.0f;
  releaseSledArrays(racer);
  deleteBody(racer);
  RacerSimBlock& sim = racer->sim;

  for (int axis = 0; axis < 3; ++axis) {
    sim.localBox[2 * axis] = kBoxHalf;
    sim.localBox[2 * axis + 1] = -kBoxHalf;
  }
  if (!reserveNearbyList(racer, 100)) outOfMemory(racer, "nearby list");

  sim.contactHoldTime = 0.2f;
  sim.contactProbeDepth = 20.0f;
  sim.contactRestitutionScale = 0.1f;
  sim.pairPointValue = 0.2f;
  // The non-throwing form returns null on failure, so outOfMemory can name what was missing. The
  // count is set only once the array exists.
  sim.hullPoints = new (std::nothrow) HullPoint[kHullPointCount];
  if (sim.hullPoints == nullptr) outOfMemory(racer, "hull");
  sim.hullPointCount = kHullPointCount;
  for (int32_t i = 0; i < kHullPointCount; ++i) sim.hullPoints[i].local = Vector3{kHull[i][0], kHull[i][1], kHull[i][2]};
  if (!allocateContactRings(racer, kContactRingCapacity)) outOfMemory(racer, "hull contacts");
  // Holds 26 * 2 = 52 vectors, but pairPointCount stores the two per hull point, not the total.
  sim.pairPoints = new (std::nothrow) Vector3[kHullPointCount * kPairPointCount];
  if (sim.pairPoints == nullptr) outOfMemory(racer, "hull pair points");
  sim.pairPointCount = kPairPointCount;

  sim.probes = new (std::nothrow) SledProbe[kProbeCount];
  if (sim.probes == nullptr) outOfMemory(racer, "probes");
  sim.probeCount = kProbeCount;
  for (int32_t i = 0; i < kProbeCount; ++i) {
    const Vector3 upper{kProbeUpper[i][0], kProbeUpper[i][1], kProbeUpper[i][2]};
    sim.probes[i].upper = upper;
    sim.probes[i].lower = Vector3{upper.x, upper.y, upper.z - 1000.0f};
  }

  auto* body = new (std::nothrow)
      PhysicalKVShipObject(250.0f, Vector3{1133333.4f, 600000.0f, 1133333.4f}, 1, kBodyModeCount, racer);
  if (body == nullptr) outOfMemory(racer, "sled body");
  // Attached before the springs are checked, so that outOfMemory can find the body through the
  // racer and delete it.
  racer->body = body;
  for (const DynamicSpring* spring : body->springs) {
    if (spring == nullptr) outOfMemory(racer, "sled springs");
  }
  body->setOwner(racer);
  body->setStepLength(0.01f);
  // Ten of these sub-steps make up one step of 0.01.
  body->setSubStepLength(0.001f);
  body->setMaxSteps(1);
  body->setMaxSubSteps(static_cast<int32_t>(no_sub_frames));
  body->setMaxSpeed(40000.0f);
  body->setMaxAngularSpeed(62.8319f);
  for (int32_t i = 0; i < kBodyModeCount; ++i) {
    body->setModeFriction(i, gBodyModeFriction[i]);
    body->setModeWeights(i, gBodyModeWeights[i].x, gBodyModeWeights[i].y, gBodyModeWeights[i].z);
  }
  // Must follow the loop above, which would otherwise overwrite these values with the tables'.
  // Mode 4 gets new weights but keeps its friction from the table.
  for (int32_t i : {4, 0, 2}) body->setModeWeights(i, 1.0f, 1.0f, 1.0f);
  body->setModeFriction(0, 0.1f);
  body->setModeFriction(2, 0.1f);
}

// Expects CreateSledBody to have run; without a body the limits are skipped and only the racer's
// own state is set. The handling profile is applied before the controls are rebuilt, because the
// rebuild carries its values over.
void SetupPlayerPhysics(GameObject* racer, const Vector3& position, const Vector3& angles) {
  if (racer == nullptr) return;
  const bool network = racer->kind == kRacerNetwork;
  const bool computer = racer->kind == kRacerComputer;
  if (computer) ApplyHandlingProfile(8, 2, 3, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, racer);
  if (network || gReplayPlaying != 0) CopyHandlingProfileToPlayer(racer, 1);

  if (PhysicalObject* body = racerBody(racer)) {
    // Network and replay racers may go twice as fast as the others, which leaves them room to
    // catch up with a recorded or received state.
    body->setMaxSpeed(network || racer->kind == kRacerReplay ? 80000.0f : 40000.0f);
    if (network || computer) {
      body->setMaxSteps(2);
      body->setMaxSubSteps(3);
      body->setSubStepLod(15000.0f, 5000.0f, 1, 3);
      body->setKeepsSubStepLength(false);
    } else {
      body->setMaxSteps(1);
      body->setMaxSubSteps(static_cast<int32_t>(no_sub_frames));
      body->setKeepsSubStepLength(true);  // the ride is the same at any frame rate
    }
  }

  // A fresh control block, keeping the full-deflection values the handling gave.
  RacerControls controls;
  controls.leanBackValue = racer->controls.leanBackValue;
  controls.leanForwardValue = racer->controls.leanForwardValue;
  controls.steerLeftValue = racer->controls.steerLeftValue;
  controls.steerRightValue = racer->controls.steerRightValue;
  racer->controls = controls;
  racer->sim.effectTimer = -1.0f;
  racer->sim.riderVariant = static_cast<int16_t>(static_cast<float>(platform::gameRandom()) / 32767.0f * 5.0f);
  ResetPlayerBody(racer, position, angles);
}

// Measures the ground's slope along and across the heading. At yaw 0 a normal of (0, -0.6, 0.8),
// ground rising ahead, gives a pitch of atan(0.75), about 0.64 radians, and no roll. A normal
// without a vertical part would divide by zero, so it gives a quarter turn instead.
void groundTiltAngles(float yaw, const Vector3& normal, float* pitch, float* roll) {
  OrientedObject heading;
  heading.setAngles(yaw, 0.0f, 0.0f);
  auto levelAxis = [&](Vector3 axis) {
    heading.toWorld(axis);
    axis.z = 0.0f;
    const float length = axis.length();
    return length > 0.0f ? Vector3::scale(axis, 1.0f / length) : axis;
  };
  const Vector3 forward = levelAxis(Vector3{0.0f, 1.0f, 0.0f});
  const Vector3 right = levelAxis(Vector3{1.0f, 0.0f, 0.0f});
  *pitch = normal.z == 0.0f ? 1.5708f : std::atan(-Vector3::dot(normal, forward) / normal.z);
  *roll = normal.z == 0.0f ? 1.5708f : std::atan(Vector3::dot(normal, right) / normal.z);
}

void PlaceSledOnGround(GameObject* racer, Vector3 position, OrientedObject orientation, uint8_t drop) {
  if (racer == nullptr) return;
  auto* body = static_cast<PhysicalKVShipObject*>(racerBody(racer));
  // Lifts the start 1000 above the terrain so that the ray below begins over the surface and not
  // inside it.
  if (drop != 0) position.z = terrainHeightUnder(position) + 1000.0f;
  if (body != nullptr) {
    body->orientation().setAngles(orientation.yaw, 0.0f, 0.0f);
    body->resetSuspension();
  }
  Vector3 normal;
  float fraction = 0.0f;
  const Vector3 below{position.x, position.y, position.z - 5000.0f};
  if (CastCollisionRay(racer, position, below, &normal, 1, &fraction)) {
    groundTiltAngles(orientation.yaw, normal, &orientation.pitch, &orientation.roll);
    orientation.wrap();
    // Leaves the sled 40 above the hit: a fraction of 0.2 is 1000 down, so z drops by 960. Without
    // drop the height stays and only the tilt is taken from the ground; on a miss the given angles
    // stay too.
    if (drop != 0) position.z -= fraction * 5000.0f - 40.0f;
  }
  ResetPlayerBody(racer, position, Vector3{orientation.yaw, orientation.pitch, orientation.roll});
}

void ResetPlayerBody(GameObject* racer, Vector3 position, const Vector3& angles) {
  if (racer == nullptr) return;
  gEngineStopPlayed = 0;
  gNextBumpTime = 0.0f;
  gScrapeSoundTime = 0.0f;
  RacerSimBlock& sim = racer->sim;
  // Target and reference start at the sled's own pose with no velocity, so a follower is not
  // pulled toward a place from before the reset.
  sim.targetPosition = position;
  sim.referencePosition = position;
  sim.targetVelocity = Vector3{};
  sim.steerVelocity = Vector3{};
  sim.extraVelocity = Vector3{};
  sim.extraAngularVelocity = Vector3{};
  sim.targetAngles = angles;
  sim.referenceAngles = angles;

  PhysicalObject* body = racerBody(racer);
  if (body != nullptr) placeBody(racer, body, position, angles);
  setBoxes(racer, position);
  if (body != nullptr) {
    body->resetHullContacts();
    body->clearForces();
  }

  sim.impactLevel = -1.0f;
  sim.impactDecayRate = 1.0f;
  sim.offLineTime = 0.0f;
  sim.stuckCounter = 0;
  sim.heldBySledTime = 0.0f;
  sim.contactMode = 0;
  sim.onTrack = 1;
  sim.runOver = 0;
  sim.trackCounters = 1;
  racer->crashed = 0;
  sim.fallRequest = 0;
  sim.farAbove = 0;
  sim.trackContact = 0;
  sim.racerContact = 0;
  sim.lastContact = nullptr;
  sim.contactPartnerFrames = 0;
  for (float& timer : sim.resetTimers) timer = -1.0f;
  sim.resetValue = 2.0f;
  sim.lostTarget = 0;
  sim.nextImpactRecordTime = 0.0f;
  sim.frameHit = 0;
  sim.frameHitObject = nullptr;
  gFeedbackNextTime = 0.0f;

  if (body == nullptr || sim.hullPoints == nullptr) return;
  for (int32_t i = 0; i < sim.hullPointCount; ++i) sim.hullPoints[i].previous = position;
  placeHull(racer);

  // Starting at 0 means only points below the margin count. A point 4 above the terrain has a
  // clearance of -6, and the whole sled is raised by 6.
  float lowest = 0.0f;
  for (int32_t i = 0; i < sim.hullPointCount; ++i) {
    const Vector3& p = sim.hullPoints[i].current;
    const float clearance = p.z - terrainHeightUnder(p) - 10.0f;
    if (clearance < lowest) lowest = clearance;
  }
  if (lowest < 0.0f) {
    position.z -= lowest;
    // The targets move up with the sled; otherwise the height correction would draw it back to the
    // lower position.
    sim.targetPosition = position;
    sim.referencePosition = position;
    placeBody(racer, body, position, angles);
    // The previous state is set equal to the new one, so the lift does not show as movement
    // between two states.
    sim.previousStatePosition = sim.statePosition;
    for (int k = 0; k < 3; ++k) sim.previousStateAngles[k] = sim.stateAngles[k];
    setBoxes(racer, position);
    placeHull(racer);
  }
}

// Unlike ResetPlayerBody it leaves targets, timers and flags alone and does not lift the sled out
// of the ground, so the caller must supply a usable height.
void MoveSledBody(GameObject* racer, const Vector3& position, const Vector3& angles, const Vector3& velocity) {
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr) return;
  placeBody(racer, body, position, angles);
  // Set after placeBody, which leaves the body without motion. The local copy is turned with the
  // new orientation, and the saved copies must match, or later code would read the old motion.
  body->velocity = velocity;
  body->localVelocity = velocity;
  body->orientation().toLocal(body->localVelocity);
  body->savedVelocity = body->velocity;
  body->savedLocalVelocity = body->localVelocity;
  body->resetHullContacts();
  setBoxes(racer, position);
  RacerSimBlock& sim = racer->sim;
  if (sim.hullPoints == nullptr) return;
  for (int32_t i = 0; i < sim.hullPointCount; ++i) sim.hullPoints[i].previous = position;
  placeHull(racer);
}

void DestroyPlayerPhysics(GameObject* racer) {
  if (racer == nullptr) return;
  releaseSledArrays(racer);
  deleteBody(racer);
  // Raised only after everything is freed, so an error that is already pending does not leave the
  // racer's memory behind.
  if (gErrorCode != 0) FatalClientError("Player uncreate!");
}
