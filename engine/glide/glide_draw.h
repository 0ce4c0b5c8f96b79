// The Glide back end's draw procedures, installed into the hardware draw path's table
// (engine/scene/hardware_draw_path.h): mesh-dot formatting, the mesh restore, flat, textured and
// smooth polygons, sprites and the flush of the queued triangles.
#pragma once

#include <cstdint>

#include "engine/scene/hardware_draw_path.h"

struct qv_Material;

// Added to a screen coordinate and taken away again, it rounds the coordinate to 1/16 pixel (3 x 2^18:
// a float there keeps four bits below the point).
constexpr float kGlideSnap = 786432.0f;

// What is being drawn, for tests: the mesh's place in the vertex buffer, the queue's fill and the
// state of the queued triangles (kind 0 flat, 1 one texture, 2 two textures; -1 none yet).
struct qv_3DfxDrawState {
  int32_t fill = 0;
  int32_t meshFirst = 0;
  int32_t meshCount = 0;
  qv_ProcShapeNode* lastNode = nullptr;
  int32_t queued = 0;     // vertices in the queue
  int32_t triangles = 0;  // triangles in the queue
  int32_t polygonBase = 0;
  int32_t kind = -1;
  int32_t texture[2] = {-1, -1};
};
extern qv_3DfxDrawState gFxDraw;

// Fills the hardware draw path's table with the seven procedures below.
void qv_3Dfx_InstallDrawProcs();
// The frame start's reset: empty queue, no mesh, the tesselator's callback queues triangles.
void qv_3Dfx_ResetDrawState();

// A mesh's projected dots into the vertex buffer (424 when they do not fit; 217 for a depth mode
// other than 0, 1, 2): x and y plus the clip origin, snapped to 1/16 pixel; each unit's 1/w the
// dot's inverse depth q; the w-buffer value by the depth mode (0: q, at most 0.5; 1: 1 / (depth
// value x 0.99928284), at most 0.5; 2: u / max(depth value + u / q, 2), u the pipeline's depth
// unit). The dot's depth becomes 1 / q. Meshes with translucent primitives keep their place.
void fx_FormatMeshDots(qv_ProcShapeNode* shapeNode, qv_MeshState* state);
void fx_RestoreMeshState(const qv_MeshState* state);
// Polygons in the primitive's colour (each channel doubled, at most 255) and alpha: fans, or the
// tesselator for a concave polygon of more than three corners. A full queue reports 413.
void fx_DrawFlatPoly(qv_ProcUniPrim* node);
// Textured: a triangle's texture coordinates from its own (times the texture's scales and 1/w);
// a polygon's from the screen gradients of its three reference dots.
void fx_DrawTexPoly(qv_ProcUniPrim* node);
// A screen quad centred on the projected point, its corners limited to the screen (835).
void qv_3Dfx_DrawSprite(qv_ProcUniPrim* node);
// Per-vertex shades; a material with a second texture draws both on the two units.
void DrawSmoothTexPoly(qv_ProcUniPrim* node);
void DrawScaleTexPolyDualTMUs(qv_ProcUniPrim* node, const qv_Material& material);
// Draws the queued triangles and empties the queue.
void fx_FlushTriangles();
// The plane value = out[0] x + out[1] y + out[2] through three points (a determinant of 0 counts
// as 0.001).
void CalcTexAndSmoothGradients(const float x[3], const float y[3], const float value[3], float out[3]);
