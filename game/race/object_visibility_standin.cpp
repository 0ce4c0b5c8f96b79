// TEMPORARY STAND-IN: see object_visibility_standin.h.
#include "game/race/object_visibility_standin.h"

int32_t gObjectVisibilityMask = 4;
