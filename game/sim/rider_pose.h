// The per-frame placement of a racer's snowmobile and rider for drawing: the rider state machine's
// frame step with its pose, the eleven sled parts following the body and its suspension, the snow
// spray quads, and (once per frame from the race step) the headlights and the brake light.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/pos.h"
#include "engine/base/vector3.h"

struct GameObject;
struct ModelPose;
struct qv_Instance;

// The rider's own view's field of view in degrees (90 outside it).
extern float gRiderViewFov;

// All angles in radians; `spare` is not read; `frontYaw` steers the front parts (the handlebar angle).
void updateRiderPose(GameObject* racer, float rearTravel, float tiltA, float tiltB, float spare, float riderBarAngle,
                     float foreAft, float crouchSource, float frontYaw, float leftFrontPitch, float rightFrontPitch,
                     const Vector3& sledPosition, const OrientedObject& sledOrientation, const qv_Pos* camera);
// The pose while the race does not step the bodies: paused (the racer's stored pose, frame time 0) or
// before the start (the body's pose, zero pose inputs). The camera is the game view's.
void updateRiderPoseWithoutStep(GameObject* racer, bool paused);
// The racer's headlights and brake light for this frame.
void updateSledLightSprites(GameObject* racer, const qv_Pos* camera);

// The viewer's pose the multi-view models choose their views from: the camera's position and angles.
ModelPose viewerPoseOf(const qv_Pos* camera);
// An engine instance's position, and its rotation from radians (each turned into 16-bit engine units by
// radiansToAngle16).
void setInstancePosition(qv_Instance* instance, float x, float y, float z);
void setInstanceAngles(qv_Instance* instance, const OrientedObject& angles);
uint16_t engineAngle(float radians);
