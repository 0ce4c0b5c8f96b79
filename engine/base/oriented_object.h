// The game's Euler-angle orientation, base of the physics classes, and the 3 x 3 matrix helpers the
// skeletal animation calls.
//
// Angles are radians: yaw about z, pitch about x, roll about y; the rotation is
// M = Rz(yaw) Rx(pitch) Ry(roll), nine floats by rows acting on column vectors. The local y axis
// (m1, m4, m7) is the object's forward direction. The cached sines, cosines and matrix are stale
// while `dirty` is set; every reader rebuilds them first. Writing the angles directly is allowed
// as long as the writer sets `dirty`.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

// The cosine of the pitch as the cache keeps it: a value strictly between -1e-35 and 1e-35 becomes
// -1e-35 when negative, else 1e-35 (so 0 gives +1e-35), keeping the matrix clear of exact zeros.
float guardPitchCosine(float cosine);

class OrientedObject {
 public:
  // Field order is part of the record the animation code touches.
  float sines[3] = {0.0f, 0.0f, 0.0f};    // of yaw, pitch, roll
  float cosines[3] = {1.0f, 1.0f, 1.0f};  // of yaw, pitch (guarded), roll
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t dirty = 1;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;

  // Rebuilds sines, cosines and matrix from the angles; clears `dirty`.
  void updateMatrix();
  // Brings yaw and roll into [-3.14159, 3.14159] and pitch into about [-1.5708, 1.5708], folding
  // yaw and roll by half a turn when the pitch folds over a pole. Sets `dirty`.
  void wrap();
  // v := M v (local to world) and v := transpose(M) v (world to local), in place.
  void toWorld(Vector3& v);
  void toLocal(Vector3& v);
  // Copy of M, rebuilt first when stale.
  void getMatrix(float out[9]);
  // Point the object from the first point to the second, or along a direction: yaw and pitch
  // from the direction, roll kept; a (nearly) vertical direction gives pitch +-1.5707999 with yaw
  // and roll 0. Sets `dirty`.
  void setFromPoints(float x1, float y1, float z1, float x2, float y2, float z2);
  void setFromDirection(float dx, float dy, float dz);
  // Copies the angles and the dirty flag, and the cached block only when the source's cache is
  // up to date. Returns this object.
  OrientedObject& copy(const OrientedObject& source);
  OrientedObject& assign(const OrientedObject& source) { return copy(source); }
  void setAngles(float newYaw, float newPitch, float newRoll);
  void reset() { setAngles(0.0f, 0.0f, 0.0f); }
  OrientedObject& getOrientation() { return *this; }

  // Adds the three increments to the angles, then wraps.
  void rotate(float dYaw, float dPitch, float dRoll);
  // toWorld on three separate floats: (x, y, z) := M (x, y, z).
  void toWorld(float& x, float& y, float& z);
  // The angles of the product of two orientations' matrices, first.m times second.m (matrixToEuler);
  // sets `dirty`.
  void setFromProduct(OrientedObject& first, OrientedObject& second);
};

// An object that keeps its position in front of its orientation, with the point transforms between
// the world and its frame.
struct PositionFirstObject {
  Vector3 position;
  OrientedObject orientation;

  // point := transpose(M) (point - position).
  void worldToLocal(Vector3& point);
  // point := M point + position.
  void localToWorld(Vector3& point);
};

// The polynomial arctangent of y / x in (-pi, pi]: the odd polynomial with coefficients 0.999866,
// -0.3302995, 0.180141, -0.085133 and 0.0208351 on the ratio of the smaller to the larger operand,
// taken from 1.570795 when |y| > |x|, from 3.14159 when x < 0, and negated when y < 0. Within 1e-5 rad
// of atan2 (plus the constants' own rounding); 0 for (0, 0).
float fastAtan2(float y, float x);
// The angles of a rotation matrix built as updateMatrix builds one (m7 = sin pitch, m1 = -sin yaw cos
// pitch, m4 = cos yaw cos pitch, m6 = -sin roll cos pitch, m8 = cos roll cos pitch), through fastAtan2.
void matrixToEuler(const float m[9], float* yaw, float* pitch, float* roll);

// out = a b (rows: out[i][j] = sum over k of a[i][k] b[k][j]). Returns 0. out may be a or b.
int matrixProduct3(const float a[9], const float b[9], float out[9]);
// (outX, outY, outZ) = m (x, y, z).
void matrix3TimesVector(const float m[9], float x, float y, float z, float* outX, float* outY,
                        float* outZ);
