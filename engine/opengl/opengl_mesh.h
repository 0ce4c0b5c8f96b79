// The OpenGL back end's drawing of the frame's processed primitives (engine/scene/proc_prim.h): the
// draw procedures it installs for the hardware draw path (hardware_draw_path.h), which turn meshes
// and primitives into OpenGL vertices and triangles. Triangles are gathered into bursts and drawn
// with one glDrawElements per material run; translucent primitives (the "direct" mode) copy their
// own vertices into the burst.
#pragma once

#include <cstdint>

#include "engine/scene/hardware_draw_path.h"

struct qv_ViewPort;

// Fills gHardwareDrawProcs with the procedures below.
void qv_OGL_InstallDrawProcs();

// The OpenGL frame: checks (106, 407, inactive: nothing; 502, 501), depth test on (GL_LEQUAL), the
// opaque pass, then the translucent pass in direct mode.
void qv_OGL_RasterizePrimitives(qv_ViewPort* viewPort);

// ---- The draw procedures ------------------------------------------------------------------------------
// Formats a shape's projected dots into the mesh array (424 when the array is full; 217 for a depth
// mode other than 0, 1, 2): camera-frame positions, the dots' texture coordinates, w by the depth
// mode and the mesh's fog. Meshes of translucent shapes keep their place until the translucent pass.
void FormatMeshDots(qv_ProcShapeNode* shapeNode, qv_MeshState* state);
void RestoreMeshState(const qv_MeshState* state);
// Sends the whole current mesh into the burst (the smooth triangles index it).
void ResetSmoothDots();
// Blending, texturing, shading and textures for a material; empties the burst.
void qv_OpenGL_SetMaterial(int32_t material, bool alphaPass, bool smooth);
void DrawFlatPoly(qv_ProcUniPrim* node);
void DrawTexPoly(qv_ProcUniPrim* node);
// A camera-facing quad of the sprite's world size (854 material, 835 texture not in use).
void DrawSprite(qv_ProcUniPrim* node);
void DrawSmoothTexTri(qv_ProcUniPrim* node);
// Draws the burst's triangles and empties it.
void SendBurstTris();

// ---- Burst senders (413 when the burst would reach three entries per primitive id) ---------------------
void SendVertices_Burst(int32_t n, const struct qv_OGLVertex* vertices);
void SendVerticesLookUp_Burst(int32_t n, const int32_t* indices);
void SendIndicesContiguous_Burst(int32_t n);
void SendTriIndicesOnly_Burst(int32_t a, int32_t b, int32_t c);
// A polygon of n listed vertices: a fan, or through the tesselator when it is concave.
void DrawComplexPoly(int32_t n, const int32_t* prim, const int32_t* list);
// The tesselator's triangle output.
void TessTriProc(int32_t a, int32_t b, int32_t c);
// glBegin/glArrayElement/glEnd in place of glDrawElements (2112 for another mode or index type).
void DrawElements_MANUAL(uint32_t mode, int32_t count, uint32_t type, const void* indices);

// The drawing state, for tests.
struct qv_OGLMeshState {
  int32_t fill = 0;         // mesh vertices kept (translucent meshes before the current one)
  int32_t meshFirst = 0;    // the current mesh's first vertex
  int32_t meshCount = 0;    // its dots
  qv_ProcShapeNode* lastNode = nullptr;  // the shape of the last mesh start
  int32_t burstVertices = 0;
  int32_t burstIndices = 0;
  int32_t burstBase = 0;
  bool direct = false;
  int32_t material = -1;
  bool smooth = false;
};
extern qv_OGLMeshState gOGLMesh;
// The vertex alpha of a primitive: 1.0 for a primitive alpha of 255 with a colour alpha of 255, else
// primitive alpha x colour alpha / 255 / 255.
float qv_OGL_VertexAlpha(int32_t primitiveAlpha, int32_t colourAlpha);
