// Turning vectors and dot arrays by the engine's angles; dot boxes; rotating and scaling shapes.
#include <cstring>

#include "engine/scene/box_grow.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"

namespace {

// Turns vectors and dot arrays by 16-bit angles, measures dot boxes, and rotates or scales shapes
// in place. Single vectors are turned axis by axis, while dot arrays get one 3x3 matrix built up
// front and pass through qv_ApplyMatrixToDots. Arrays carry no length: they end at a dot whose x
// is the end marker, which each operation has to keep in place. The two shape operations raise the
// changed flag once the dots are rewritten, so that the cached radius and box are not used again.
struct SinCos {
  float s;
  float c;
  explicit SinCos(uint16_t angle) : s(shape_env::sinOf(angle)), c(shape_env::cosOf(angle)) {}
};

// Each turn feeds the next, so the three steps cannot be swapped. With a3 a quarter turn and the
// others zero, (1, 0, 0) gives x1 = 0 and z1 = -1 and ends as (0, 0, -1).
void rotate(uint16_t a1, uint16_t a2, uint16_t a3, float& x, float& y, float& z) {
  const SinCos r3(a3), r2(a2), r1(a1);
  const float x1 = x * r3.c + z * r3.s;
  const float z1 = z * r3.c - x * r3.s;
  const float y2 = y * r2.c - z1 * r2.s;
  const float z2 = z1 * r2.c + y * r2.s;
  x = x1 * r1.c - y2 * r1.s;
  y = x1 * r1.s + y2 * r1.c;
  z = z2;
}

}  // namespace

void qv_RotateVectorByAngles(uint16_t a1, uint16_t a2, uint16_t a3, float vector[3]) {
  rotate(a1, a2, a3, vector[0], vector[1], vector[2]);
}

void qv_RotateVectorByAnglesAlt(uint16_t a1, uint16_t a2, uint16_t a3, float vector[3]) {
  qv_RotateVectorByAngles(a1, a2, a3, vector);
}

// The components come in by value and are turned there, so the caller's own variables stay as they
// were.
float* qv_RotateVectorCopy(uint16_t a1, uint16_t a2, uint16_t a3, float x, float y, float z,
                           float result[3]) {
  rotate(a1, a2, a3, x, y, z);
  result[0] = x;
  result[1] = y;
  result[2] = z;
  return result;
}

// Undoes rotate by taking the opposite turns in reverse order. Negation wraps in 16 bits: 16384
// becomes 49152, and the two add up to a whole turn of 65536. With a3 a quarter turn, (0, 0, -1)
// comes back as (1, 0, 0).
void qv_UnrotateVectorByAngles(uint16_t a1, uint16_t a2, uint16_t a3, float* x, float* y, float* z) {
  // About z by -a1, then x by -a2, then y by -a3.
  const SinCos r1(static_cast<uint16_t>(-a1)), r2(static_cast<uint16_t>(-a2)),
      r3(static_cast<uint16_t>(-a3));
  const float x1 = *x * r1.c - *y * r1.s;
  const float y1 = *x * r1.s + *y * r1.c;
  const float y2 = y1 * r2.c - *z * r2.s;
  const float z2 = *z * r2.c + y1 * r2.s;
  *x = x1 * r3.c + z2 * r3.s;
  *z = z2 * r3.c - x1 * r3.s;
  *y = y2;
}

void qv_RotateVectorByTwoAngles(const uint16_t* first, const uint16_t* second, float* x, float* y,
                                float* z) {
  const SinCos a(*first), b(*second);
  const float y1 = *y * b.c - *z * b.s;
  const float z1 = *y * b.s + *z * b.c;
  // The old x is kept because *x is overwritten before *y is computed from it.
  const float x0 = *x;
  *x = x0 * a.c - y1 * a.s;
  *y = x0 * a.s + y1 * a.c;
  *z = z1;
}

void qv_Rotate2DByAngle(const uint16_t* angle, float point[2]) {
  const SinCos a(*angle);
  const float x = point[0];
  const float y = point[1];
  point[0] = x * a.c - y * a.s;
  point[1] = x * a.s + y * a.c;
}

void qv_CopyTriple(const void* source, void* destination) {
  // Copies three 32-bit words whatever their type; memmove allows the two ranges to overlap.
  std::memmove(destination, source, 3 * sizeof(int32_t));
}

void qv_CopyVector(const float source[3], float destination[3]) {
  qv_CopyTriple(source, destination);
}

void qv_DotFromVector(const float vector[3], qv_Dot* dot) {
  dot->x = vector[0];
  dot->y = vector[1];
  dot->z = vector[2];
  dot->u = 0.0f;
  dot->v = 0.0f;
}

void qv_MakeDot(const float vector[3], qv_Dot* dot) {
  dot->x = vector[0];
  dot->y = vector[1];
  dot->z = vector[2];
}

void qv_CalcDotsBBox(const qv_Dot* dots, float box[6]) {
  SHAPE_TRACE("qv_CalcDotsBBox");
  if (!dots || !box) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // The box is set before the test for an empty list, so on that error the caller still gets the
  // empty box and not leftover values.
  qv_SetEmptyBBox(box);
  if (dots[0].x == kDotEndMarkerX) {
    qv_ErrorRecoverable(qv_ShapeHasZeroDots);
    return;
  }
  for (const qv_Dot* d = dots; d->x != kDotEndMarkerX; ++d) {
    qv_scene::growBox(box, d->x, d->y, d->z);
  }
}

int32_t qv_ApplyMatrixToDots(const qv_Dot* source, qv_Dot* destination, const float m[9]) {
  SHAPE_TRACE("qv_ApplyMatrixToDots");
  if (!source || !destination || !m) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  int32_t count = 0;
  for (; source[count].x != kDotEndMarkerX; ++count) {
    // All three components are read before any is written, which is what makes turning an array
    // onto itself work.
    const float x = source[count].x, y = source[count].y, z = source[count].z;
    destination[count].x = m[0] * x + m[1] * y + m[2] * z;
    destination[count].y = m[3] * x + m[4] * y + m[5] * z;
    destination[count].z = m[6] * x + m[7] * y + m[8] * z;
  }
  // Only x of the end marker is written. The destination needs one slot more than the number of
  // dots.
  destination[count].x = kDotEndMarkerX;
  // Five is the number of floats in a dot (x, y, z, u, v).
  return 5 * count;
}

int32_t qv_RotateDotsByAngles(const qv_Dot* source, qv_Dot* destination, uint16_t a1, uint16_t a2,
                              uint16_t a3) {
  const SinCos r1(a1), r2(a2), r3(a3);
  const float c1 = r1.c, s1 = r1.s, c2 = r2.c, s2 = r2.s, c3 = r3.c, s3 = r3.s;
  // The same turn as rotate, multiplied out with one row per result component. The last row shows
  // it: z = -c2 s3 x + s2 y + c2 c3 z, which is z1 c2 + y s2 with z1 put in.
  const float m[9] = {c1 * c3 - s1 * s2 * s3, -s1 * c2, c1 * s3 + s1 * s2 * c3,
                      s1 * c3 + c1 * s2 * s3, c1 * c2,  s1 * s3 - c1 * s2 * c3,
                      -c2 * s3,               s2,       c2 * c3};
  return qv_ApplyMatrixToDots(source, destination, m);
}

int32_t qv_ApplyAnglesToDots(const qv_Dot* source, qv_Dot* destination, uint16_t a1, uint16_t a2,
                             uint16_t a3) {
  float m[9];
  qv_SetupRotMat(m, a1, a2, a3);
  return qv_ApplyMatrixToDots(source, destination, m);
}

void qv_RotateShape(qv_Shape* shape, uint16_t a1, uint16_t a2, uint16_t a3) {
  SHAPE_TRACE("qv_RotateShape");
  if (!ShapeHasArrays(shape, kShapeNeedsDots)) return;
  qv_RotateDotsByAngles(shape->dots, shape->dots, a1, a2, a3);
  if (gErrorCode) return;
  shape->flags |= kShapeChanged;
}

void qv_ScaleShapeDots(qv_Shape* shape, float sx, float sy, float sz, float size) {
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const int32_t count = qv_CountDots(shape);
  if (gErrorCode) return;
  float fx, fy, fz;
  // Any size other than 0 wins, and the three percentages are then ignored.
  if (size != 0.0f) {
    float box[6];
    qv_CalcDotsBBox(shape->dots, box);
    if (gErrorCode) return;
    // One factor serves all axes, so proportions stay: extents of 20, 50 and 10 with size 100 give
    // 100 / 50 = 2.
    float extent = box[kBoxXMax] - box[kBoxXMin];
    if (box[kBoxYMax] - box[kBoxYMin] > extent) extent = box[kBoxYMax] - box[kBoxYMin];
    if (box[kBoxZMax] - box[kBoxZMin] > extent) extent = box[kBoxZMax] - box[kBoxZMin];
    // A box without extent (one dot, or all dots at one point) keeps its size.
    fx = fy = fz = extent > 0.0f ? size / extent : 1.0f;
  } else {
    fx = sx * 0.01f;
    fy = sy * 0.01f;
    fz = sz * 0.01f;
  }
  qv_Dot* dots = shape->dots;
  // Scaling is about the shape's origin, so a shape that lies off the origin also moves towards or
  // away from it.
  for (int32_t i = 0; i < count; ++i) {
    dots[i].x *= fx;
    dots[i].y *= fy;
    dots[i].z *= fz;
  }
  dots[count].x = kDotEndMarkerX;
  shape->flags |= kShapeChanged;
}
