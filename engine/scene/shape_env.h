// What the shape code uses of the engine core, gathered in one place: errors and the trace step,
// the preferences, the render statistics, the math tables, materials and textures, and the engine's
// shared dot tables.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/statistics.h"

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/fast_math.h"
#include "engine/base/geometry.h"
#include "engine/data/material_table.h"
#include "engine/base/matrix.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"

struct qv_DotPrimNode;

// Renderer kinds of the preferences.
inline constexpr int16_t kRendererSoftware = qv_kRendererSoftware;
inline constexpr int16_t kRendererOpenGL = qv_kRendererOpenGL;

// The trace step at the entry of a named engine operation.
#define SHAPE_TRACE(name) QV_TRACE(name)

namespace shape_env {

inline int32_t maxShapeDots() { return qv_AppPrefs.maxShapeDots; }
inline int32_t maxShapePrims() { return qv_AppPrefs.maxShapePrims; }
inline int32_t maxPolyDots() { return qv_AppPrefs.maxPolyDots; }
inline int32_t maxTextures() { return qv_AppPrefs.maxTextures; }
inline int16_t rendererKind() { return qv_AppPrefs.rendererKind; }
inline bool dotPrimListOption() { return qv_AppPrefs.dotPrimListOption != 0; }
inline void countTesselatedPoly() { ++qv_Statistics.tesselatedPolys; }
inline void countRadiusComputation() { ++qv_Statistics.radiusComputations; }

// Sine and cosine of an engine angle from the engine's tables.
inline float sinOf(uint16_t angle) { return qv_Sin(angle); }
inline float cosOf(uint16_t angle) { return qv_Cos(angle); }

// The engine's shared dot tables, grown (by a factor of 1.3) to hold at least `count` entries;
// null with the memory manager's error when they cannot grow.
int32_t* growDotTwins(int32_t count);
int32_t* dotTwins();
qv_DotPrimNode* growDotPrimNodes(int32_t count);
qv_DotPrimNode* dotPrimNodes();

}  // namespace shape_env
