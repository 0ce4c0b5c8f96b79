// Planar and spherical texture coordinates for vertex groups.
#include "engine/scene/uv_generators.h"

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/scene/prim.h"

namespace {

// Both passes of qv_CalcSphericalUVs use this test, so the centre comes from exactly the groups
// that are mapped. A null dot list also keeps a group out.
bool takesPart(const qv_UVGroup& g) { return g.dots != nullptr && g.flags[0] != 0 && g.flags[1] != 0 && g.flags[2] == 0; }

}  // namespace

void qv_CalcPlanarUVs(qv_UVShape* shape, int16_t mode, uint8_t keepAspect, const float box[6], float uPercent,
                      float vPercent, float uOffset, float vOffset) {
  QV_REQUIRE_PTRS(, shape);
  QV_REQUIRE(box != nullptr, qv_MissingPrimsPtr, );
  QV_REQUIRE(shape->dots != nullptr, qv_MissingDotsPtr, );
  int axis1 = 0;
  int axis2 = 0;
  float min1 = 0.0f, max1 = 0.0f, min2 = 0.0f, max2 = 0.0f;
  switch (mode) {
    case 0:
      axis1 = 0, axis2 = 1;
      min1 = box[kBoxXMin], max1 = box[kBoxXMax], min2 = box[kBoxYMin], max2 = box[kBoxYMax];
      break;
    case 1:
      axis1 = 0, axis2 = 2;
      min1 = box[kBoxXMin], max1 = box[kBoxXMax], min2 = box[kBoxZMin], max2 = box[kBoxZMax];
      break;
    case 2:
      axis1 = 1, axis2 = 2;
      min1 = box[kBoxYMin], max1 = box[kBoxYMax], min2 = box[kBoxZMin], max2 = box[kBoxZMax];
      break;
    default:
      qv_ErrorInt(qv_illegalDirectionalWrappingMode, mode);
      return;
  }
  float extent1 = max1 - min1;
  float extent2 = max2 - min2;
  // Sharing the larger extent gives both axes the same scale when the percents are equal: a 200 by
  // 50 box is divided by 200 on both.
  if (keepAspect != 0) {
    const float larger = extent1 > extent2 ? extent1 : extent2;
    extent1 = extent2 = larger;
  }
  // A box that is flat along an axis would otherwise cause a division by zero in the scale below.
  if (extent1 == 0.0f) extent1 = 1.0f;
  if (extent2 == 0.0f) extent2 = 1.0f;
  // At 100 percent the extent spans 256 units, one repeat: an extent of 200 gives 256 / 200 = 1.28
  // per unit. At 50 percent it spans two repeats. Both percents must be non-zero.
  const float su = (25600.0f / uPercent) / extent1;
  const float sv = (25600.0f / vPercent) / extent2;
  for (int32_t g = 0; g < shape->groupCount; ++g) {
    const qv_UVGroup& group = shape->groups[g];
    if (!takesPart(group)) continue;
    for (const int32_t* d = group.dots; *d != -1; ++d) {
      qv_Dot& dot = shape->dots[*d];
      const float* p = &dot.x;
      // The fraction is dropped toward zero, then the low 16 bits are kept as a signed value, so
      // 40000 becomes -25536.
      dot.u = static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(uOffset + (p[axis1] - min1) * su)));
      // The subtraction is the other way round from u, so v falls as the second coordinate rises:
      // at 100 percent the box maximum gets vOffset - 256.
      dot.v = static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(vOffset + (min2 - p[axis2]) * sv)));
    }
  }
}

void qv_DirToSphereUV(const float d[3], int16_t uOffset, int16_t vOffset, uint16_t* u, uint16_t* v) {
  QV_REQUIRE_PTRS(, d, u, v);
  qv_Pos pos{0.0f, 0.0f, 0.0f, {0, 0, 0}};
  qv_VectToAng(d[0], d[1], d[2], &pos);
  *u = static_cast<uint16_t>(pos.angles[0] + uOffset);
  *v = static_cast<uint16_t>(0x4000 - pos.angles[1] + vOffset);
}

void qv_CalcSphericalUVs(qv_UVShape* shape, int16_t su, int16_t sv, int16_t uOffset, int16_t vOffset) {
  QV_REQUIRE_PTRS(, shape);
  QV_REQUIRE(shape->dots != nullptr, qv_MissingDotsPtr, );
  float box[6];
  // The box starts empty and grows by one group at a time. If no group takes part, the centre
  // derived from it is never used.
  qv_SetEmptyBBox(box);
  for (int32_t g = 0; g < shape->groupCount; ++g) {
    const qv_UVGroup& group = shape->groups[g];
    if (!takesPart(group)) continue;
    float groupBox[6];
    qv_CalcPrimBBox(shape->dots, group.dots, groupBox);
    qv_MergeBBox(box, groupBox);
  }
  // One centre serves all groups, so they are mapped as parts of a single sphere.
  const float centre[3] = {(box[kBoxXMin] + box[kBoxXMax]) * 0.5f, (box[kBoxYMin] + box[kBoxYMax]) * 0.5f,
                           (box[kBoxZMin] + box[kBoxZMax]) * 0.5f};
  for (int32_t g = 0; g < shape->groupCount; ++g) {
    const qv_UVGroup& group = shape->groups[g];
    if (!takesPart(group)) continue;
    int32_t firstU = 0;
    int32_t firstV = 0;
    for (const int32_t* d = group.dots; *d != -1; ++d) {
      qv_Dot& dot = shape->dots[*d];
      const float dir[3] = {dot.x - centre[0], dot.y - centre[1], dot.z - centre[2]};
      uint16_t u16 = 0;
      uint16_t v16 = 0;
      qv_DirToSphereUV(dir, uOffset, vOffset, &u16, &v16);
      int32_t u = u16;
      int32_t v = v16;
      // The first dot keeps its raw angles and anchors the rest. With a first u of 65000, a dot at
      // 200 differs by 736 modulo 65536 and becomes 65736, so the group runs on across the seam.
      if (d == group.dots) {
        firstU = u;
        firstV = v;
      } else {
        // Within half a turn of the group's first dot.
        u = firstU + static_cast<int16_t>(static_cast<uint16_t>(u - firstU));
        v = firstV + static_cast<int16_t>(static_cast<uint16_t>(v - firstV));
      }
      // Multiplying before the shift keeps small scales useful: with su = 1 a quarter turn, 16384,
      // gives 64. The result is not cut to 16 bits, which would undo the unwrapping above.
      dot.u = static_cast<float>((u * su) >> 8);
      dot.v = static_cast<float>((v * sv) >> 8);
    }
  }
}
