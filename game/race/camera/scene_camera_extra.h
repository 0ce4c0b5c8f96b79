// Small helpers of the scene cameras that no scene uses: a sign, a limited turn of three angles, two
// vector copies, a turn of a vector by two heading-and-pitch pairs with an addition, and two simpler
// integration steps for a following camera (plain Euler and an exponential approach).
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct SceneCamera;

// -1 for a negative value, +1 for a positive one, 0 for 0 (and for a NaN).
float sceneSign(float value);
// Each of the three 16-bit angles turns toward its target the short way, by at most `maxStep` units.
void turnAnglesToward(int16_t angles[3], const int16_t targets[3], int32_t maxStep);
// Three floats into a vector and back.
Vector3 vectorFromFloats(const float in[3]);
void vectorToFloats(const Vector3& in, float out[3]);
// v turned by (heading1, pitch1), then by (heading2, pitch2) (radians; pitch about x, then heading
// about z), plus `base`.
Vector3 turnTwiceAndAdd(const Vector3& v, float heading1, float pitch1, float heading2, float pitch2,
                        const Vector3& base);
// One step toward `goal` over dt: velocity += (goal - position) x gain1 x dt, damped by gain3^dt, then
// position += velocity x dt.
void followIntegrateEuler(SceneCamera* camera, const Vector3& goal, float dt);
// One step toward `goal` over dt: the position closes the fraction 1 - e^(-gain2 x dt) of the way;
// the velocity is the move over dt.
void followIntegrateApproach(SceneCamera* camera, const Vector3& goal, float dt);
