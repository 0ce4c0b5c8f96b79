// Scene cameras: the cameras of the producer's scenes. A scene camera shows a subject racer (or a point)
// from a place chosen when its scene starts; every frame it either follows the subject on a damped
// spring around obstacles (mode 0), stays where it was put (mode 1), or runs along a path (mode 2), and
// is then aimed at the subject and written into the game view.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/base/vector3.h"

struct CameraPath;
struct GameObject;
struct ProducerObject;

// A scene's end test: true when the scene is over; sets *cut when it switched to another cut.
using SceneEndHandler = bool (*)(ProducerObject* producer, bool* cut);

inline constexpr int32_t kSceneFollow = 0;
inline constexpr int32_t kSceneFixed = 1;
inline constexpr int32_t kScenePath = 2;

struct SceneCamera {
  SceneCamera* next = nullptr;  // the pool's free list and the lists of its user
  SceneCamera* previous = nullptr;

  // Subject: its position record, an optional second record, the racer and an optional second racer.
  qv_Pos* subject = nullptr;
  qv_Pos* secondSubject = nullptr;
  GameObject* subjectRacer = nullptr;
  GameObject* secondRacer = nullptr;
  qv_Pos ownSubject{};  // a point the camera keeps as its own subject record (the intro's target)

  SceneEndHandler endHandler = nullptr;

  qv_Pos position{};          // the camera, with its 16-bit angles
  qv_Pos previousPosition{};  // the follow step's record
  Vector3 lastClear;          // the last unobstructed point
  Vector3 velocity;

  Vector3 offset;        // from the subject in its frame (or a world point with worldPoint)
  Vector3 secondOffset;  // the timed move's end
  Vector3 endOffset;     // the eased move's end
  Vector3 lookAtOffset;
  uint8_t useLookAt = 0;

  // What the camera keys change (16-bit angle units; a factor on the offset).
  int16_t headingAdjust = 0;
  int16_t pitchAdjust = 0;
  float zoomFactor = 1.0f;

  int32_t mode = kSceneFollow;
  // Mode 2: the path, its point count, start, end and duration, and the current point.
  CameraPath* path = nullptr;
  int16_t pathCount = 0;
  float pathStart = 0.0f;
  float pathEnd = 0.0f;
  float pathDuration = 0.0f;
  int16_t pathIndex = 0;

  float gains[3] = {1.0f, 3.0f, 0.05f};  // pull, velocity build-up, damping

  uint8_t chaseDriven = 0;   // the view comes from the producer's chase camera
  uint8_t fixedShot = 0;
  uint8_t easedMove = 0;
  uint8_t timedMove = 0;
  uint8_t worldPoint = 0;
  uint8_t keepAttitude = 0;  // without it the subject's pitch and roll count as 0
  uint8_t worldAligned = 0;  // the subject's heading counts as 0 too
  uint8_t lookAtMidpoint = 0;
  uint8_t turnTowardSecond = 0;
  uint8_t forced = 0;
  uint8_t usable = 0;
  uint8_t locked = 0;
  uint8_t subjectLess = 0;
  uint8_t obstacleTest = 1;
  uint8_t loop = 0;
  uint8_t curve = 0;
  uint8_t direct = 0;

  int32_t hudMode = 0;  // 0 the waiting text, 1 speed and times (and a free camera)

  float endTime = 0.0f;
  float shotEndTime = 0.0f;
  float obstructionDeadline = 0.0f;
  float easeStart = 0.0f;
  float easeLength = 0.0f;
  float moveStart = 0.0f;
  float moveLength = 0.0f;
};

// Every field back to its default: end handler normalEnd, gains (1, 3, 0.05), zoom 1, obstacle test on;
// offsets, adjustments, other flags, HUD mode and mode 0. The pool links are kept.
void resetSceneCamera(SceneCamera* camera);
// First placement of a mode 0 or 1 camera; false when no place is found.
bool SetUpOneCamera(SceneCamera* camera, float endTime);
// First placement of a path camera: mode 2, the path's point times spread over `duration` by length.
void startPathCamera(SceneCamera* camera, float startTime, float duration);
// The point of the camera's path at gFrameTime; false past the end without `loop` (or no path).
bool pathPoint(SceneCamera* camera, bool loop, Vector3* out);
// One frame of a following camera and of a path camera.
void followStep(SceneCamera* camera);
void pathStep(SceneCamera* camera);
// Turns the camera to its subject and writes the game view; false when the subject is lost or the
// camera had to be held inside the allowed space (unless its HUD mode is 1).
bool aimSceneCamera(SceneCamera* camera);

// The world bounds of the cameras' x and y: x-min, x-max, y-min, y-max.
void sceneCameraBounds(float out[4]);
// The segment test the scene cameras use against the race's objects: near the subject (within 20
// units on every axis of `to`) through the subject racer's nearby objects and layer, elsewhere all
// roots of both layers. The hit's fraction along the segment and its normal.
bool sceneSegmentHit(const SceneCamera* camera, const Vector3& from, const Vector3& to, float* fraction,
                     Vector3* normal);
// Probes 200 units along +x, -x, +y, -y, +z, -z; at the first hit the point moves away along the hit
// normal by the part of the probe left.
Vector3 clearPoint(const SceneCamera* camera, Vector3 point);
