// The opening check of the shape operations that stop on a missing shape or a missing array.
#pragma once

#include "engine/base/errors.h"
#include "engine/scene/shape.h"

// The arrays an operation works on.
inline constexpr unsigned kShapeNeedsDots = 1u;
inline constexpr unsigned kShapeNeedsPrims = 2u;

// True when the shape is given and has the arrays `needs` names. Otherwise raises the first fault,
// in this order: 106 for a null shape, then the missing dots, then the missing primitives; and
// answers false, whatever the error procedure answered: the operation stops there.
inline bool ShapeHasArrays(const qv_Shape* shape, unsigned needs) {
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return false;
  }
  if ((needs & kShapeNeedsDots) && !shape->dots) {
    qv_Error(qv_MissingDotsPtr);
    return false;
  }
  if ((needs & kShapeNeedsPrims) && !shape->prims) {
    qv_Error(qv_MissingPrimsPtr);
    return false;
  }
  return true;
}
