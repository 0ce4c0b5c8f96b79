// The ground as the collision queries see it. The terrain is no mesh: under each racer a patch of at
// most 256 upward triangles is cut from the height field on demand (the sled's contact surface lies
// 20 units below the snow), and a box's touching the ground is read from the integer heights of the
// grid samples it covers.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/collision_mesh.h"

struct GameObject;

inline constexpr int32_t kGroundPatchTriangles = 256;
// One patch by racer slot (class CO_GROUND | CO_LAYER_B, build kind 4).
extern CollisionObject* gGroundPatches[8];

// Empties the table (without freeing); creates the eight patches; frees them and empties the table.
void coClearContactTable();
void coAllocContactBuffers();
void coFreeContactBuffers();

// Refills the slot's patch from the terrain cells under the node-order box: per cell (x outer,
// y inner) the triangles (A, C, D) and (A, B, C), each unless all its corners are at or below the
// box's bottom, until 256 are stored. Corner heights: the grid height minus the snow (the snow map
// when snow_map is on, else snow_depth) minus 20.
void coBuildGroundPatch(const float box[6], int32_t slot);
// Some grid sample under the box (not a marked one) has an integer height above the box's bottom.
bool coBoxTouchesGround(const float box[6]);
// Every hull point's motion against the racer's patch; a hit not farther than *inoutFraction
// replaces it (normal, point index) and is reported to the body as a ground contact.
bool coCollideHullWithGround(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex, uint8_t* outNear,
                             float* inoutFraction);

// ---- The older ground patch, which nothing calls ----------------------------------------------------
// The same patch over the box's cells with two more cells on every side, from the plain grid heights.
void coBuildGroundPatchOld(const float box[6], int32_t slot);
// Every hull point's motion against the slot's patch: the nearest hit (fraction, normal, point index);
// no contact is reported.
bool coCollideHullPointsWithGroundOld(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex,
                                      float* outFraction);
