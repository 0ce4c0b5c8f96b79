// Pose transforms and the abstract collision object.
#include "game/world/pose_transform.h"

#include <cstdlib>

// The offset is taken before the rotation, since the rotation turns about the body's origin. With
// position (10, 0, 0), the world point (10, 5, 0) first becomes (0, 5, 0), and only that offset is
// turned. The point is changed in place.
void DynamicOrientedPositionObject::worldToLocal(Vector3& point) {
  point = Vector3::subtract(point, position);
  toLocal(point);
}

// Undoes worldToLocal by taking its steps in reverse order. Adding the position first would rotate
// the position along with the point.
void DynamicOrientedPositionObject::localToWorld(Vector3& point) {
  toWorld(point);
  point = Vector3::add(point, position);
}

// ---- AbstractCollisionObject ------------------------------------------------------------------------

AbstractCollisionObject::AbstractCollisionObject() = default;

// slotCount_ is set only once calloc has succeeded. After a failed allocation the object has 0
// slots, so the bounds checks keep setSlot, slot and link away from the null array. The zeroed
// memory makes each slot start out empty.
AbstractCollisionObject::AbstractCollisionObject(int32_t slotCount, int32_t value) : value_(value) {
  if (slotCount > 0) {
    slots_ = static_cast<AbstractCollisionObject**>(std::calloc(static_cast<size_t>(slotCount), sizeof *slots_));
    if (slots_ != nullptr) slotCount_ = slotCount;
  }
}

// Frees the array but not the objects in it, which the slots only borrow. The list links are left
// as they are, so an object must be removed from its list before it dies.
AbstractCollisionObject::~AbstractCollisionObject() { std::free(slots_); }

bool AbstractCollisionObject::setSlot(int32_t i, AbstractCollisionObject* object) {
  if (i < 0 || i >= slotCount_ || slots_[i] != nullptr) return false;
  slots_[i] = object;
  return true;
}

// No method here clears the flag again, so this succeeds once in an object's life.
bool AbstractCollisionObject::markVisited() {
  if (visited_ != 0) return false;
  visited_ = 1;
  return true;
}

bool AbstractCollisionObject::attach(AbstractCollisionObjectList* list) {
  if (list_ != nullptr) return false;
  list_ = list;
  return true;
}

bool AbstractCollisionObject::detach() {
  if (list_ == nullptr) return false;
  list_ = nullptr;
  return true;
}

// Scans from slot 0: with slots {x, null, null}, b lands in slot 1. The result is false when a is
// null, has no slots or is full, and b is then not marked.
bool AbstractCollisionObject::link(AbstractCollisionObject* a, AbstractCollisionObject* b) {
  if (a == nullptr) return false;
  for (int32_t i = 0; i < a->slotCount_; ++i) {
    if (a->slots_[i] == nullptr) {
      a->slots_[i] = b;
      if (b != nullptr) b->markVisited();
      return true;
    }
  }
  return false;
}

// The old head's back link must be set before head moves on, or the old head could no longer be
// reached. The object must not be null or still linked in a list, because its links are
// overwritten here.
bool AbstractCollisionObjectList::pushFront(AbstractCollisionObject* object) {
  object->next_ = head;
  object->previous_ = nullptr;
  if (head != nullptr) head->previous_ = object;
  head = object;
  object->attach(this);
  return true;
}

// Works from the object's own links without searching, so the object must belong to this list.
// Taking B out of A, B, C joins A and C. Taking out the only object leaves head null.
bool AbstractCollisionObjectList::remove(AbstractCollisionObject* object) {
  if (object == nullptr) return false;
  if (object->previous_ != nullptr) object->previous_->next_ = object->next_;
  if (object->next_ != nullptr) object->next_->previous_ = object->previous_;
  if (head == object) head = object->next_;
  object->next_ = nullptr;
  object->previous_ = nullptr;
  object->detach();
  return true;
}

void AbstractCollisionObjectList::forEachUnvisited(int32_t) {
  for (AbstractCollisionObject* object = head; object != nullptr;) {
    // The successor is read before the call, so that operation0 may remove its own object, which
    // clears next_, without cutting the walk short.
    AbstractCollisionObject* next = object->next();
    if (!object->isVisited()) object->operation0();
    object = next;
  }
}

// ---- Segment against triangle -------------------------------------------------------------------------
// The engine's tests (engine/base/vector3.h), and the two-sided plane form that only this class has.

bool AbstractCollisionObject::segmentCrossesTriangle(const Vector3 triangle[3], const Vector3& start,
                                                     const Vector3& end) {
  // The leading :: picks the engine's function; without it the name would find this member and
  // call itself without end. The same holds for the wrappers below.
  return ::segmentCrossesTriangle(triangle, start, end);
}

bool AbstractCollisionObject::segmentHitsTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                                  float* t) {
  return ::segmentHitsTriangle(triangle, start, end, t);
}

bool AbstractCollisionObject::segmentHitsTriangleTwoSided(const Vector3 triangle[3], const Vector3& start,
                                                          const Vector3& end, float* t, bool* frontSide) {
  return ::segmentHitsTriangleTwoSided(triangle, start, end, t, frontSide);
}

bool AbstractCollisionObject::segmentHitsTriangleWithNormal(const Vector3 triangle[3], const Vector3& start,
                                                            const Vector3& end, float* t, Vector3* normal) {
  return ::segmentHitsTriangleWithNormal(triangle, start, end, t, normal);
}

bool AbstractCollisionObject::segmentHitsTriangleTwoSidedWithNormal(const Vector3 triangle[3], const Vector3& start,
                                                                    const Vector3& end, float* t, bool* frontSide,
                                                                    Vector3* normal) {
  return ::segmentHitsTriangleTwoSidedWithNormal(triangle, start, end, t, frontSide, normal);
}

// Solves only for t and never for the position within the triangle, so a hit on the plane beside
// the triangle counts too. For the triangle (0,0,0), (1,0,0), (0,1,0) and a segment from (0,0,1)
// to (0,0,-1), det is 2 and dot(e2, q) is 1, giving t = 0.5.
bool AbstractCollisionObject::segmentHitsTrianglePlaneTwoSided(const Vector3 triangle[3], const Vector3& start,
                                                               const Vector3& end, float* t, bool* frontSide) {
  constexpr float kParallelLimit = 1e-7f;
  const Vector3 d = Vector3::subtract(end, start);
  const Vector3 e1 = Vector3::subtract(triangle[1], triangle[0]);
  const Vector3 e2 = Vector3::subtract(triangle[2], triangle[0]);
  const float det = Vector3::dot(e1, Vector3::cross(d, e2));
  // A determinant this near 0 means the segment runs parallel to the plane or the triangle has no
  // area. Leaving here avoids dividing by it, and neither output is written.
  if (det > -kParallelLimit && det < kParallelLimit) return false;
  if (frontSide != nullptr) *frontSide = det > 0.0f;
  const Vector3 q = Vector3::cross(Vector3::subtract(start, triangle[0]), e1);
  const float hit = Vector3::dot(e2, q) * (1.0f / det);
  if (t != nullptr) *t = hit;
  return hit >= 0.0f && hit <= 1.0f;
}
