// Dot compression of shape data ("cDot"): 16-bit values over the dots' bounding box.
#include <cmath>
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_io_internal.h"

namespace {

// Packs dot coordinates into 16-bit steps and unpacks them again. qv_GetDotCompressionParams
// derives a midpoint and a scale per axis from the bounding box, tries out each coordinate and
// reports the worst loss; CrunchDots calls it and then writes the count, the offsets, the scales
// and the values. DecrunchDots starts at the offsets, so its caller must have read the count
// already. encode and decode are inverses up to the truncation, so a change to one must be matched
// in the other.
constexpr double kCompressedRange = 32767.0;

// A value as the integer argument of an error (saturated; NaN as the largest value).
int32_t errorValue(double v) {
  // NaN fails the ordered comparisons, so it needs its own test to keep it away from the cast.
  if (std::isnan(v) || v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The 16-bit value of one coordinate, or false with 264 when it does not fit.
bool encode(float coordinate, float offset, float scale, int16_t* out) {
  // Truncation drops the fraction toward zero. For dots from 0 to 2 the offset is 1 and the scale
  // 32767: coordinate 2 gives 32767, while 0.5 gives -16383.5, stored as -16383 and decoded as
  // about 0.500015.
  const double value = std::trunc((static_cast<double>(coordinate) - offset) * scale);
  // Written as a negated range test so that NaN is refused too.
  if (!(value >= -kCompressedRange && value <= kCompressedRange))
    return qv_ErrorInt(qv_DotCompressionShortOverflow, errorValue(value));
  *out = static_cast<int16_t>(value);
  return true;
}

float decode(int16_t value, float offset, float scale) { return static_cast<float>(value) / scale + offset; }

float axisOf(const qv_Dot& d, int axis) { return axis == 0 ? d.x : (axis == 1 ? d.y : d.z); }

}  // namespace

bool qv_GetDotCompressionParams(const qv_Dot* dots, int32_t count, float offset[3], float scale[3], float* error) {
  QV_TRACE("qv_GetDotCompressionParams");
  QV_REQUIRE_PTRS(false, dots, offset, scale, error);
  float extent[3];
  for (int axis = 0; axis < 3; ++axis) {
    float low = 0.0f, high = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
      const float c = axisOf(dots[i], axis);
      // The first dot sets both bounds, so the initial 0 does not widen a box that lies away from
      // the origin.
      if (i == 0 || c < low) low = c;
      if (i == 0 || c > high) high = c;
    }
    offset[axis] = (low + high) / 2;
    extent[axis] = high - low;
    // A flat axis gets an infinite scale: its dots cannot be compressed.
    scale[axis] = 65534.0f / extent[axis];
    // A box too large for a float extent gives no usable scale either.
    if (count > 0 && !(std::isfinite(scale[axis]) && scale[axis] > 0.0f))
      return qv_ErrorInt(qv_DotCompressionShortOverflow, errorValue(scale[axis]));
  }
  double worst = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const float c = axisOf(dots[i], axis);
      int16_t value = 0;
      if (!encode(c, offset[axis], scale[axis], &value)) return false;
      // The loss is taken relative to the axis extent, so that long and short axes can be
      // compared.
      const double relative = std::fabs(static_cast<double>(decode(value, offset[axis], scale[axis])) - c) / extent[axis];
      if (relative > worst) worst = relative;
    }
  }
  *error = static_cast<float>(worst * 100.0);
  return true;
}

bool CrunchDots(const qv_Dot* dots, int32_t count, uint8_t* out, int32_t outSize) {
  QV_TRACE("CrunchDots");
  QV_REQUIRE_PTRS(false, dots, out);
  float offset[3], scale[3], error;
  if (!qv_GetDotCompressionParams(dots, count, offset, scale, &error) || gErrorCode) return false;
  shape_data::ByteWriter w(out, outSize < 0 ? 0 : static_cast<size_t>(outSize));
  w.u32(static_cast<uint32_t>(count));
  for (float v : offset) w.f32(v);
  for (float v : scale) w.f32(v);
  for (int32_t i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      int16_t value = 0;
      if (!encode(axisOf(dots[i], axis), offset[axis], scale[axis], &value)) return false;
      w.i16(value);
    }
  }
  QV_REQUIRE_INT(w.overflow() == 0, qv_MakeShapeDataMemOverflow, static_cast<int32_t>(w.overflow()), false);
  return true;
}

bool DecrunchDots(const uint8_t** cursor, const uint8_t* end, qv_Dot* dots, int32_t count) {
  QV_REQUIRE_PTRS(false, cursor, *cursor, end, dots);
  shape_data::ByteReader in(*cursor, end > *cursor ? static_cast<size_t>(end - *cursor) : 0);
  // The six floats take 24 bytes and each dot 6, so 10 dots need 84. Dividing the bytes instead of
  // multiplying the count avoids an overflow.
  if (count < 0 || in.remaining() < 24 || (in.remaining() - 24) / 6 < static_cast<size_t>(count))
    return shape_data::refuseChunk(qv_ShapeTag("cDot"));
  float offset[3], scale[3];
  for (float& v : offset) in.f32(&v);
  for (float& v : scale) in.f32(&v);
  for (int32_t i = 0; i < count; ++i) {
    int16_t x = 0, y = 0, z = 0;  // the length check above guarantees the reads
    in.i16(&x);
    in.i16(&y);
    in.i16(&z);
    dots[i].x = decode(x, offset[0], scale[0]);
    dots[i].y = decode(y, offset[1], scale[1]);
    dots[i].z = decode(z, offset[2], scale[2]);
  }
  // The marker goes one past the last dot, so the caller's array needs room for count + 1 dots.
  dots[count] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  *cursor = in.here();
  return true;
}
