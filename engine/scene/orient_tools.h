// Orientation tools for ordinary shapes: consistent (outward) windings of a closed mesh's polygons,
// duplicated faces removed, and polygon lists restarted at a well-defined vertex.
//
// Both operations check the engine (100), the shape (106), its dots (210) and primitives (211), and
// set the shape's changed flag when they finish (its planes and derived values are then out of date
// until qv_ShapeChanged).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

// Removes duplicated polygons (equal vertex sets) and gives every connected group of polygons the
// winding of a seed polygon that has the rest of the group behind it; a polygon reached through an
// edge shared by more than two polygons without being reached otherwise is removed. Ends with
// qv_RestartShapePolys. A reversed triangle keeps its texture coordinates on their vertices.
void qv_OrientShapePolys(qv_Shape* shape);
// For polygons of five or more vertices (259 above the preferences' limit): rotates the list to start
// one before the first position, from the vertex with the smallest coordinate on the axis of largest
// extent, whose vertex differs on that axis from the vertex two places on. The walk makes at most one
// pass; a polygon without such a position is left as it is.
void qv_RestartShapePolys(qv_Shape* shape);
// Reverses the winding of a list of `count` vertices: the old third, second and first, then the old
// last down to the old fourth.
void qv_ReverseVertexList(qv_Prim* list, int32_t count);
