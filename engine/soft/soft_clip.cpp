// Polygon clipping of the software rasterizer.
#include "engine/soft/soft_clip.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/statistics.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_mesh.h"
#include "engine/soft/soft_work_buffers.h"

namespace {

// Cuts a polygon to the visible volume, first against the near and far planes in camera space,
// then against the four viewport edges in screen space. ClipPoly combines the outcodes of the
// polygon's dots to accept it untouched, reject it, or choose the stages it needs. The stages
// share the edge walk in walkEdges and pass index lists back and forth between the two halves of
// gVertexClipBuff. New dots are appended behind the shape's own, raising gShapeDotCount until
// ClipPoly restores it on exit.
constexpr uint8_t kScreenBits = kClipLeft | kClipRight | kClipBottom | kClipTop;

// Counted in dots of three floats; a negative preference counts as 0.
int32_t viewDotCapacity() {
  return (qv_AppPrefs.maxShapeDots > 0 ? qv_AppPrefs.maxShapeDots : 0) +
         (qv_AppPrefs.maxPolyDots > 0 ? qv_AppPrefs.maxPolyDots : 0);
}

// The crossing of the edge P -> C with the plane a = c: the fraction s from the end farther from the
// plane, and a value v interpolated the same way.
struct Crossing1D {
  // Tells which end s is measured from; at() has to start from that same end.
  bool fromP;
  float s;
  float at(float p, float c) const { return fromP ? p - s * (p - c) : c - s * (p - c); }
};
// The ends must differ in the clipped coordinate, or the division fails; walkEdges asks for a
// crossing only when one end is inside and the other is not. For pa = 10, ca = 2 and c = 4, P is
// farther and s = 6 / 8 = 0.75, so values 100 and 20 give 100 - 0.75 x 80 = 40.
Crossing1D crossing(float pa, float ca, float c) {
  const float inv = 1.0f / (pa - ca);
  if (std::fabs(pa - c) > std::fabs(ca - c)) return Crossing1D{true, (pa - c) * inv};
  // Here s has the opposite sign, which at() relies on: with c = 8 in the same example s = -0.75,
  // giving 20 + 60 = 80. Equal distances also end up here.
  return Crossing1D{false, (ca - c) * inv};
}

// The edge walk shared by every stage: from the edge (last, first) on, the four cases. makeDot(p, c)
// returns the new dot's index or -1 after an error.
template <typename Inside, typename MakeDot>
int32_t walkEdges(const int32_t* in, int32_t* out, int32_t n, Inside inside, MakeDot makeDot) {
  // An empty polygon has no last dot to start from.
  if (n <= 0) return 0;
  int32_t m = 0;
  auto emit = [&](int32_t index) {
    // Checked before the write, so the output list stays within its capacity.
    if (m >= gVertexClipCapacity) return qv_ErrorInt(qv_MaxPolyDotNbrOverflow, m + 1);
    out[m++] = index;
    return true;
  };
  // Starting from the last dot makes the closing edge part of the walk.
  int32_t p = in[n - 1];
  bool pIn = inside(p);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = in[i];
    const bool cIn = inside(c);
    // The crossing goes out before the dot itself, which preserves the winding order. With A and B
    // inside and C outside, the triangle A, B, C becomes crossing CA, A, B, crossing BC.
    if (pIn != cIn) {
      const int32_t made = makeDot(p, c);
      if (made < 0 || !emit(made)) return -1;
    }
    if (cIn && !emit(c)) return -1;
    p = c;
    pIn = cIn;
  }
  return m;
}

// Camera-space stage along the depth (view dots {x, depth, y}).
template <bool KeepNearer>
int32_t clipDepth(float* view, const int32_t* in, int32_t* out, float plane, int32_t n, int32_t* dotCount) {
  // A dot exactly on the plane counts as inside for both directions.
  auto inside = [&](int32_t i) { return KeepNearer ? view[3 * i + 1] <= plane : view[3 * i + 1] >= plane; };
  auto makeDot = [&](int32_t p, int32_t c) -> int32_t {
    const int32_t made = *dotCount;
    // The comma reports the error and then yields -1, which walkEdges passes up as its own result.
    if (made >= viewDotCapacity()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, made), -1;
    const float* P = &view[3 * p];
    const float* C = &view[3 * c];
    const Crossing1D x = crossing(P[1], C[1], plane);
    float* d = &view[3 * made];
    d[0] = x.at(P[0], C[0]);
    // Set to the plane exactly rather than interpolated, so rounding cannot leave the new dot on
    // the wrong side.
    d[1] = plane;
    d[2] = x.at(P[2], C[2]);
    *dotCount = made + 1;
    return made;
  };
  return walkEdges(in, out, n, inside, makeDot);
}

// Screen stage along x (Axis 0) or y (Axis 1), keeping the side at or above the limit or at or below.
template <int Axis, bool KeepAbove>
int32_t clipScreen(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n) {
  auto coord = [&](int32_t i) { return Axis == 0 ? dots[i].x : dots[i].y; };
  auto inside = [&](int32_t i) { return KeepAbove ? coord(i) >= limit : coord(i) <= limit; };
  auto makeDot = [&](int32_t p, int32_t c) -> int32_t {
    // The shared dot count doubles as the next free index, so later stages append behind the dots
    // of earlier ones.
    const int32_t made = gShapeDotCount;
    if (made >= gCurDotsCapacity) return qv_ErrorInt(qv_MaxViewPortDotNbrOverflow, made), -1;
    const qv_ProjectedDot& P = dots[p];
    const qv_ProjectedDot& C = dots[c];
    const Crossing1D x = crossing(coord(p), coord(c), limit);
    qv_ProjectedDot& d = dots[made];
    if (Axis == 0) {
      d.x = limit;
      d.y = x.at(P.y, C.y);
    } else {
      d.x = x.at(P.x, C.x);
      d.y = limit;
    }
    // The reciprocal of depth varies linearly across the screen, as depth itself does not, so the
    // fraction found for x or y applies to it too.
    d.invDepth = x.at(P.invDepth, C.invDepth);
    gShapeDotCount = made + 1;
    return made;
  };
  return walkEdges(in, out, n, inside, makeDot);
}

// The outcode of a projected dot's screen position.
uint8_t screenCode(const qv_ProjectedDot& d) {
  const float width = static_cast<float>(gPipelineState.width);
  const float height = static_cast<float>(gPipelineState.height);
  // A dot at x = width gets the right-hand bit although the right stage keeps it, so such a
  // polygon goes through that stage without losing the dot.
  uint8_t code = d.x < 0.0f ? kClipLeft : (d.x >= width ? kClipRight : 0);
  code |= d.y < 0.0f ? kClipTop : (d.y >= height ? kClipBottom : 0);
  return code;
}

// Camera stages, the projection of their new dots and the outcodes over the new list.
bool clipNearFar(uint8_t orCode, int32_t firstNew, int32_t* b, int32_t* n, uint8_t* orOut, uint8_t* andOut) {
  QV_TRACE("ReCalcPoly");
  const qv_PipelineState& p = gPipelineState;
  int32_t dotCount = firstNew;
  // Each stage reads list b and writes the other one; b is flipped afterwards so that it names the
  // current list.
  if (orCode & kClipNear) {
    *n = ClipPolyNearPlane(gViewRotDotsBuff, gVertexClipBuff[*b], gVertexClipBuff[*b ^ 1], p.hither, *n, &dotCount);
    if (*n < 0) return false;
    *b ^= 1;
    QV_REQUIRE_INT(*n <= qv_AppPrefs.maxPolyDots, qv_MaxPolyDotNbrOverflow, *n, false);
  }
  if (orCode & kClipFar) {
    *n = ClipPolyFarPlane(gViewRotDotsBuff, gVertexClipBuff[*b], gVertexClipBuff[*b ^ 1], p.yon, *n, &dotCount);
    if (*n < 0) return false;
    *b ^= 1;
    QV_REQUIRE_INT(*n <= qv_AppPrefs.maxPolyDots, qv_MaxPolyDotNbrOverflow, *n, false);
  }
  QV_REQUIRE_INT(dotCount < qv_AppPrefs.maxShapeDots, qv_MaxShapeDotNbrOverflow, dotCount, false);
  const int32_t added = dotCount - firstNew;
  qv_Statistics.projectedDots += added;
  QV_REQUIRE_INT(qv_Statistics.projectedDots + added < qv_AppPrefs.maxProjDots, qv_MaxViewPortDotNbrOverflow,
                 qv_Statistics.projectedDots, false);
  QV_REQUIRE_INT(dotCount <= gCurDotsCapacity, qv_MaxViewPortDotNbrOverflow, qv_Statistics.projectedDots, false);
  // Scales the reciprocal depth by the far distance: a dot at yon gets 1 / 65530, one at half that
  // depth twice as much.
  const float k = p.yon / 65530.0f;
  const float xFactor = p.xScale * p.depthScale;
  const float yFactor = p.yScale * p.depthScale;
  const float cx = static_cast<float>(p.centerX);
  const float cy = static_cast<float>(p.centerY);
  for (int32_t i = firstNew; i < dotCount; ++i) {
    const float* v = &gViewRotDotsBuff[3 * i];
    // New dots lie exactly on the near or far plane, so the divisor is hither or yon.
    const float ooz = k / v[1];
    // View dots are stored as x, depth, y, hence index 2 for the vertical; it is subtracted
    // because screen y grows downwards.
    gCurDots[i] = qv_ProjectedDot{cx + v[0] * ooz * xFactor, cy - v[2] * ooz * yFactor, v[1], ooz};
  }
  QV_CALL(DoDotsDepthMode_LL(gCurDots, gCurDots, firstNew, dotCount), false);
  // Must be raised before the screen stages run, or they would overwrite the dots just projected.
  gShapeDotCount = dotCount;
  // An empty list leaves this starting value in place, but ClipPoly then stops on the count.
  uint8_t orCodes = 0, andCodes = 0x3C;
  const int32_t* list = gVertexClipBuff[*b];
  for (int32_t i = 0; i < *n; ++i) {
    // Dots made here have no entry in the flag table, so their codes come from their projected
    // positions. Dots cut away no longer contribute.
    const uint8_t code = list[i] < firstNew ? gDotIDToClipFlagsTab[list[i]] : screenCode(gCurDots[list[i]]);
    orCodes |= code;
    andCodes &= code;
  }
  *orOut = orCodes;
  *andOut = andCodes;
  return true;
}

}  // namespace

// Keeps depths at or beyond nearDistance and returns the new length, or -1 after an error. The
// lists in and out must be distinct, since one dot read can produce two written.
int32_t ClipPolyNearPlane(float* viewDots, const int32_t* in, int32_t* out, float nearDistance, int32_t n,
                          int32_t* dotCount) {
  return clipDepth<false>(viewDots, in, out, nearDistance, n, dotCount);
}
int32_t ClipPolyFarPlane(float* viewDots, const int32_t* in, int32_t* out, float yon, int32_t n, int32_t* dotCount) {
  return clipDepth<true>(viewDots, in, out, yon, n, dotCount);
}
int32_t ClipPolyLeftEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n) {
  return clipScreen<0, true>(dots, in, out, limit, n);
}
// The bottom edge keeps y at or below the limit, because y grows downwards.
int32_t ClipPolyBottomEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n) {
  return clipScreen<1, false>(dots, in, out, limit, n);
}
int32_t ClipPolyRightEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n) {
  return clipScreen<0, false>(dots, in, out, limit, n);
}
int32_t ClipPolyTopEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n) {
  return clipScreen<1, true>(dots, in, out, limit, n);
}

// False covers both an error and a polygon with nothing to draw. On success the indices point
// either into the primitive or into the shared clip buffer, where the next clipped polygon
// overwrites them.
bool ClipPoly(const qv_Prim* prim, const int32_t** indices, int16_t* count) {
  QV_TRACE("ClipPoly");
  const int32_t n0 = prim[1] & 0x3FFF;
  QV_REQUIRE_INT(n0 <= qv_AppPrefs.maxPolyDots, qv_MaxPolyDotNbrOverflow, n0, false);
  // The low byte of the first word is the offset of the index list, in words from the start of the
  // primitive.
  const int32_t* own = prim + (prim[0] & 0xFF);
  uint8_t orCode = 0, andCode = 0x3F;
  for (int32_t i = 0; i < n0; ++i) {
    // An index outside the shape's dots leaves the polygon out.
    if (own[i] < 0 || own[i] >= gShapeDotCount) return false;
    const uint8_t code = gDotIDToClipFlagsTab[own[i]];
    orCode |= code;
    andCode &= code;
  }
  // No dot is outside anything, so the primitive's own list is returned without a copy; an empty
  // polygon succeeds with a count of 0.
  if (orCode == 0 || n0 == 0) {
    *indices = own;
    *count = static_cast<int16_t>(n0);
    return true;
  }
  // All dots lie beyond the same depth plane. A shared screen bit is not tested until the camera
  // stages have replaced the dots they cut away.
  if (andCode & (kClipNear | kClipFar)) return false;

  // From here every exit puts the shape's dot count back.
  struct Restore {
    // After the return, the new dots sit at indices at or above the restored count, so they last
    // only until something else appends there.
    int32_t saved = gShapeDotCount;
    ~Restore() { gShapeDotCount = saved; }
  } restore;
  int32_t n = n0;
  int32_t b = 0;
  for (int32_t i = 0; i < n; ++i) gVertexClipBuff[0][i] = own[i];
  if (orCode & (kClipNear | kClipFar)) {
    if (!clipNearFar(orCode, restore.saved, &b, &n, &orCode, &andCode)) return false;
  }
  // Fewer than three dots enclose no area, and a shared screen bit puts the whole polygon past one
  // edge.
  if (n < 3 || (andCode & kScreenBits)) return false;

  const int32_t beforeScreen = gShapeDotCount;
  const float width = static_cast<float>(gPipelineState.width);
  const float height = static_cast<float>(gPipelineState.height);
  struct Stage {
    uint8_t bit;
    int32_t (*clip)(qv_ProjectedDot*, const int32_t*, int32_t*, float, int32_t);
    float limit;
  };
  const Stage stages[4] = {{kClipLeft, ClipPolyLeftEdge, 0.0f},
                           {kClipBottom, ClipPolyBottomEdge, height},
                           {kClipRight, ClipPolyRightEdge, width},
                           {kClipTop, ClipPolyTopEdge, 0.0f}};
  for (const Stage& stage : stages) {
    // The codes need no update between stages: a new dot lies between two existing ones, so it
    // cannot cross an edge that none of them crossed.
    if ((orCode & stage.bit) == 0) continue;
    n = stage.clip(gCurDots, gVertexClipBuff[b], gVertexClipBuff[b ^ 1], stage.limit, n);
    if (n < 0) return false;
    b ^= 1;
    if (n < 3) return false;
  }
  const int32_t screenDots = gShapeDotCount - beforeScreen;
  QV_REQUIRE_INT(qv_Statistics.projectedDots - screenDots < qv_AppPrefs.maxProjDots, qv_MaxViewPortDotNbrOverflow,
                 qv_Statistics.projectedDots, false);
  // The count is handed back in 16 bits, so a longer list is refused rather than truncated.
  QV_REQUIRE_INT(n <= 0x7FFF, qv_MaxPolyDotNbrOverflow, n, false);
  *indices = gVertexClipBuff[b];
  *count = static_cast<int16_t>(n);
  return true;
}
