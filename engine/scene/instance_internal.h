// Helpers shared by the instance, world, map and visibility sources (not part of the engine API).
#pragma once

#include <cstdint>

#include "engine/scene/instance.h"
#include "engine/scene/shape.h"

namespace qv_scene {

// The shape's bounding radius and box as the shape keeps them.
float shapeRadius(qv_Shape* shape);
void shapeBox(qv_Shape* shape, float box[6]);
// Grows box around other (engine box order).
void mergeBox(float box[6], const float other[6]);

// True when some ancestor of the instance waits in the dirty table; *top receives the highest such
// ancestor. 1275 (and false) for a parent chain that loops.
bool dirtyAncestor(const qv_Instance* instance, qv_Instance** top);

// Local position and scale of an animated instance from its key frames at `frame`.
void localFromKeyFrames(qv_Instance* instance, float frame);
// The last key time of an instance's sequence.
float keyFramesLastTime(const qv_Instance* instance);

}  // namespace qv_scene
