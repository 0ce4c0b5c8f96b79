// The sled-and-rider record of a racer (RiderData) and its creation: the eleven part slots of the sled
// body model, the rider model, the sled-space offsets of the parts, the pose inputs the sled body
// physics writes every step, the four snow-spray emitters, the rider's head point and state machine;
// and the racer's effect quads (SledLightQuads). CreatePlayerSled builds them with the sled body;
// freeRiderData releases everything.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/base/vector3.h"

class FSMRider;
class RiderModel;
class SledBodyModel;
class Skins;
struct GameObject;
struct qv_World;
struct ObjectRegistryEntry;
struct ParticleEmitter;
struct qv_Instance;

inline constexpr int32_t kRiderPartSlots = 11;
inline constexpr int32_t kSprayEmitters = 4;

// Part slot -> the sled body model part it takes.
inline constexpr int32_t kPartOfSlot[kRiderPartSlots] = {0, 1, 4, 5, 6, 7, 9, 10, 8, 2, 3};

struct RiderData {
  qv_Instance* partSlots[kRiderPartSlots] = {};
  qv_Pos* riderAnchor = nullptr;  // the rider model's current instance's position record
  Vector3 frontPointLeftA{-8.7308f, 88.89f, -19.5409f};
  Vector3 frontPointRightA{8.7308f, 88.89f, -19.5409f};
  Vector3 sidePointLeft{-42.5803f, -18.6486f, -1.45888f};
  Vector3 sidePointRight{42.5803f, -18.6486f, -1.45888f};
  Vector3 trackOffset{0.0324936f, 5.90816f, -11.2124f};
  Vector3 barPoint{0.0f, -10.874f, 46.4308f};
  Vector3 seatOffset{0.0f, 57.0f, -83.0f};
  float springScale = 7.0f;     // the ski springs hang twice this; divides spring travel into tilt
  float tiltLimit = 0.174533f;  // scale of the two tilt inputs
  float rearScale = 6.0f;       // the track springs hang twice this; lowers the rear emitters
  float crouch = 0.0f;
  float rearTravel = 0.0f;      // -40..70
  float tiltA = 0.0f;           // -0.22..0.22
  float tiltB = 0.0f;
  float barAngle = 0.0f;        // -0.7854..0.7854
  ParticleEmitter* sprayEmitters[kSprayEmitters] = {};
  SledBodyModel* sledModel = nullptr;
  RiderModel* riderModel = nullptr;
  FSMRider* stateMachine = nullptr;
  Vector3 headPoint;            // model space
  Vector3 cameraOffset;         // the own view's eye, along the rider model's own axes
};

// The racer's effect quads.
struct SledLightQuads {
  qv_Instance* sprayQuadA = nullptr;  // beam quads
  qv_Instance* sprayQuadB = nullptr;
  qv_Instance* headlightLeft = nullptr;  // glow quads
  qv_Instance* headlightRight = nullptr;
  qv_Instance* brakeLight = nullptr;
  qv_World* world = nullptr;  // where they stand: the sled's world (the race's, or the menu scene's)
};

// The part set the part slots bind to: the sled model number plus one (one variable with the
// configuration's gSledModelNumber).
extern int32_t& gSledPartSet;

// Builds the racer's RiderData, state machine, models, sled body, emitters and effect quads; the models
// go into `world` (null: the game world; the front end's display sled has its own).
void CreatePlayerSled(GameObject* racer, int32_t sledKind, int32_t riderKind, Skins* skins,
                      qv_World* world = nullptr);
// Releases what CreatePlayerSled made; without RiderData only the sled body.
void freeRiderData(GameObject* racer);
// Writes the racer's registry entry into every part instance of its two models.
void TagPlayerPartInstances(GameObject* racer, ObjectRegistryEntry* entry);
// Re-reads the eleven part slots from the sled body model for gSledPartSet and its current view.
void bindSledPartInstances(RiderData* rider);
// riderAnchor := the rider model's current instance's position record.
void bindRiderInstance(RiderData* rider);
void createSledEmitters(GameObject* racer);
void destroyRiderModel(RiderModel* model);
// In a network game, gSledPartSet from the racer's session entry (its sled model + 1); the racer's slot
// is its session slot.
void setPartSetFromSession(const GameObject* racer);
