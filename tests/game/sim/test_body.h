// A small concrete rigid body for the simulation tests: gravity and an optional constant force, and a
// record of every call the step makes of the virtual operations; and a racer record with a hull of a
// few points around it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/racer/game_object.h"
#include "game/sim/physical_object.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_queries.h"

struct ImpactCall {
  PhysicalObject* other;
  int32_t kind;
  Vector3 worldPoint;
  float tangentialSpeed;
  float normalSpeed;
  Vector3 contactPoint;
  bool silent;
};

struct CollideCall {
  float used;
  bool collided;
  bool hitRacer;
  Vector3 position;  // the body's position at the call
};

class SimBody : public PhysicalObject {
 public:
  SimBody(float bodyMass = 250.0f, Vector3 bodyInertia = Vector3{100000.0f, 80000.0f, 120000.0f}, int32_t modes = 8)
      : PhysicalObject(bodyMass, bodyInertia, 0, modes) {
    for (int32_t i = 0; i < modes; ++i) {
      setModeWeights(i, 1.0f, 1.0f, 1.0f);
      setModeFriction(i, 0.5f);
    }
  }

  void spareHook(int32_t) override {}
  void computeForces(float h) override {
    subSteps.push_back(h);
    force = Vector3::add(force, Vector3{constantForce.x, constantForce.y, constantForce.z - gravity * mass});
  }
  void preStep() override {
    ++preSteps;
    position = Vector3::add(position, preStepMove);  // as the replay player places a body
  }
  void postStep() override { ++postSteps; }
  void collideSubStep(float used, bool collided, bool hitRacer) override {
    collideCalls.push_back(CollideCall{used, collided, hitRacer, position});
  }
  void setCollisionResponse() override {
    ++responses;
    if (owner != nullptr) contactMode = owner->sim.contactMode;
  }
  void handleImpact(PhysicalObject* other, int32_t kind, const Vector3& worldPoint, float tangentialSpeed,
                    float normalSpeed, const Vector3& contactPoint, bool silent) override {
    impacts.push_back(ImpactCall{other, kind, worldPoint, tangentialSpeed, normalSpeed, contactPoint, silent});
  }

  float gravity = 0.0f;
  Vector3 constantForce;
  Vector3 preStepMove;
  std::vector<float> subSteps;
  std::vector<CollideCall> collideCalls;
  std::vector<ImpactCall> impacts;
  int32_t preSteps = 0;
  int32_t postSteps = 0;
  int32_t responses = 0;
};

// A racer with a test body, linked both ways; its instance may be moved and turned; an optional hull
// of the eight corners of a box (half sizes x, y, z) with rings of `ringCapacity` contacts.
struct TestRacer {
  GameObject racer;
  SimBody body;
  std::vector<HullPoint> hull;

  explicit TestRacer(uint8_t slot = 0, int32_t kind = kRacerLocal) {
    racer.slot = slot;
    racer.kind = kind;
    racer.body = &body;
    racer.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
    racer.sim.onTrack = 1;
    racer.sim.trackCounters = 1;
    racer.instance.state = kInstanceAttached;  // placed on its own: moved at once
    racer.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    body.setOwner(&racer);
  }
  ~TestRacer() {
    releaseContactRings(&racer);
    releaseNearbyList(&racer);
  }
  TestRacer(const TestRacer&) = delete;
  TestRacer& operator=(const TestRacer&) = delete;

  void giveBoxHull(float hx, float hy, float hz, int16_t ringCapacity) {
    hull.clear();
    for (int i = 0; i < 8; ++i) {
      HullPoint p{};
      p.local = Vector3{(i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz};
      hull.push_back(p);
    }
    racer.sim.hullPoints = hull.data();
    racer.sim.hullPointCount = static_cast<int16_t>(hull.size());
    allocateContactRings(&racer, ringCapacity);
  }
};
