// Operations on placed instances that build on the shape and geometry operations: distances and
// overlap between instances, aiming at an instance, and moving or scaling an instance's shape.
#pragma once

#include <cstdint>

struct qv_Instance;
struct qv_Pos;
struct qv_RotKeyFrame;

// Distance between the positions of two instances; 106 and 0 for a null instance.
float qv_InstanceDistance(const qv_Instance* a, const qv_Instance* b);
// True when the two positions are no farther apart than the two bounding radii plus the margin;
// false when a radius cannot be had (the radius query's error stays set).
bool qv_InstancesOverlap(qv_Instance* a, qv_Instance* b, float margin);
// Turns pos so that its forward axis points at the target instance's position (106 for null).
void qv_LookAtInstance(qv_Pos* pos, const qv_Instance* target);
// qv_OffsetShape on the instance's shape, moving the instance's own position when asked. An attached
// instance must be displaceable (201); the instance must be initialised, created or attached (224).
void qv_OffsetInstanceDots(qv_Instance* instance, bool centre, float dx, float dy, float dz, bool movePosition);
// Scales the dots of the instance's shape (see qv_ScaleShapeDots).
void qv_ScaleShape(qv_Instance* instance, float sx, float sy, float sz, float size);

// The rotation matrix (and the same in a 4x4 matrix with zero translation) of a rotation key's angles.
void qv_FrameAnglesToRotMat(const qv_RotKeyFrame* key, float m[9]);
void qv_FrameAnglesToMat4x4(const qv_RotKeyFrame* key, float m4[16]);
