// Environment-map coordinates of smooth shapes: per vertex, the light normal turned by the instance
// (mode 101 spherical), reflected about the view ray (102) or turned back toward the eye (103), then
// u = R.x 32768 + 32768 and v = 32768 - R.z 32768 (truncated; 65536 spans the environment texture).
// Mode 104 (identity) lays the environment texture on as the primitive's own texture lies: its u, v
// are the primitive's texture coordinates (light maps).
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/scene/shape.h"

// Environment modes of a material.
inline constexpr int16_t kEnvMapNone = 100;
inline constexpr int16_t kEnvMapSpherical = 101;
inline constexpr int16_t kEnvMapReflection = 102;
inline constexpr int16_t kEnvMapFacing = 103;
inline constexpr int16_t kEnvMapIdentity = 104;

// The lighting's per-shape view values that the environment modes use.
struct qv_EnvView {
  float viewDir[3];        // normalise(instance position - camera position)
  uint16_t lookAngles[2];  // first two angles of the camera turned toward the instance
};

// The u, v of a turned normal R under `mode` (101, 102 or 103).
void qv_EnvMapCoords(int16_t mode, const float normal[3], const qv_Pos* pos, const qv_EnvView& view, int32_t* u,
                     int32_t* v);
// Every vertex of the batch's primitives with a node (light normals built): stamped per material.
void CalcShapeEnvMat(qv_Shape* shape, const qv_Pos* pos, const qv_EnvView& view, int32_t material, int16_t mode,
                     int32_t first, int32_t last);
// Mode 104: vertex slot i of every node of the batch takes the texture coordinates of the primitive's
// i-th header entry (a triangle's vertex i, a polygon's reference dot i), from 256ths of the texture
// to 65536ths.
void CalcShapeIdentityEnvMat(int32_t first, int32_t last);
