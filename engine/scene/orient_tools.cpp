// Orientation of a shape's polygons: duplicates, seeds, spreading windings over shared edges, and
// the restart of long polygons' lists.
#include "engine/scene/orient_tools.h"

#include <cmath>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"

namespace {

constexpr float kPlaneSide = 3.0f;  // a vertex this far from a seed's plane is in front or behind

// Progress of one polygon. reached means its winding is settled, spread that its edges have been
// followed, and done that it takes no further part. conflict marks a polygon met at an edge with
// several candidates and is cleared after each group. removed marks it for cutting at the end.
struct PolyFlags {
  uint8_t reached = 0;
  uint8_t spread = 0;
  uint8_t done = 0;
  uint8_t conflict = 0;
  uint8_t removed = 0;
};

bool contains(const qv_Prim* list, int32_t n, int32_t dot) {
  for (int32_t k = 0; k < n; ++k) {
    if (list[k] == dot) return true;
  }
  return false;
}

// Both directions are tested, because 1 2 3 lies wholly within 1 2 3 4 without being equal to it.
// Order is ignored, so two faces with opposite windings also count as the same.
bool sameVertexSet(const qv_Prim* a, int32_t na, const qv_Prim* b, int32_t nb) {
  for (int32_t k = 0; k < na; ++k) {
    if (!contains(b, nb, a[k])) return false;
  }
  for (int32_t k = 0; k < nb; ++k) {
    if (!contains(a, na, b[k])) return false;
  }
  return true;
}

// Reverses primitive i's list; a triangle's per-vertex texture coordinates go with their vertices.
void reversePrim(const qv_PolyJumpEntry& entry, int32_t n) {
  qv_ReverseVertexList(entry.vertexList, n);
  if (entry.prim[0] == qv_TexTri && n == 3) {
    std::swap(entry.prim[3], entry.prim[5]);
    std::swap(entry.prim[6], entry.prim[8]);
  }
}

// Works on the shape's stream in place. lists_ and sizes_ come from gPolyJumpTab, which has to be
// built for this stream beforehand. Reversing keeps them valid, but cutting moves the data, so
// removeMarked has to come last.
class Orienter {
 public:
  Orienter(qv_Shape* shape, int32_t count) : shape_(shape), count_(count), flags_(static_cast<size_t>(count)) {
    for (int32_t i = 0; i < count; ++i) {
      lists_.push_back(gPolyJumpTab[i].vertexList);
      sizes_.push_back(primListLength(gPolyJumpTab[i].vertexList));
      // Sprites and lines are no faces: they take no part.
      if (sizes_.back() < 3) flags_[static_cast<size_t>(i)].done = 1;
    }
  }

  void removeDuplicates() {
    for (int32_t i = 0; i < count_; ++i) {
      if (flag(i).done != 0 || flag(i).removed != 0) continue;
      for (int32_t j = i + 1; j < count_; ++j) {
        if (flag(j).done != 0 || flag(j).removed != 0) continue;
        // The polygon with the lowest index survives. This has to happen before the spreading: a
        // duplicate shares each edge of its double, so those edges would have two candidates and
        // lead to conflicts.
        if (sameVertexSet(lists_[i], sizes_[i], lists_[j], sizes_[j])) flag(j).removed = 1;
      }
    }
  }

  // One connected group after another, until no seed is left.
  void orientGroups() {
    // Each round marks at least its seed as done, so the loop ends. Polygons that no seed reaches
    // keep the winding they had.
    while (true) {
      const int32_t seed = findSeed();
      if (seed < 0) return;
      flag(seed).reached = 1;
      spread();
      for (PolyFlags& f : flags_) {
        // Judged only when the whole group has been spread, since a polygon in conflict at one
        // edge may still be reached over another.
        if (f.conflict != 0 && f.reached == 0) f.removed = 1;
        f.conflict = 0;
        if (f.reached != 0) f.done = 1;
      }
    }
  }

  // Removes the removed primitives from the stream, last to first, whatever their type.
  int32_t removeMarked() {
    int32_t removed = 0;
    // Cutting moves only what lies behind the cut, so going backwards keeps the jump table entries
    // still to be used correct.
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (flag(i).removed == 0) continue;
      CutPrimFromStream(gPolyJumpTab[i].prim);
      ++removed;
    }
    return removed;
  }

 private:
  PolyFlags& flag(int32_t i) { return flags_[static_cast<size_t>(i)]; }
  bool free(int32_t i) { return flag(i).done == 0 && flag(i).removed == 0; }

  const float* dot(int32_t index) const { return &shape_->dots[index].x; }

  // A seed has the vertices of all other free polygons on one side of its plane. If they lie in
  // front, the seed is reversed so that they end up behind it. Finished groups are not free and no
  // longer influence the test.
  int32_t findSeed() {
    for (int32_t s = 0; s < count_; ++s) {
      if (!free(s)) continue;
      qv_Plane plane;
      qv_PlaneFromPoints(&plane, dot(lists_[s][0]), dot(lists_[s][1]), dot(lists_[s][2]));
      bool front = false;
      bool behind = false;
      for (int32_t j = 0; j < count_; ++j) {
        if (j == s || !free(j)) continue;
        for (int32_t k = 0; k < sizes_[j]; ++k) {
          const float* p = dot(lists_[j][k]);
          const float side = plane.nx * p[0] + plane.ny * p[1] + plane.nz * p[2] + plane.d;
          if (side < -kPlaneSide) behind = true;
          if (side > kPlaneSide) front = true;
        }
      }
      // This also skips a polygon that is the only free one left, as it has nothing to be compared
      // with.
      if (front == behind) continue;  // both sides, or everything on the plane
      if (front) reversePrim(gPolyJumpTab[s], sizes_[s]);
      return s;
    }
    return -1;
  }

  void spread() {
    bool more = true;
    // Passes repeat because a polygon may reach one with a lower index, which the current pass has
    // already gone by.
    while (more) {
      more = false;
      for (int32_t i = 0; i < count_; ++i) {
        if (flag(i).reached == 0 || flag(i).spread != 0) continue;
        more = true;
        spreadFrom(i);
        flag(i).spread = 1;
      }
    }
  }

  // Follows each edge of polygon i to the polygons not yet reached. Neighbours that agree run
  // along a shared edge in opposite directions, so a neighbour that holds it as (a, b) too is
  // reversed. From 1 2 3, the neighbour 2 3 4 has the edge (2, 3) in the same direction and
  // becomes 4 3 2.
  void spreadFrom(int32_t i) {
    const int32_t n = sizes_[i];
    for (int32_t k = 0; k < n; ++k) {
      const int32_t a = lists_[i][k];
      const int32_t b = lists_[i][(k + 1) % n];
      int32_t neighbour = -1;
      int32_t holders = 0;
      int32_t direction = 0;
      for (int32_t j = 0; j < count_; ++j) {
        if (j == i) continue;
        const PolyFlags& f = flag(j);
        if (f.removed != 0 || f.done != 0 || f.reached != 0 || f.spread != 0) continue;
        int32_t position = 0;
        const int32_t found = qv_FindPrimEdge(lists_[j], a, b, &position);
        if (found == 0) continue;
        ++holders;
        neighbour = j;
        direction = found;
      }
      if (holders == 1) {
        if (direction == 1) reversePrim(gPolyJumpTab[neighbour], sizes_[neighbour]);
        flag(neighbour).reached = 1;
      } else if (holders > 1) {
        for (int32_t j = 0; j < count_; ++j) {
          if (j == i) continue;
          PolyFlags& f = flag(j);
          if (f.removed != 0 || f.done != 0 || f.reached != 0) continue;
          int32_t position = 0;
          if (qv_FindPrimEdge(lists_[j], a, b, &position) != 0) f.conflict = 1;
        }
      }
    }
  }

  qv_Shape* shape_;
  int32_t count_;
  std::vector<PolyFlags> flags_;
  std::vector<qv_Prim*> lists_;
  std::vector<int32_t> sizes_;
};

bool startedWithArrays(qv_Shape* shape) {
  QV_REQUIRE_STARTED(false);
  return ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims);
}

}  // namespace

// The list 1 2 3 4 5 becomes 3 2 1 5 4, the same loop run backwards. The first three vertices
// remain the first three, so a plane taken from them is that of the same corner, facing the other
// way.
void qv_ReverseVertexList(qv_Prim* list, int32_t count) {
  QV_REQUIRE_PTRS(, list);
  if (count < 2) return;
  std::vector<qv_Prim> old(list, list + count);
  // The first corner reversed, then the rest of the loop the other way round.
  const int32_t head = count < 3 ? count : 3;
  int32_t out = 0;
  for (int32_t k = head - 1; k >= 0; --k) list[out++] = old[static_cast<size_t>(k)];
  for (int32_t k = count - 1; k >= 3; --k) list[out++] = old[static_cast<size_t>(k)];
}

void qv_OrientShapePolys(qv_Shape* shape) {
  QV_TRACE("qv_OrientShapePolys");
  if (!startedWithArrays(shape)) return;
  // A shape without dots or primitives is no error: there is nothing to orient.
  if (shape->dots[0].x == kDotEndMarkerX || shape->prims[0] == kPrimStreamEnd) return;
  QV_CALL(qv_CheckAllPointers(false), );
  int32_t count = 0;
  QV_CALL(count = qv_BuildPolyJumpTab(shape->prims), );
  Orienter orienter(shape, count);
  orienter.removeDuplicates();
  orienter.orientGroups();
  const int32_t removed = orienter.removeMarked();
  // The steps above return no status, so an error they raised is picked up here, before primCount
  // changes.
  QV_RETURN_IF_ERROR();
  shape->primCount = count - removed;
  QV_CALL(qv_RestartShapePolys(shape), );
  shape->flags |= kShapeChanged;
  qv_CheckAllPointers(false);
}

void qv_RestartShapePolys(qv_Shape* shape) {
  QV_TRACE("qv_RestartShapePolys");
  if (!startedWithArrays(shape)) return;
  const int32_t limit = qv_AppPrefs.maxPolyDots;
  qv_Prim* p = shape->prims;
  std::vector<qv_Prim> copy;
  while (*p != kPrimStreamEnd) {
    qv_Prim* list = p + primHeaderLength(p[0]);
    const int32_t n = primListLength(list);
    // p moves on before the tests below, so each continue goes to the next primitive.
    p = list + n + 1;
    if (n < 5) continue;
    QV_REQUIRE_INT(n <= limit, qv_MaxPolyDotNbrOverflow, n, );
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
      const float* d = &shape->dots[list[k]].x;
      for (int axis = 0; axis < 3; ++axis) {
        if (k == 0 || d[axis] < low[axis]) low[axis] = d[axis];
        if (k == 0 || d[axis] > high[axis]) high[axis] = d[axis];
      }
    }
    // Extents are cut to whole units, so a polygon less than one unit wide on all axes has extent
    // 0 and is left alone. On a tie the later axis wins: 10, 10 and 4 choose y.
    const int32_t ex = static_cast<int32_t>(high[0] - low[0]);
    const int32_t ey = static_cast<int32_t>(high[1] - low[1]);
    const int32_t ez = static_cast<int32_t>(high[2] - low[2]);
    const int axis = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
    const int32_t extent = axis == 0 ? ex : (axis == 1 ? ey : ez);
    if (extent == 0) continue;
    auto coord = [&](int32_t position) { return (&shape->dots[list[position % n]].x)[axis]; };
    int32_t start = 0;
    for (int32_t k = 1; k < n; ++k) {
      if (coord(k) < coord(start)) start = k;
    }
    int32_t found = -1;
    // For the coordinates 8 0 0 0 8 the smallest is first met at position 1. Position 1 equals
    // position 3, but position 2 differs from position 4, so found is 2 and the list restarts at
    // old position 1, giving 1 2 3 4 0.
    for (int32_t step = 0; step < n && found < 0; ++step) {
      const int32_t position = (start + step) % n;
      if (coord(position) != coord(position + 2)) found = position;
    }
    if (found < 0) continue;
    const int32_t first = (found + n - 1) % n;
    copy.assign(list, list + n);
    // A pure rotation, so the winding stays. It reads from the copy because writing in place would
    // overwrite vertices still needed.
    for (int32_t k = 0; k < n; ++k) list[k] = copy[static_cast<size_t>((first + k) % n)];
  }
  shape->flags |= kShapeChanged;
}
