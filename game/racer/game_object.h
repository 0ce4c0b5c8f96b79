// The racer record, GameObject: one per racer (the same record also serves missiles). This is its
// beginning: identity, links to the body and the rider, and what the race world's collision queries
// read and keep each sub-step. Later fields (controls, network state, race progress, handling) join it
// as their code is built.
//
// The body is held through its pose base (DynamicOrientedPositionObject: position, previous position,
// orientation, previous orientation), so that the race world reads and moves the pose without knowing
// the rigid body. Boxes are six floats in node order: x-max, x-min, y-max, y-min, z-max, z-min.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class DynamicOrientedPositionObject;
struct CollisionBoxNode;
struct RiderData;

// One contact point of a sled's hull (26 a sled).
struct HullPoint {
  Vector3 local;         // in the body's frame
  Vector3 current;       // world position now
  Vector3 previous;      // world position before this sub-step
  Vector3 pairCurrent;   // positions in another racer's frame, for the sled-against-sled test
  Vector3 pairPrevious;
  float segmentBox[6];   // bounds of previous and current
  float pairBox[6];      // bounds of the two pair positions
};

// What the sled body keeps in the record for the collision queries.
struct RacerSimBlock {
  HullPoint* hullPoints = nullptr;  // hullPointCount entries (the sled body allocates them)
  int16_t hullPointCount = 0;
  uint8_t onTrack = 0;              // the racer is on the course (other sleds collide with it)
  uint8_t trackCounters = 0;        // the racer takes part in sled-against-sled contacts
  uint8_t farAbove = 0;             // far above the others: no sled contact
  uint8_t trackContact = 0;         // the track touches the snow
  int32_t followsTarget = 0;        // 1: the body is pulled toward a target state
};

struct GameObject {
  GameObject* next = nullptr;  // the racer list's link
  uint8_t slot = 0;            // 0-7
  DynamicOrientedPositionObject* body = nullptr;
  RiderData* riderData = nullptr;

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

// Room for at least `capacity` nearby roots (the list keeps its entries); false when memory is out.
bool reserveNearbyList(GameObject* racer, int32_t capacity);
// Frees the nearby list.
void releaseNearbyList(GameObject* racer);
