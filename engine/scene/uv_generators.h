// Texture-coordinate generators over vertex groups: planar (the dots' coordinates on two axes scaled
// into the texture) and spherical (the dots' directions from the groups' centre as angles).
//
// They work on a record of dots and vertex groups. A group lists dot numbers ended by -1 and carries
// three flags; it takes part when its first two flags are set and its third is clear. Coordinates are
// written into the dots' u and v (1/256 of a texture repeat).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_UVGroup {
  const int32_t* dots;  // dot numbers, ended by -1
  uint8_t flags[3];
};

struct qv_UVShape {
  qv_Dot* dots;
  const qv_UVGroup* groups;
  int32_t groupCount;
};

// Mode 0 maps x (box x range) to u and y (box y range) to v, mode 1 x and z, mode 2 y and z (else 231).
// With keepAspect both extents become the larger; an extent of 0 counts as 1. su = (25600 / uPercent)
// / first extent, sv likewise; u = uOffset + (first - first minimum) su and v = vOffset + (second
// minimum - second) sv, each truncated to a 16-bit integer. 106 null shape, 211 null box, 210 no dots.
void qv_CalcPlanarUVs(qv_UVShape* shape, int16_t mode, uint8_t keepAspect, const float box[6], float uPercent,
                      float vPercent, float uOffset, float vOffset);
// Centre = the middle of the box of the taking-part groups' dots. The first dot of a group gets u = U
// su >> 8 and v = V sv >> 8 from qv_DirToSphereUV; every further dot takes its angles within half a
// turn of the first dot's, so that a group does not jump at the seam. 106, 210 as above.
void qv_CalcSphericalUVs(qv_UVShape* shape, int16_t su, int16_t sv, int16_t uOffset, int16_t vOffset);
// The direction's angles: U = the first angle of qv_VectToAng(d) + uOffset, V = 0x4000 - its second
// angle + vOffset (16-bit).
void qv_DirToSphereUV(const float d[3], int16_t uOffset, int16_t vOffset, uint16_t* u, uint16_t* v);
