// Construction, accessors, state copies and pose publishing of the rigid bodies, and the body list.
#include "game/sim/physical_object.h"

#include <cstddef>
#include <new>

#include "game/racer/game_object.h"
#include "game/sim/angles.h"

// Keeps the rigid bodies' state and the doubly linked list that steps them. A body holds a current
// state and a saved one: saveState and restoreState copy between the two, setState overwrites
// both, and publishPose passes the pose on to the owning game object. Bodies can also be hung into
// a parent's child slots, which marks them attached and takes them out of the list's stepping.
// Neither the list nor a parent deletes the bodies it refers to.
PhysicalObjectList* gPhysicalObjectList = nullptr;

// ---- AbstractPhysicalObject ----------------------------------------------------------------------------

AbstractPhysicalObject::AbstractPhysicalObject() = default;

AbstractPhysicalObject::AbstractPhysicalObject(int32_t count) {
  if (count < 1) return;
  // The trailing parentheses null the array; setChildSlot takes a null entry as a free slot.
  childSlots = new AbstractPhysicalObject*[static_cast<size_t>(count)]();
  childSlotCount = count;
}

// Frees the slot array only; the children themselves live on.
AbstractPhysicalObject::~AbstractPhysicalObject() { delete[] childSlots; }

// A body keeps its first owner until clearOwnerList is called; a second list is refused.
bool AbstractPhysicalObject::setOwnerList(PhysicalObjectList* list) {
  if (ownerList != nullptr) return false;
  ownerList = list;
  return true;
}

bool AbstractPhysicalObject::clearOwnerList() {
  const bool wasSet = ownerList != nullptr;
  ownerList = nullptr;
  return wasSet;
}

// An occupied slot is never overwritten, and attachChild depends on that refusal to move on to the
// next slot.
bool AbstractPhysicalObject::setChildSlot(int32_t i, AbstractPhysicalObject* child) {
  if (i < 0 || i >= childSlotCount || childSlots[i] != nullptr) return false;
  childSlots[i] = child;
  return true;
}

// The flag makes stepAll pass the body over.
bool AbstractPhysicalObject::markAttached() {
  if (attached != 0) return false;
  attached = 1;
  return true;
}

// Takes the lowest free slot. When all are occupied, or the parent has none, the child stays
// unmarked and the result is false.
bool AbstractPhysicalObject::attachChild(AbstractPhysicalObject* parent, AbstractPhysicalObject* child) {
  if (parent == nullptr || child == nullptr) return false;
  for (int32_t i = 0; i < parent->getChildSlotCount(); ++i) {
    if (parent->setChildSlot(i, child)) {
      child->markAttached();
      return true;
    }
  }
  return false;
}

// ---- PhysicalObject ------------------------------------------------------------------------------------

PhysicalObject::PhysicalObject() : AbstractPhysicalObject() {
  // Has to come before the two setters, which reject every index until modeCount is set.
  initialise(1.0f, Vector3{1.0f, 1.0f, 1.0f}, 1);
  setModeWeights(0, 1.0f, 1.0f, 1.0f);
  setModeFriction(0, 1.0f);
}

PhysicalObject::PhysicalObject(float bodyMass, Vector3 bodyInertia, int32_t count, int32_t modes)
    : AbstractPhysicalObject(count) {
  initialise(bodyMass, bodyInertia, modes);
}

// The mode arrays start zeroed, so a mode that exists but was never set has weights and friction
// of 0, unlike an index out of range, for which weightsOf and frictionOf return 1.
void PhysicalObject::initialise(float bodyMass, Vector3 bodyInertia, int32_t modes) {
  mass = bodyMass;
  inertia = bodyInertia;
  if (modes > 0) {
    modeWeights = new Vector3[static_cast<size_t>(modes)]();
    modeFriction = new float[static_cast<size_t>(modes)]();
    modeCount = modes;
  }
  orientation().dirty = 1;
  previousOrientation.dirty = 1;
  integratedOrientation.dirty = 1;
  savedIntegratedOrientation.dirty = 1;
}

PhysicalObject::~PhysicalObject() {
  delete[] modeWeights;
  delete[] modeFriction;
}

void PhysicalObject::setModeWeights(int32_t i, float x, float y, float z) {
  if (i < 0 || i >= modeCount) return;
  modeWeights[i] = Vector3{x, y, z};
}

void PhysicalObject::setModeFriction(int32_t i, float f) {
  if (i < 0 || i >= modeCount) return;
  modeFriction[i] = f;
}

Vector3 PhysicalObject::weightsOf(int32_t mode) const {
  return mode >= 0 && mode < modeCount ? modeWeights[mode] : Vector3{1.0f, 1.0f, 1.0f};
}

float PhysicalObject::frictionOf(int32_t mode) const {
  return mode >= 0 && mode < modeCount ? modeFriction[mode] : 1.0f;
}

void PhysicalObject::setSubStepLod(float farDistance, float nearDistance, int32_t farSubSteps, int32_t nearSubSteps) {
  lodFarDistance = farDistance;
  lodNearDistance = nearDistance;
  lodFarSubSteps = farSubSteps;
  lodNearSubSteps = nearSubSteps;
  lodEnabled = 1;
}

// ---- state copies ----------------------------------------------------------------------------------------

void PhysicalObject::saveState() {
  previousPosition = position;
  previousOrientation.copy(orientation());
  savedVelocity = velocity;
  savedLocalVelocity = localVelocity;
  savedAngularVelocity = angularVelocity;
  savedIntegratedOrientation.copy(integratedOrientation);
  if (owner != nullptr) owner->sim.savedEngineValue = owner->sim.engineValue;
}

// Mirrors saveState field by field, so a value added to one must be added to the other. The saved
// copies are only read, so the same state can be restored repeatedly.
void PhysicalObject::restoreState() {
  position = previousPosition;
  orientation().copy(previousOrientation);
  velocity = savedVelocity;
  localVelocity = savedLocalVelocity;
  angularVelocity = savedAngularVelocity;
  integratedOrientation.copy(savedIntegratedOrientation);
  if (owner != nullptr) owner->sim.engineValue = owner->sim.savedEngineValue;
}

void PhysicalObject::clearForces() {
  force = Vector3{};
  localForce = Vector3{};
  torque = Vector3{};
}

void PhysicalObject::clearMotion() {
  velocity = Vector3{};
  localVelocity = Vector3{};
  // The saved velocities are cleared as well; otherwise a later restoreState would bring the old
  // motion back.
  savedVelocity = Vector3{};
  savedLocalVelocity = Vector3{};
  angularVelocity = Vector3{};
  savedAngularVelocity = Vector3{};
  recentAcceleration = Vector3{};
  accelerationFrameCount = 0;
}

// Places the body at rest. Current and saved poses receive the same values, so a restoreState
// right afterwards keeps the new place.
void PhysicalObject::setState(const BodyState& state) {
  clearMotion();
  position = state.position;
  previousPosition = state.position;
  orientation().copy(state.orientation);
  previousOrientation.copy(state.orientation);
  integratedOrientation.copy(state.orientation);
  savedIntegratedOrientation.copy(state.orientation);
  publishPose();
}

// The owner gets the pose twice: at full precision in its sim block, and in its scene instance
// with the angles reduced to 16 bits. A body without an owner publishes nothing.
void PhysicalObject::publishPose() {
  if (owner == nullptr) return;
  owner->sim.bodyPosition = position;
  owner->sim.bodyPreviousPosition = previousPosition;
  owner->sim.bodyOrientation.copy(orientation());
  OrientedObject& o = orientation();
  qv_SetInstancePos(&owner->instance, position.x, position.y, position.z);
  qv_SetInstanceRot(&owner->instance, static_cast<uint16_t>(radiansToAngle16(o.yaw)),
                    static_cast<uint16_t>(radiansToAngle16(o.pitch)), static_cast<uint16_t>(radiansToAngle16(o.roll)));
}

// ---- the list --------------------------------------------------------------------------------------------

bool PhysicalObjectList::add(AbstractPhysicalObject* object) {
  if (object == nullptr) return false;
  object->next = head;
  object->prev = nullptr;
  if (head != nullptr) head->prev = object;
  head = object;
  object->setOwnerList(this);
  return true;
}

bool PhysicalObjectList::remove(AbstractPhysicalObject* object) {
  if (object == nullptr) return false;
  if (object->prev != nullptr) object->prev->next = object->next;
  if (object->next != nullptr) object->next->prev = object->prev;
  // Removing the first body moves the head on, to null if it was the only one.
  if (head == object) head = object->next;
  object->next = nullptr;
  object->prev = nullptr;
  object->clearOwnerList();
  return true;
}

void PhysicalObjectList::stepAll(float dt) {
  // The next link is read after the step, so a body that removes itself during its step has a null
  // link by then and ends the pass early.
  for (AbstractPhysicalObject* object = head; object != nullptr; object = object->next) {
    if (object->attached == 0) object->step(dt);
  }
}
