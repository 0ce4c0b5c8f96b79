/*
 * Builds and removes a tree of boxes over each collision object's triangles, so a query can
 * discard parts of a mesh by box tests. Each object gets a root whose list points into its
 * triangle array; nodes are then split by a plane into up to three children, and a split node
 * gives up its own list. Nodes are freed one by one, but their lists lie in shared buffers
 * released together. Remove the trees before freeing the objects and racers they point to.
 */
#include "game/world/collision_tree.h"

#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/trace.h"
#include "game/racer/game_object.h"

CollisionBoxNode* gCollisionRoots = nullptr;
CollisionBoxNode* gRacerCollisionRoots[kMaxRacerSlots] = {};
TriangleListBuffers gTriangleListBuffers;

namespace {

// The level below its root of the node being split.
int32_t gTreeDepth = 0;
// The racers whose own root the trees set, so that their removal can empty it again.
GameObject* gRootOwners[kMaxRacerSlots] = {};

constexpr int32_t kLeafTriangles = 10;
// Levels 0 to 10 may split, so the deepest leaves are at level 11.
constexpr int32_t kMaxSplitLevel = 10;
constexpr int32_t kPlanesPerAxis = 20;
constexpr float kUpperGap = 0.99f;
constexpr float kMaxStraddling = 0.7f;

CollisionBoxNode* newNode() {
  CollisionBoxNode* node = new (std::nothrow) CollisionBoxNode;
  if (node == nullptr) FatalClientError("Out of memory for collision nodes");
  return node;
}

}  // namespace

void coAllocTriangles(CollisionBoxNode* node, int32_t n) {
  TriangleListBuffers& pool = gTriangleListBuffers;
  // A list is one contiguous run, so it has to fit in a single buffer.
  if (n > kTriangleListBufferSize) FatalClientError("Error: Too many collision buffers!");
  // The unused end of the old buffer is given up until all the buffers are freed.
  if (pool.used + n > kTriangleListBufferSize) {
    ++pool.current;
    pool.used = 0;
  }
  if (pool.current >= kTriangleListBufferCount) FatalClientError("Error: Too many collision buffers!");
  if (pool.buffers[pool.current] == nullptr) {
    pool.buffers[pool.current] = static_cast<CollisionTriangle**>(
        std::calloc(kTriangleListBufferSize, sizeof(CollisionTriangle*)));
    if (pool.buffers[pool.current] == nullptr) FatalClientError("Error: Too many collision buffers!");
  }
  node->triangles = pool.buffers[pool.current] + pool.used;
  node->triangleCount = n;
  pool.used += n;
}

void coCopyTriangleList(CollisionBoxNode* node, CollisionTriangle* const* list, int32_t n) {
  coAllocTriangles(node, n);
  for (int32_t i = 0; i < n; ++i) node->triangles[i] = list[i];
}

void coFreeTriangleBuffers() {
  TriangleListBuffers& pool = gTriangleListBuffers;
  for (auto& buffer : pool.buffers) {
    if (buffer == nullptr) continue;
    if (gErrorCode != 0) FatalClientError("All tri mem!");
    std::free(buffer);
    buffer = nullptr;
  }
  // The next build fills from the first buffer again; lists handed out before are no longer valid.
  pool.current = 0;
  pool.used = 0;
}

void coComputeNodeBox(CollisionBoxNode* node) {
  float* box = node->box;
  bool first = true;
  for (int32_t i = 0; i < node->triangleCount; ++i) {
    const CollisionTriangle& t = *node->triangles[i];
    const float* corners[3] = {t.a, t.b, t.c};
    for (const float* p : corners) {
      for (int axis = 0; axis < 3; ++axis) {
        // The first corner seeds both limits, whatever the box held before. Without triangles the
        // box is left unchanged.
        if (first || p[axis] > nodeBoxMax(box, axis)) nodeBoxMax(box, axis) = p[axis];
        if (first || p[axis] < nodeBoxMin(box, axis)) nodeBoxMin(box, axis) = p[axis];
      }
      first = false;
    }
  }
}

CollisionSplit coChooseSplit(CollisionBoxNode* node) {
  CollisionSplit split;
  const int32_t n = node->triangleCount;
  // An empty split tells coBuildBoxTree to keep the node as a leaf.
  if (n <= 0) return split;
  const float* box = node->box;
  // Each triangle's box, and whether it overlaps the node's box on each axis: a region differs from
  // the node's box on one axis only, so its overlap is that axis's test and the other two.
  struct Entry {
    float box[6];
    bool fits[3];
  };
  std::vector<Entry> entries(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    Entry& e = entries[static_cast<size_t>(i)];
    coTriangleBox(*node->triangles[i], e.box);
    for (int axis = 0; axis < 3; ++axis) {
      e.fits[axis] = !(nodeBoxMax(e.box, axis) < nodeBoxMin(box, axis)) &&
                     !(nodeBoxMax(box, axis) < nodeBoxMin(e.box, axis));
    }
  }
  // 0 lower only, 1 upper only, 2 straddling (both or neither).
  auto classify = [&](const Entry& e, int axis, float plane) {
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    const bool others = e.fits[b] && e.fits[c];
    const bool lower = others && !(nodeBoxMax(e.box, axis) < nodeBoxMin(box, axis)) && !(plane < nodeBoxMin(e.box, axis));
    // The lower region ends at the plane and the upper one starts 0.99 above it. With the plane at
    // 100, a triangle from 90 to 100.5 is lower only, 100.5 to 120 is upper only, 90 to 120 is
    // both and 100.2 to 100.6 is neither.
    const float upperMin = plane + kUpperGap;
    const bool upper = others && !(nodeBoxMax(e.box, axis) < upperMin) && !(nodeBoxMax(box, axis) < nodeBoxMin(e.box, axis));
    if (lower && !upper) return 0;
    if (upper && !lower) return 1;
    return 2;
  };
  int32_t bestScore = -1, bestStraddling = 0, bestAxis = 0;
  float bestPlane = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float low = nodeBoxMin(box, axis), high = nodeBoxMax(box, axis);
    for (int32_t k = 1; k <= kPlanesPerAxis; ++k) {
      // Cuts the span into 21 parts, takes the 20 inner cuts and drops the fraction: for 0 to 210,
      // k 10 gives 100.
      const float plane = std::trunc((high - low) * static_cast<float>(k) / 21.0f + low);
      int32_t counts[3] = {0, 0, 0};
      for (const Entry& e : entries) ++counts[classify(e, axis, plane)];
      // The smaller side is the score, which favours even splits: 8 and 7 beats 14 and 1. On equal
      // scores fewer straddling triangles win, then the plane tried first.
      const int32_t score = counts[0] < counts[1] ? counts[0] : counts[1];
      if (score > bestScore || (score == bestScore && counts[2] < bestStraddling)) {
        bestScore = score;
        bestStraddling = counts[2];
        bestAxis = axis;
        bestPlane = plane;
      }
    }
  }
  // Of 20 triangles, 13 straddling still allow the split and 15 refuse it.
  if (static_cast<float>(bestStraddling) / static_cast<float>(n) > kMaxStraddling) return split;
  std::vector<CollisionTriangle*> sets[3];
  for (int32_t i = 0; i < n; ++i) {
    // Uses the same test as the counting, so each triangle goes to exactly one child.
    sets[classify(entries[static_cast<size_t>(i)], bestAxis, bestPlane)].push_back(node->triangles[i]);
  }
  auto make = [](const std::vector<CollisionTriangle*>& set) -> CollisionBoxNode* {
    if (set.empty()) return nullptr;
    CollisionBoxNode* child = newNode();
    coCopyTriangleList(child, set.data(), static_cast<int32_t>(set.size()));
    return child;
  };
  split.upper = make(sets[1]);
  split.straddling = make(sets[2]);
  split.lower = make(sets[0]);
  return split;
}

void coBuildBoxTree(CollisionBoxNode* node) {
  // The level limit also ends the case where one child receives the whole list, as when the
  // triangles cannot be told apart by a plane.
  if (node->triangleCount <= kLeafTriangles || gTreeDepth > kMaxSplitLevel) return;
  const CollisionSplit split = coChooseSplit(node);
  if (split.upper == nullptr && split.straddling == nullptr && split.lower == nullptr) return;
  // The children hold their own copies of the pointers, and the walks take a node with children to
  // have no triangles.
  node->triangles = nullptr;
  node->triangleCount = 0;
  node->upper = split.upper;
  node->straddling = split.straddling;
  node->lower = split.lower;
  ++gTreeDepth;
  for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
    if (child == nullptr) continue;
    child->object = node->object;
    child->parent = node;
    child->upper = child->lower = child->straddling = nullptr;
    child->nextRoot = nullptr;
    // The box must be ready before the child is split, since its planes are placed across that
    // box.
    coComputeNodeBox(child);
    coBuildBoxTree(child);
  }
  --gTreeDepth;
}

void coBuildRecursiveBoundingBoxes() {
  // New roots are added after those already listed, so building twice without a removal between
  // would give each object a second root.
  CollisionBoxNode** tail = &gCollisionRoots;
  while (*tail != nullptr) tail = &(*tail)->nextRoot;
  for (CollisionObject* object = gCollisionObjects; object != nullptr; object = object->next) {
    gTreeDepth = 0;
    CollisionBoxNode* root = newNode();
    root->object = object;
    if (object->triangleCount > 0) {
      coAllocTriangles(root, object->triangleCount);
      // The triangles stay in the object's array and are not copied, so that array must outlive
      // the tree.
      for (int32_t i = 0; i < object->triangleCount; ++i) root->triangles[i] = &object->triangles[i];
    }
    engineToNodeBox(object->engineBounds, root->box);
    engineToNodeBox(object->engineBounds, object->nodeBounds);
    GameObject* owner = object->owner;
    if ((object->classFlags & CO_RACER) != 0 && owner != nullptr) {
      owner->collisionRoot = root;
      if (owner->slot < kMaxRacerSlots) {
        gRacerCollisionRoots[owner->slot] = root;
        gRootOwners[owner->slot] = owner;
      }
    }
    *tail = root;
    tail = &root->nextRoot;
    coBuildBoxTree(root);
  }
}

// Frees the nodes below this one; the node itself is left to the caller, and the triangle lists to
// the shared buffers.
void coFreeBoxTree(CollisionBoxNode* node) {
  if (node == nullptr) return;
  for (CollisionBoxNode** child : {&node->upper, &node->straddling, &node->lower}) {
    if (*child == nullptr) continue;
    coFreeBoxTree(*child);
    delete *child;
    *child = nullptr;
  }
}

void coRemoveRecursiveBoundingBoxes() {
  qv_TraceStep("coRemoveRecursiveBoundingBoxes");
  while (gCollisionRoots != nullptr) {
    CollisionBoxNode* root = gCollisionRoots;
    gCollisionRoots = root->nextRoot;
    coFreeBoxTree(root);
    delete root;
  }
  coFreeTriangleBuffers();
  for (int slot = 0; slot < kMaxRacerSlots; ++slot) {
    gRacerCollisionRoots[slot] = nullptr;
    // This writes to the racer, so a racer recorded here must still exist when the trees are
    // removed.
    if (gRootOwners[slot] != nullptr) gRootOwners[slot]->collisionRoot = nullptr;
    gRootOwners[slot] = nullptr;
  }
}
