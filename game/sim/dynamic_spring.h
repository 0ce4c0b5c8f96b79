// One suspension leg of a sled: a straight, massless spring hung from a mount on the body, whose lower
// end feels along the spring's axis for the terrain, the snow layer over it and nearby obstacles. Each
// step decides whether the end stands on firm ground, sinks into the snow or hangs free, and advances
// the extension. The spring never pushes the body; the suspension step reads its state.
//
// Body-frame values are relative to the owning body's position and orientation; world values are
// absolute. The extension is negative when compressed and stays within +-max_amp.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/sim/physical_object.h"

class DynamicSpring : public AbstractPhysicalObject {
 public:
  // axis = unit(lowerEnd - upperMount), restLength = |lowerEnd - upperMount|, rayStart 100 units above
  // the mount along the axis; then the reset, with no ground triangle. `tip` is kept, never read.
  DynamicSpring(float stiffness, const Vector3& upperMount, const Vector3& lowerEnd, PhysicalObject* body,
                float damping, uint8_t tip);
  ~DynamicSpring() override = default;

  // Extension, velocity, force and every contact value 0, the world points from the body's pose, the
  // ground looked up every step.
  void reset();
  // Sets both and moves the lower end to match.
  void setExtension(float newVelocity, float newExtension);
  // One step of dt seconds.
  void step(float dt) override;
  void spareHook(int32_t) override {}

  Vector3* getLowerEnd() { return &lowerEnd; }
  Vector3* getAxis() { return &axis; }
  Vector3* getGroundNormal() { return &groundNormal; }

  float stiffness = 0.0f;
  float restLength = 0.0f;
  float extension = 0.0f;
  float damping = 0.0f;
  Vector3 upperMount;
  Vector3 lowerEnd;
  Vector3 upperMountWorld;
  Vector3 lowerEndWorld;
  Vector3 rayStart;
  Vector3 rayStartWorld;
  Vector3 axis;
  float velocity = 0.0f;
  float force = 0.0f;
  float sinkFraction = 0.0f;  // 0 no ground, 0..1 inside the snow layer, 1 through it
  PhysicalObject* body = nullptr;
  Vector3 groundTriangle[3];
  Vector3 groundNormal;
  uint8_t groundValid = 0;
  float groundTestOn = 1.0f;  // 0: keep the stored triangle
  uint8_t inContact = 0;
  float snowValue = 0.0f;     // snow depth at the last terrain hit; 0 on an obstacle
  float nextExtension = 0.0f;
  uint8_t onFirmGround = 0;
  float groundExtension = 0.0f;
  float sinkDepth = 0.0f;
  int32_t surfaceClass = 0;   // from the snow map; 64 kept as 16
  uint8_t tip = 0;

 private:
  Vector3 toWorld(const Vector3& local) const;
  void placeLowerEnd();
};

// The surface class of the last snow-map sample any spring took (what a spring uses while the snow
// map is off).
extern int32_t gLastSurfaceClass;

// target += addend.
void accumulateVector3(Vector3& target, const Vector3& addend);
