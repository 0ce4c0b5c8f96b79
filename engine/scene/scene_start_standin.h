// TEMPORARY STAND-IN for the parts of the world-and-instances, colour-port and shape-explosion
// modules that the engine start and stop call. The issues that build those modules replace this
// file (and scene_start_standin.cpp) with the real records and operations:
//  - qv_InitInstances / qv_ExitInstances and gInstancePass: world and instances (the dirty-instance
//    table with capacity + 1 slots);
//  - qv_kInstanceRecordBytes: becomes sizeof(qv_Instance) where the engine start sizes gVisShapesTab;
//  - DaColorPort: the current colour port;
//  - qv_InitExplosionBuffer / qv_ExitExplosionBuffer: shape explosions.
// Each keeps the least its callers rely on: the start and stop codes (1000 / 1001) and a flag.
#pragma once

#include <cstddef>
#include <cstdint>

struct qv_ColorPort;

extern int32_t gInstancePass;
extern qv_ColorPort* DaColorPort;

constexpr size_t qv_kInstanceRecordBytes = 256;

void qv_InitInstances(int32_t capacity);
void qv_ExitInstances();

void qv_InitExplosionBuffer(int32_t bytes);
void qv_ExitExplosionBuffer();
