/*
 * Turns shape primitive streams into collision objects and keeps these in one doubly linked list
 * headed by gCollisionObjects. A build checks the stream word by word while it collects triangles
 * in a scratch buffer, and allocates the object after the end mark is reached, so a bad stream
 * costs no memory and yields null. The create functions then set position, class flags or owner
 * and link the object at the head. The order of creation matters, since a portal is paired with
 * the object made just before it.
 */
#include "game/world/collision_mesh.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <new>

#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "game/racer/game_object.h"
#include "game/world/shape_table.h"

CollisionObject* gCollisionObjects = nullptr;

namespace {

// The triangles of one build before they go to the object's own array.
struct Scratch {
  CollisionTriangle triangles[kMaxMeshTriangles];
};

void growBounds(float bounds[6], const float corner[3], bool first) {
  for (int axis = 0; axis < 3; ++axis) {
    if (first || corner[axis] < engineBoxMin(bounds, axis)) engineBoxMin(bounds, axis) = corner[axis];
    if (first || corner[axis] > engineBoxMax(bounds, axis)) engineBoxMax(bounds, axis) = corner[axis];
  }
}

}  // namespace

// Steps over each primitive's header, its index list and the list's end mark, then adds one word
// for the end of the stream. One triangle with a header of 3 gives 3 + 3 + 1 + 1 = 8. A negative
// type or a header too short to hold the count word stops the walk early.
int32_t shapePrimWords(const qv_Shape* shape) {
  if (shape == nullptr || shape->prims == nullptr) return 0;
  int64_t words = 0;
  for (int32_t p = 0; p < shape->primCount; ++p) {
    const int32_t type = shape->prims[words];
    if (type < 0) break;
    const int32_t header = primHeaderLength(type);
    if (header < 2) break;
    words += header + (shape->prims[words + 1] & kPrimCountMask) + 1;
  }
  return static_cast<int32_t>(words + 1);
}

MeshSource shapeMeshSource(const qv_Shape* shape) {
  MeshSource source;
  if (shape == nullptr) return source;
  source.dots = shape->dots;
  source.dotCount = shape->dotCount;
  source.prims = shape->prims;
  source.primWords = shapePrimWords(shape);
  return source;
}

CollisionObject* coBuildMeshFromSource(qv_Shape* shape, const MeshSource& source, int32_t kind) {
  return coBuildMeshWithRules(shape, source, kind, MeshBuildRules{});
}

// Returns null for a stream that breaks a rule, but an end mark alone is valid and gives an object
// with no triangles and the empty box.
CollisionObject* coBuildMeshWithRules(qv_Shape* shape, const MeshSource& source, int32_t kind,
                                      const MeshBuildRules& rules) {
  if (source.prims == nullptr || source.primWords <= 0) return nullptr;
  if (rules.gridTypesOnly && source.dots == nullptr) return nullptr;
  // Static, so one buffer serves all calls: two builds must not run at the same time.
  static Scratch scratch;
  int32_t count = 0;
  float bounds[6] = {kEmptyBoxMin, kEmptyBoxMax, kEmptyBoxMin, kEmptyBoxMax, kEmptyBoxMin, kEmptyBoxMax};
  int64_t at = 0;
  for (;;) {
    if (at >= source.primWords) return nullptr;  // no end mark within the stream
    const int32_t type = source.prims[at];
    if (type == kPrimStreamEnd) break;
    const int32_t header = primHeaderLength(type);
    // Type, vertex count and material words, then three indices and -1, all within the stream.
    if (type < 0 || header < 3 || at + header + 4 > source.primWords) return nullptr;
    const int32_t* corners = source.prims + at + header;
    // The list must end right after three indices, so a single larger polygon makes the whole
    // build fail.
    if (corners[3] != kPrimListEnd) return nullptr;
    if (rules.gridTypesOnly && type != qv_FlatPoly && type != qv_TexPoly) return nullptr;
    // Exactly kMaxMeshTriangles are accepted; one more fails the build before anything is written
    // past the buffer.
    if (count == kMaxMeshTriangles) return nullptr;
    CollisionTriangle& triangle = scratch.triangles[count];
    float* out[3] = {triangle.a, triangle.b, triangle.c};
    for (int k = 0; k < 3; ++k) {
      const int32_t index = corners[k];
      if (source.dots == nullptr || index < 0 || index >= source.dotCount) return nullptr;
      out[k][0] = source.dots[index].x;
      out[k][1] = source.dots[index].y;
      out[k][2] = source.dots[index].z;
      if (rules.place != nullptr) {
        // Works on a copy for each corner, since the call moves the position it is given.
        qv_Pos corner = *rules.place;
        qv_MovePosRelative(&corner, out[k][0], out[k][1], out[k][2]);
        out[k][0] = corner.x;
        out[k][1] = corner.y;
        out[k][2] = corner.z;
      }
      // The first corner overwrites the empty box; later ones widen it. Placed coordinates are
      // used, so the bounds match the stored triangles.
      growBounds(bounds, out[k], count == 0 && k == 0);
    }
    ++count;
    at += header + 4;
  }
  CollisionObject* object = new (std::nothrow) CollisionObject;
  if (object == nullptr) return nullptr;
  if (count > 0) {
    object->triangles = new (std::nothrow) CollisionTriangle[static_cast<size_t>(count)];
    if (object->triangles == nullptr) {
      delete object;
      return nullptr;
    }
    std::memcpy(object->triangles, scratch.triangles, sizeof(CollisionTriangle) * static_cast<size_t>(count));
  }
  // Stored in 16 bits, so kMaxMeshTriangles must not exceed 32767.
  object->triangleCount = static_cast<int16_t>(count);
  std::memcpy(object->engineBounds, bounds, sizeof bounds);
  object->shape = shape;
  object->buildKind = kind;
  return object;
}

// The counts come from the instance's shape while the arrays come from the caller, so the arrays
// must be at least as long as the shape's own.
CollisionObject* coBuildMesh(qv_Instance* instance, const qv_Dot* dots, const int32_t* prims, int32_t kind) {
  if (instance == nullptr || prims == nullptr || instance->shape == nullptr) return nullptr;
  MeshSource source = shapeMeshSource(instance->shape);
  source.dots = dots;
  source.prims = prims;
  return coBuildMeshFromSource(instance->shape, source, kind);
}

namespace {

void moveObject(CollisionObject* object, float dx, float dy, float dz) {
  if (dx == 0.0f && dy == 0.0f && dz == 0.0f) return;
  const float offset[3] = {dx, dy, dz};
  for (int32_t i = 0; i < object->triangleCount; ++i) {
    CollisionTriangle& t = object->triangles[i];
    for (int axis = 0; axis < 3; ++axis) {
      t.a[axis] += offset[axis];
      t.b[axis] += offset[axis];
      t.c[axis] += offset[axis];
    }
  }
  // An object without triangles keeps its empty box, which would stop being the empty value if
  // shifted.
  if (object->triangleCount == 0) return;
  for (int axis = 0; axis < 3; ++axis) {
    engineBoxMin(object->engineBounds, axis) += offset[axis];
    engineBoxMax(object->engineBounds, axis) += offset[axis];
  }
}

float boxCentre(const float engine[6], int axis) {
  return (engineBoxMin(engine, axis) + engineBoxMax(engine, axis)) / 2.0f;
}

}  // namespace

bool coCreateObject(qv_Instance* instance, int32_t kind, const float* /*box*/) {
  if (instance == nullptr || instance->shape == nullptr) return false;
  CollisionObject* object = coBuildMesh(instance, instance->shape->dots, instance->shape->prims, kind);
  if (object == nullptr) return false;
  // A sub-object of a shape of several has its dots recentred and its place in the position.
  moveObject(object, instance->pos.x, instance->pos.y, instance->pos.z);
  object->classFlags = static_cast<uint32_t>(instance->collisionGroups);
  // Read before linking, while the head is still the object created last. The centres already
  // include the instance positions: with the first portal's centre at x 100 and this one's at 350,
  // both objects store 250.
  CollisionObject* head = gCollisionObjects;
  if ((object->classFlags & CO_PORTAL_TO_B) != 0 && head != nullptr && (head->classFlags & CO_PORTAL_TO_A) != 0) {
    const Vector3 offset{boxCentre(object->engineBounds, 0) - boxCentre(head->engineBounds, 0),
                         boxCentre(object->engineBounds, 1) - boxCentre(head->engineBounds, 1),
                         boxCentre(object->engineBounds, 2) - boxCentre(head->engineBounds, 2)};
    object->portalOffset = offset;
    head->portalOffset = offset;
  }
  coLinkObject(object);
  return true;
}

void coCreateRacerObject(GameObject* racer) {
  if (racer == nullptr) return;
  const ExtShapeSlot& slot = gExtShapeSlots[kRacerSledShapeSlot];
  if (!slot.inUse) return;
  MeshSource source;
  source.dots = slot.loadedShape.dots;
  source.dotCount = slot.loadedShape.dotCount;
  source.prims = slot.loadedShape.prims;
  source.primWords = slot.loadedShape.primWords;
  // There is no engine shape behind this mesh, hence the null. The triangles are not moved and
  // stay in the sled shape's own coordinates.
  CollisionObject* object = coBuildMeshFromSource(nullptr, source, kCollisionKindRacer);
  if (object == nullptr) return;
  object->classFlags = CO_RACER;
  object->owner = racer;
  coLinkObject(object);
}

// The object must not be in the list already: linking the head a second time would make it its own
// next.
void coLinkObject(CollisionObject* object) {
  if (object == nullptr) return;
  object->previous = nullptr;
  object->next = gCollisionObjects;
  if (gCollisionObjects != nullptr) gCollisionObjects->previous = object;
  gCollisionObjects = object;
}

// Unlinks before deleting, and frees the triangle array with the object. Whoever still points at
// either must let go first.
void coFreeObject(CollisionObject* object) {
  if (object == nullptr) return;
  if (gCollisionObjects == object) gCollisionObjects = object->next;
  if (object->previous != nullptr) object->previous->next = object->next;
  if (object->next != nullptr) object->next->previous = object->previous;
  delete[] object->triangles;
  delete object;
}

// Ends because coFreeObject moves the head on to the next object.
void coFreeAllObjects() {
  while (gCollisionObjects != nullptr) coFreeObject(gCollisionObjects);
}
