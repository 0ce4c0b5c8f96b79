// The rigid bodies: the abstract physical object (list links, child slots, the step settings), the
// rigid body PhysicalObject on the pose classes (mass, inertia, velocities, force and torque
// accumulators, the roll-back copies, the per-mode contact tables), and the global list the race
// frame steps once per frame.
//
// Units are world units, seconds and radians; the world's vertical axis is z; body axes have x to the
// side, y forward and z up. A body vector v becomes the world vector R v with R = Rz(yaw) Rx(pitch)
// Ry(roll) (OrientedObject). A concrete body (the sled body) supplies the forces, the per-frame
// preparation and the reactions to collisions through the virtual operations.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "game/world/pose_transform.h"

struct GameObject;
class PhysicalObjectList;

class AbstractPhysicalObject {
 public:
  // No child slots; not attached, no links, no list; sub-step and step length 0.1 s, at most 5
  // sub-steps per collision step and 2 collision steps per frame.
  AbstractPhysicalObject();
  // The same with `childSlotCount` empty child slots (none below 1).
  explicit AbstractPhysicalObject(int32_t childSlotCount);
  virtual ~AbstractPhysicalObject();
  AbstractPhysicalObject(const AbstractPhysicalObject&) = delete;
  AbstractPhysicalObject& operator=(const AbstractPhysicalObject&) = delete;

  // One race frame of dt seconds.
  virtual void step(float dt) = 0;
  // A spare operation every concrete class gives empty.
  virtual void spareHook(int32_t arg) = 0;

  void setSubStepLength(float length) { subStepLength = length; }
  float getSubStepLength() const { return subStepLength; }
  void setStepLength(float length) { stepLength = length; }
  float getStepLength() const { return stepLength; }
  void setMaxSubSteps(int32_t count) { maxSubSteps = count; }
  int32_t getMaxSubSteps() const { return maxSubSteps; }
  // Whether the sub-step length holds on a long collision step (more sub-steps than maxSubSteps).
  void setKeepsSubStepLength(bool keeps) { keepsSubStepLength = keeps ? 1 : 0; }
  void setMaxSteps(int32_t count) { maxSteps = count; }
  int32_t getMaxSteps() const { return maxSteps; }
  bool isAttached() const { return attached != 0; }
  // Stores the list only when none is set; whether it did.
  bool setOwnerList(PhysicalObjectList* list);
  // Clears the list; whether one was set.
  bool clearOwnerList();

  // Stores the child in slot i when that slot exists and is empty; whether it did.
  bool setChildSlot(int32_t i, AbstractPhysicalObject* child);
  // Sets the attached flag when it is clear; whether it was clear.
  bool markAttached();
  int32_t getChildSlotCount() const { return childSlotCount; }
  // Puts the child into the parent's first empty slot and marks the child attached; false when every
  // slot is full (or either object is missing).
  static bool attachChild(AbstractPhysicalObject* parent, AbstractPhysicalObject* child);

  uint8_t attached = 0;  // driven by a parent: the list's pass skips it
  AbstractPhysicalObject* next = nullptr;
  AbstractPhysicalObject* prev = nullptr;
  AbstractPhysicalObject** childSlots = nullptr;
  int32_t childSlotCount = 0;
  PhysicalObjectList* ownerList = nullptr;
  float subStepLength = 0.1f;  // the longest integration sub-step
  float stepLength = 0.1f;     // the longest collision step
  int32_t maxSubSteps = 5;     // sub-steps per collision step at most
  int32_t maxSteps = 2;        // collision steps per frame at most
  uint8_t keepsSubStepLength = 0;  // more sub-steps, not longer ones, on a long step
};

// A body's pose as setState takes it.
struct BodyState {
  Vector3 position;
  OrientedObject orientation;
};

class PhysicalObject : public AbstractPhysicalObject, public DynamicOrientedPositionObject {
 public:
  // Mass 1, inertia (1, 1, 1), no child slots, one contact mode with weights (1, 1, 1) and friction 1.
  PhysicalObject();
  // The given mass and principal moments, child slots and contact modes (tables zeroed). Pose, motion,
  // forces and copies zero, every orientation block stale; speed caps 40000 and 12.56638; sub-step
  // level of detail off (1 and 1 sub-steps, distances 0); no owner.
  PhysicalObject(float mass, Vector3 inertia, int32_t childSlotCount, int32_t modes);
  ~PhysicalObject() override;

  // The per-frame step (body_step.cpp).
  void step(float dt) override;
  // The forces and torques of one sub-step of length h, added into the accumulators.
  virtual void computeForces(float h) = 0;
  // Once per frame before any motion; once per frame after it.
  virtual void preStep() = 0;
  virtual void postStep() = 0;
  // After every collision step: the time it consumed, whether it ended in a contact, whether that
  // contact was with another racer.
  virtual void collideSubStep(float usedTime, bool collided, bool hitRacer) = 0;
  // After every collision step: sets the racer's contact mode and mirrors it into contactMode.
  virtual void setCollisionResponse() = 0;
  // An impulse's effects (impact events, energy loss, sounds). worldPoint in world axes, contactPoint
  // in body axes.
  virtual void handleImpact(PhysicalObject* other, int32_t kind, const Vector3& worldPoint, float tangentialSpeed,
                            float normalSpeed, const Vector3& contactPoint, bool silent) = 0;

  // ---- accessors ----
  // The body's orientation (its OrientedObject base).
  OrientedObject& orientation() { return static_cast<OrientedObject&>(*this); }
  void setOwner(GameObject* racer) { owner = racer; }
  GameObject* getOwner() const { return owner; }
  void setMaxSpeed(float v) { maxSpeed = v; }
  void setMaxAngularSpeed(float v) { maxAngularSpeed = v; }
  // Ignored for an index outside the tables.
  void setModeWeights(int32_t i, float x, float y, float z);
  void setModeFriction(int32_t i, float f);
  void setContactMode(int32_t mode) { contactMode = mode; }
  int32_t getContactMode() const { return contactMode; }
  void setSubStepLod(float farDistance, float nearDistance, int32_t farSubSteps, int32_t nearSubSteps);
  void disableSubStepLod() { lodEnabled = 0; }

  // ---- state (physical_object.cpp) ----
  // Position, orientation, velocities, angular velocity, integrated orientation and the racer's engine
  // value into their copies; restoreState brings them back bit for bit.
  void saveState();
  void restoreState();
  void clearForces();
  // Velocities and angular velocity to 0, and the frames behind recentAcceleration forgotten.
  void clearMotion();
  // Motion cleared; position and previous position, and the four orientation blocks, from the state;
  // then publishPose.
  void setState(const BodyState& state);
  // The racer's copies of position, previous position and orientation, and its engine instance's
  // position and 16-bit angles (yaw, pitch, roll).
  void publishPose();

  // ---- integration and impulses (physics_integrate.cpp) ----
  // The sub-steps of one collision step of T seconds: at most maxSubSteps, each at most subStepLength
  // unless that cap makes them longer (a body that keeps its sub-step length takes equal sub-steps of
  // at most subStepLength however many); stops once 0.0001 s or less remains.
  void integrateSubSteps(float T, bool afterContact);
  // One sub-step of h seconds.
  void integrate(float h, bool afterContact);
  // A linear impulse J (world) and an angular impulse L (body axes).
  void applyForceAtPoint(float jx, float jy, float jz, float lx, float ly, float lz);
  // An impulse at a point, both in body axes.
  void applyImpulseAtPoint(const Vector3& impulse, const Vector3& point);
  // The velocity of a body point, both in body axes.
  Vector3 pointVelocity(const Vector3& point) const;
  // How readily the body point `point` gives along the unit direction `d` (both body axes): 1 / mass
  // plus d . ((point x d) / inertia x point). An impulse of -speed / this stops the point along d.
  float impulseResponse(const Vector3& point, const Vector3& d) const;

  // ---- contacts (physics_contacts.cpp) ----
  // A contact with a fixed obstacle: point in body axes, normal in world axes. leftOver is unused.
  void resolveStaticContact(const Vector3& point, const Vector3& normal, float leftOver, int32_t kind,
                            float restitution, bool silent);
  // A contact with another racer's body: point in this body's axes, otherPoint in the other's, normal
  // in world axes. leftOver is unused.
  void resolveBodyContact(const Vector3& point, const Vector3& otherPoint, const Vector3& normal, float leftOver,
                          GameObject* otherRacer, int32_t kind, float restitution, bool silent);
  // The collision queries report a hull point's contact with a triangle and its unit normal (in the
  // frame of the body hit, world axes for a fixed obstacle). ownPoint: this racer's hull point i
  // touched `body` (none: a fixed obstacle); otherwise `body`'s racer's point i touched this body (a
  // report naming this body itself is dropped: the other racer is unknown). An entry with the same
  // corners and body is refreshed, else the ring's next entry takes the contact.
  void markHullContacts(const Vector3 triangle[3], const Vector3& normal, PhysicalObject* body, int32_t value,
                        bool ownPoint, int32_t hullPoint);
  // Re-tests the remembered contacts of every hull point (one segment test each) and answers a hit.
  void retestRememberedContacts();
  // Forgets every remembered contact.
  void resetHullContacts();

  // ---- the step's helpers (body_step.cpp) ----
  void updateSubStepLod();
  // The frame's localAcceleration, `seconds` long, into the frames behind recentAcceleration, and
  // recentAcceleration anew.
  void noteFrameAcceleration(float seconds);
  // The replay derivation of the step as an operation of its own, with its own copies.
  void deriveReplayMotion();

  float maxSpeed = 40000.0f;
  float maxAngularSpeed = 12.56638f;
  int32_t contactMode = 0;
  int32_t modeCount = 0;
  uint8_t lodEnabled = 0;
  int32_t lodNearSubSteps = 1;
  int32_t lodFarSubSteps = 1;
  float lodFarDistance = 0.0f;
  float lodNearDistance = 0.0f;
  Vector3* modeWeights = nullptr;  // modeCount entries, owned
  float* modeFriction = nullptr;   // modeCount entries, owned
  float mass = 1.0f;
  Vector3 inertia{1.0f, 1.0f, 1.0f};
  OrientedObject integratedOrientation;
  Vector3 velocity;
  Vector3 localVelocity;
  Vector3 force;
  Vector3 localForce;
  Vector3 angularVelocity;
  Vector3 torque;
  OrientedObject savedIntegratedOrientation;
  Vector3 savedVelocity;
  Vector3 savedLocalVelocity;
  Vector3 savedAngularVelocity;
  Vector3 lastForce;
  Vector3 frameAngularRates;
  Vector3 acceleration;
  Vector3 localAcceleration;
  // localAcceleration over the last 1/30 s of race time (the frame's own when the frame is longer): a
  // hit's velocity change within one short frame reads as a sharp peak, so the rider's crash checks
  // read this, which a hit gives alike at any frame rate.
  Vector3 recentAcceleration;
  Vector3 frameForce;
  Vector3 frameVelocity;
  GameObject* owner = nullptr;
  Vector3 stepStartPosition;
  // The frames behind recentAcceleration, newest at accelerationFrameNewest: each entry one frame, or a
  // few short ones together.
  struct AccelerationFrame {
    float seconds;
    Vector3 velocityChange;
  };
  static constexpr int32_t kAccelerationFrames = 32;
  AccelerationFrame accelerationFrames[kAccelerationFrames] = {};
  int32_t accelerationFrameCount = 0;
  int32_t accelerationFrameNewest = 0;

  // deriveReplayMotion's own copies of the previous position, velocities and angles.
  Vector3 replayPreviousPosition;
  Vector3 replayPreviousVelocity;
  Vector3 replayPreviousLocalVelocity;
  Vector3 replayPreviousAngles;

 private:
  void initialise(float bodyMass, Vector3 bodyInertia, int32_t modes);
  // The weights and friction of a contact mode; (1, 1, 1) and 1 for a mode outside the tables.
  Vector3 weightsOf(int32_t mode) const;
  float frictionOf(int32_t mode) const;
};

// The bodies the race frame steps, linked through their next and prev fields (the list owns none).
class PhysicalObjectList {
 public:
  AbstractPhysicalObject* head = nullptr;

  // Links the object first and names this list as its owner (kept when it names one already). True.
  bool add(AbstractPhysicalObject* object);
  // Links the neighbours past the object, clears its links and its owner list; false for none. The
  // object is not checked to be on this list.
  bool remove(AbstractPhysicalObject* object);
  // step(dt) on every object from the head that is not attached.
  void stepAll(float dt);
};

// Set while a body-to-body contact is resolved: an impulse's upward world component is cut to a tenth.
extern uint8_t gImpulseUpDamping;

// The list the vehicle physics creates at start-up; none before.
extern PhysicalObjectList* gPhysicalObjectList;
