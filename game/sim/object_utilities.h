// Utilities of free-moving game objects that nothing in the race calls: the head of a pooled list,
// the three scratch buffers an object can carry, following a linked object, re-scaling a shape's dots
// from a template, and one step of a shape explosion.
#pragma once

#include <cstdint>

#include "game/racer/game_object.h"

struct qv_Dot;

// A node of a pooled list and a pool of `listCount` lists with their counts.
struct PoolNode {
  PoolNode* next = nullptr;
};
struct NodePool {
  PoolNode** heads = nullptr;
  int32_t* counts = nullptr;
  int32_t listCount = 0;
};
// Removes and returns the first node of list i, counting it out; null for an empty list or a bad i.
PoolNode* takePoolListHead(NodePool* pool, int32_t i);

// The three buffers of 124, 48 and 288 bytes (zeroed) an object carries.
struct ObjectBuffers {
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  uint8_t* c = nullptr;
};
inline constexpr int32_t kObjectBufferSizes[3] = {124, 48, 288};
// False (and nothing held) when memory runs out.
bool allocateObjectBuffers(ObjectBuffers* buffers);
void freeObjectBuffers(ObjectBuffers* buffers);

// The object's record becomes the linked object's, moved by -90 along its own z axis.
void followLinkedObject(GameObject* object, const GameObject* linked);

// Copies the dots of the instance's shape from `templateDots` (up to its end mark x = 1.8e38), each
// coordinate times `factor`, at most as many as the shape has; then re-scales the shape at 100 %
// (qv_ScaleShape) when `rescale`, or marks the shape changed.
void scaleDotsFromTemplate(qv_Instance* instance, const qv_Dot* templateDots, float factor, bool rescale);

// One step of the object's shape explosion at *time (qv_ExplodeShape; an engine error ends the program
// with "qv_ExplodeShape error"); the time grows by gFrameFactor x 30; from 1001 on the explosion ends
// (qv_EndShapeExplosion, "qv_EndShapeExplosion error") and the update callback is cleared.
void shapeExplosionStep(GameObject* object, float* time);
