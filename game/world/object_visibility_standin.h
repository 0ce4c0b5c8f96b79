// TEMPORARY STAND-IN for the race session's object visibility mask. The race session (its views and
// their object layers) replaces this file. Until then the mask keeps the value of the normal race view.
#pragma once

#include <cstdint>

// 4 in the normal race view, 0x80 in the other view; the terrain is generated only while bit 2 is set.
extern int32_t gObjectVisibilityMask;
