// The software renderer's part of shape creation (renderer kind 1).
#pragma once

#include "engine/scene/shape.h"

// Copies the caller's dots (room for every vertex of the stream when the shape is explodable) and
// primitive stream into private arrays, gives the shape a plane table and, when smooth, a copy of
// its smooth normals; state 34, then qv_ShapeChanged. Errors 106, 232, 233, 206, 221, 237, and 208
// or 1273 for a vertex or reference index outside the dots. The caller's arrays stay the caller's.
void qv_Soft_NewShape_LL(qv_Shape* shape);
