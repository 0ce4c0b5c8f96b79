// TEMPORARY: a weak definition of the polygon jump table's pointer, which the engine start fills,
// until the polygon jump table lands with its own (which then replaces this one at link time, and
// this file goes).
#include "engine/scene/poly_jump.h"

__attribute__((weak)) qv_PolyJumpEntry* gPolyJumpTab = nullptr;
