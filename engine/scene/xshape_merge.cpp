// Polygon merging of editable shapes: the dot-to-polygon lists, the partner search, the merged vertex
// list with its spikes removed and its first vertices chosen.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/prefs.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/texture_gradient.h"
#include "engine/scene/xshape.h"

namespace {

// The dot-to-polygon lists: a head per dot (used at group dots), pairs (polygon, next pair).
struct DotPolyPair {
  // Index of the polygon in the shape's polygon array.
  int32_t poly;
  // Index of the following pair in the same group, or -1 at the end of the list.
  int32_t next;
};
qv_ResizeableMem gDotPolyHeads{nullptr, 0, 0, 1, 4};
qv_ResizeableMem gDotPolyPairs{nullptr, 0, 0, 1, sizeof(DotPolyPair)};
qv_ResizeableMem gDotGroups{nullptr, 0, 0, 1, 4};
// Also the index that the next new pair will get.
int32_t gDotPolyPairCount = 0;
// The number of dots covered by the last build, which bounds the query functions below.
int32_t gDotPolyDotCount = 0;

int32_t* heads() { return static_cast<int32_t*>(gDotPolyHeads.buffer); }
int32_t* groups() { return static_cast<int32_t*>(gDotGroups.buffer); }
DotPolyPair* pairs() { return static_cast<DotPolyPair*>(gDotPolyPairs.buffer); }

// The polygon's count against its list (1266 when they differ).
bool countMatches(const qv_XPoly& poly) {
  // The merge code uses vertexCount as the modulus for walking round a list, so a count that
  // differs from the list would read the wrong vertices.
  if (poly.vertices == nullptr || primListLength(poly.vertices) != poly.vertexCount) {
    return qv_ErrorInt(qv_XPolyVerticesDiscrepancy, poly.vertexCount);
  }
  return true;
}

bool takesPart(const qv_XPoly& poly) { return poly.deleted == 0 && poly.live != 0 && poly.mergeable != 0; }

// Each dot's group: the first dot within the tolerance (exactly equal coordinates for 0).
bool buildGroups(const qv_Dot* dots, int32_t count, float tolerance) {
  QV_CALL(gDotGroups.resizeCount(count + 1, 1.3), false);
  int32_t* g = groups();
  // Both branches leave the result in gDotGroups, so the callers need not know which one ran.
  if (tolerance <= 0.0f) {
    QV_CALL(qv_BuildDotTwinTab(dots, count, true, false, nullptr, 0, nullptr), false);
    std::memcpy(g, qv_DotTwins(), sizeof(int32_t) * static_cast<size_t>(count));
    return true;
  }
  const float t2 = tolerance * tolerance;
  for (int32_t i = 0; i < count; ++i) {
    g[i] = i;
    for (int32_t j = 0; j < i; ++j) {
      // Only the first dot of a group is compared, so every group number names a dot that is its
      // own group. With tolerance 1 and x values 0, 0.8 and 1.6, dot 1 joins group 0, but dot 2 is
      // too far from dot 0 and starts group 2.
      if (g[j] != j) continue;
      const float dx = dots[i].x - dots[j].x;
      const float dy = dots[i].y - dots[j].y;
      const float dz = dots[i].z - dots[j].z;
      if (dx * dx + dy * dy + dz * dz <= t2) {
        g[i] = j;
        break;
      }
    }
  }
  return true;
}

// Puts the polygon at the front of the group's list, so a list runs from the last added polygon to
// the first: adding 3 and then 7 gives 7, 3.
bool addPair(int32_t group, int32_t poly) {
  QV_CALL(gDotPolyPairs.resizeCount(gDotPolyPairCount + 1, 1.3), false);
  // The reference is taken after the resize, which may move the buffer.
  DotPolyPair& p = pairs()[gDotPolyPairCount];
  p.poly = poly;
  p.next = heads()[group];
  heads()[group] = gDotPolyPairCount++;
  return true;
}

// Whether polygon `poly` is already on the group's list.
bool listed(int32_t group, int32_t poly) {
  for (int32_t p = heads()[group]; p != -1; p = pairs()[p].next) {
    if (pairs()[p].poly == poly) return true;
  }
  return false;
}

// Gives twice the signed area of the triangle projected on axes a and b. The points (0,0), (2,0),
// (0,2) give 2 * 2 - 0 * 0 = 4, and swapping the last two gives -4. Indexing from &x relies on x,
// y and z lying next to each other in qv_Dot.
float signedArea(const qv_Dot* dots, int32_t i0, int32_t i1, int32_t i2, int16_t a, int16_t b) {
  const float* p0 = &dots[i0].x;
  const float* p1 = &dots[i1].x;
  const float* p2 = &dots[i2].x;
  return (p1[a] - p0[a]) * (p2[b] - p0[b]) - (p1[b] - p0[b]) * (p2[a] - p0[a]);
}

// Turns the list so that position start comes first, keeping the cyclic order and so the winding:
// 5 6 7 8 with start 2 becomes 7 8 5 6. The end marker at list[count] is not touched.
void rotateList(qv_Prim* list, int32_t count, int32_t start) {
  if (start <= 0 || start >= count) return;
  std::vector<qv_Prim> copy(list, list + count);
  for (int32_t k = 0; k < count; ++k) list[k] = copy[static_cast<size_t>((start + k) % count)];
}

}  // namespace

// ---- dot-to-polygon lists ----

void qv_MakeDotToPolyList(qv_XShape* shape, float tolerance) {
  // Files each mergeable polygon once under every dot group it touches. The result is a snapshot:
  // polygons appended afterwards are missing from it, and polygons deleted afterwards are still on
  // it, so a reader has to check their state.
  QV_TRACE("qv_MakeDotToPolyList");
  QV_REQUIRE_PTRS(, shape, shape->dots);
  const int32_t dotCount = shape->dotCount;
  QV_CALL(buildGroups(shape->dots, dotCount, tolerance), );
  QV_CALL(gDotPolyHeads.resizeCount(dotCount + 1, 1.3), );
  for (int32_t i = 0; i <= dotCount; ++i) heads()[i] = -1;
  gDotPolyPairCount = 0;
  gDotPolyDotCount = dotCount;
  qv_XPoly* polys = qv_XPolys(shape);
  for (int32_t i = 0; i < shape->polyCount; ++i) {
    const qv_XPoly& poly = polys[i];
    if (poly.deleted != 0 || poly.mergeable == 0 || poly.vertices == nullptr) continue;
    for (const qv_Prim* v = poly.vertices; *v != kPrimListEnd; ++v) {
      QV_REQUIRE_INT(*v >= 0 && *v < dotCount, qv_illegalPrimVertexIndex, *v, );
      const int32_t group = groups()[*v];
      // A polygon can touch one group through several vertices, and a second entry would make the
      // partner search test it again.
      if (!listed(group, i)) QV_CALL(addPair(group, i), );
    }
  }
}

// An unknown dot gives -1, which qv_DotToPolyHead answers with -1 in turn, so chained queries
// simply find an empty list.
int32_t qv_DotGroup(int32_t dot) {
  return dot >= 0 && dot < gDotPolyDotCount ? groups()[dot] : -1;
}
int32_t qv_DotToPolyHead(int32_t group) {
  // The null test matters before the first build, when the dot count is 0 and group 0 still passes
  // the range test.
  return group >= 0 && group <= gDotPolyDotCount && heads() != nullptr ? heads()[group] : -1;
}
int32_t qv_DotToPolyNext(int32_t pair) { return pair >= 0 && pair < gDotPolyPairCount ? pairs()[pair].next : -1; }
int32_t qv_DotToPolyPoly(int32_t pair) { return pair >= 0 && pair < gDotPolyPairCount ? pairs()[pair].poly : -1; }

void qv_ReleaseDotToPolyList() {
  gDotPolyHeads.release();
  gDotPolyHeads.init(4, true);
  gDotPolyPairs.release();
  gDotPolyPairs.init(sizeof(DotPolyPair), true);
  gDotGroups.release();
  gDotGroups.init(4, true);
  // With both counts at zero, the group and pair queries answer -1 until the next build.
  gDotPolyPairCount = 0;
  gDotPolyDotCount = 0;
}

// ---- merged lists ----

void qv_RemoveVertexAt(qv_Prim* list, int32_t position) {
  QV_REQUIRE_PTRS(, list);
  qv_Prim* p = list + position;
  while (*p != kPrimListEnd) {
    p[0] = p[1];
    ++p;
  }
}

// Removes places where the outline goes out to a vertex and straight back, such as 2 3 2, and
// returns the new count. The list 1 2 3 2 4 matches at p = 1, loses positions 3 and 2, and becomes
// 1 2 4. The search starts over after each removal, since closing one spike can expose another. A
// list of four with a spike comes out with two vertices.
int32_t qv_RemoveXPolySpikes(qv_Prim* list, int32_t count) {
  QV_REQUIRE_PTRS(count, list);
  while (count > 3) {
    int32_t p = 0;
    while (p < count && list[p] != list[(p + 2) % count]) ++p;
    if (p == count) break;
    // The higher position first, so that the lower one still names the same vertex.
    int32_t first = (p + 1) % count;
    int32_t second = (p + 2) % count;
    if (first < second) std::swap(first, second);
    qv_RemoveVertexAt(list, first);
    qv_RemoveVertexAt(list, second);
    count -= 2;
  }
  return count;
}

// Rotates the list to begin at the corner with the largest signed area in the plane's best
// projection, so that the first three vertices are neither in line nor at a reflex corner when a
// better choice exists. For (0,0), (1,0), (2,0), (2,2), (0,2), unflipped, the areas are 0, 2, 4,
// 4, 2, and the list then starts at (2,0).
void qv_ChooseXPolyFirstVertices(const qv_Dot* dots, qv_Prim* list, int32_t count, const qv_PolyPlane* plane) {
  QV_TRACE("qv_ChooseXPolyFirstVertices");
  QV_REQUIRE_PTRS(, dots, list, plane);
  QV_REQUIRE_INT(count >= 3, qv_notEnoughVertices, count, );
  QV_REQUIRE_INT(count <= qv_AppPrefs.maxPolyDots, qv_MaxPolyDotNbrOverflow, count, );
  int16_t a = 0;
  int16_t b = 0;
  uint8_t flipped = 0;
  qv_GetBest2DProjIndices(plane, &a, &b, &flipped);
  // The projection may mirror the polygon, and the sign undoes that so a properly wound corner
  // counts as positive.
  const float sign = flipped != 0 ? -1.0f : 1.0f;
  int32_t best = -1;
  float bestArea = 0.0f;
  for (int32_t k = 0; k < count; ++k) {
    const float area =
        sign * signedArea(dots, list[k], list[(k + 1) % count], list[(k + 2) % count], a, b);
    // The strict comparison keeps the earliest of equal corners.
    if (best == -1 || area > bestArea) {
      best = k;
      bestArea = area;
    }
  }
  // Every corner turns the wrong way, so the order is left alone and the problem is reported as
  // recoverable.
  if (bestArea < 0.0f) {
    qv_ErrorRecoverable(qv_CouldntFind3FirstVerticesWarning);
    return;
  }
  rotateList(list, count, best);
}

// Joins the two outlines across the shared edge, which starts at position a in i and at b in j.
// The output is j from the edge's end round to just before its start, followed by i likewise. With
// i = 0 1 2 3, j = 1 0 4 5 and a = b = 0, the result is 0 4 5 1 2 3. The buffer must hold ni + nj
// entries, both end markers included.
int32_t MergeTwoPolys_LL(const qv_Dot* dots, const qv_XPoly* polys, int32_t i, int32_t j, qv_Prim* out, int32_t a,
                         int32_t b) {
  QV_TRACE("MergeTwoPolys_LL");
  QV_REQUIRE_PTRS(0, dots, polys, out);
  const qv_XPoly& pi = polys[i];
  const qv_XPoly& pj = polys[j];
  if (!countMatches(pi) || !countMatches(pj)) return 0;
  const int32_t ni = pi.vertexCount;
  const int32_t nj = pj.vertexCount;
  int32_t n = 0;
  for (int32_t k = 1; k < nj; ++k) out[n++] = pj.vertices[(b + k) % nj];
  for (int32_t k = 1; k < ni; ++k) out[n++] = pi.vertices[(a + k) % ni];
  out[n] = kPrimListEnd;
  out[n + 1] = kPrimStreamEnd;
  // Further shared edges show up as spikes. For i = 0 1 2 3 and j = 2 1 0 4 with a = 0 and b = 1,
  // the joined list is 0 4 2 1 2 3, and removing the spike 2 1 2 leaves 0 4 2 3.
  n = qv_RemoveXPolySpikes(out, n);
  // The plane of i serves here because the merged polygon's own plane is calculated later, in
  // mergePair.
  QV_CALL(qv_ChooseXPolyFirstVertices(dots, out, n, &pi.plane), 0);
  return n;
}

// Reports the first edge of listI that listJ holds in the opposite direction, the way neighbours
// of equal winding share an edge. The positions are written only on success.
bool qv_FindSharedReversedEdge(const qv_Prim* listI, const qv_Prim* listJ, int32_t* positionI, int32_t* positionJ) {
  QV_REQUIRE_PTRS(false, listI, listJ, positionI, positionJ);
  const int32_t n = primListLength(listI);
  for (int32_t k = 0; k < n; ++k) {
    int32_t position = 0;
    if (qv_FindPrimEdge(listJ, listI[k], listI[(k + 1) % n], &position) == 2) {
      *positionI = k;
      *positionJ = position;
      return true;
    }
  }
  return false;
}

// Extends i's texture mapping over j's remaining vertices and compares it with the coordinates
// stored there. One vertex off by more than the limit rejects the pair, since the merged polygon
// keeps i's mapping alone. The limit is expected already squared.
bool TestPolyUVMatch(const qv_Dot* dots, const qv_TexGrad* gradI, const qv_Prim* listJ, int32_t edgePositionJ,
                     float uvTolerance2) {
  QV_REQUIRE_PTRS(false, dots, gradI, listJ);
  const int32_t n = primListLength(listJ);
  for (int32_t k = 0; k < n; ++k) {
    // The shared edge's two vertices carry i's own coordinates already.
    if (k == edgePositionJ || k == (edgePositionJ + 1) % n) continue;
    const qv_Dot& d = dots[listJ[k]];
    const float p[3] = {d.x, d.y, d.z};
    float u = 0.0f;
    float v = 0.0f;
    qv_CalcVertexUV(gradI, p, &u, &v);
    const float du = u - d.u;
    const float dv = v - d.v;
    if (du * du + dv * dv > uvTolerance2) return false;
  }
  return true;
}

// ---- the merge passes ----

namespace {

// The first partner of polygon i: its number, or -1; with the edge positions.
int32_t findPartner(qv_XShape* shape, int32_t i, const qv_TexGrad& grad, int16_t maxAngle, float uvTolerance2,
                    bool sameGroup, int32_t* a, int32_t* b) {
  qv_XPoly* polys = qv_XPolys(shape);
  const qv_XPoly& pi = polys[i];
  for (const qv_Prim* v = pi.vertices; *v != kPrimListEnd; ++v) {
    for (int32_t pair = qv_DotToPolyHead(qv_DotGroup(*v)); pair != -1; pair = qv_DotToPolyNext(pair)) {
      const int32_t j = qv_DotToPolyPoly(pair);
      if (j == i) continue;
      const qv_XPoly& pj = polys[j];
      // This test must come before the vertices of pj are used: the lists date from the start of
      // the pass, and a polygon merged since then has a null list.
      if (!takesPart(pj) || pj.material != pi.material) continue;
      if (sameGroup && pj.group != pi.group) continue;
      if (!qv_FindSharedReversedEdge(pi.vertices, pj.vertices, a, b)) continue;
      const int32_t angle = qv_AngleBetweenPrimNormals(&pi.plane, &pj.plane);
      // The first candidate to pass all tests is taken, not the best one. The edge positions may
      // have been written for a rejected candidate, so they mean something only when a partner is
      // returned.
      if (angle > maxAngle || angle < -maxAngle) continue;
      if (!TestPolyUVMatch(shape->dots, &grad, pj.vertices, *b, uvTolerance2)) continue;
      return j;
    }
  }
  return -1;
}

// Appends the merge of i and j as a new polygon; marks both deleted.
bool mergePair(qv_XShape* shape, int32_t i, int32_t j, int32_t a, int32_t b) {
  const qv_XPoly* polys = qv_XPolys(shape);
  // Covers the joined list before its spikes are removed, together with the end markers.
  const int32_t room = polys[i].vertexCount + polys[j].vertexCount + 2;
  QV_REQUIRE_STR(shape->streamLimit == nullptr || shape->stream + room <= shape->streamLimit, qv_OutOfMemory,
                 "qv_XShape::stream", false);
  QV_CALL(shape->polys.resizeCount(shape->polyCount + 2, 1.3), false);
  // Fetched again because the resize may move the polygon array.
  qv_XPoly* all = qv_XPolys(shape);
  qv_Prim* list = shape->stream;
  const int32_t n = MergeTwoPolys_LL(shape->dots, all, i, j, list, a, b);
  QV_RETURN_IF_ERROR(false);
  qv_XPoly& merged = all[shape->polyCount];
  // Material, texture information and group come from i; the lines below replace what differs.
  merged = all[i];
  merged.vertices = list;
  merged.vertexCount = n;
  merged.live = 1;
  merged.mergeable = 1;
  merged.deleted = 0;
  QV_CALL(qv_CalcPolyNormal(shape->dots, list, &merged.plane), false);
  // The count goes up once the list and plane are complete, so an error before this leaves i and j
  // undeleted and the new record uncounted.
  ++shape->polyCount;
  shape->vertexTotal += n;
  // Moves just past the list's end marker, so the next list overwrites the stream end marker that
  // MergeTwoPolys_LL wrote.
  shape->stream = list + n + 1;
  for (int32_t k : {i, j}) {
    all[k].deleted = 1;
    all[k].live = 0;
    all[k].vertices = nullptr;
  }
  return true;
}

}  // namespace

void qv_MergeXShapePolys(qv_XShape* shape, int16_t maxAngle, float uvTolerance, uint8_t sameGroup) {
  QV_TRACE("qv_MergeXShapePolys");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, shape, shape->dots, shape->stream);
  QV_CALL(qv_CheckAllPointers(false), );
  const float uvTolerance2 = uvTolerance * uvTolerance;
  qv_ProgressBegin("Poly Merge: ");
  bool merged = true;
  // Passes repeat until one merges nothing. In a strip of four matching quads 0 to 3, the first
  // pass makes 4 from 0 and 1 and 5 from 2 and 3, the second makes 6 from 4 and 5, and the third
  // finds no partner.
  while (merged) {
    merged = false;
    qv_MakeDotToPolyList(shape, 0.0f);
    if (gErrorCode != 0) break;
    // Fixed for the pass, because polygons appended during it are not yet in the dot lists and
    // wait for the next rebuild.
    const int32_t count = shape->polyCount;
    for (int32_t i = 0; i < count; ++i) {
      qv_ProgressStep(count > 0 ? i * 100 / count : 100);
      const qv_XPoly& pi = qv_XPolys(shape)[i];
      if (!takesPart(pi)) continue;
      if (!countMatches(pi)) break;
      qv_TexGrad grad;
      qv_SaveTexGrad(shape->dots, &pi.info, &pi.plane, &grad);
      if (gErrorCode != 0) break;
      int32_t a = 0;
      int32_t b = 0;
      const int32_t j = findPartner(shape, i, grad, maxAngle, uvTolerance2, sameGroup != 0, &a, &b);
      if (gErrorCode != 0) break;
      if (j < 0) continue;
      // The reference pi must not be used after this call, which may move the polygon array.
      if (!mergePair(shape, i, j, a, b)) break;
      merged = true;
    }
    // Errors leave the loops by break rather than return, so that the progress display and the dot
    // lists are still closed down below.
    if (gErrorCode != 0) break;
    *shape->stream = kPrimStreamEnd;
  }
  if (gErrorCode == 0) {
    // A record with a null list follows the last polygon.
    if (shape->polys.resizeCount(shape->polyCount + 1, 1.3) != nullptr) {
      std::memset(&qv_XPolys(shape)[shape->polyCount], 0, sizeof(qv_XPoly));
    }
  }
  qv_ProgressEnd();
  qv_ReleaseDotToPolyList();
  QV_RETURN_IF_ERROR();
  qv_CheckAllPointers(false);
}
