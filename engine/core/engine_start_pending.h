// TEMPORARY: the engine start's calls into the renderer dispatch, declared here until it lands with
// its own header (then this file and engine_start_pending.cpp go, and engine_start.cpp includes it).
#pragma once

#include "engine/scene/poly_jump.h"

void qv_InitIM();
void qv_ExitIM();
