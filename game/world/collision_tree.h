// Box trees over the collision meshes. The race start builds one tree per object of
// gCollisionObjects; each node holds a tight node-order box and, at a leaf, a run of pointers to its
// object's triangles. Nodes split by the best of 60 whole-number planes (20 per axis) into up to three
// children, upper, straddling and lower; a node of 10 triangles or fewer, or one at level 11 below its
// root, stays a leaf, and so does one whose best plane leaves more than 70 % of it straddling.
//
// The pointer runs come from gTriangleListBuffers: at most 200 buffers of 20000 pointers, taken in
// order and freed only all together when the trees are removed.
#pragma once

#include <cstdint>

#include "game/world/collision_mesh.h"

struct CollisionBoxNode {
  CollisionObject* object = nullptr;
  CollisionTriangle** triangles = nullptr;  // a leaf's run; none in an interior node
  int32_t triangleCount = 0;
  CollisionBoxNode* parent = nullptr;
  CollisionBoxNode* upper = nullptr;
  CollisionBoxNode* lower = nullptr;
  CollisionBoxNode* straddling = nullptr;
  CollisionBoxNode* nextRoot = nullptr;  // links roots into a list; empty in children
  float box[6] = {};                     // node order
};

// The roots built at race start, in the order of gCollisionObjects, linked through nextRoot.
extern CollisionBoxNode* gCollisionRoots;
// The sled trees by racer slot.
inline constexpr int kMaxRacerSlots = 8;
extern CollisionBoxNode* gRacerCollisionRoots[kMaxRacerSlots];

inline constexpr int32_t kTriangleListBufferCount = 200;
inline constexpr int32_t kTriangleListBufferSize = 20000;
struct TriangleListBuffers {
  CollisionTriangle** buffers[kTriangleListBufferCount] = {};
  int32_t current = 0;  // the buffer being filled
  int32_t used = 0;     // pointers taken from it
};
extern TriangleListBuffers gTriangleListBuffers;

// One tree per object of gCollisionObjects, roots appended to gCollisionRoots; a racer's root also
// goes to its owner and to gRacerCollisionRoots at the owner's slot.
void coBuildRecursiveBoundingBoxes();
// Splits a node recursively (the children get the node's object, tight boxes and their own splits).
void coBuildBoxTree(CollisionBoxNode* node);
// Frees the node's children recursively, not the node.
void coFreeBoxTree(CollisionBoxNode* node);
// Frees every root of gCollisionRoots with its tree and all triangle list buffers; empties
// gCollisionRoots, gRacerCollisionRoots and the racers' own roots.
void coRemoveRecursiveBoundingBoxes();
// Frees the buffers (fatal "All tri mem!" when an engine error is already set).
void coFreeTriangleBuffers();

// A run of n pointers for the node (fatal "Error: Too many collision buffers!" when the 200 buffers
// are used up), and a run holding a copy of a list.
void coAllocTriangles(CollisionBoxNode* node, int32_t n);
void coCopyTriangleList(CollisionBoxNode* node, CollisionTriangle* const* list, int32_t n);

// The children the best plane proposes: upper, straddling and lower, each none when its set is empty
// (all none when the node does not split).
struct CollisionSplit {
  CollisionBoxNode* upper = nullptr;
  CollisionBoxNode* straddling = nullptr;
  CollisionBoxNode* lower = nullptr;
};
CollisionSplit coChooseSplit(CollisionBoxNode* node);
// The node-order box of every corner of the node's triangles.
void coComputeNodeBox(CollisionBoxNode* node);
