/*
 * Keeps one engine shape, a strip of eight triangles that closes the gap between the edge of a
 * moving four-cornered surface and the terrain below it. GroundFillInit builds the arrays, the
 * shape and the instance and attaches them to a world; GroundFillUpdate then recomputes the
 * vertices and moves the instance; GroundFillRelease frees the memory. The vertices live in a
 * module array and, where the renderer made its own copy, in the shape too, so changes go through
 * setDot, which writes both.
 */
#include "game/world/ground_fill.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/mesh_records.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/world.h"
#include "game/world/terrain.h"

namespace {

constexpr int kTriangles = 8;
// A triangle takes 16 words, so the buffer of eight needs 128 and one more for the stream end. A
// longer header has to be counted here too.
constexpr int kWordsPerTriangle = 12 + 3 + 1;  // header, three vertices, list end

qv_Instance gFillInstance{};
qv_Shape* gFillShape = nullptr;
qv_Dot* gFillDots = nullptr;
qv_Prim* gFillPrims = nullptr;

void writeTriangle(qv_Prim*& w, int32_t a, int32_t b, int32_t c) {
  static const qv_Prim kHeader[12] = {qv_TexPoly, 3, 1, 0, 0, 1, 3, 3, 1, 2, 0, 0};
  for (qv_Prim word : kHeader) *w++ = word;
  *w++ = a;
  *w++ = b;
  *w++ = c;
  *w++ = kPrimListEnd;
}

// The module's vertex and the live shape's private copy of it (the renderer copied the array when
// the shape was made).
void setDot(int index, const Vector3& p) {
  gFillDots[index].x = p.x;
  gFillDots[index].y = p.y;
  gFillDots[index].z = p.z;
  // Until the shape is created only the module's array is written. If the renderer kept that very
  // array there is no second copy to update.
  if (gFillShape != nullptr && gFillShape->state == kShapeCreated && gFillShape->dots != gFillDots &&
      index < gFillShape->dotCount) {
    gFillShape->dots[index].x = p.x;
    gFillShape->dots[index].y = p.y;
    gFillShape->dots[index].z = p.z;
    gFillShape->flags |= kShapeChanged;
  }
}

}  // namespace

// t is not clamped: 0 gives a, 1 gives b, and values outside that range run on along the line,
// which GroundFillUpdate uses to reach ground below the edge.
Vector3 groundFillBlend(const Vector3& a, const Vector3& b, float t) {
  return Vector3{a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
}

void groundFillBlendInto(Vector3* out, const Vector3* a, const Vector3* b, float t) { *out = groundFillBlend(*a, *b, t); }

void GroundFillInit(qv_World* world) {
  qv_InitInstance(&gFillInstance);
  gFillShape = static_cast<qv_Shape*>(std::calloc(1, sizeof(qv_Shape)));
  if (gFillShape == nullptr) FatalClientError("GroundFillInit error");
  qv_InitShape(gFillShape);
  if (gErrorCode != 0) FatalClientError("GroundFillInit error");
  gFillDots = static_cast<qv_Dot*>(std::calloc(kGroundFillVertices + 1, sizeof(qv_Dot)));
  gFillPrims = static_cast<qv_Prim*>(std::calloc(kTriangles * kWordsPerTriangle + 1, sizeof(qv_Prim)));
  if (gFillDots == nullptr || gFillPrims == nullptr) FatalClientError("GroundFillInit: qv_AllocateMem error");
  for (int k = 0; k < kGroundFillPairs; ++k) {
    // Starting positions only, one unit apart; GroundFillUpdate replaces them. Even vertices form
    // one side of the strip and odd ones the other.
    setDot(2 * k, Vector3{static_cast<float>(k), 0.0f, 0.0f});
    setDot(2 * k + 1, Vector3{static_cast<float>(k), 0.0f, 1.0f});
  }
  gFillDots[kGroundFillVertices].x = kDotEndMarkerX;
  qv_Prim* w = gFillPrims;
  for (int k = 1; k <= 4; ++k) {
    // The two triangles share the edge between vertices 2k - 1 and 2k and wind the same way: k = 1
    // gives (1, 0, 2) and (2, 3, 1). The last step reaches vertex 9.
    writeTriangle(w, 2 * k - 1, 2 * k - 2, 2 * k);
    writeTriangle(w, 2 * k, 2 * k + 1, 2 * k - 1);
  }
  *w = kPrimStreamEnd;
  gFillShape->dots = gFillDots;
  gFillShape->prims = gFillPrims;
  gFillShape->dotCount = kGroundFillVertices;
  gFillShape->primCount = kTriangles;
  qv_NewShapeExt(gFillShape);
  if (gErrorCode != 0) FatalClientError("GroundFillInit: qv_NewShape error");
  gFillInstance.shape = gFillShape;
  qv_NewInstance(&gFillInstance);
  qv_AttachInstanceToWorld(world, &gFillInstance);
  if (gErrorCode != 0) FatalClientError("GroundFillInit: qv_AttachShapeToWorld() error");
  gFillInstance.flags |= kInstanceActive;
}

void GroundFillRelease() {
  if (gFillShape != nullptr && gFillShape->state == kShapeCreated) {
    // A renderer that took the arrays over frees them with the shape.
    if (gFillShape->dots == gFillDots) gFillDots = nullptr;
    // Both comparisons must come before the release, while the shape's pointers can still be read.
    // A pointer cleared here makes its free below do nothing, so the array is not freed twice.
    if (gFillShape->prims == gFillPrims) gFillPrims = nullptr;
    qv_ReleaseShape(gFillShape);
  }
  if (gErrorCode != 0) FatalClientError("qv_ReleaseMem error");
  std::free(gFillShape);
  gFillShape = nullptr;
  std::free(gFillDots);
  std::free(gFillPrims);
  gFillDots = nullptr;
  gFillPrims = nullptr;
}

void GroundFillUpdate(const GroundFillSource& object) {
  if (gFillDots == nullptr) return;
  // The corners are taken one time unit after t0: t0 = 10 and t1 = 14 give f = 0.25, a quarter of
  // the way from first to second. The two times must differ.
  const float f = 1.0f / (object.t1 - object.t0);
  Vector3 corner[4];
  for (int i = 0; i < 4; ++i) corner[i] = groundFillBlend(object.first[i], object.second[i], f);
  // The middle of the diagonal serves as the shape's origin. Vertices are stored relative to it
  // and the instance is placed there with zero angles, so the sums are world positions again.
  const Vector3 centre = groundFillBlend(corner[0], corner[3], 0.5f);
  for (int k = 0; k < kGroundFillPairs; ++k) {
    const float s = static_cast<float>(k) / 4.0f;
    const Vector3 a = groundFillBlend(corner[0], corner[1], s);
    const Vector3 b = groundFillBlend(corner[2], corner[3], s);
    Vector3 point = groundFillBlend(a, b, 0.5f);
    const float span = a.z - b.z;
    if (span == 0.0f) {
      // A level edge: the ground vertex drops straight from the lower point to the terrain.
      point = Vector3{b.x, b.y, terrainHeightUnder(b) + 1.0f};
    } else {
      // The ground height depends on where the point is, so each pass reads it there and slides
      // the point along the line through b and a to that height. With b.z = 100, a.z = 300 and
      // ground at 50, t = -0.25 gives z = 50; the last pass uses -0.245 and ends at 51, one unit
      // above the ground read.
      for (int pass = 0; pass < 4; ++pass) {
        const float g = terrainHeightUnder(point);
        const float t = pass < 3 ? (g - b.z) / span : (g - b.z + 1.0f) / span;
        point = groundFillBlend(b, a, t);
      }
    }
    setDot(2 * k, Vector3::subtract(b, centre));
    setDot(2 * k + 1, Vector3::subtract(point, centre));
  }
  gFillDots[kGroundFillVertices].x = kDotEndMarkerX;
  gFillInstance.pos.x = centre.x;
  gFillInstance.pos.y = centre.y;
  gFillInstance.pos.z = centre.z;
  gFillInstance.pos.angles[0] = gFillInstance.pos.angles[1] = gFillInstance.pos.angles[2] = 0;
}

// The instance is static, so this pointer is never null, even before GroundFillInit; the shape and
// vertex pointers are null before it and after GroundFillRelease.
qv_Instance* groundFillInstance() { return &gFillInstance; }
qv_Shape* groundFillShape() { return gFillShape; }
const qv_Dot* groundFillVertices() { return gFillDots; }
