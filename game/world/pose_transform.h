// A body's pose and the two transforms between the world and the body's frame, which the sled's springs,
// the run recorder's playback and the cameras use; and an older collision-object framework,
// AbstractCollisionObject with its object list and its own copy of the segment-against-triangle tests,
// which nothing in the game calls.
//
// The pose classes are the data bases of the rigid bodies: DynamicOrientedPositionObject derives from
// DynamicPositionObject (the position first, then the previous position) and DynamicOrientedObject (the
// orientation, then the previous orientation). Body frames have x to the right, y forward and z up.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

class PositionObject {
 public:
  Vector3 position;
  Vector3& getPosition() { return position; }
};

class DynamicPositionObject : public PositionObject {
 public:
  Vector3 previousPosition;  // the position before the current collision step
  Vector3 spareVector;       // kept, never used
};

class DynamicOrientedObject : public OrientedObject {
 public:
  OrientedObject previousOrientation;  // the orientation before the current collision step
};

class DynamicOrientedPositionObject : public DynamicPositionObject, public DynamicOrientedObject {
 public:
  // point := the body's rotation transposed times (point - position).
  void worldToLocal(Vector3& point);
  // point := the body's rotation times point, plus position.
  void localToWorld(Vector3& point);
};

// ---- The abstract collision object (nothing in the game derives from it or creates it) -------------

class AbstractCollisionObjectList;

class AbstractCollisionObject {
 public:
  // Flag, links, slot array, slot count and list cleared.
  AbstractCollisionObject();
  // slotCount empty slots (none for a count below 1), the count and the value kept; flag, links and
  // list cleared.
  AbstractCollisionObject(int32_t slotCount, int32_t value);
  // Frees the slot array.
  virtual ~AbstractCollisionObject();
  AbstractCollisionObject(const AbstractCollisionObject&) = delete;
  AbstractCollisionObject& operator=(const AbstractCollisionObject&) = delete;

  // The six operations a concrete object would give; the list's walk calls the first.
  virtual void operation0() = 0;
  virtual void operation1() = 0;
  virtual void operation2() = 0;
  virtual void operation3() = 0;
  virtual void operation4() = 0;
  virtual void operation5() = 0;

  // Stores the pointer in slot i only when that slot exists and is empty.
  bool setSlot(int32_t i, AbstractCollisionObject* object);
  AbstractCollisionObject* slot(int32_t i) const { return i >= 0 && i < slotCount_ ? slots_[i] : nullptr; }
  // False when already visited; otherwise sets the flag and gives true.
  bool markVisited();
  bool isVisited() const { return visited_ != 0; }
  int32_t slotCount() const { return slotCount_; }
  int32_t value() const { return value_; }
  // Only when not attached yet; only when attached (the list is cleared).
  bool attach(AbstractCollisionObjectList* list);
  bool detach();
  AbstractCollisionObjectList* list() const { return list_; }
  AbstractCollisionObject* next() const { return next_; }
  AbstractCollisionObject* previous() const { return previous_; }

  // Puts b into the first empty slot of a; when that succeeds b is marked visited. Whether it did.
  static bool link(AbstractCollisionObject* a, AbstractCollisionObject* b);

  // The segment-against-triangle tests (Moeller-Trumbore on the segment from start to end, floats,
  // the same 1e-7 bounds as the game's own tests in engine/base/vector3.h). One-sided tests reject a
  // determinant below 1e-7; two-sided ones only those strictly between -1e-7 and 1e-7 and report
  // whether the segment meets the front side (determinant above 0). t is stored before its range test.
  static bool segmentCrossesTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end);
  static bool segmentHitsTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t);
  static bool segmentHitsTriangleTwoSided(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                          float* t, bool* frontSide);
  // The unit normal of the triangle is stored on a hit.
  static bool segmentHitsTriangleWithNormal(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                            float* t, Vector3* normal);
  static bool segmentHitsTriangleTwoSidedWithNormal(const Vector3 triangle[3], const Vector3& start,
                                                    const Vector3& end, float* t, bool* frontSide, Vector3* normal);
  // Only whether the segment meets the triangle's plane (0 <= t <= 1), seen from either side.
  static bool segmentHitsTrianglePlaneTwoSided(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                               float* t, bool* frontSide);

 private:
  friend class AbstractCollisionObjectList;
  uint8_t visited_ = 0;
  AbstractCollisionObject* next_ = nullptr;
  AbstractCollisionObject* previous_ = nullptr;
  AbstractCollisionObject** slots_ = nullptr;
  int32_t slotCount_ = 0;
  AbstractCollisionObjectList* list_ = nullptr;
  int32_t value_ = 0;
};

// A list of abstract collision objects: only the head pointer.
class AbstractCollisionObjectList {
 public:
  AbstractCollisionObject* head = nullptr;

  void makeEmpty() { head = nullptr; }
  // Links the object at the head and attaches it to this list. True.
  bool pushFront(AbstractCollisionObject* object);
  // Unlinks the object (moving the head when it was the head), clears its links and detaches it;
  // false for no object.
  bool remove(AbstractCollisionObject* object);
  // Calls operation0 of every object that is not visited (the argument is not used).
  void forEachUnvisited(int32_t unused);
};
