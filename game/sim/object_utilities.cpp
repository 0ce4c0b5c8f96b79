/*
 * Small independent helpers for pooled lists, scratch buffers, object placement and shape changes.
 * They check their pointers first and do nothing, or return null or false, when one is missing.
 * The explosion step is meant to be called repeatedly with the same time variable, which the
 * caller keeps.
 */
#include "game/sim/object_utilities.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/explosion.h"
#include "engine/scene/instance_ops.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "game/sim/sim_hooks.h"

PoolNode* takePoolListHead(NodePool* pool, int32_t i) {
  if (pool == nullptr || i < 0 || i >= pool->listCount) return nullptr;
  PoolNode* head = pool->heads[i];
  if (head == nullptr) return nullptr;
  pool->heads[i] = head->next;
  // Unlinks the node so that the caller cannot walk from it back into the pool's list.
  head->next = nullptr;
  --pool->counts[i];
  return head;
}

// The struct should come in empty: its pointers are overwritten, and a failure part way frees all
// three, relying on the slots not yet filled being null.
bool allocateObjectBuffers(ObjectBuffers* buffers) {
  if (buffers == nullptr) return false;
  uint8_t** slots[3] = {&buffers->a, &buffers->b, &buffers->c};
  for (int i = 0; i < 3; ++i) {
    *slots[i] = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(kObjectBufferSizes[i])));
    if (*slots[i] == nullptr) {
      freeObjectBuffers(buffers);
      return false;
    }
  }
  return true;
}

void freeObjectBuffers(ObjectBuffers* buffers) {
  if (buffers == nullptr) return;
  std::free(buffers->a);
  std::free(buffers->b);
  std::free(buffers->c);
  *buffers = ObjectBuffers{};
}

void followLinkedObject(GameObject* object, const GameObject* linked) {
  if (object == nullptr || linked == nullptr) return;
  object->instance.pos = linked->instance.pos;
  // Runs after the whole record is copied, so the offset follows the linked object's orientation.
  qv_MovePosRelative(&object->instance.pos, 0.0f, 0.0f, -90.0f);
}

// Scales from the template and not from the current dots, so repeated calls with different factors
// do not compound.
void scaleDotsFromTemplate(qv_Instance* instance, const qv_Dot* templateDots, float factor, bool rescale) {
  if (instance == nullptr || instance->shape == nullptr || templateDots == nullptr) return;
  qv_Shape* shape = instance->shape;
  if (shape->dots == nullptr) return;
  for (int32_t i = 0; i < shape->dotCount && templateDots[i].x != kDotEndMarkerX; ++i) {
    shape->dots[i].x = templateDots[i].x * factor;
    shape->dots[i].y = templateDots[i].y * factor;
    shape->dots[i].z = templateDots[i].z * factor;
  }
  if (rescale) {
    qv_ScaleShape(instance, 100.0f, 100.0f, 100.0f, 0.0f);
  } else {
    shape->flags = static_cast<uint8_t>(shape->flags | kShapeChanged);
  }
}

void shapeExplosionStep(GameObject* object, float* time) {
  if (object == nullptr || time == nullptr) return;
  qv_ExplodeShape(&object->instance, *time);
  if (gErrorCode != 0) FatalClientError("qv_ExplodeShape error");
  *time += gFrameFactor * 30.0f;
  if (*time < 1001.0f) return;
  qv_EndShapeExplosion(&object->instance);
  if (gErrorCode != 0) FatalClientError("qv_EndShapeExplosion error");
  object->updateCallback = nullptr;
}
