// Dot and corner clean-up of editable and ordinary shapes: coincident dots merged, unused dots
// dropped, nearly straight corners removed.
#include <vector>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/data/material_table.h"
#include "engine/scene/xshape.h"

namespace {

// Renumbers every list of a live polygon through the remap (211 for one without a list).
bool renumberXPolys(qv_XShape* shape, const int32_t* remap) {
  qv_XPoly* polys = qv_XPolys(shape);
  for (int32_t i = 0; i < shape->polyCount; ++i) {
    qv_XPoly& poly = polys[i];
    // A deleted polygon is passed over before the null check, since its list may be null, as it is
    // after a polygon merge.
    if (poly.deleted != 0) continue;
    QV_REQUIRE(poly.vertices != nullptr, qv_MissingPrimsPtr, false);
    for (qv_Prim* v = poly.vertices; *v != kPrimListEnd; ++v) {
      // The range check precedes the lookup because the remap is indexed by old dot number.
      // Numbers are rewritten in place, so running the same remap twice over a list would renumber
      // it wrongly.
      QV_REQUIRE_INT(*v >= 0 && *v < shape->dotCount, qv_illegalPrimVertexIndex, *v, false);
      *v = remap[*v];
    }
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t ref = poly.info.texVertex[k];
      // Values outside the old dot range are left as they stand. A dot that the caller mapped to
      // -1 turns the entry into -1.
      if (ref >= 0 && ref < shape->dotCount) poly.info.texVertex[k] = remap[ref];
    }
  }
  return true;
}

}  // namespace

// Compacts the dot array in place and returns the new count. A dot close to an already kept one
// takes that one's number, and the others move down to the next free place. Comparison is with
// kept dots alone, so closeness does not chain: with tolerance 1 and matching texture coordinates,
// x values 0, 0.8 and 1.6 get the new numbers 0, 0 and 1. A null mask lets every dot take part.
int32_t MergeDots_LL(qv_Dot* dots, int32_t count, const uint8_t* mask, float tolerance, float uvTolerance,
                     int32_t* remap) {
  QV_TRACE("MergeDots_LL");
  QV_REQUIRE_PTRS(0, dots, remap);
  const float t2 = tolerance * tolerance;
  const float uv2 = uvTolerance * uvTolerance;
  std::vector<uint8_t> keptTakesPart;  // by new number
  keptTakesPart.reserve(static_cast<size_t>(count > 0 ? count : 0));
  qv_ProgressBegin("Merging Dots: ");
  int32_t kept = 0;
  for (int32_t old = 0; old < count; ++old) {
    qv_ProgressStep(old * 100 / count);
    const qv_Dot d = dots[old];
    const bool part = mask == nullptr || mask[old] != 0;
    int32_t match = -1;
    if (part) {
      for (int32_t k = 0; k < kept && match < 0; ++k) {
        // A dot masked out keeps its own place and is also no target for later dots to merge into.
        if (keptTakesPart[static_cast<size_t>(k)] == 0) continue;
        const qv_Dot& e = dots[k];
        const float dx = d.x - e.x;
        const float dy = d.y - e.y;
        const float dz = d.z - e.z;
        const float du = d.u - e.u;
        const float dv = d.v - e.v;
        // Both limits are squared to match the squared distances. The position limit is inclusive,
        // the texture limit strict.
        if (dx * dx + dy * dy + dz * dz <= t2 && du * du + dv * dv < uv2) match = k;
      }
    }
    if (match >= 0) {
      remap[old] = match;
      continue;
    }
    // The write cannot reach an unread dot, because kept is at most old.
    dots[kept] = d;
    keptTakesPart.push_back(part ? 1 : 0);
    remap[old] = kept++;
  }
  // The end marker goes one past the last kept dot, so the array needs room for count + 1 dots
  // even when nothing merges.
  dots[kept].x = kDotEndMarkerX;
  qv_ProgressEnd();
  return kept;
}

void qv_MergeXShapeDots(qv_XShape* shape, const uint8_t* mask, float tolerance, float uvTolerance) {
  QV_TRACE("qv_MergeXShapeDots");
  QV_REQUIRE_PTRS(, shape, shape->dots);
  QV_CALL(qv_CheckAllPointers(false), );
  // The extra entry keeps data() non-null for a shape without dots, which MergeDots_LL would
  // otherwise report as a null pointer.
  std::vector<int32_t> remap(static_cast<size_t>(shape->dotCount > 0 ? shape->dotCount : 0) + 1);
  const int32_t kept = MergeDots_LL(shape->dots, shape->dotCount, mask, tolerance, uvTolerance, remap.data());
  QV_RETURN_IF_ERROR();
  QV_CALL(renumberXPolys(shape, remap.data()), );
  // The count changes last because renumberXPolys checks the lists against the old dotCount.
  shape->dotCount = kept;
  qv_CheckAllPointers(false);
}

void qv_MergeNShapeDots(qv_Shape* shape, const uint8_t* mask, float tolerance, float uvTolerance) {
  QV_TRACE("qv_MergeNShapeDots");
  QV_REQUIRE_PTRS(, shape);
  QV_REQUIRE(shape->dots != nullptr, qv_MissingDotsPtr, );
  QV_REQUIRE(shape->prims != nullptr, qv_MissingPrimsPtr, );
  QV_CALL(qv_CheckAllPointers(false), );
  // The old count is read before the merge moves the end marker. The stream still holds old
  // numbers, so the checks below use this count.
  const int32_t oldCount = qv_CountDots_LL(shape->dots);
  std::vector<int32_t> remap(static_cast<size_t>(oldCount) + 1);
  const int32_t newCount = MergeDots_LL(shape->dots, oldCount, mask, tolerance, uvTolerance, remap.data());
  QV_RETURN_IF_ERROR();
  shape->dotCount = newCount;
  shape->flags |= kShapeChanged;

  const int32_t materialCount = qv_GetMaterialCount();
  int32_t primCount = 0;
  qv_Prim* p = shape->prims;
  while (*p != kPrimStreamEnd) {
    int32_t header = primHeaderLength(p[0]);
    if (p[0] == qv_TexPoly) {
      // A textured polygon's reference dots are renumbered with its list.
      const int32_t material = p[2] & kPrimMaterialMask;
      QV_REQUIRE_INT(material < materialCount, qv_MaterialOverflow, material, );
      QV_REQUIRE_INT(gMaterialTab[material].inUse != 0, qv_MaterialNotActive, material, );
      // The start of the walk decides whether slots 9 to 11 are renumbered: a material with a
      // texture starts at 9 and takes them in, while a texture of -1 starts at 12 and steps over
      // them.
      header = gMaterialTab[material].texture == -1 ? 12 : 9;
    }
    qv_Prim* v = p + header;
    for (; *v != kPrimListEnd; ++v) {
      QV_REQUIRE_INT(*v >= 0 && *v < oldCount, qv_illegalPrimVertexIndex, *v, );
      const int32_t renumbered = remap[*v];
      QV_REQUIRE_INT(renumbered < newCount, qv_illegalPrimVertexIndex, renumbered, );
      *v = renumbered;
    }
    p = v + 1;
    ++primCount;
  }
  QV_REQUIRE(shape->polyPlanes != nullptr, qv_MissingShapePolyNormals, );
  // There is one plane per primitive in stream order, which is why the walk above counted the
  // primitives.
  for (int32_t i = 0; i < primCount; ++i) {
    qv_PolyPlane& plane = shape->polyPlanes[i];
    if (plane.index >= 0 && plane.index < oldCount) plane.index = remap[plane.index];
  }
  qv_CheckAllPointers(false);
}

// Marks the dots named by the lists of live polygons, closes the gaps in the dot array, then
// renumbers the lists. Dots keep their relative order: with dots 0, 2 and 3 used out of four, the
// remap is 0, -1, 1, 2.
void qv_RemoveUnusedShapeDots(qv_XShape* shape) {
  QV_TRACE("qv_RemoveUnusedShapeDots");
  QV_REQUIRE_PTRS(, shape, shape->dots);
  const int32_t count = shape->dotCount > 0 ? shape->dotCount : 0;
  std::vector<uint8_t> used(static_cast<size_t>(count), 0);
  qv_XPoly* polys = qv_XPolys(shape);
  for (int32_t i = 0; i < shape->polyCount; ++i) {
    const qv_XPoly& poly = polys[i];
    if (poly.deleted != 0 || poly.vertices == nullptr) continue;
    for (const qv_Prim* v = poly.vertices; *v != kPrimListEnd; ++v) {
      QV_REQUIRE_INT(*v >= 0 && *v < count, qv_illegalPrimVertexIndex, *v, );
      used[static_cast<size_t>(*v)] = 1;
    }
  }
  std::vector<int32_t> remap(static_cast<size_t>(count) + 1, -1);
  int32_t kept = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (used[static_cast<size_t>(k)] == 0) continue;
    shape->dots[kept] = shape->dots[k];
    remap[static_cast<size_t>(k)] = kept++;
  }
  shape->dots[kept].x = kDotEndMarkerX;
  QV_CALL(renumberXPolys(shape, remap.data()), );
  shape->dotCount = kept;
}

// Drops corners whose angle is at least upperAngle or at most lowerAngle, repeating whole passes
// until one removes nothing. Each further pass needs a removal in the one before, so the loop
// ends. The dots themselves stay in the shape.
void qv_RemoveColinearVertices(qv_XShape* shape, int16_t upperAngle, int16_t lowerAngle) {
  QV_TRACE("qv_RemoveColinearVertices");
  QV_REQUIRE_PTRS(, shape);
  QV_REQUIRE(shape->dots != nullptr, qv_MissingDotsPtr, );
  QV_CALL(qv_CheckAllPointers(false), );
  qv_ProgressBegin("Colinear Dots: ");
  bool changed = true;
  while (changed && gErrorCode == 0) {
    changed = false;
    for (int32_t i = 0; i < shape->polyCount && gErrorCode == 0; ++i) {
      qv_ProgressStep(i * 100 / shape->polyCount);
      qv_XPoly& poly = qv_XPolys(shape)[i];
      if (poly.deleted != 0 || poly.vertices == nullptr) continue;
      qv_Prim* list = poly.vertices;
      int32_t n = primListLength(list);
      if (n == 3) continue;
      bool lost = false;
      int32_t j = 0;
      // A polygon is never taken below three vertices.
      while (n >= 4 && j < n) {
        const int32_t angle = qv_CornerAngle(shape->dots, list[(j + n - 1) % n], list[j], list[(j + 1) % n]);
        if (gErrorCode != 0) break;
        if (angle >= upperAngle || angle <= lowerAngle) {
          qv_RemoveVertexAt(list, j);
          --n;
          --shape->vertexTotal;
          lost = true;
          // Removing a vertex changes the angles at both its neighbours, so the scan of this
          // polygon starts over.
          j = 0;
        } else {
          ++j;
        }
      }
      if (lost) {
        poly.vertexCount = n;
        qv_CalcPolyNormal(shape->dots, list, &poly.plane);
        changed = true;
      }
    }
  }
  qv_ProgressEnd();
  QV_RETURN_IF_ERROR();
  qv_CheckAllPointers(false);
}
