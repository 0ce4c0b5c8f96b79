// The 3D pipeline: one view port's visible instances into the processed-primitive buffer.
//
// Every visible shape instance is transformed into the camera's frame, projected, tested against the
// view volume, back-face culled, lit (shape_lighting.h) and written out as a 'SHIN' node followed by
// 'MDIF' and 'UPRI' nodes (layout in proc_prim.h). The render entry (render_entry.h) calls
// qv_GenerateProjectedPrimitives once per pass after the visibility pass filled gVisibleInstances,
// then hands the buffer to the back end through the renderer dispatch.
//
// Camera frame: x right, y forward (depth), z up. For a camera with angles a1, a2, a3 and s_k, c_k the
// table sine and cosine of -a_k, a point X, Y, Z relative to the camera goes to
//   S = Y c1 + X s1,  R = X c1 - Y s1,  U = Z c2 + S s2,  depth D = S c2 - Z s2,
//   right W = R c3 + U s3,  up H = U c3 - R s3   (a depth of exactly 0 counts as 0.1)
// and to the screen at x = centre x + x scale W / D, y = centre y - y scale H / D.
//
// Errors are engine codes; every operation returns at once after one. After any failure the frame is
// abandoned: qv_GenerateProjectedPrimitives returns null and the buffer's content is incomplete.
//
// The hardware path groups instances by shape through the shape's reservedWord1, which holds the
// shape's group number during a frame (-1 outside one).
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/scene/proc_prim.h"

struct qv_ViewPort;
struct qv_Instance;

// The span loops' destination row stride: the view port's row bytes, doubled in software line mode 1
// (every other row drawn). Set by SetVPortCenterNScale.
extern int32_t gSpanDestRowBytes;

// Pipeline width, height and row bytes from the view port, the software half-height modes (renderer
// kind 1, lineMode 1 or 2), the projection centre and the projection scale (the view port's focal).
// Returns the scale.
float SetVPortCenterNScale(qv_ViewPort* viewPort);
// Makes the view port current and loads gPipelineState and the view port's working values.
void qv_SetViewPortGlobals(qv_ViewPort* viewPort);

// The frame: checks (100, 106, 407; inactive view port: null; 400 without a world; inactive world:
// null), the lights' frame values, the world ambient, the reset of cursors, ids and chains, the
// instances (MakeWorldPrims under the software renderer, else qv_SortWorldMeshes), the end node.
// Returns the buffer's first node, or null.
qv_ProcNode* qv_GenerateProjectedPrimitives(qv_ViewPort* viewPort);
// Hardware path: the backdrop into the visible list, instances grouped by shape (groups in order of
// first appearance, inside a group the later listed first), RenderShape for each.
void qv_SortWorldMeshes(qv_ViewPort* viewPort);
// Software path: by the view port's pass, the backdrop alone (pass 1), or the instances in list order
// followed by the backdrop unless pass 2.
void MakeWorldPrims(qv_ViewPort* viewPort);

// One instance: refresh, transform, project, write its nodes, light them, and under the software
// renderer hand them to the rasterizer's mesh entry.
void RenderShape(qv_Shape* shape, const qv_Pos* pos, const float scale[3], bool scaleRotate, float radius);
// The scale-and-rotation matrix of the scale and the position's angles applied to the shape's dots.
void CalcShapeScaleRot(qv_Shape* shape, const qv_Pos* pos, const float scale[3], qv_Dot* out);
// Projects the shape's dots (gShapeRotDotBuff with useRotatedDots, else its own) placed at pos into
// gProjDotsBuff at gProjDotsCursor; clip bytes into gDotIDToClipFlagsTab. False when every dot lies
// outside one plane of the view volume (the cursor then stays). A sprite shape reports 0 and 0.
bool VRotProjShape(qv_Shape* shape, const qv_Pos* pos, bool useRotatedDots, uint8_t* clipAnd, uint8_t* clipOr);
void MakeShapeSpritePrims(qv_Shape* shape);
void MakeShapePolys(qv_Shape* shape, const qv_Pos* pos, uint8_t clipOr);

// ---- Queries (after the frame's rasterization: they reuse gProjDotsBuff from its start) -----------
// The instance's first projected dot, or null when it is inactive or wholly outside one plane.
qv_ProjectedDot* qv_GetInstanceProjDotsPtr(qv_Instance* instance, qv_ViewPort* viewPort);
// The instance's screen rectangle: x-min, y-min, x-max, y-max of its dots in front of the near plane
// and within the far plane, clamped to the view; zero when none lies on screen or it is inactive.
void qv_GetInstanceProjRect(qv_Instance* instance, qv_ViewPort* viewPort, int32_t rect[4]);
// Replaces the point by its screen x, screen y and depth; true when it lies on screen and within the
// clip distances.
bool qv_ProjDot(qv_ViewPort* viewPort, float point[3]);
