/*
 * Turns projected meshes and their primitives into indexed triangles for GL. FormatMeshDots puts a
 * mesh's dots, converted back to view space, into the mesh store; qv_OpenGL_SetMaterial sets the
 * GL state and empties the burst; the polygon, triangle and sprite routines append vertices and
 * indices to the burst, and SendBurstTris draws it. The scene code reaches them through
 * gHardwareDrawProcs. The buffers in gOGL and the counters in gOGLMesh are shared, so a pending
 * burst has to be drawn before the next material is set, or its triangles are lost.
 */
#include "engine/opengl/opengl_mesh.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/color_port.h"
#include "engine/scene/proc_prim.h"
#include "engine/base/statistics.h"
#include "engine/scene/tesselator.h"
#include "engine/scene/viewport.h"

// Two sets of counters: meshFirst, meshCount and fill place meshes in the mesh store, while
// burstVertices, burstIndices and burstBase describe the pending burst, burstBase being the start
// of the last vertex run that indices are counted from.
qv_OGLMeshState gOGLMesh;

namespace {

constexpr float kInv255 = 1.0f / 255.0f;
// Environment coordinates are 16.16 fixed point: 32768 becomes 0.5.
constexpr float kEnvUnit = 1.0f / 65536.0f;
constexpr float kFixedDepthFactor = 0.99928284f;

// The list follows a header whose length depends on the primitive's first word. Its entries are
// dot numbers within the mesh, not positions in the mesh store.
const int32_t* vertexList(const qv_Prim* prim) { return prim + primHeaderLength(prim[0]); }
// The same word carries flags such as kPrimConcaveBit, so the count has to be masked out.
int32_t vertexCount(const qv_Prim* prim) { return prim[1] & kPrimCountMask; }
// The top byte holds transparency: 0 gives alpha 255, 64 gives 191. The unsigned cast keeps the
// shift from spreading the sign bit.
int32_t primitiveAlpha(const qv_Prim* prim) { return 255 - static_cast<int32_t>(static_cast<uint32_t>(prim[2]) >> 24); }

// The colour of a polygon's node: a flat node's own, a smooth node's first vertex's.
const uint8_t* nodeColour(qv_ProcUniPrim* node) {
  return (node->flags & kProcPrimSmooth) != 0 ? qv_ProcPrimVertex(node, 0)->color : qv_ProcPrimColor(node);
}

// The projected dots of the polygon being drawn (the tesselator works on their screen positions).
const qv_ProjectedDot* gPolygonDots = nullptr;

qv_OGLVertex& meshVertex(int32_t index) { return gOGL.meshVertices[gOGLMesh.meshFirst + index]; }

bool burstRoom(int32_t vertices, int32_t indices) {
  // One capacity covers both buffers, so the larger of the two new totals is tested, with two
  // entries held back. At capacity 1000 a total of 998 fits and 999 raises the overflow error; the
  // check itself changes no counter.
  const int32_t limit = gOGL.burstCapacity - 2;
  const int32_t wanted = gOGLMesh.burstVertices + vertices > gOGLMesh.burstIndices + indices
                             ? gOGLMesh.burstVertices + vertices
                             : gOGLMesh.burstIndices + indices;
  QV_REQUIRE_INT(wanted <= limit, qv_MaxViewPortPrimOverflow, wanted, false);
  return true;
}

void emptyBurst() {
  gOGLMesh.burstVertices = 0;
  gOGLMesh.burstIndices = 0;
  gOGLMesh.burstBase = 0;
}

// The material of a node's primitive, checked (700, 701).
const qv_Material* nodeMaterial(const qv_ProcUniPrim* node, int16_t notInUseCode) {
  const int32_t m = node->prim[2] & kPrimMaterialMask;
  // The range is tested before the table is read. Callers get null after an error and must leave
  // without drawing.
  QV_REQUIRE_INT(m >= 0 && m < qv_GetMaterialCount(), qv_MaterialOverflow, m, nullptr);
  QV_REQUIRE_INT(gMaterialTab[m].inUse != 0, notInUseCode, m, nullptr);
  return &gMaterialTab[m];
}

bool hasEnvironmentTexture(const qv_Material& material) {
  // A negative texture number means no separate map; DrawSmoothTexTri gives -2 its own meaning.
  return material.envMapTexture >= 0 && material.envMapMode != 100;
}

void drawPolygon(qv_ProcUniPrim* node) {
  const qv_Prim* prim = node->prim;
  const uint8_t* colour = nodeColour(node);
  const float alpha = qv_OGL_VertexAlpha(primitiveAlpha(prim), colour[3]);
  const float red = colour[0] * kInv255, green = colour[1] * kInv255, blue = colour[2] * kInv255;
  const int32_t n = vertexCount(prim);
  const int32_t* list = vertexList(prim);
  gPolygonDots = node->projDots;
  for (int32_t i = 0; i < n; ++i) {
    // The colour is written into the shared mesh store and copied to the burst by DrawComplexPoly
    // below. A neighbouring polygon may therefore recolour the same dots later without changing
    // this one.
    qv_OGLVertex& v = meshVertex(list[i]);
    v.r = red;
    v.g = green;
    v.b = blue;
    v.a = alpha;
  }
  DrawComplexPoly(n, prim, list);
}

// The three vertices of a smooth triangle: the mesh's in direct mode, else the burst's copies.
qv_OGLVertex* smoothVertex(int32_t index) {
  // Outside direct mode burstBase must still mark the mesh copy made by ResetSmoothDots, because
  // the index is a dot number counted from there.
  return gOGLMesh.direct ? &meshVertex(index) : &gOGL.burstVertices[gOGLMesh.burstBase + index];
}

void drawScaleTexTriDualTMUs(qv_ProcUniPrim* node) {
  const qv_Prim* prim = node->prim;
  const int32_t* list = vertexList(prim);
  // The first vertex's alpha serves for the whole triangle.
  const float alpha = qv_OGL_VertexAlpha(primitiveAlpha(prim), qv_ProcPrimVertex(node, 0)->color[3]);
  for (int i = 0; i < 3; ++i) {
    qv_OGLVertex* v = smoothVertex(list[i]);
    const qv_EnvVertex* env = qv_ProcPrimVertex(node, i);
    // The map's coordinates go into the second set, so the base texture's u0 and v0 survive for
    // the first unit or the first pass.
    v->u1 = static_cast<float>(env->envU) * kEnvUnit;
    v->v1 = static_cast<float>(env->envV) * kEnvUnit;
    // White replaces the vertices' own colours here; only the alpha still varies.
    v->r = v->g = v->b = 1.0f;
    v->a = alpha;
  }
  SendTriIndicesOnly_Burst(list[0], list[1], list[2]);
}

void drawElements(GLsizei count, const GLuint* indices) {
  // This card class gets its triangles vertex by vertex from the same arrays and indices.
  if (gOGLCardClass == qv_kCard3dfx) {
    DrawElements_MANUAL(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
  } else {
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
  }
}

}  // namespace

float qv_OGL_VertexAlpha(int32_t primitiveAlpha, int32_t colourAlpha) {
  // The opaque case returns exactly 1 without depending on rounding. Otherwise the two alphas
  // multiply: 128 and 255 give about 0.502.
  if (primitiveAlpha == 255 && colourAlpha == 255) return 1.0f;
  return static_cast<float>(primitiveAlpha * colourAlpha) * kInv255 * kInv255;
}

void qv_OGL_InstallDrawProcs() {
  // TessTriProc is not part of this table; qv_OGL_InitRasterizer registers it with the tesselator.
  QV_TRACE("qv_OGL_InstallDrawProcs");
  gHardwareDrawProcs.meshStart = FormatMeshDots;
  gHardwareDrawProcs.meshRestore = RestoreMeshState;
  gHardwareDrawProcs.smoothDotReset = ResetSmoothDots;
  gHardwareDrawProcs.material = qv_OpenGL_SetMaterial;
  gHardwareDrawProcs.flatPolygon = DrawFlatPoly;
  gHardwareDrawProcs.texturedPolygon = DrawTexPoly;
  gHardwareDrawProcs.sprite = DrawSprite;
  gHardwareDrawProcs.smoothTexturedTriangle = DrawSmoothTexTri;
  gHardwareDrawProcs.burstFlush = SendBurstTris;
}

void FormatMeshDots(qv_ProcShapeNode* shapeNode, qv_MeshState* state) {
  const qv_Shape* shape = shapeNode->shape;
  const int32_t n = shape->dotCount;
  // A translucent mesh is drawn again in the translucent pass: it keeps its place, and the next mesh
  // goes behind it. The previous mesh's flag is read now, because the opaque pass may have found a
  // translucent primitive in it that the pipeline did not count (and marked the node).
  if (gOGLMesh.lastNode != nullptr && gOGLMesh.lastNode->hasAlpha != 0) {
    // A translucent mesh at 0 with 100 dots moves fill to 100. After an opaque mesh fill stays
    // put, and the next mesh overwrites its dots.
    gOGLMesh.fill = gOGLMesh.meshFirst + gOGLMesh.meshCount;
  }
  // Cleared before the checks, so a mesh that is refused leaves no old node behind to be counted
  // twice.
  gOGLMesh.lastNode = nullptr;
  const int32_t sum = gOGLMesh.fill + n;
  QV_REQUIRE_INT(sum <= qv_AppPrefs.maxProjDots, qv_MaxViewPortDotNbrOverflow, sum, );
  const int16_t depthMode = shape->depthMode;
  QV_REQUIRE_INT(depthMode >= 0 && depthMode <= 2, qv_illegalShapeDepthMode, depthMode, );
  gOGLMesh.meshFirst = gOGLMesh.fill;
  gOGLMesh.meshCount = n;
  gOGLMesh.lastNode = shapeNode;

  const qv_PipelineState& p = gPipelineState;
  const float cx = p.centerX;
  const float cy = p.centerY;
  const float depthValue = static_cast<float>(shape->depthValue);
  // Used by depth mode 1: w / d is then the same for each dot, so the whole mesh is depth-tested
  // at one distance, depthValue * kFixedDepthFactor / depthScale.
  const float fixedW = p.depthScale / (depthValue * kFixedDepthFactor);
  const qv_ProjectedDot* dots = shapeNode->projDots;
  qv_OGLVertex* out = gOGL.meshVertices + gOGLMesh.meshFirst;
  for (int32_t i = 0; i < n; ++i) {
    const float d = dots[i].depth;
    qv_OGLVertex& v = out[i];
    // Undoes the projection: with centre 320, scale 500 and depth 10, a dot at x 420 gives 100 *
    // 10 / 500 = 2. y is flipped because screen y grows downwards, and z is negative because GL
    // looks along -z.
    v.x = gOGL.invXScale * d * (dots[i].x - cx);
    v.y = gOGL.invYScale * d * (cy - dots[i].y);
    v.z = -d;
    v.u0 = shape->dots[i].u;
    v.v0 = shape->dots[i].v;
    // With the symmetric glFrustum matrix, w affects only the depth value, not the place on the
    // screen. A w of 1 gives the ordinary depth. The default case tests a dot as if it lay
    // depthValue farther away: depthValue 5 at depth 20 gives w 0.8, the depth of distance 25.
    switch (depthMode) {
      case 0: v.w = 1.0f; break;
      case 1: v.w = fixedW * d; break;
      default: v.w = d / (depthValue + d); break;
    }
  }
  bool fog = gOGL.viewPort != nullptr && gOGL.viewPort->fogOn != 0;
  // A mesh at a fixed depth ignores the view port's fog switch and follows the global fog setting
  // instead.
  if (depthMode == 1) fog = IsFogAllowed() && (gFogSetting & 3) != 0;
  qv_OGL_SetFogEnable(fog);
  // Saved so that RestoreMeshState can come back to these vertices without formatting the mesh
  // again.
  state->firstVertex = gOGLMesh.meshFirst;
  state->fog = fog ? 1 : 0;
}

void RestoreMeshState(const qv_MeshState* state) {
  qv_OGL_SetFogEnable(state->fog != 0);
  // Only the start is restored; meshCount keeps the value of the mesh formatted last. Direct
  // drawing needs just the start, since it looks up single dots.
  gOGLMesh.meshFirst = state->firstVertex;
}

void ResetSmoothDots() {
  // Copies the whole mesh into the burst and makes it the base for indices. Smooth triangles
  // outside direct mode then add only indices, so this must follow whatever empties the burst,
  // such as a material change.
  SendVertices_Burst(gOGLMesh.meshCount, gOGL.meshVertices + gOGLMesh.meshFirst);
}

void qv_OpenGL_SetMaterial(int32_t materialId, bool alphaPass, bool smooth) {
  QV_REQUIRE_INT(materialId >= 0 && materialId < qv_GetMaterialCount(), qv_MaterialOverflow, materialId, );
  const qv_Material& material = gMaterialTab[materialId];
  const bool textured = material.texture != -1;
  int32_t blend = 0;
  if (material.alpha != 0 || alphaPass) {
    // The texture number is tested against the table's size before its mode is read; a number
    // outside it falls back to ordinary blending.
    blend = (textured && material.texture >= 0 && material.texture < qv_GetTextureCount() &&
             gTextureTab[material.texture].mode == qv_TexModeAdd)
                ? 2
                : 1;
  }
  QV_CALL(qv_OGL_SetBlendMode(blend), );
  if (!textured) {
    QV_CALL(qv_OGL_SetDrawMode(0), );
    QV_CALL(qv_OGL_BindTexture(-1), );
    QV_CALL(qv_OGL_SetSecondTexture(false), );
  } else if (smooth) {
    if (!hasEnvironmentTexture(material)) {
      QV_CALL(qv_OGL_SetDrawMode(3), );
      QV_CALL(qv_OGL_SetSecondTexture(false), );
      QV_CALL(qv_OGL_BindTexture(material.texture), );
    } else {
      QV_CALL(qv_OGL_SetDrawMode(1), );
      // With a single unit only the base texture is bound here; SendBurstTris adds the environment
      // map as a second pass.
      if (gOGL.textureUnits < 2) {
        QV_CALL(qv_OGL_BindTexture(material.texture), );
      } else {
        QV_CALL(qv_OGL_SetSecondTexture(true), );
        QV_CALL(qv_OGL_BindTexturePair(material.texture, material.envMapTexture), );
      }
    }
  } else {
    QV_CALL(qv_OGL_SetDrawMode(1), );
    QV_CALL(qv_OGL_BindTexture(material.texture), );
    QV_CALL(qv_OGL_SetSecondTexture(false), );
  }
  // SendBurstTris needs the material and the smooth flag later to decide on that second pass.
  gOGLMesh.material = materialId;
  gOGLMesh.smooth = smooth;
  emptyBurst();
}

void DrawFlatPoly(qv_ProcUniPrim* node) { drawPolygon(node); }

// Flat and textured polygons share one path, because the difference lies entirely in the state set
// by qv_OpenGL_SetMaterial.
void DrawTexPoly(qv_ProcUniPrim* node) { drawPolygon(node); }

void DrawSprite(qv_ProcUniPrim* node) {
  const qv_Material* material = nodeMaterial(node, qv_SpriteMaterialNotDefined);
  if (material == nullptr) return;
  const int16_t texture = material->texture;
  QV_REQUIRE_INT(texture >= 0 && texture < qv_GetTextureCount() && texture < gOGL.textureCount &&
                     gTextureTab[texture].inUse != 0,
                 qv_SpriteTextureNotDefined, texture, );
  const qv_Prim* prim = node->prim;
  const uint8_t* colour = qv_ProcPrimColor(node);
  const float alpha = qv_OGL_VertexAlpha(primitiveAlpha(prim), colour[3]);
  float width;
  float height;
  // The header words hold the bits of floats, so they are copied as bytes rather than converted as
  // integers.
  std::memcpy(&width, &prim[3], sizeof width);
  std::memcpy(&height, &prim[4], sizeof height);
  const float hw = width * 0.5f;
  const float hh = height * 0.5f;
  const qv_OGLVertex& centre = meshVertex(vertexList(prim)[0]);
  const qv_OGLTextureEntry& entry = gOGL.textures[texture];
  // The offsets are added in view space, so the sprite faces the viewer and still shrinks with
  // distance. The corners run around the quad from the bottom left, as the triangle fan needs,
  // with v 0 at the top.
  const float corners[4][4] = {{-hw, -hh, 0.0f, entry.vScale},
                               {-hw, hh, 0.0f, 0.0f},
                               {hw, hh, entry.uScale, 0.0f},
                               {hw, -hh, entry.uScale, entry.vScale}};
  qv_OGLVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    qv_OGLVertex& v = quad[i];
    // Starting from the centre gives the four corners its z and w, and so one common depth.
    v = centre;
    v.x = centre.x + corners[i][0];
    v.y = centre.y + corners[i][1];
    v.u0 = corners[i][2];
    v.v0 = corners[i][3];
    v.u1 = v.v1 = 0.0f;
    v.r = colour[0] * kInv255;
    v.g = colour[1] * kInv255;
    v.b = colour[2] * kInv255;
    v.a = alpha;
  }
  // This also sets burstBase to the quad's first vertex, from which the fan indices below are
  // counted.
  QV_CALL(SendVertices_Burst(4, quad), );
  SendIndicesContiguous_Burst(4);
}

void DrawSmoothTexTri(qv_ProcUniPrim* node) {
  const qv_Material* material = nodeMaterial(node, qv_SpriteMaterialNotDefined);
  if (material == nullptr) return;
  if (hasEnvironmentTexture(*material)) {
    drawScaleTexTriDualTMUs(node);
    return;
  }
  const qv_Prim* prim = node->prim;
  const int32_t* list = vertexList(prim);
  const float alpha = qv_OGL_VertexAlpha(primitiveAlpha(prim), qv_ProcPrimVertex(node, 0)->color[3]);
  for (int i = 0; i < 3; ++i) {
    // Outside direct mode the triangles share the mesh's one copy in the burst, so the values
    // written last for a dot hold for each pending triangle that uses it.
    qv_OGLVertex* v = smoothVertex(list[i]);
    const qv_EnvVertex* vertex = qv_ProcPrimVertex(node, i);
    // -2 means that the material's own texture is laid on with the environment coordinates, which
    // replace the mesh's u and v.
    if (material->envMapTexture == -2) {
      v->u0 = static_cast<float>(vertex->envU) * kEnvUnit;
      v->v0 = static_cast<float>(vertex->envV) * kEnvUnit;
    }
    v->r = vertex->color[0] * kInv255;
    v->g = vertex->color[1] * kInv255;
    v->b = vertex->color[2] * kInv255;
    v->a = alpha;
  }
  SendTriIndicesOnly_Burst(list[0], list[1], list[2]);
}

void SendVertices_Burst(int32_t n, const qv_OGLVertex* vertices) {
  if (!burstRoom(n, 0)) return;
  // Moved only after the room check, so a refused run leaves the old base and count intact.
  gOGLMesh.burstBase = gOGLMesh.burstVertices;
  std::memcpy(gOGL.burstVertices + gOGLMesh.burstVertices, vertices, sizeof(qv_OGLVertex) * n);
  gOGLMesh.burstVertices += n;
}

void SendVerticesLookUp_Burst(int32_t n, const int32_t* indices) {
  if (!burstRoom(n, 0)) return;
  gOGLMesh.burstBase = gOGLMesh.burstVertices;
  qv_OGLVertex* out = gOGL.burstVertices + gOGLMesh.burstVertices;
  // Copies in the order of the polygon's corners, so later indices are corner positions 0 to n -
  // 1, not dot numbers.
  for (int32_t i = 0; i < n; ++i) out[i] = meshVertex(indices[i]);
  gOGLMesh.burstVertices += n;
}

void SendIndicesContiguous_Burst(int32_t n) {
  if (n < 3 || !burstRoom(0, 3 * (n - 2))) return;
  uint32_t* out = gOGL.burstIndices + gOGLMesh.burstIndices;
  const uint32_t base = static_cast<uint32_t>(gOGLMesh.burstBase);
  // A fan around the first corner: base 10 and n 5 give 10 11 12, 10 12 13 and 10 13 14, nine
  // indices. This is right only for convex outlines.
  for (int32_t i = 1; i <= n - 2; ++i) {
    *out++ = base;
    *out++ = base + static_cast<uint32_t>(i);
    *out++ = base + static_cast<uint32_t>(i + 1);
  }
  gOGLMesh.burstIndices += 3 * (n - 2);
}

void SendTriIndicesOnly_Burst(int32_t a, int32_t b, int32_t c) {
  uint32_t* out;
  // In direct mode a, b and c are looked up in the mesh store and copied, so no mesh copy is
  // needed in the burst. Otherwise they are offsets into the copy at burstBase: base 200 and dot 7
  // give index 207.
  if (gOGLMesh.direct) {
    if (!burstRoom(3, 3)) return;
    const uint32_t first = static_cast<uint32_t>(gOGLMesh.burstVertices);
    qv_OGLVertex* vertices = gOGL.burstVertices + first;
    vertices[0] = meshVertex(a);
    vertices[1] = meshVertex(b);
    vertices[2] = meshVertex(c);
    gOGLMesh.burstVertices += 3;
    out = gOGL.burstIndices + gOGLMesh.burstIndices;
    out[0] = first;
    out[1] = first + 1;
    out[2] = first + 2;
  } else {
    if (!burstRoom(0, 3)) return;
    const uint32_t base = static_cast<uint32_t>(gOGLMesh.burstBase);
    out = gOGL.burstIndices + gOGLMesh.burstIndices;
    out[0] = base + static_cast<uint32_t>(a);
    out[1] = base + static_cast<uint32_t>(b);
    out[2] = base + static_cast<uint32_t>(c);
  }
  gOGLMesh.burstIndices += 3;
}

void DrawComplexPoly(int32_t n, const int32_t* prim, const int32_t* list) {
  QV_CALL(SendVerticesLookUp_Burst(n, list), );
  // A triangle cannot be concave, so only larger polygons take the slower path through the
  // tesselator.
  if (n > 3 && (prim[1] & kPrimConcaveBit) != 0) {
    QV_REQUIRE_PTRS(, gPolygonDots);
    const qv_ProjectedDot* dots = gPolygonDots;
    // The vertices are already in the burst; the tesselator works on the projected dots and only
    // decides how the corners are joined.
    QV_CALL(qv_InitTesselatorNotIndexed(n, reinterpret_cast<const float*>(dots), list), );
    qv_CheckTesselatorWinding();
    qv_Tesselate();
    return;
  }
  SendIndicesContiguous_Burst(n);
}

void TessTriProc(int32_t a, int32_t b, int32_t c) {
  if (!burstRoom(0, 3)) return;
  uint32_t* out = gOGL.burstIndices + gOGLMesh.burstIndices;
  // a, b and c are corner positions in the polygon, because its vertices were copied in list order
  // starting at burstBase.
  const uint32_t base = static_cast<uint32_t>(gOGLMesh.burstBase);
  out[0] = base + static_cast<uint32_t>(a);
  out[1] = base + static_cast<uint32_t>(b);
  out[2] = base + static_cast<uint32_t>(c);
  gOGLMesh.burstIndices += 3;
}

void DrawElements_MANUAL(uint32_t mode, int32_t count, uint32_t type, const void* indices) {
  QV_REQUIRE(mode == GL_TRIANGLES && type == GL_UNSIGNED_INT, qv_OGLillegalDrawElements_MANUALParams, );
  const auto* list = static_cast<const GLuint*>(indices);
  glBegin(GL_TRIANGLES);
  // glArrayElement reads the enabled client arrays, so the pointers set for glDrawElements serve
  // here too.
  for (int32_t i = 0; i < count; ++i) glArrayElement(static_cast<GLint>(list[i]));
  glEnd();
}

void SendBurstTris() {
  // Vertices without indices are kept, so a mesh copied by ResetSmoothDots is still there for
  // later triangles.
  if (gOGLMesh.burstIndices == 0) return;
  // Counts indices, so a vertex shared by two triangles counts twice.
  qv_Statistics.hwBurstVerticesSent += gOGLMesh.burstIndices;
  const GLsizei count = gOGLMesh.burstIndices;
  drawElements(count, gOGL.burstIndices);
  const qv_Material* material =
      gOGLMesh.material >= 0 && gOGLMesh.material < qv_GetMaterialCount() ? &gMaterialTab[gOGLMesh.material] : nullptr;
  if (material != nullptr && hasEnvironmentTexture(*material) && gOGL.textureUnits < 2 && gOGLMesh.smooth) {
    // One texture unit: the environment map is a second pass over the same triangles.
    QV_CALL(qv_OGL_SetBlendMode(1), );
    QV_CALL(qv_OGL_SetDrawMode(1), );
    QV_CALL(qv_OGL_BindTexture(material->envMapTexture), );
    glTexCoordPointer(2, GL_FLOAT, sizeof(qv_OGLVertex), &gOGL.burstVertices[0].u1);
    drawElements(count, gOGL.burstIndices);
    // The pointer must go back to the first set, because material changes here do not set it and
    // the next burst would otherwise use the map's coordinates.
    glTexCoordPointer(2, GL_FLOAT, sizeof(qv_OGLVertex), &gOGL.burstVertices[0].u0);
  }
  // The copied vertices go with the indices, so smooth triangles outside direct mode need
  // ResetSmoothDots again after a flush.
  emptyBurst();
  qv_OGL_CheckGLError();
}
