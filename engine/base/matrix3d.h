// A 3 x 3 rotation matrix of doubles, kept beside the game's float orientation code: identity,
// rotations about the x, y and z axes multiplied in from the left, and the Euler angles in degrees.
// Nothing in the game uses it.
#pragma once

struct Matrix3d {
  double m[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};  // by rows, acting on column vectors

  void setIdentity();
  // m := R(angle) m for a rotation about one axis (radians, counter-clockwise seen from the axis's
  // positive end). With r1 and r2 the rows of the two other axes in cyclic order (y, z for x; z, x
  // for y; x, y for z): r1 := c r1 - s r2 and r2 := c r2 + s r1.
  void rotateX(double angle);
  void rotateY(double angle);
  void rotateZ(double angle);
  // The angles of the matrix read as the game's orientation (yaw about z, pitch about x, roll about y,
  // M = Rz(yaw) Rx(pitch) Ry(roll)) in degrees (radians times 57.29578): out = {yaw, pitch, roll}.
  void toEulerDegrees(double out[3]) const;
};
