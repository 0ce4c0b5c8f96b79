// TEMPORARY STAND-IN: see object_visibility_standin.h.
#include "game/world/object_visibility_standin.h"

int32_t gObjectVisibilityMask = 4;
