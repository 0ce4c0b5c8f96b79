// The scene code's one step of a bounding box: a box (x min/max, z min/max, y min/max, as the
// qv_BoxIndex entries name them) widened to take in a point.
#pragma once

#include "engine/scene/shape.h"

namespace qv_scene {

inline void growBox(float box[6], float x, float y, float z) {
  if (x < box[kBoxXMin]) box[kBoxXMin] = x;
  if (x > box[kBoxXMax]) box[kBoxXMax] = x;
  if (z < box[kBoxZMin]) box[kBoxZMin] = z;
  if (z > box[kBoxZMax]) box[kBoxZMax] = z;
  if (y < box[kBoxYMin]) box[kBoxYMin] = y;
  if (y > box[kBoxYMax]) box[kBoxYMax] = y;
}

}  // namespace qv_scene
