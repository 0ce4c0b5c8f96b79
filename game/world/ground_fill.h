// The ground fill strip: one engine shape of four quads hanging from the lower edge of a moving
// four-cornered object down to the terrain, so that the gap between the object and the ground is
// filled. Nothing in the game uses it yet.
//
// The shape has ten vertices in five pairs (an upper vertex on the object's edge and a ground vertex
// about one unit above the terrain) and eight textured triangles, quad k joining pairs k - 1 and k.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct qv_World;
struct qv_Instance;
struct qv_Shape;
struct qv_Dot;

// What an object gives the strip: its four corners at two moments and the two times (t0 < t1).
// Corners 0 and 1 run along its upper edge, 2 and 3 along its lower edge.
struct GroundFillSource {
  Vector3 first[4];
  Vector3 second[4];
  float t0;
  float t1;
};

inline constexpr int kGroundFillPairs = 5;
inline constexpr int kGroundFillVertices = 2 * kGroundFillPairs;

// Builds the shape and attaches its instance to the world. Fatal "GroundFillInit error",
// "GroundFillInit: qv_AllocateMem error", "GroundFillInit: qv_NewShape error" or "GroundFillInit:
// qv_AttachShapeToWorld() error".
void GroundFillInit(qv_World* world);
// Frees the shape and its arrays (the instance must have left its world).
void GroundFillRelease();
// Places the five pairs for the object's corners; the instance stands at the corners' centre.
void GroundFillUpdate(const GroundFillSource& object);

// a (1 - t) + b t, by value and into a given place.
Vector3 groundFillBlend(const Vector3& a, const Vector3& b, float t);
void groundFillBlendInto(Vector3* out, const Vector3* a, const Vector3* b, float t);

// The module's records (tests).
qv_Instance* groundFillInstance();
qv_Shape* groundFillShape();
const qv_Dot* groundFillVertices();
