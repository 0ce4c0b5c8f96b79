// Primitive generation: one shape's sprites or polygons into 'MDIF' and 'UPRI' nodes.
#include <cstring>

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/proc_prim_writer.h"
#include "engine/scene/shape_ops.h"
#include "engine/base/statistics.h"

namespace {

// Lowest accepted dot product of a polygon's normal with the unit direction to the camera. With a
// unit normal, -0.1 keeps polygons turned up to about 96 degrees from the camera, so edge-on ones
// survive rounding.
constexpr float kNearBackFaceLimit = -0.1f;

// 413 and 414: the frame's id tables must hold the shape's primitives.
bool idsAvailable(int32_t primCount) {
  // Counts every primitive of the shape as if it survived culling, so the check runs once, before
  // any node is written, and the loops need no check per id.
  const int32_t prims = gNextPrimID + primCount;
  QV_REQUIRE_INT(prims <= qv_AppPrefs.maxProjPrims, qv_MaxViewPortPrimOverflow, prims, false);
  const int32_t nonFlat = gNextNonFlatID + primCount;
  // Stricter than the test above: the total must stay below the maximum. With 40 of 100 ids taken,
  // 60 more primitives pass the first test but only 59 pass this one.
  QV_REQUIRE_INT(nonFlat < qv_AppPrefs.maxNonFlatPrims, qv_MaxViewPortTexturePrimOverflow, nonFlat, false);
  return true;
}

// The material slot of a primitive, checked against the table (700) and for use (701).
const qv_Material* usableMaterial(int32_t m) {
  QV_REQUIRE_INT(m >= 0 && m < qv_GetMaterialCount(), qv_MaterialOverflow, m, nullptr);
  const qv_Material* material = &gMaterialTab[m];
  QV_REQUIRE_INT(material->inUse != 0, qv_MaterialNotActive, m, nullptr);
  return material;
}

// The primitive is translucent by its material or by the alpha byte of its material word.
uint8_t translucent(uint8_t materialAlpha, const qv_Prim* prim) {
  // Word 2 holds the material number under kPrimMaterialMask and an alpha byte on top. A word of
  // 0x80000005 yields 0x80, so the primitive is translucent even when its material is opaque.
  return (materialAlpha != 0 || (static_cast<uint32_t>(prim[2]) >> 24) != 0) ? 1 : 0;
}

// Opens a material run: the 'MDIF' node in chain `chain` and a batch starting at primitive i.
bool openRun(int32_t chain, int32_t material, int32_t i) {
  qv_MeshDiffNode* diff = qv_NewProcNodeOf<qv_MeshDiffNode>(kProcTagMeshDiff);
  if (diff == nullptr) return false;
  diff->shapeNode = gCurProcShape;
  qv_AppendToMeshDiffChain(chain, diff);
  // The run starts and ends at primitive i; the callers move its end forward as they write further
  // primitives of the same material.
  qv_MaterialBatches()[gMatBatchCount++] = qv_MaterialRun{material, i, i};
  return true;
}

// Finishes a shape after its last primitive. The ids handed out since idsBefore give the number of
// primitives actually written, so culled ones do not enter the statistics. The error returns in
// the callers skip this step.
void closeShape(bool sprite, uint8_t hasAlpha, int32_t idsBefore) {
  const int32_t given = gNextPrimID - idsBefore;
  if (sprite) {
    qv_Statistics.outSprites += given;
  } else {
    qv_Statistics.outPolys += given;
  }
  gCurProcShape->isSprite = sprite ? 1 : 0;
  gCurProcShape->hasAlpha = hasAlpha;
  qv_WriteProcEnd();
  // Terminates the run list with material -1 in the entry after the last run. The count is not
  // raised, so the table needs one entry more than the shape has runs.
  qv_MaterialBatches()[gMatBatchCount].material = -1;
}

// Some header words hold the bits of a float in an integer array; copying the bytes reads them
// without breaking the aliasing rules.
float headerFloat(const qv_Prim* prim, int word) {
  float value;
  std::memcpy(&value, &prim[word], sizeof value);
  return value;
}

// A vertex-list entry must name one of the shape's dots.
bool dotIndexValid(int32_t index, int32_t dotCount) {
  QV_REQUIRE_INT(index >= 0 && index < dotCount, qv_PolyVertexDotNbrOverflow, index, false);
  return true;
}

}  // namespace

// Turns each primitive into a screen rectangle centred on its single projected dot. VRotProjShape
// must have run for this shape first, since gCurShapeProjDots is read here, and gPolyJumpTab must
// describe the same shape.
void MakeShapeSpritePrims(qv_Shape* shape) {
  QV_TRACE("MakeShapeSpritePrims");
  const int32_t primCount = shape->primCount;
  if (!idsAvailable(primCount)) return;
  const qv_PipelineState& p = gPipelineState;
  const int32_t idsBefore = gNextPrimID;
  const int32_t alphaBefore = gAlphaPrimCount;
  gMatBatchCount = 0;
  int32_t current = -1;
  uint8_t currentTranslucent = 0;
  for (int32_t i = 0; i < primCount; ++i) {
    // Cleared before any test can skip the primitive, so a culled one reads as null and not as a
    // node of an earlier shape.
    qv_LocalProcPrim(i) = nullptr;
    const qv_PolyJumpEntry& entry = gPolyJumpTab[i];
    const int32_t v = entry.vertexList[0];
    if (!dotIndexValid(v, shape->dotCount)) return;
    const qv_ProjectedDot& dot = gCurShapeProjDots[v];
    // Also keeps the divisions below away from zero and negative depths.
    if (dot.depth <= p.hither) continue;
    // Size shrinks with depth: a width of 2 at depth 100 with an x scale of 500 covers 10 pixels.
    const float pw = p.xScale * headerFloat(entry.prim, 3) / dot.depth;
    const float ph = p.yScale * headerFloat(entry.prim, 4) / dot.depth;
    // Dropped only when the whole rectangle is off screen: a dot at x = -3 with a width of 10
    // reaches x = 2 and is kept. VRotProjShape does not reject sprites, so this is where they are
    // tested against the screen edges.
    if (dot.x + pw / 2 < 0.0f || dot.x - pw / 2 > static_cast<float>(p.width) || dot.y + ph / 2 < 0.0f ||
        dot.y - ph / 2 > static_cast<float>(p.height)) {
      continue;
    }
    const int32_t m = entry.prim[2] & kPrimMaterialMask;
    // Only a change of material opens a run, so materials 4, 4, 7, 4 make three runs, two of them
    // in chain 4.
    if (m != current) {
      const qv_Material* material = usableMaterial(m);
      if (material == nullptr) return;
      if (!openRun(m, m, i)) return;
      current = m;
      currentTranslucent = material->alpha;
    }
    // Culled primitives between the first and last written ones stay inside the run's range; their
    // null qv_LocalProcPrim entries tell them apart.
    qv_MaterialBatches()[gMatBatchCount - 1].last = i;

    qv_ProcSprite* node = qv_NewProcNodeOf<qv_ProcSprite>(kProcTagPrim);
    if (node == nullptr) return;
    node->head.prim = entry.prim;
    node->head.projDots = gCurShapeProjDots;
    node->head.area = kProcSpriteArea;
    node->width = pw;
    node->height = ph;
    switch (shape->depthMode) {
      case 0:
        node->head.depth = dot.invDepth;
        break;
      case 1:
        node->head.depth = 1.0f / static_cast<float>(shape->depthValue);
        break;
      default:
        // Undoes the reciprocal, adds the shape's offset and inverts again, so depthValue is in
        // units of 1 / invDepth. If invDepth is 1/100 and depthValue is 50, the result is 1/150.
        node->head.depth = 1.0f / (static_cast<float>(shape->depthValue) + 1.0f / dot.invDepth);
        break;
    }
    qv_AssignProcPrimID(&node->head, true, translucent(currentTranslucent, entry.prim));
    qv_LocalProcPrim(i) = &node->head;
  }
  const bool software = qv_AppPrefs.rendererKind == qv_kRendererSoftware;
  // Under the software renderer the flag is set only if this shape added translucent primitives;
  // under the others a sprite shape is always marked.
  closeShape(true, software ? (gAlphaPrimCount > alphaBefore ? 1 : 0) : 1, idsBefore);
}

// Writes one node per polygon that survives culling, grouped into material runs. It relies on the
// projected dots and clip bytes that VRotProjShape left for this same shape; clipOr tells whether
// any dot lies before the near plane.
void MakeShapePolys(qv_Shape* shape, const qv_Pos* pos, uint8_t clipOr) {
  QV_TRACE("MakeShapePolys");
  const int32_t primCount = shape->primCount;
  if (!idsAvailable(primCount)) return;
  const qv_PipelineState& p = gPipelineState;
  const bool culling = (shape->flags & kShapeCull) != 0 && p.cullFlag != 0;
  const bool nearClipped = (clipOr & kClipNear) != 0;
  float localCamera[3] = {0.0f, 0.0f, 0.0f};
  if (culling && nearClipped) {
    QV_REQUIRE(shape->polyPlanes != nullptr, qv_MissingShapePolyNormals, );
    // Brings the camera into the shape's own unrotated frame, where the polygon planes are stored.
    // Turning one point back is cheaper than rotating every normal.
    localCamera[0] = p.cameraX - pos->x;
    localCamera[1] = p.cameraY - pos->y;
    localCamera[2] = p.cameraZ - pos->z;
    qv_UnrotateVectorByAngles(pos->angles[0], pos->angles[1], pos->angles[2], &localCamera[0], &localCamera[1],
                              &localCamera[2]);
  }
  const bool smooth = (shape->flags & kShapeSmooth) != 0;
  // Smooth shapes use the upper half of the chains, so one material has separate chains for flat
  // and smooth polygons. A chain count of 24 gives an offset of 11.
  const int32_t chainOffset = smooth ? (gMeshDiffChainCount - 1) / 2 : 0;  // M + 1 for smooth shapes
  const int32_t idsBefore = gNextPrimID;
  const int32_t alphaBefore = gAlphaPrimCount;
  const int32_t dotCount = shape->dotCount;
  gMatBatchCount = 0;
  int32_t current = -1;
  bool currentTextured = false;
  uint8_t currentTranslucent = 0;

  for (int32_t i = 0; i < primCount; ++i) {
    qv_LocalProcPrim(i) = nullptr;
    const qv_PolyJumpEntry& entry = gPolyJumpTab[i];
    // Stays in the node when the polygon is not culled or is judged by its plane, as no screen
    // area is computed then.
    float area = kProcPrimNoArea;
    if (culling) {
      const int32_t a = entry.vertexList[0], b = entry.vertexList[1], c = entry.vertexList[2];
      if (!dotIndexValid(a, dotCount) || !dotIndexValid(b, dotCount) || !dotIndexValid(c, dotCount)) return;
      const uint8_t* clip = gDotIDToClipFlagsTab;
      if (nearClipped && ((clip[a] | clip[b] | clip[c]) & kClipNear)) {
        // Behind the near plane the screen positions mean nothing: test the plane against the camera.
        const qv_PolyPlane& plane = shape->polyPlanes[i];
        QV_REQUIRE_INT(plane.index >= 0 && plane.index < dotCount, qv_MaxNormalRefOverflow, plane.index, );
        const qv_Dot& anchor = shape->dots[plane.index];
        float ex = localCamera[0] - anchor.x, ey = localCamera[1] - anchor.y, ez = localCamera[2] - anchor.z;
        qv_Normalize3f(&ex, &ey, &ez);
        if (plane.nx * ex + plane.ny * ey + plane.nz * ez < kNearBackFaceLimit) continue;
      } else {
        const qv_ProjectedDot* d = gCurShapeProjDots;
        // Twice the signed screen area of the first three vertices, with y growing downward. The
        // corners (0,0), (0,10), (10,10) give 100 and are kept; (0,0), (10,0), (10,10) give -100
        // and are dropped. An area of exactly 0 is kept.
        area = (d[c].y - d[b].y) * (d[a].x - d[b].x) - (d[a].y - d[b].y) * (d[c].x - d[b].x);
        if (area < 0.0f) continue;
      }
    }
    const int32_t m = entry.prim[2] & kPrimMaterialMask;
    if (m != current) {
      const qv_Material* material = usableMaterial(m);
      if (material == nullptr) return;
      QV_REQUIRE(material->textured != 0, qv_illegalNonCompositeMaterial, );
      // `current` is left unchanged, so the open run continues when its material returns after a
      // fully transparent primitive.
      if (material->emission[3] == 0) continue;  // fully transparent: no node, no id
      if (!openRun(chainOffset + m, m, i)) return;
      current = m;
      currentTextured = material->texture != -1;
      currentTranslucent = material->alpha;
    }
    qv_MaterialBatches()[gMatBatchCount - 1].last = i;

    qv_ProcUniPrim* node = nullptr;
    // The two node types are allocated separately, but the rest of the loop fills only their
    // common head.
    if (smooth) {
      qv_ProcSmoothPoly* poly = qv_NewProcNodeOf<qv_ProcSmoothPoly>(kProcTagPrim);
      if (poly == nullptr) return;
      node = &poly->head;
    } else {
      qv_ProcFlatPoly* poly = qv_NewProcNodeOf<qv_ProcFlatPoly>(kProcTagPrim);
      if (poly == nullptr) return;
      node = &poly->head;
    }
    node->prim = entry.prim;
    node->projDots = gCurShapeProjDots;
    node->flags = smooth ? kProcPrimSmooth : 0;
    node->area = area;
    qv_AssignProcPrimID(node, currentTextured, translucent(currentTranslucent, entry.prim));
    qv_LocalProcPrim(i) = node;
  }
  closeShape(false, gAlphaPrimCount > alphaBefore ? 1 : 0, idsBefore);
}
