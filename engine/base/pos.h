// A position with orientation, as instances, light sources and view-port cameras hold it.
#pragma once

#include <cstdint>

// x, y, z in world units (z is height); three angles of 65536 to a turn, in the order the
// rotation-matrix builder takes them: the vector is turned about y by angles[2], then about x by
// angles[1], then about z by angles[0].
struct qv_Pos {
  float x;
  float y;
  float z;
  uint16_t angles[3];
};
