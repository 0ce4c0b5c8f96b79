// The polygon jump table: an index of one primitive stream, so that shape operations reach the
// n-th primitive, its vertex list and its dot list without walking the stream. There is one table
// for the whole engine ("gPolyJumpTab", maxShapePrims + 2 entries, allocated by the engine start);
// building it for a stream overwrites what it held.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_PolyJumpEntry {
  qv_Prim* prim;        // the primitive's type word
  qv_Prim* vertexList;  // the word after its header
  qv_Prim* dotList;     // = vertexList, except for a textured qv_TexPoly: its three reference dots
};

// The engine's table; after the last primitive's entry stands an entry of three null pointers.
extern qv_PolyJumpEntry* gPolyJumpTab;

// Number of entries gPolyJumpTab needs for `maxShapePrims` primitives.
inline constexpr int32_t polyJumpTabEntries(int32_t maxShapePrims) { return maxShapePrims + 2; }

// Fills gPolyJumpTab for the stream and returns the number of primitives. Errors: 100 engine not
// started, 106 null stream, 221 more than maxShapePrims - 1 primitives (returns 0), 700/701 for a
// qv_TexPoly whose material is outside the table or not in use (the build stops).
int32_t qv_BuildPolyJumpTab(qv_Prim* stream);
