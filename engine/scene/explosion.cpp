// Shape explosions: the work buffer, start and end, the random polygon data and the explosion step.
#include "engine/scene/explosion.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/driver_procs.h"
#include "engine/scene/instance.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/orient_tools.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/texture_gradient.h"

namespace {

// Swaps an explodable shape's arrays for copies in which no two primitives share a dot, and places
// those copies by time. The start builds rest dots, working dots and a rewritten stream;
// randomizing fills one record per primitive; each step computes the working dots afresh from the
// rest dots, so steps don't add up and times may come in any order. The end puts the shape's own
// arrays back. Start, randomizing and step need the shared mark buffer; the end does not.
uint8_t* gExplosionMarks = nullptr;  // one mark per dot: already moved in this step
int32_t gExplosionMarkCount = 0;
uint8_t gExplosionsInitialized = 0;

// The shape of an instance that the explosion operations may work on, or null after reporting 106,
// 1001 (when `needBuffer`), 213 or 1002.
qv_Shape* explodableShape(const qv_Instance* instance, bool needBuffer) {
  QV_REQUIRE_PTRS(nullptr, instance);
  // The end passes false here, so a shape can get its arrays back even after the mark buffer is
  // gone.
  if (needBuffer) QV_REQUIRE(gExplosionsInitialized != 0, qv_ExplosionsWerentInitialized, nullptr);
  QV_REQUIRE(instance->state == kInstanceCreated || instance->state == kInstanceAttached, qv_InstanceWasntNewed,
             nullptr);
  qv_Shape* shape = instance->shape;
  QV_REQUIRE(shape != nullptr && (shape->flags & kShapeExplodable) != 0, qv_ShapeIsntExplodable, nullptr);
  return shape;
}

// Nominal header length of a primitive (its type word's low byte).
int32_t headerOf(const qv_Prim* prim) { return primHeaderLength(prim[0]); }

template <typename T>
void freeBlock(T*& block) {
  qv_ReleaseBuffer(block, "explosion");
}

// The two blocks go first because their pointers live in the state block. The saved arrays are
// left alone: they belong to the shape, which has to take them back before this runs.
void freeState(qv_ExplosionState*& state) {
  freeBlock(state->restDots);
  freeBlock(state->polys);
  freeBlock(state);
}

}  // namespace

void qv_InitExplosionBuffer(int32_t bytes) {
  QV_TRACE("qv_InitExplosionBuffer");
  QV_REQUIRE(gExplosionsInitialized == 0, qv_ExplosionsAlreadyInitialized, );
  const size_t size = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  QV_CALL(qv_NewBuffer(gExplosionMarks, size, "gExplosionBuffer"), );
  gExplosionMarkCount = bytes > 0 ? bytes : 0;
  // Raised last, so a failed allocation leaves it at 0. A byte count of zero or less is accepted
  // and gives zero marks.
  gExplosionsInitialized = 1;
}

void qv_ExitExplosionBuffer() {
  QV_TRACE("qv_ExitExplosionBuffer");
  QV_REQUIRE(gExplosionsInitialized != 0, qv_ExplosionsWerentInitialized, );
  qv_ReleaseBuffer(gExplosionMarks, "gExplosionBuffer");
  gExplosionMarkCount = 0;
  gExplosionsInitialized = 0;
}

// Numbers the output dots in the order each primitive first names them. Triangles 0,1,2 and 2,1,3
// become 0,1,2 and 3,4,5, with dots 2 and 1 copied twice. An error can leave both outputs half
// written, so the caller has to check gErrorCode.
void DissociateShape(qv_Instance* instance, qv_Dot* dotsOut, qv_Prim* streamOut) {
  QV_TRACE("DissociateShape");
  QV_REQUIRE_PTRS(, instance, dotsOut, streamOut, instance->shape);
  const qv_Shape* shape = instance->shape;
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return;
  QV_CALL(qv_CheckAllPointers(false), );
  const int32_t dotCount = qv_CountDots_LL(shape->dots);
  const int32_t materialCount = qv_GetMaterialCount();

  const qv_Prim* p = shape->prims;
  qv_Prim* out = streamOut;
  int32_t next = 0;
  while (*p != kPrimStreamEnd) {
    int32_t header = headerOf(p);
    if (p[0] == qv_TexPoly) {
      // A textured polygon's reference dots are made private with its vertex list.
      const int32_t material = p[2] & kPrimMaterialMask;
      QV_REQUIRE_INT(material < materialCount, qv_MaterialOverflow, material, );
      QV_REQUIRE_INT(gMaterialTab[material].inUse != 0, qv_MaterialNotActive, material, );
      // With a texture, nine words are copied as they stand and the next three pass through the
      // renumbering loop like vertices, so a vertex equal to one of them gets the same new number.
      // Without a texture all twelve are copied unchanged.
      header = gMaterialTab[material].texture == -1 ? 12 : 9;
    }
    std::memcpy(out, p, sizeof(qv_Prim) * static_cast<size_t>(header));
    const qv_Prim* list = p + header;
    qv_Prim* outList = out + header;
    int32_t k = 0;
    for (; list[k] != kPrimListEnd; ++k) {
      const int32_t index = list[k];
      QV_REQUIRE_INT(index >= 0 && index < dotCount, qv_illegalPrimVertexIndex, index, );
      // Looks only at this primitive's earlier entries, so a first list 5,7,5 gives 0,1,0 with two
      // dots rather than three.
      int32_t j = 0;
      while (j < k && list[j] != index) ++j;
      if (j < k) {
        outList[k] = outList[j];
      } else {
        dotsOut[next] = shape->dots[index];
        outList[k] = next++;
      }
    }
    outList[k] = kPrimListEnd;
    p = list + k + 1;
    out = outList + k + 1;
  }
  dotsOut[next].x = kDotEndMarkerX;
  *out = kPrimStreamEnd;
  qv_CheckAllPointers(false);
}

// Writes record i for the i-th primitive, so polys needs room for every primitive of the stream.
// The ranges are cut to whole numbers first: 12.7 draws with 12, and 0.8 with 0.
void MakeExplosionInfo(const qv_Dot* dots, const qv_Prim* stream, qv_ExplosionPoly* polys, float speedRange,
                       float spreadRange, float spinRange) {
  QV_TRACE("MakeExplosionInfo");
  QV_REQUIRE_PTRS(, dots, stream, polys);
  const int32_t speedN = static_cast<int32_t>(speedRange);
  const int32_t spreadN = static_cast<int32_t>(spreadRange);
  const int32_t spinN = static_cast<int32_t>(spinRange);
  int32_t i = 0;
  for (const qv_Prim* p = stream; *p != kPrimStreamEnd; ++i) {
    const qv_Prim* list = p + headerOf(p);
    float sx = 0.0f;
    float sy = 0.0f;
    float sz = 0.0f;
    int32_t n = 0;
    for (; list[n] != kPrimListEnd; ++n) {
      const qv_Dot& d = dots[list[n]];
      sx += d.x;
      sy += d.y;
      sz += d.z;
    }
    const float count = n > 0 ? static_cast<float>(n) : 1.0f;
    // The draws in their fixed order: speed, the three offsets, the three spins.
    const int32_t speed = qv_CallRandomProc(speedN);
    const int32_t ox = qv_CallRandomProc(spreadN);
    const int32_t oy = qv_CallRandomProc(spreadN);
    const int32_t oz = qv_CallRandomProc(spreadN);
    const int32_t s1 = qv_CallRandomProc(spinN);
    const int32_t s2 = qv_CallRandomProc(spinN);
    const int32_t s3 = qv_CallRandomProc(spinN);
    qv_ExplosionPoly& e = polys[i];
    e.cx = sx / count + static_cast<float>(ox);
    e.cy = sy / count + static_cast<float>(oy);
    e.cz = sz / count + static_cast<float>(oz);
    e.spin1 = static_cast<int16_t>(s1);
    e.spin2 = static_cast<int16_t>(s2);
    e.spin3 = static_cast<int16_t>(s3);
    e.speed = static_cast<int16_t>(speed);
    p = list + n + 1;
  }
}

void qv_StartShapeExplosion(qv_Instance* instance) {
  QV_TRACE("qv_StartShapeExplosion");
  qv_Shape* shape = explodableShape(instance, true);
  if (shape == nullptr) return;
  // A second start must not go further: it would save the working arrays as the shape's own and
  // lose the real ones.
  if (shape->explosion != nullptr) return;
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return;

  int32_t primCount = 0;
  int32_t streamLength = 0;
  int32_t vertexTotal = 0;
  QV_CALL(qv_CountPrimitives(shape->prims, &primCount, &streamLength, &vertexTotal), );
  // Every private dot needs a mark of the work buffer.
  QV_REQUIRE_INT(vertexTotal <= gExplosionMarkCount, qv_MaxShapeDotNbrOverflow, vertexTotal, );

  // Everything is allocated before the shape is touched; a failure frees it all again.
  qv_ExplosionState* state = nullptr;
  qv_Dot* workDots = nullptr;
  qv_Prim* stream = nullptr;
  qv_PolyPlane* planes = nullptr;
  const size_t dots = static_cast<size_t>(vertexTotal) + 1;
  const size_t prims = static_cast<size_t>(primCount > 0 ? primCount : 1);
  auto freeAll = [&]() {
    if (state != nullptr) freeState(state);
    freeBlock(workDots);
    freeBlock(stream);
    freeBlock(planes);
  };
  // The chain stops at the first failure, and the state comes first because two later blocks are
  // stored in it.
  bool ok = qv_NewBuffer(state, sizeof(qv_ExplosionState), "qv_ExplosionState") != nullptr &&
            qv_NewBuffer(state->restDots, sizeof(qv_Dot) * dots, "explosion rest dots") != nullptr &&
            qv_NewBuffer(workDots, sizeof(qv_Dot) * dots, "explosion dots") != nullptr &&
            qv_NewBuffer(stream, sizeof(qv_Prim) * static_cast<size_t>(streamLength), "explosion prims") != nullptr &&
            qv_NewBuffer(planes, sizeof(qv_PolyPlane) * prims, "explosion planes") != nullptr &&
            qv_NewBuffer(state->polys, sizeof(qv_ExplosionPoly) * prims, "explosion polys") != nullptr;
  if (ok) {
    // Runs while the shape still holds its own arrays, which it reads. It returns nothing, so
    // gErrorCode is the only sign that it stopped early.
    DissociateShape(instance, state->restDots, stream);
    ok = gErrorCode == 0;
  }
  if (!ok) {
    freeAll();
    return;
  }

  state->savedDots = shape->dots;
  state->savedPrims = shape->prims;
  state->savedPlanes = shape->polyPlanes;
  state->savedCull = shape->flags & kShapeCull;
  state->savedDotCount = shape->dotCount;
  state->savedPrimCount = shape->primCount;
  state->primCount = primCount;
  state->dotCount = vertexTotal;
  shape->explosion = state;
  shape->dots = workDots;
  shape->prims = stream;
  shape->polyPlanes = planes;
  shape->dotCount = vertexTotal;
  shape->primCount = primCount;
  // A turning polygon can show either side, so with culling left on it could vanish in mid-flight.
  shape->flags &= static_cast<uint8_t>(~kShapeCull);
  std::memcpy(workDots, state->restDots, sizeof(qv_Dot) * dots);
  shape->flags |= kShapeChanged;
}

void qv_RandomizeShapeExplosion(qv_Instance* instance, int16_t speedPercent, int16_t spreadPercent, int16_t spin) {
  QV_TRACE("qv_RandomizeShapeExplosion");
  qv_Shape* shape = explodableShape(instance, true);
  if (shape == nullptr) return;
  QV_REQUIRE(shape->explosion != nullptr, qv_ShapeExplosionWasntStarted, );
  float radius = 0.0f;
  QV_CALL(radius = qv_GetInstanceRadius(instance), );
  const qv_ExplosionState* state = shape->explosion;
  // The centres come from the saved arrays, not from the working dots, which may be displaced.
  // Dissociation keeps the order of the primitives, so record i fits primitive i of both streams.
  MakeExplosionInfo(state->savedDots, state->savedPrims, state->polys, radius * speedPercent * 0.01f,
                    radius * spreadPercent * 0.01f, spin);
}

void qv_ExplodeShape(qv_Instance* instance, float time) {
  QV_TRACE("qv_ExplodeShape");
  qv_Shape* shape = explodableShape(instance, true);
  if (shape == nullptr) return;
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return;
  QV_REQUIRE(shape->explosion != nullptr, qv_ShapeExplosionWasntStarted, );
  const qv_ExplosionState* state = shape->explosion;
  // A buffer remade smaller during the explosion has fewer marks than dots; dots beyond it are
  // then skipped and stay where they are.
  const int32_t marks = state->dotCount < gExplosionMarkCount ? state->dotCount : gExplosionMarkCount;
  std::memset(gExplosionMarks, 0, static_cast<size_t>(marks));

  const float c = time * 0.01f - 1.0f;  // progress: 0 at time 100
  // Progress in 256ths, for whole-number angles. At time 150, c is 0.5 and t is 128, so a spin of
  // 64 gives 128 * 64 >> 8 = 32; at time 100 the angles are 0.
  const int32_t t = static_cast<int32_t>(c * 256.0f);
  const qv_Dot* rest = state->restDots;
  qv_Dot* dots = shape->dots;
  int32_t i = 0;
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd && i < state->primCount; ++i) {
    const qv_ExplosionPoly& e = state->polys[i];
    const qv_Angle a1 = static_cast<qv_Angle>((t * e.spin1) >> 8);
    const qv_Angle a2 = static_cast<qv_Angle>((t * e.spin2) >> 8);
    const qv_Angle a3 = static_cast<qv_Angle>((t * e.spin3) >> 8);
    const float s1 = qv_Sin(a1), c1 = qv_Cos(a1);
    const float s2 = qv_Sin(a2), c2 = qv_Cos(a2);
    const float s3 = qv_Sin(a3), c3 = qv_Cos(a3);
    // Scales the centre away from the shape's origin: with speed 3 and c 0.5, k is 2.5 and a
    // centre at x = 10 goes to 25.
    const float k = c * static_cast<float>(e.speed) + 1.0f;
    const qv_Prim* list = p + headerOf(p);
    int32_t n = 0;
    for (; list[n] != kPrimListEnd; ++n) {
      const int32_t index = list[n];
      // Dots are private to a primitive, so a mark already set means that this list names the dot
      // twice; a second pass would only repeat the result.
      if (index < 0 || index >= marks || gExplosionMarks[index] != 0) continue;
      gExplosionMarks[index] = 1;
      // Turns the dot about the centre, by a3 about x, then a2 about y, then a1 about z; another
      // order would give another position. Zero angles and k = 1 give the rest position.
      const float dx = rest[index].x - e.cx;
      const float dy = rest[index].y - e.cy;
      const float dz = rest[index].z - e.cz;
      const float y1 = c3 * dy - s3 * dz;
      const float z1 = s3 * dy + c3 * dz;
      const float x2 = c2 * dx - s2 * z1;
      const float z2 = s2 * dx + c2 * z1;
      dots[index].x = k * e.cx + c1 * x2 - s1 * y1;
      dots[index].y = k * e.cy + s1 * x2 + c1 * y1;
      dots[index].z = k * e.cz + z2;
    }
    p = list + n + 1;
  }
  shape->flags |= kShapeChanged;
}

void ReleaseShapeExplosion_LL(qv_Shape* shape) {
  qv_ExplosionState* state = shape->explosion;
  if (state == nullptr) return;
  // The working arrays are freed while the shape still points to them; once the saved pointers are
  // in place they could not be reached.
  freeBlock(shape->dots);
  freeBlock(shape->prims);
  freeBlock(shape->polyPlanes);
  shape->dots = state->savedDots;
  shape->prims = state->savedPrims;
  shape->polyPlanes = state->savedPlanes;
  shape->dotCount = state->savedDotCount;
  shape->primCount = state->savedPrimCount;
  shape->flags = static_cast<uint8_t>((shape->flags & ~kShapeCull) | state->savedCull);
  freeState(state);
  shape->explosion = nullptr;
  shape->flags |= kShapeChanged;
}

void qv_EndShapeExplosion(qv_Instance* instance) {
  QV_TRACE("qv_EndShapeExplosion");
  qv_Shape* shape = explodableShape(instance, false);
  if (shape == nullptr) return;
  QV_REQUIRE(shape->explosion != nullptr, qv_ShapeExplosionWasntStarted, );
  ReleaseShapeExplosion_LL(shape);
}

bool qv_IsShapeExploding(const qv_Instance* instance) {
  QV_REQUIRE_PTRS(false, instance);
  return instance->shape != nullptr && instance->shape->explosion != nullptr;
}

// A failing step leaves the results of the earlier ones in the shape. During an explosion the
// shape holds the working arrays, and changes to them are lost at the end.
void qv_CleanUpShapePolys(qv_Shape* shape) {
  QV_TRACE("qv_CleanUpShapePolys");
  QV_REQUIRE_PTRS(, shape);
  QV_CALL(qv_RemoveDuplicateVertices(shape), );
  QV_CALL(qv_RemoveIllegalPrims(shape), );
  QV_CALL(qv_RestartShapePolys(shape), );
  qv_OrientShapePolys(shape);
}
