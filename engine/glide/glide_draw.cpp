// The Glide back end's draw procedures for the hardware draw path: a mesh's projected dots become
// board vertices (snapped, with their w by the shape's depth mode), primitives are queued as
// triangles (fans, or through the tesselator for concave polygons) with their colours and texture
// coordinates, and the queue is drawn whenever the texture or combine state changes and at the end
// of each material run.
#include "engine/glide/glide_draw.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape.h"
#include "engine/base/statistics.h"
#include "engine/scene/tesselator.h"
#include "engine/scene/viewport.h"

using platform::GlideProcs;
using platform::GlideVertex;
using platform::kGlideCombineLocal;
using platform::kGlideCombineScaleOther;
using platform::kGlideFactorLocal;
using platform::kGlideFactorZero;
using platform::kGlideSourceIterated;
using platform::kGlideSourceTexture;

// Mesh dots are turned into board vertices once per mesh, and each primitive then copies the ones
// it uses into a queue with its own colour and texture coordinates. fx_FormatMeshDots must run
// first, since the draw procedures find their vertices through gFxDraw.meshFirst. Each procedure
// calls useState before it queues anything, because a state change draws and empties the queue.
// Triangles hold indices into that queue, so they are valid only until the next fx_FlushTriangles.
// qv_3Dfx_ResetDrawState clears this shared state and connects the tesselator to the queue.
qv_3DfxDrawState gFxDraw;

namespace {

// Used by depth mode 1 only. A factor just below one makes 1/w slightly larger, so the mesh lies
// slightly nearer than its plain depth value.
constexpr float kFixedDepthFactor = 0.99928284f;

// The header length depends on the primitive kind in word 0, so the vertex list has no fixed
// offset.
const int32_t* vertexList(const qv_Prim* prim) { return prim + primHeaderLength(prim[0]); }
int32_t vertexCount(const qv_Prim* prim) { return prim[1] & kPrimCountMask; }
// The top byte of word 2 is transparency, the reverse of alpha: 0 gives 255 and 64 gives 191.
uint8_t primitiveAlpha(const qv_Prim* prim) { return static_cast<uint8_t>(255 - (static_cast<uint32_t>(prim[2]) >> 24)); }

// 128 is full strength: 100 becomes 200, and 128 or more stays at 255.
float doubled(uint8_t channel) { return channel >= 128 ? 255.0f : static_cast<float>(2 * channel); }

// Returns null after raising the error, and callers then skip the primitive.
const qv_Material* nodeMaterial(const qv_ProcUniPrim* node) {
  const int32_t m = node->prim[2] & kPrimMaterialMask;
  QV_REQUIRE_INT(m >= 0 && m < qv_GetMaterialCount(), qv_MaterialOverflow, m, nullptr);
  QV_REQUIRE_INT(gMaterialTab[m].inUse != 0, qv_MaterialNotActive, m, nullptr);
  return &gMaterialTab[m];
}

// The index counts from the start of the current mesh, so meshFirst must belong to the mesh being
// drawn.
GlideVertex& meshVertex(int32_t index) { return gFx.vertices[gFxDraw.meshFirst + index]; }

// Room for n more queued vertices and t more triangles (413).
bool queueRoom(int32_t n, int32_t t) {
  // This only checks; the callers advance the counters themselves. A full queue raises an error
  // and is not flushed to make room.
  QV_REQUIRE_INT(gFxDraw.queued + n <= gFx.queueCapacity, qv_MaxViewPortPrimOverflow, gFxDraw.queued + n, false);
  QV_REQUIRE_INT(gFxDraw.triangles + t <= gFx.triangleCapacity, qv_MaxViewPortPrimOverflow, gFxDraw.triangles + t,
                 false);
  return true;
}

// The indices are absolute positions in the queue, not positions within the polygon.
bool addTriangle(int32_t a, int32_t b, int32_t c) {
  if (!queueRoom(0, 1)) return false;
  int32_t* t = gFx.triangles + 3 * gFxDraw.triangles;
  t[0] = a;
  t[1] = b;
  t[2] = c;
  ++gFxDraw.triangles;
  return true;
}

void tessTriangle(int32_t a, int32_t b, int32_t c) {
  // The callback cannot return a failure, so after an error the remaining triangles of the polygon
  // are ignored here.
  if (gErrorCode != 0) return;
  addTriangle(gFxDraw.polygonBase + a, gFxDraw.polygonBase + b, gFxDraw.polygonBase + c);
}

// Sets the combine state and textures of what is queued next; the queue is drawn first when they
// change. Kinds: 0 flat, 1 one texture, 2 two textures.
bool useState(int32_t kind, int32_t texture0, int32_t texture1) {
  if (kind == gFxDraw.kind && texture0 == gFxDraw.texture[0] && texture1 == gFxDraw.texture[1]) return true;
  // The queued triangles were meant for the old state and textures, so they must be drawn before
  // either changes.
  fx_FlushTriangles();
  const GlideProcs& gr = platform::glide();
  if (kind != gFxDraw.kind) {
    if (kind == 0) {
      gr.grColorCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceIterated, kGlideSourceIterated, false);
      gr.grAlphaCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceIterated, kGlideSourceIterated, false);
    } else {
      gr.grColorCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceIterated, kGlideSourceTexture, false);
      gr.grAlphaCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceIterated, kGlideSourceTexture, false);
      // With two textures, unit 0 multiplies the output of unit 1 by its own texel. With one, it
      // passes its own texel on.
      gr.grTexCombine(0, kind == 2 ? kGlideCombineScaleOther : kGlideCombineLocal, kGlideFactorLocal,
                      kind == 2 ? kGlideCombineScaleOther : kGlideCombineLocal, kGlideFactorLocal, false, false);
    }
    gFxDraw.kind = kind;
  }
  if (kind >= 1 && !qv_3Dfx_MakeResident(texture0, kind == 2 ? 0 : -1)) return false;
  if (kind == 2 && !qv_3Dfx_MakeResident(texture1, 1)) return false;
  // Recorded only once the textures are resident.
  gFxDraw.texture[0] = texture0;
  gFxDraw.texture[1] = texture1;
  return true;
}

// Queues a polygon of n listed mesh vertices with one colour; `coords(i, vertex)` fills vertex i's
// texture coordinates. Fans, or the tesselator for a concave polygon of more than three corners.
template <typename Coords>
void queuePolygon(qv_ProcUniPrim* node, const uint8_t colour[3], float alpha, Coords coords) {
  const qv_Prim* prim = node->prim;
  const int32_t n = vertexCount(prim);
  if (n < 3) return;
  // A fan of n corners has n - 2 triangles, so a pentagon needs 5 vertices and 3 triangles.
  if (!queueRoom(n, n - 2)) return;
  const int32_t* list = vertexList(prim);
  const int32_t base = gFxDraw.queued;
  for (int32_t i = 0; i < n; ++i) {
    GlideVertex& v = gFx.queue[base + i];
    // A copy is needed because neighbouring polygons share a mesh vertex but may give it different
    // colours and texture coordinates.
    v = meshVertex(list[i]);
    v.r = doubled(colour[0]);
    v.g = doubled(colour[1]);
    v.b = doubled(colour[2]);
    v.a = alpha;
    // Called last, so that it can read the copied 1/w and may replace the colour set above.
    coords(i, v);
  }
  gFxDraw.queued += n;
  if (n > 3 && (prim[1] & kPrimConcaveBit) != 0) {
    // The tesselator reports corners by their place in this polygon, and tessTriangle adds the
    // base to them, so it must be set before the run.
    gFxDraw.polygonBase = base;
    QV_CALL(qv_InitTesselatorNotIndexed(n, reinterpret_cast<const float*>(node->projDots), list), );
    qv_CheckTesselatorWinding();
    qv_Tesselate();
    ++qv_Statistics.tesselatedPolys;
    return;
  }
  // Five corners give the triangles 0 1 2, 0 2 3 and 0 3 4, counted from base.
  for (int32_t i = 1; i + 1 < n; ++i) {
    if (!addTriangle(base, base + i, base + i + 1)) return;
  }
}

const uint8_t* nodeColour(qv_ProcUniPrim* node) {
  // For a smooth primitive the colour of its first vertex stands for the whole polygon.
  return (node->flags & kProcPrimSmooth) != 0 ? qv_ProcPrimVertex(node, 0)->color : qv_ProcPrimColor(node);
}

// The texture unit scales of a texture, 1 when it has no Glide form.
void scalesOf(int32_t texture, float& s, float& t) {
  const qv_3Dfx_TexSlot* fx = qv_3Dfx_Slot(texture);
  s = fx != nullptr ? fx->sScale : 1.0f;
  t = fx != nullptr ? fx->tScale : 1.0f;
}

}  // namespace

void CalcTexAndSmoothGradients(const float x[3], const float y[3], const float value[3], float out[3]) {
  // Fits the plane value = out[0] * x + out[1] * y + out[2] through three points. Values 5, 25 and
  // 15 at (0,0), (10,0) and (0,10) give det = 100 and the result 2, 1, 5. This suits s/w and t/w,
  // which vary linearly over the screen, unlike s and t themselves.
  float det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  // Three points on one line have no unique plane; a small divisor avoids dividing by zero.
  if (det == 0.0f) det = 0.001f;
  const float dx = ((value[1] - value[0]) * (y[2] - y[0]) - (value[2] - value[0]) * (y[1] - y[0])) / det;
  const float dy = ((value[2] - value[0]) * (x[1] - x[0]) - (value[1] - value[0]) * (x[2] - x[0])) / det;
  out[0] = dx;
  out[1] = dy;
  out[2] = value[0] - dx * x[0] - dy * y[0];
}

void qv_3Dfx_InstallDrawProcs() {
  QV_TRACE("qv_3Dfx_InstallDrawProcs");
  // Clearing the table first removes any hook left from before that is not set below.
  gHardwareDrawProcs = qv_HardwareDrawProcs{};
  gHardwareDrawProcs.meshStart = fx_FormatMeshDots;
  gHardwareDrawProcs.meshRestore = fx_RestoreMeshState;
  gHardwareDrawProcs.flatPolygon = fx_DrawFlatPoly;
  gHardwareDrawProcs.texturedPolygon = fx_DrawTexPoly;
  gHardwareDrawProcs.sprite = qv_3Dfx_DrawSprite;
  gHardwareDrawProcs.smoothTexturedTriangle = DrawSmoothTexPoly;
  gHardwareDrawProcs.burstFlush = fx_FlushTriangles;
}

void qv_3Dfx_ResetDrawState() {
  // Anything still queued is dropped without being drawn.
  gFxDraw = qv_3DfxDrawState{};
  qv_SetTesselatorCallback(tessTriangle);
}

void fx_FormatMeshDots(qv_ProcShapeNode* shapeNode, qv_MeshState* state) {
  fx_FlushTriangles();
  const qv_Shape* shape = shapeNode->shape;
  const int32_t n = shape->dotCount;
  // Vertices of a mesh with alpha are kept by moving fill past them; those of other meshes are
  // overwritten. After a mesh at 100 with 40 dots, fill becomes 140 if it had alpha and otherwise
  // does not move.
  if (gFxDraw.lastNode != nullptr && gFxDraw.lastNode->hasAlpha != 0) gFxDraw.fill = gFxDraw.meshFirst + gFxDraw.meshCount;
  // Cleared before the checks, so a call that fails leaves no node to be counted next time.
  gFxDraw.lastNode = nullptr;
  QV_REQUIRE_INT(gFxDraw.fill + n <= gFx.vertexCapacity, qv_MaxViewPortDotNbrOverflow, gFxDraw.fill + n, );
  const int16_t depthMode = shape->depthMode;
  QV_REQUIRE_INT(depthMode >= 0 && depthMode <= 2, qv_illegalShapeDepthMode, depthMode, );
  gFxDraw.meshFirst = gFxDraw.fill;
  gFxDraw.meshCount = n;
  gFxDraw.lastNode = shapeNode;
  const float depthValue = static_cast<float>(shape->depthValue);
  float fixedW = 1.0f / (depthValue * kFixedDepthFactor);
  // Keeps w from falling below 2. A depth value of 0 gives infinity, which fails the comparison
  // and also ends at 0.5.
  if (!(fixedW < 0.5f)) fixedW = 0.5f;
  const float unit = gPipelineState.depthUnit;
  qv_ProjectedDot* dots = shapeNode->projDots;
  for (int32_t i = 0; i < n; ++i) {
    const float q = dots[i].invDepth;
    GlideVertex& v = gFx.vertices[gFxDraw.meshFirst + i];
    v = GlideVertex{};
    v.x = (dots[i].x + gFx.clipLeft + kGlideSnap) - kGlideSnap;
    v.y = (dots[i].y + gFx.clipTop + kGlideSnap) - kGlideSnap;
    // Mode 0 uses each dot's own depth, mode 1 gives the whole mesh one depth, and mode 2 moves
    // each dot back by the depth value. In mode 2, a unit of 1, q = 0.1 and a depth value of 5
    // give 10 + 5 = 15, so 1/w is 1/15.
    switch (depthMode) {
      case 0: v.oow = q < 0.5f ? q : 0.5f; break;
      case 1: v.oow = fixedW; break;
      default: {
        const float pushed = depthValue + unit / q;
        v.oow = unit / (pushed > 2.0f ? pushed : 2.0f);
        break;
      }
    }
    // The texture units keep the true 1/w, so perspective in the texture stays right even when the
    // depth mode has changed v.oow.
    v.tmu[0].oow = q;
    v.tmu[1].oow = q;
    dots[i].depth = 1.0f / q;
  }
  state->firstVertex = gFxDraw.meshFirst;
  state->fog = 0;
}

void fx_RestoreMeshState(const qv_MeshState* state) {
  // Later primitives will index another mesh's vertices, so the current batch is closed first.
  if (state->firstVertex != gFxDraw.meshFirst) fx_FlushTriangles();
  gFxDraw.meshFirst = state->firstVertex;
}

void fx_DrawFlatPoly(qv_ProcUniPrim* node) {
  if (!useState(0, -1, -1)) return;
  queuePolygon(node, nodeColour(node), primitiveAlpha(node->prim), [](int32_t, GlideVertex&) {});
}

void fx_DrawTexPoly(qv_ProcUniPrim* node) {
  const qv_Material* material = nodeMaterial(node);
  if (material == nullptr) return;
  const int32_t texture = material->texture;
  if (!useState(1, texture, -1)) return;
  float sScale, tScale;
  scalesOf(texture, sScale, tScale);
  const qv_Prim* prim = node->prim;
  const int32_t* list = vertexList(prim);
  // A textured triangle has a coordinate pair for each corner, s in words 3 to 5 and t in words 6
  // to 8, so no plane has to be fitted.
  if (prim[0] == qv_TexTri) {
    queuePolygon(node, nodeColour(node), primitiveAlpha(prim), [&](int32_t i, GlideVertex& v) {
      if (i > 2) return;
      v.tmu[0].sow = static_cast<float>(prim[3 + i]) * sScale * v.tmu[0].oow;
      v.tmu[0].tow = static_cast<float>(prim[6 + i]) * tScale * v.tmu[0].oow;
    });
    return;
  }
  // The gradients of s/w and t/w over the screen from the three reference dots.
  const qv_ProjectedDot* dots = node->projDots;
  float x[3], y[3], s[3], t[3];
  for (int k = 0; k < 3; ++k) {
    // Other kinds give coordinates for three reference dots only, named in words 9 to 11. They
    // need not be the polygon's first three corners.
    const int32_t dot = prim[9 + k];
    const float q = gFx.vertices[gFxDraw.meshFirst + dot].tmu[0].oow;
    // These positions lack the clip offset that the board vertices have. The fitted plane is
    // evaluated at the same kind of positions below, so the two agree.
    x[k] = dots[dot].x;
    y[k] = dots[dot].y;
    s[k] = static_cast<float>(prim[3 + k]) * sScale * q;
    t[k] = static_cast<float>(prim[6 + k]) * tScale * q;
  }
  float gs[3], gt[3];
  CalcTexAndSmoothGradients(x, y, s, gs);
  CalcTexAndSmoothGradients(x, y, t, gt);
  queuePolygon(node, nodeColour(node), primitiveAlpha(prim), [&](int32_t i, GlideVertex& v) {
    const qv_ProjectedDot& d = dots[list[i]];
    v.tmu[0].sow = gs[0] * d.x + gs[1] * d.y + gs[2];
    v.tmu[0].tow = gt[0] * d.x + gt[1] * d.y + gt[2];
  });
}

void qv_3Dfx_DrawSprite(qv_ProcUniPrim* node) {
  const qv_Material* material = nodeMaterial(node);
  if (material == nullptr) return;
  const int32_t texture = material->texture;
  // The range is tested before the texture table is read, since the material's texture number is
  // used as an index.
  QV_REQUIRE_INT(texture >= 0 && texture < gFx.texCount && gTextureTab[texture].inUse != 0, qv_SpriteTextureNotDefined,
                 texture, );
  if (!useState(1, texture, -1)) return;
  if (!queueRoom(4, 2)) return;
  // The node is the start of a larger sprite record, which holds the size and colour.
  const auto* sprite = reinterpret_cast<const qv_ProcSprite*>(node);
  const GlideVertex& centre = meshVertex(vertexList(node->prim)[0]);
  const float hw = sprite->width * 0.5f;
  const float hh = sprite->height * 0.5f;
  float sScale, tScale;
  scalesOf(texture, sScale, tScale);
  const float sMax = static_cast<float>(gTextureTab[texture].width) * sScale;
  const float tMax = static_cast<float>(gTextureTab[texture].height) * tScale;
  const float corners[4][4] = {{-hw, -hh, 0.0f, 0.0f}, {hw, -hh, sMax, 0.0f}, {hw, hh, sMax, tMax}, {-hw, hh, 0.0f, tMax}};
  const float right = static_cast<float>(gFx.screenWidth);
  const float bottom = static_cast<float>(gFx.screenHeight);
  const int32_t base = gFxDraw.queued;
  for (int i = 0; i < 4; ++i) {
    GlideVertex& v = gFx.queue[base + i];
    v = centre;
    float x = centre.x + corners[i][0];
    float y = centre.y + corners[i][1];
    // Corners are held to the screen: an x of -5 becomes 0.
    v.x = x < 0.0f ? 0.0f : (x > right ? right : x);
    v.y = y < 0.0f ? 0.0f : (y > bottom ? bottom : y);
    v.r = doubled(sprite->color[0]);
    v.g = doubled(sprite->color[1]);
    v.b = doubled(sprite->color[2]);
    v.a = primitiveAlpha(node->prim);
    // All four corners share the centre's 1/w, so the sprite faces the screen at one depth.
    v.tmu[0].sow = corners[i][2] * v.tmu[0].oow;
    v.tmu[0].tow = corners[i][3] * v.tmu[0].oow;
  }
  gFxDraw.queued += 4;
  addTriangle(base, base + 1, base + 2);
  addTriangle(base, base + 2, base + 3);
}

void DrawScaleTexPolyDualTMUs(qv_ProcUniPrim* node, const qv_Material& material) {
  if (!useState(2, material.texture, material.envMapTexture)) return;
  float s0, t0, s1, t1;
  scalesOf(material.texture, s0, t0);
  scalesOf(material.envMapTexture, s1, t1);
  const qv_Prim* prim = node->prim;
  const float alpha = static_cast<float>(material.emissionAlpha);
  // 128 doubles to 255, so the vertex colour leaves the product of the two textures untinted.
  const uint8_t white[3] = {128, 128, 128};
  queuePolygon(node, white, alpha > 255.0f ? 255.0f : alpha, [&](int32_t i, GlideVertex& v) {
    if (i > 2) return;
    const qv_EnvVertex* env = qv_ProcPrimVertex(node, i);
    v.tmu[0].sow = static_cast<float>(prim[3 + i]) * s0 * v.tmu[0].oow;
    v.tmu[0].tow = static_cast<float>(prim[6 + i]) * t0 * v.tmu[0].oow;
    // The low 8 bits are a fraction and are dropped: 0x1280 becomes 18.
    v.tmu[1].sow = static_cast<float>(env->envU >> 8) * s1 * v.tmu[1].oow;
    v.tmu[1].tow = static_cast<float>(env->envV >> 8) * t1 * v.tmu[1].oow;
  });
}

void DrawSmoothTexPoly(qv_ProcUniPrim* node) {
  const qv_Material* material = nodeMaterial(node);
  if (material == nullptr) return;
  // The environment map needs a second texture unit. On a board with one, the base texture is
  // drawn alone.
  if (material->envMapTexture >= 0 && gFx.tmus >= 2) {
    DrawScaleTexPolyDualTMUs(node, *material);
    return;
  }
  const int32_t texture = material->texture;
  if (!useState(1, texture, -1)) return;
  float sScale, tScale;
  scalesOf(texture, sScale, tScale);
  const qv_Prim* prim = node->prim;
  // With -2 there is no second texture; the material's own texture is looked up by the environment
  // coordinates.
  const bool envOnly = material->envMapTexture == -2;
  float alpha = static_cast<float>(material->emissionAlpha);
  if (alpha > 255.0f) alpha = 255.0f;
  const int32_t base = gFxDraw.queued;
  // The colour passed here is only a start, since the callback gives each of the three corners its
  // own.
  queuePolygon(node, qv_ProcPrimVertex(node, 0)->color, alpha, [&](int32_t i, GlideVertex& v) {
    if (i > 2) return;
    const qv_EnvVertex* vertex = qv_ProcPrimVertex(node, i);
    v.r = doubled(vertex->color[0]);
    v.g = doubled(vertex->color[1]);
    v.b = doubled(vertex->color[2]);
    const float u = envOnly ? static_cast<float>(vertex->envU >> 8) : static_cast<float>(prim[3 + i]);
    const float w = envOnly ? static_cast<float>(vertex->envV >> 8) : static_cast<float>(prim[6 + i]);
    v.tmu[0].sow = u * sScale * v.tmu[0].oow;
    v.tmu[0].tow = w * tScale * v.tmu[0].oow;
  });
  (void)base;
}

void fx_FlushTriangles() {
  if (gFxDraw.triangles > 0) {
    const GlideProcs& gr = platform::glide();
    for (int32_t i = 0; i < gFxDraw.triangles; ++i) {
      const int32_t* t = gFx.triangles + 3 * i;
      gr.grDrawTriangle(&gFx.queue[t[0]], &gFx.queue[t[1]], &gFx.queue[t[2]]);
    }
    // Counts three per triangle even when corners are shared, so a quad drawn as a fan adds 6.
    qv_Statistics.hwBurstVerticesSent += 3 * gFxDraw.triangles;
  }
  // Reset even when no triangle was queued, which discards vertices left without one. Queue
  // positions taken before this call are no longer valid.
  gFxDraw.queued = 0;
  gFxDraw.triangles = 0;
}
