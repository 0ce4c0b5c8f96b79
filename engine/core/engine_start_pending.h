// TEMPORARY: the engine start's calls into the math tables, the renderer dispatch and the primitive
// sorter, declared here until those modules land with their own headers (then this file and
// engine_start_pending.cpp go, and engine_start.cpp includes theirs).
#pragma once

#include "engine/scene/poly_jump.h"

bool qv_InitMath();
void qv_ExitMath();
void qv_InitIM();
void qv_ExitIM();
void qv_ExitSort();
