// Helpers of the collision tests: primitive streams made from triangles, objects built from them,
// racers with a body and hull points, and the reset of every collision global.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "game/app/fatal_exit.h"
#include "engine/scene/shape.h"
#include "game/racer/game_object.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_tree.h"
#include "game/world/pose_transform.h"
#include "game/world/collision_hooks.h"

namespace collision_testing {

// The contacts the queries reported to the bodies, as the tests' hook records them.
struct ReportedContact {
  DynamicOrientedPositionObject* body;
  DynamicOrientedPositionObject* other;
  int32_t kind;
  int32_t ownPoint;
  int32_t hullPoint;
  float triangle[9];
  Vector3 normal;
};
inline std::vector<ReportedContact>& reportedContacts() {
  static std::vector<ReportedContact> contacts;
  return contacts;
}
inline void recordContact(DynamicOrientedPositionObject* body, const ContactRecord* contact,
                          DynamicOrientedPositionObject* other, int32_t kind, int32_t ownPoint, int32_t hullPoint) {
  ReportedContact record{body, other, kind, ownPoint, hullPoint, {}, {}};
  if (contact != nullptr) {
    for (int i = 0; i < 9; ++i) record.triangle[i] = contact->triangle[i];
    record.normal = contact->normal;
  }
  reportedContacts().push_back(record);
}
// The hooks' records and the reported contacts emptied.
inline void clearRecords() {
  clearCollisionHookRecord();
  reportedContacts().clear();
}

using Tri = CollisionTriangle;

inline Tri tri(Vector3 a, Vector3 b, Vector3 c) {
  return Tri{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
}

// A shape's dots (with the end marker) and a stream of textured triangles (or of `type` with a
// header of its low byte) over them.
struct Stream {
  std::vector<qv_Dot> dots;
  std::vector<int32_t> words;
  MeshSource source() const {
    MeshSource s;
    s.dots = dots.data();
    s.dotCount = static_cast<int32_t>(dots.size()) - 1;
    s.prims = words.data();
    s.primWords = static_cast<int32_t>(words.size());
    return s;
  }
};

inline Stream streamOf(const std::vector<Tri>& triangles, int32_t type = qv_TexTri) {
  Stream s;
  const int32_t header = type & 0xFF;
  for (const Tri& t : triangles) {
    const int32_t first = static_cast<int32_t>(s.dots.size());
    for (const float* p : {t.a, t.b, t.c}) s.dots.push_back(qv_Dot{p[0], p[1], p[2], 0, 0});
    s.words.push_back(type);
    s.words.push_back(3);
    s.words.push_back(1);
    for (int32_t k = 3; k < header; ++k) s.words.push_back(0);
    s.words.insert(s.words.end(), {first, first + 1, first + 2, kPrimListEnd});
  }
  s.dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
  s.words.push_back(kPrimStreamEnd);
  return s;
}

// An object of the triangles with the class, linked first in gCollisionObjects when `link`.
inline CollisionObject* makeObject(const std::vector<Tri>& triangles, uint32_t classFlags, bool link = true) {
  const Stream s = streamOf(triangles);
  CollisionObject* object = coBuildMeshFromSource(nullptr, s.source(), kCollisionKindLevelObject);
  if (object == nullptr) return nullptr;
  object->classFlags = classFlags;
  if (link) coLinkObject(object);
  return object;
}

// A racer with a body at a pose and hull points at body-frame places (their world positions made
// by TransformHullPoints from the pose, both current and previous).
struct TestRacer {
  GameObject record;
  DynamicOrientedPositionObject body;
  std::vector<HullPoint> points;

  explicit TestRacer(uint8_t slot = 0) {
    record.slot = slot;
    record.body = &body;
    record.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
    record.sim.onTrack = 1;
    record.sim.trackCounters = 1;
  }
  ~TestRacer() { releaseNearbyList(&record); }
  TestRacer(const TestRacer&) = delete;
  TestRacer& operator=(const TestRacer&) = delete;

  GameObject* operator->() { return &record; }
  GameObject* get() { return &record; }

  void setHull(const std::vector<Vector3>& local) {
    points.assign(local.size(), HullPoint{});
    for (size_t i = 0; i < local.size(); ++i) points[i].local = local[i];
    record.sim.hullPoints = points.data();
    record.sim.hullPointCount = static_cast<int16_t>(points.size());
  }
  // The pose now; previous position and orientation become what they were.
  void place(const Vector3& position, float yaw = 0.0f) {
    body.previousPosition = body.position;
    body.previousOrientation.copy(body);
    body.position = position;
    body.setAngles(yaw, 0.0f, 0.0f);
  }
  // Places the body at `from`, then moves it to `to`: hull points swept from one pose to the other.
  void sweep(const Vector3& from, const Vector3& to, float yawFrom = 0.0f, float yawTo = 0.0f) {
    place(from, yawFrom);
    TransformHullPoints(&record);
    place(to, yawTo);
    SwapHullPointBuffers(&record);
    TransformHullPoints(&record);
    updateHullBox();
  }
  // The current hull box from the current positions.
  void updateHullBox() {
    if (points.empty()) return;
    SegmentBounds(points[0].current, points[0].current, record.hullBox);
    for (const HullPoint& p : points) {
      float box[6];
      SegmentBounds(p.current, p.current, box);
      for (int axis = 0; axis < 3; ++axis) {
        if (nodeBoxMax(box, axis) > nodeBoxMax(record.hullBox, axis)) nodeBoxMax(record.hullBox, axis) = nodeBoxMax(box, axis);
        if (nodeBoxMin(box, axis) < nodeBoxMin(record.hullBox, axis)) nodeBoxMin(record.hullBox, axis) = nodeBoxMin(box, axis);
      }
    }
  }
};

// The engine's math tables, which placing grid meshes reads (qv_MovePosRelative): built when missing,
// removed again with what was started for them.
class MathTables {
 public:
  MathTables() {
    if (qv_IsMathInitialized()) return;
    startedMem_ = !qv_IsMemStarted();
    qv_ResetAppPrefs();
    qv_EnsureMem();
    qv_ClearError();  // a code an earlier test left would fail the start
    started_ = qv_InitMath();
    if (!started_) ADD_FAILURE() << "the math tables did not start (engine error " << gErrorCode << ")";
  }
  ~MathTables() {
    if (started_) qv_ExitMath();
    if (startedMem_) qv_ExitMem();
    if (started_) qv_ResetAppPrefs();
  }
  MathTables(const MathTables&) = delete;
  MathTables& operator=(const MathTables&) = delete;

 private:
  bool started_ = false;
  bool startedMem_ = false;
};

// Runs `body`, expecting the fatal exit; its message ("none" when it was not taken). The fatal exit's
// state and the engine's error code are reset afterwards.
template <typename Body>
std::string fatalMessageOf(Body body) {
  std::string message = "none";
  try {
    body();
  } catch (const QuitProgram& quit) {
    message = quit.message();
  }
  resetFatalExitState();
  qv_ClearError();
  return message;
}

// Frees what the collision globals hold and empties them (the race teardown's order).
inline void resetCollisionWorld() {
  if (gCollisionGrid != nullptr) {
    delete gCollisionGrid;
    gCollisionGrid = nullptr;
  }
  coFreeAllObjects();
  coRemoveRecursiveBoundingBoxes();
  coFreeContactBuffers();
  gCollisionBallCount = 0;
  gNetworkGame = 0;
  gViewedRacer = nullptr;
  snow_map = 1;
  snow_depth = 0.0f;
  gWorldHooks.markHullContacts = recordContact;
  gWorldHooks.applySledCollisionImpulse = nullptr;
  gWorldHooks.riderInStates6to9 = nullptr;
  gWorldHooks.bodyVelocity = nullptr;
  gWorldHooks.markObjectsByMaskA = nullptr;
  gWorldHooks.markObjectsByMaskB = nullptr;
  clearRecords();
}

}  // namespace collision_testing
