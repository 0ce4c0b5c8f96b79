// The game's collision meshes: a CollisionObject is a triangle mesh built from a shape's primitive
// stream, with its bounds and a class. The race's level and racer objects are kept in one list,
// gCollisionObjects, over which the race start builds the box trees (collision_tree.h).
//
// A mesh holds at most 997 triangles and is made only of triangles: a primitive with any other
// number of corners, or one that does not fit in its shape's arrays, fails the whole build.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/collision_geometry.h"

struct qv_Dot;
struct qv_Instance;
struct qv_Pos;
struct qv_Shape;
struct GameObject;

// Class flags (several may be set).
inline constexpr uint32_t CO_GROUND = 0x0001;       // contacts are reported as ground (kind 1)
inline constexpr uint32_t CO_LAYER_B = 0x0004;      // the surface layer (the terrain belongs to it)
inline constexpr uint32_t CO_RACER = 0x0008;        // a racer's sled, in the sled body's frame
inline constexpr uint32_t CO_LAYER_A = 0x0080;      // the other layer
inline constexpr uint32_t CO_PORTAL_TO_A = 0x0200;  // crossed from the front: layer A; from behind: B
inline constexpr uint32_t CO_PORTAL_TO_B = 0x0400;  // crossed from the front: layer B; from behind: A
inline constexpr uint32_t CO_DISABLED = 0x0800;     // ignored by every query
inline constexpr uint32_t CO_SOFT = 0x2000;         // no contact; only HullTouchesSoftObject sees it

// Build kinds the callers pass (stored, never read by a query).
inline constexpr int32_t kCollisionKindLevelObject = 1;
inline constexpr int32_t kCollisionKindRacer = 0x84;
inline constexpr int32_t kCollisionKindGroundPatch = 4;

inline constexpr int32_t kMaxMeshTriangles = 997;
// The common shape whose mesh every racer's sled gets.
inline constexpr int32_t kRacerSledShapeSlot = 39;

struct CollisionObject {
  CollisionTriangle* triangles = nullptr;  // owned
  int16_t triangleCount = 0;
  float engineBounds[6] = {};  // engine order
  float nodeBounds[6] = {};    // node order: written when the object's tree is built
  qv_Shape* shape = nullptr;
  int32_t buildKind = 0;
  uint32_t classFlags = 0;
  GameObject* owner = nullptr;  // racer sleds only
  Vector3 portalOffset;
  CollisionObject* next = nullptr;
  CollisionObject* previous = nullptr;
};

// The race's level and racer objects, newest first.
extern CollisionObject* gCollisionObjects;

// A primitive stream as a bounded run of words, and the dots it indexes.
struct MeshSource {
  const qv_Dot* dots = nullptr;
  int32_t dotCount = 0;  // dots before the end marker
  const int32_t* prims = nullptr;
  int32_t primWords = 0;  // words of the stream, its end word included
};
// The stream length of a live shape's primitives, from its primitive count and each primitive's
// header and vertex count; 0 when it has no stream.
int32_t shapePrimWords(const qv_Shape* shape);
// The source of a live shape.
MeshSource shapeMeshSource(const qv_Shape* shape);

// The mesh of a primitive stream: every primitive must have exactly three dot indices, each a dot
// of the array, followed by -1, and the stream must end with -2 within its words. Corners are the
// dots as stored. Bounds (engine order) from the corners; the shape and kind are stored, class and
// owner empty. None when a primitive is not a triangle, the 998th triangle is reached, or the
// stream runs past its words.
CollisionObject* coBuildMeshFromSource(qv_Shape* shape, const MeshSource& source, int32_t kind);
// What a grid mesh build does differently (collision_grid.h).
struct MeshBuildRules {
  bool gridTypesOnly = false;      // only primitives of type 0x5303 and 0x740C, and dots required
  const qv_Pos* place = nullptr;   // each corner moved by qv_MovePosRelative on a copy of it
};
CollisionObject* coBuildMeshWithRules(qv_Shape* shape, const MeshSource& source, int32_t kind,
                                      const MeshBuildRules& rules);
// The same over the instance's shape and the given arrays (none without an instance or a stream).
CollisionObject* coBuildMesh(qv_Instance* instance, const qv_Dot* dots, const int32_t* prims, int32_t kind);

// A level object's collision object from its instance's shape: class := the instance's class word,
// the portal pairing, linked first. The mesh is placed at the instance's position (whose angles the
// level objects leave 0). `box` is not used. False, and nothing made, when the mesh fails.
bool coCreateObject(qv_Instance* instance, int32_t kind, const float* box);
// The racer's sled mesh from common shape 39, in the sled body's frame: class CO_RACER, the racer
// its owner, linked first. Nothing for no racer, an empty slot or a failed build.
void coCreateRacerObject(GameObject* racer);

void coLinkObject(CollisionObject* object);
// Unlinks (when linked), frees the triangles and the record.
void coFreeObject(CollisionObject* object);
// Frees every object of the list; the list is empty afterwards.
void coFreeAllObjects();
