// The mesh entry, the edge stepper, depth modes and the mean 1/z.
#include "engine/soft/soft_mesh.h"

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_clip.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_work_buffers.h"

// Walks a list of shape and primitive nodes and turns each polygon into line crossings in the X
// buckets. A shape node selects the current dots, either its own projected dots or a copy with
// changed depths; later primitives use that choice, so a shape must precede its primitives. A
// polygon is clipped on request, its vertices are checked, and its edges go to the stepper, which
// writes entries at the work cursor. The end node stops the walk and records how much of the work
// buffer is in use.
qv_ProjectedDot* gCurDots = nullptr;
int32_t gShapeDotCount = 0;
// Bound for vertex indices into gCurDots. It can exceed gShapeDotCount, as it may run to the end
// of the buffer that holds the dots.
int32_t gCurDotsCapacity = 0;
int16_t gShapeDepthMode = 0;
int32_t gShapeDepthValue = 0;

namespace {

// AddEdgeToXBuckets sums two products of 32-bit coordinates and differences, which can pass 64
// bits.
__extension__ typedef __int128 Wide;

constexpr int32_t kHighestID = 32767;  // later stages hold ids in 16 bits

// Scale between depth and its stored inverse: invDepth is this unit divided by the depth.
float depthUnit() { return gPipelineState.yon / 65530.0f; }

void enterShape(qv_ProcShapeNode* node) {
  QV_TRACE("DoMeshDepthMode");
  const qv_Shape* shape = node->shape;
  QV_REQUIRE_PTRS(, shape, node->projDots);
  gShapeDotCount = shape->dotCount;
  gShapeDepthMode = shape->depthMode;
  gShapeDepthValue = shape->depthValue;
  if (gShapeDepthMode == 0) {
    gCurDots = node->projDots;
    const qv_ProjectedDot* end = qv_ProjDotsBuffer() + (qv_AppPrefs.maxProjDots > 0 ? qv_AppPrefs.maxProjDots : 0);
    // With room for 1000 dots and a shape starting at dot 900 the capacity is 100. Dots outside
    // the shared buffer are limited to the shape's own count.
    gCurDotsCapacity = node->projDots >= qv_ProjDotsBuffer() && node->projDots < end
                           ? static_cast<int32_t>(end - node->projDots)
                           : gShapeDotCount;
    return;
  }
  QV_REQUIRE_INT(gShapeDotCount <= qv_AppPrefs.maxShapeDots && gShapeDotCount <= gOffsetDotsCapacity,
                 qv_MaxShapeDotNbrOverflow, gShapeDotCount, );
  // The copy buffer is shared, so the next shape with a depth mode overwrites these dots.
  DoDotsDepthMode_LL(node->projDots, gOffsetOrForceDepthDotsBuff, 0, gShapeDotCount);
  gCurDots = gOffsetOrForceDepthDotsBuff;
  gCurDotsCapacity = gOffsetDotsCapacity;
}

// A polygon's edges and mean. `indices` name dots of gCurDots.
void rasterizePolygon(qv_ProcUniPrim* node, const int32_t* indices, int32_t count) {
  if (count < 3) return;
  // Every vertex must have a usable sub-pixel position, else the polygon is left out.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = indices[i];
    int32_t sx, sy;
    if (v < 0 || v >= gCurDotsCapacity) return;
    // One bad vertex must reject the polygon before its first edge is entered, since an unfinished
    // outline would leave lines with unpaired crossings.
    if (!qv_SoftSubPixel(gCurDots[v].x, &sx) || !qv_SoftSubPixel(gCurDots[v].y, &sy)) return;
  }
  const int32_t id = node->id;
  // The mean is needed for translucency or fog only; otherwise node->depth keeps its old value.
  if (gIDtoAlphaFlagTab[id] != 0 || gSoftFogOn != 0) node->depth = CalcMeanOOZ(indices, count);
  // Starting from the last vertex closes the outline: a triangle 0, 1, 2 gives the edges 2-0, 0-1
  // and 1-2.
  const qv_ProjectedDot* prev = &gCurDots[indices[count - 1]];
  for (int32_t i = 0; i < count && gErrorCode == 0; ++i) {
    const qv_ProjectedDot* cur = &gCurDots[indices[i]];
    int32_t px, py, cx, cy;
    qv_SoftSubPixel(prev->x, &px);
    qv_SoftSubPixel(prev->y, &py);
    qv_SoftSubPixel(cur->x, &cx);
    qv_SoftSubPixel(cur->y, &cy);
    // Edges are passed from top to bottom. A sloping edge shared by two polygons is thus stepped
    // from the same end in both, which gives equal columns.
    if (cy <= py) {
      AddEdgeToXBuckets(id, cx, cy, cur->invDepth, px, py, prev->invDepth);
    } else {
      AddEdgeToXBuckets(id, px, py, prev->invDepth, cx, cy, cur->invDepth);
    }
    prev = cur;
  }
  QV_TRACE("DrawPoly_SSL done");
}

void rasterizePrim(qv_ProcUniPrim* node, uint8_t clip) {
  QV_TRACE("DrawPoly_SSL");
  // The id indexes tables of maxProjPrims entries and shares a 32-bit key with the line, so both
  // limits apply.
  const int32_t idLimit = qv_AppPrefs.maxProjPrims - 1 < kHighestID ? qv_AppPrefs.maxProjPrims - 1 : kHighestID;
  QV_REQUIRE_INT(node->id >= kFirstPrimID && node->id <= idLimit, qv_ProcPrimIDOverflow, node->id, );
  const qv_Prim* prim = node->prim;
  QV_REQUIRE_PTRS(, prim);
  if (prim[0] == qv_Sprite) {
    RasterizeSprite(node);
    return;
  }
  const int32_t* indices = nullptr;
  int16_t count = 0;
  if (clip != 0) {
    bool visible = false;
    QV_CALL(visible = ClipPoly(prim, &indices, &count), );
    if (!visible) return;
  } else {
    // The low 14 bits of the second word are the vertex count; the low byte of the first is the
    // word offset of the indices.
    count = static_cast<int16_t>(prim[1] & 0x3FFF);
    indices = prim + (prim[0] & 0xFF);
  }
  rasterizePolygon(node, indices, count);
}

}  // namespace

bool qv_SoftSubPixel(float screen, int32_t* out) {
  const float scaled = screen * 16.0f;
  // Positions are in sixteenths of a pixel: 10.5 becomes 168.
  const int32_t value = qv_SoftRound(scaled);
  *out = value;
  return value != kSoftBadInt;
}

void qv_Soft_RasterizeMesh(qv_ProcShapeNode* shapeNode, uint8_t clip) {
  QV_TRACE("qv_Soft_RasterizeMesh");
  QV_REQUIRE_PTRS(, shapeNode);
  for (qv_ProcNode* node = &shapeNode->link; node != nullptr; node = node->next) {
    switch (node->tag) {
      case kProcTagShape:
        QV_CALL(enterShape(reinterpret_cast<qv_ProcShapeNode*>(node)), );
        break;
      case kProcTagMeshDiff:
        break;
      case kProcTagPrim:
        QV_CALL(rasterizePrim(reinterpret_cast<qv_ProcUniPrim*>(node), clip), );
        if (!CheckWorkBufferTag()) return;
        break;
      case kProcTagEnd:
        if (gWorkStart != nullptr) gPrivateStatistics.level[0] = static_cast<int32_t>(gWorkCursor - gWorkStart);
        return;
      default:
        qv_ErrorInt(qv_illegalProcPrimitiveType, static_cast<int32_t>(node->tag));
        return;
    }
  }
}

void AddEdgeToXBuckets(int32_t id, int32_t xa, int32_t ya, float za, int32_t xb, int32_t yb, float zb) {
  const int64_t yS = qv_SoftCeilDiv(ya, 16);
  const int64_t yE = qv_SoftCeilDiv(yb, 16);
  const int64_t n = yE - yS;
  if (n <= 0) return;
  // Only lines 0 .. height are entered (the Y table holds height + 2 lines).
  const int64_t height = gPipelineState.height;
  const int64_t width = gPipelineState.width;
  const int64_t kFirst = yS < 0 ? -yS : 0;
  const int64_t kEnd = yE > height + 1 ? height + 1 - yS : n;
  if (kFirst >= kEnd) return;
  // Room for the whole edge is tested once, so the loop writes without further tests.
  if (!qv_SoftRoom(static_cast<size_t>(kEnd - kFirst) * sizeof(XBucketEntry))) return;

  const int64_t dx = int64_t{xb} - xa;
  const int64_t dy = int64_t{yb} - ya;
  const int64_t den = 16 * dy;
  const int64_t line = yS + kFirst;
  // Column of the first line entered, exactly: ceil of the crossing in pixels.
  const Wide num = Wide{xa} * dy + Wide{dx} * (16 * line - ya) + den - 1;
  Wide wx = num / den;
  Wide wr = num % den;
  // Division truncates towards zero, so a negative remainder is corrected to get the floor and a
  // remainder in 0 .. den - 1.
  if (wr < 0) {
    wx -= 1;
    wr += den;
  }
  int64_t x = static_cast<int64_t>(wx);
  int64_t r = static_cast<int64_t>(wr);
  const int64_t q = qv_SoftFloorDiv(16 * dx, den);
  const int64_t s = 16 * dx - q * den;
  const float step = (zb - za) / static_cast<float>(n);
  float z = za;
  // Repeated addition, as in the main loop, gives a line the same 1/z whether or not lines above
  // it were skipped.
  for (int64_t k = 0; k < kFirst; ++k) z += step;

  auto* entry = reinterpret_cast<XBucketEntry*>(gWorkCursor);
  uint32_t offset = qv_SoftOffset(entry);
  for (int64_t k = kFirst; k < kEnd; ++k, ++entry, offset += sizeof(XBucketEntry)) {
    // Only the stored column is clamped; x runs on outside, so an edge that comes back into view
    // has the right column.
    const int64_t column = x < 0 ? 0 : (x > width ? width : x);
    entry->next = gXBucketTab[column];
    entry->ooz = z;
    entry->key = static_cast<int32_t>(((yS + k) << 16) | id);
    gXBucketTab[column] = offset;
    x += q;
    r += s;
    // One carry is enough, as r and s are both below den.
    if (r >= den) {
      x += 1;
      r -= den;
    }
    z += step;
  }
  gWorkCursor = reinterpret_cast<uint8_t*>(entry);
}

void DoDotsDepthMode_LL(const qv_ProjectedDot* src, qv_ProjectedDot* dst, int32_t first, int32_t end) {
  switch (gShapeDepthMode) {
    case 0:
      return;
    case 1: {
      const float ooz = 1.0f / static_cast<float>(gShapeDepthValue);
      for (int32_t i = first; i < end; ++i) dst[i] = qv_ProjectedDot{src[i].x, src[i].y, src[i].depth, ooz};
      return;
    }
    case 2: {
      const float k = depthUnit();
      const float value = static_cast<float>(gShapeDepthValue);
      for (int32_t i = first; i < end; ++i) {
        // Recovers the depth, offsets and clamps it, then derives a matching inverse. Depth 100
        // with a value of -99 gives 1, which is raised to 2.
        float d = k / src[i].invDepth + value;
        if (d < 2.0f) d = 2.0f;
        if (d > 65534.0f) d = 65534.0f;
        dst[i] = qv_ProjectedDot{src[i].x, src[i].y, d, k / d};
      }
      return;
    }
    default:
      qv_ErrorInt(qv_illegalShapeDepthMode, gShapeDepthMode);
      return;
  }
}

// Indices are not tested here; rasterizePolygon checks them first. A count of 0 gives 0.
float CalcMeanOOZ(const int32_t* indices, int32_t count) {
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) sum += gCurDots[indices[i]].invDepth;
  if (count == 3) return sum * 0.33333334f;
  if (count == 4) return sum * 0.25f;
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}
