// The OpenGL back end's part of shape creation (renderer kind 4). It needs no GL context: every
// step works on the shape's arrays in memory.
#pragma once

#include "engine/scene/shape.h"

// Copies the caller's dots into private arrays, copies the primitives sorted by material (with
// material runs), gives the shape a plane table and, when smooth, its smooth normals, generates
// per-vertex texture coordinates with a tolerance of 1.0 and scales every dot's u and v by 1/256
// (texture repeats); state 34, then qv_ShapeChanged. Errors 106, 232, 233, 206, 221, 237, 208 or
// 1273 for a vertex or reference index outside the dots. The caller's arrays stay the caller's.
void qv_OGL_NewShape_LL(qv_Shape* shape);
