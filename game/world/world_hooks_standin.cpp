// TEMPORARY STAND-IN for the race world's vector division (engine/base/game_hooks.h), which only an
// animation solver that nothing calls uses. The snowfall code replaces this file. Until then the
// division divides.
#include "engine/base/game_hooks.h"
#include "engine/base/vector3.h"

void vectorDivide(Vector3* vector, float divisor) {
  if (vector == nullptr) return;
  vector->x /= divisor;
  vector->y /= divisor;
  vector->z /= divisor;
}
