// The vertex and plane records of meshes, shared by the geometry helpers and the shapes
// (engine/scene/shape.h).
#pragma once

#include <cstdint>

// One vertex: position and per-vertex texture coordinates (in 1/256 of the texture).
struct qv_Dot {
  float x;
  float y;
  float z;
  float u;
  float v;
};

// Per-primitive plane: anchor dot (the primitive's second vertex), unit normal and offset,
// n . p + d = 0 for the points p of the plane. Sprites get an all-zero record.
struct qv_PolyPlane {
  int32_t index;
  float nx;
  float ny;
  float nz;
  float d;
};
