// TEMPORARY STAND-IN for the race world's two engine hooks (engine/core/game_hooks.h): the visible
// instance callback and the vector division. The race world's visibility (view frustum and level of
// detail) and its snowfall code replace this file. Until then the callback changes nothing (the engine
// draws every copy of its list whatever the hook did) and the division divides.
#include "engine/core/game_hooks.h"
#include "game/shell/vector3.h"

void VisibleInstanceCallback(qv_Instance*) {}

void vectorDivide(Vector3* vector, float divisor) {
  if (vector == nullptr) return;
  vector->x /= divisor;
  vector->y /= divisor;
  vector->z /= divisor;
}
