// Orientation helpers of the skeletal animation: angles from a basis, look-at angles, and the
// two-segment limb solver.
#pragma once

#include "engine/base/oriented_object.h"

// Sets the orientation's angles from a rotation basis (nine floats m0..m8, rows of three), inverting
// OrientedObject's matrix: a2 = asin(m7 clamped to -1..1), a1 = atan2(-m1, m4), a3 = atan2(-m6, m8).
// Marks the orientation dirty.
void anim_MatrixToAngles(const float basis[9], OrientedObject* orientation);

// Points the orientation's forward axis (the local y axis) along `forward`: false, and the orientation
// unchanged, when forward's squared length is below 1e-35. An up vector shorter than that counts as
// (0, 1, 0). The basis is x = up x forward, y = forward, z = x x forward (normalised); an up vector
// along forward leaves x and z zero, which still gives finite angles.
bool anim_LookAtAngles(const float forward[3], const float up[3], OrientedObject* orientation);

// Places the middle joint of a two-segment chain from `start` towards `target` with segment lengths
// l1 and l2 (law of cosines), bending in the plane of the start-target direction and `hint`. Writes
// the first segment (start to joint) and the second (joint to target). A target out of reach
// stretches the chain straight towards it; a target at the start gives segments along the hint.
void anim_TwoBoneSolve(const float start[3], const float target[3], const float hint[3], float l1, float l2,
                       float firstSegment[3], float secondSegment[3]);

// Multiplies the three angles by three factors and marks the orientation dirty.
void anim_ScaleAngles(OrientedObject* orientation, float f1, float f2, float f3);
// v := m v in place (m: nine floats in rows).
void anim_MatrixTimesVectorInPlace(const float m[9], float v[3]);
