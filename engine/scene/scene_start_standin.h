// TEMPORARY STAND-IN for the parts of the shape-explosion module that the engine start and stop call.
// The issue that builds shape explosions replaces this file (and scene_start_standin.cpp) with the
// real operations: qv_InitExplosionBuffer / qv_ExitExplosionBuffer keep the least their callers rely
// on: the start and stop codes (1000 / 1001) and a flag.
#pragma once

#include <cstdint>

void qv_InitExplosionBuffer(int32_t bytes);
void qv_ExitExplosionBuffer();
