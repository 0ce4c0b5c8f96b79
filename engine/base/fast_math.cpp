/*
 * Turns vectors into lengths, unit vectors and angles by table lookup, and adds integer helpers
 * for scaled division and bit positions. Lengths go through squaredLength and the table root, and
 * the normalizers divide by the result. Directions need no root: acos2Index makes a table index
 * from a ratio of squares, and the signs of the components then pick the quadrant.
 */
#include "engine/base/fast_math.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/errors.h"

namespace {

uint32_t floatBits(float v) { return std::bit_cast<uint32_t>(v); }

// Sum of squares formed in extended precision, rounded to float for the table root.
float squaredLength(float x, float y, float z) {
  long double lx = x, ly = y, lz = z;
  return static_cast<float>(lx * lx + ly * ly + lz * lz);
}

float tableRoot(float v) { return qv_FastSqrt(&v); }

// Rounds to the nearest integer the way the floating-point unit does (ties to even).
int32_t roundNearest(long double v) { return static_cast<int32_t>(std::lrint(static_cast<double>(v))); }

// k = round(32768 * part / whole) limited to 32768, the index into tACos2Tab of the angle whose
// squared cosine is part / whole. A zero whole counts as 0.001.
int32_t acos2Index(long double part, long double whole) {
  if (whole == 0.0L) whole = 0.001L;
  long double k = 32768.0L * part / whole;
  // Written as a negation so that not-a-number, as from infinity / infinity, also ends at 32768
  // and not as a wild index.
  if (!(k < 32768.0L)) return 32768;
  return roundNearest(k);
}

}  // namespace

float qv_FastSqrt(const float* v) {
  float value = *v;
  if (value == 0.0f || std::isnan(value)) return 0.0f;
  uint32_t b = floatBits(value);
  // Halves the exponent: the shift halves its bias too, 0x1FC00000 adds the missing half back, and
  // the last mask drops any leftover half. For 4.0, 0x40800000 gives 0x20400000, then 0x40000000,
  // the exponent of 2.0.
  uint32_t exponent = (((b >> 1) & 0x7FC00000u) + 0x1FC00000u) & 0xFF800000u;
  // The index is the lowest exponent bit and the top 11 mantissa bits, since odd and even
  // exponents need different roots: 2.0 reads entry 0, 4.0 entry 0x800.
  uint32_t mantissa = static_cast<uint32_t>(SqrtfTab[(b >> 12) & 0xFFFu]);
  return std::bit_cast<float>(exponent | mantissa);
}

float qv_FastLength3(float x, float y, float z) { return tableRoot(squaredLength(x, y, z)); }

float qv_FastLength2(float x, float y) { return tableRoot(squaredLength(x, y, 0.0f)); }

bool qv_VectorExceedsRadius(float x, float y, float z, float r) {
  long double lx = x, ly = y, lz = z, lr = r;
  return lx * lx + ly * ly + lz * lz > lr * lr;
}

float qv_Normalize3f(float* x, float* y, float* z) {
  float length = qv_FastLength3(*x, *y, *z);
  // Squares too small for a float also round to a zero length, so (1e-30, 0, 0) is zeroed as well.
  if (length == 0.0f) {
    *x = *y = *z = 0.0f;
    return 0.0f;
  }
  float inverse = 1.0f / length;
  *x *= inverse;
  *y *= inverse;
  *z *= inverse;
  return length;
}

float qv_Normalize2f(float* x, float* y) {
  float length = qv_FastLength2(*x, *y);
  if (length == 0.0f) {
    *x = *y = 0.0f;
    return 0.0f;
  }
  float inverse = 1.0f / length;
  *x *= inverse;
  *y *= inverse;
  return length;
}

int32_t qv_NormalizeInt3(int32_t* x, int32_t* y, int32_t* z) {
  long double lx = *x, ly = *y, lz = *z;
  // For (3, 4, 0) the length is about 5, so 0.6 and 0.8 both round to 1 and the vector becomes (1,
  // 1, 0).
  float length = tableRoot(static_cast<float>(lx * lx + ly * ly + lz * lz));
  if (length == 0.0f) {
    *x = *y = *z = 0;
    return 0;
  }
  *x = roundNearest(lx / length);
  *y = roundNearest(ly / length);
  *z = roundNearest(lz / length);
  return roundNearest(length);
}

int32_t qv_NormalizeInt2(int32_t* x, int32_t* y) {
  int32_t z = 0;
  return qv_NormalizeInt3(x, y, &z);
}

qv_Angle qv_GetfAngle(float x, float y) {
  QV_TRACE("qv_GetfAngle");
  long double lx = x, ly = y;
  long double yy = ly * ly;
  int32_t h = tACos2Tab[acos2Index(yy, lx * lx + yy)];
  int32_t angle;
  // Squaring lost the signs, so h only spans 0 to 0x4000 and the quadrant is restored here. For
  // (1, -1) h is about 0x2000, giving 0x8000 - 0x2000 = 0x6000.
  if (y >= 0.0f) {
    angle = x >= 0.0f ? h : 0x10000 - h;
  } else {
    angle = x >= 0.0f ? 0x8000 - h : 0x8000 + h;
  }
  return static_cast<qv_Angle>(angle);
}

void qv_VectToAng(float x, float y, float z, qv_Pos* pos) {
  QV_TRACE("qv_VectToAng");
  QV_REQUIRE_PTRS(, pos);
  pos->angles[0] = static_cast<qv_Angle>(-static_cast<int32_t>(qv_GetfAngle(x, y)));
  long double lx = x, ly = y, lz = z;
  long double flat = lx * lx + ly * ly;
  // The flat share of the squared length is the squared cosine of the elevation: (0, 0, 1) gives 0
  // and so h = 0x4000.
  int32_t h = tACos2Tab[acos2Index(flat, flat + lz * lz)];
  pos->angles[1] = static_cast<qv_Angle>(z > 0.0f ? h : -h);
}

int32_t qv_FastAtan(float t) {
  if (std::isnan(t)) return 0;
  long double lt = t;
  float root = tableRoot(static_cast<float>(lt * lt + 1.0L));
  float sine = t * 8192.0f / root;  // the sine of the angle in 8192ths
  // The table root can come out low, so for steep t the sine may reach 8192 and the library takes
  // over. With t = 64, 4097 reads the same entry as 4096, the root is 64 and the sine exactly
  // 8192.
  if (sine > -8192.0f && sine < 8192.0f) {
    int32_t c = static_cast<int32_t>(sine);
    return c >= 0 ? 0x4000 - tACosTab[c] : tACosTab[-c] - 0x4000;
  }
  return static_cast<int32_t>(std::atan(static_cast<double>(t)) * 57.29578 * 65536.0 * (1.0 / 360.0));
}

int32_t qv_FastAtan(float x, float y) {
  if (y == 0.0f) return x > 0.0f ? 0x4000 : (x < 0.0f ? -0x4000 : 0);
  // Only the quotient is passed on, so (1, 1) and (-1, -1) give the same angle.
  return qv_FastAtan(x / y);
}

int32_t qv_MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  long double q = static_cast<long double>(a) * b / c;
  // Limited before the cast, which is undefined beyond 32 bits: -2147483648 * 1 / -1 returns
  // 2147483647.
  if (q >= 2147483647.0L) return std::numeric_limits<int32_t>::max();
  if (q <= -2147483648.0L) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(q);
}

uint32_t qv_PowerOfTwo(int16_t n) {
  if (n <= 0) return 1;
  // A shift by 32 or more is undefined in C++, so it is answered here.
  if (n >= 32) return 0;
  return uint32_t{1} << n;
}

int16_t qv_Log2(uint32_t a) {
  if (a == 0) return 0;
  return static_cast<int16_t>(31 - std::countl_zero(a));
}

int32_t qv_HighestSetBit(int32_t a) {
  if (a == 0) return static_cast<int32_t>(0x80000000u);
  return 31 - std::countl_zero(static_cast<uint32_t>(a));
}

bool qv_IsPowerOfTwo(int32_t a) { return std::popcount(static_cast<uint32_t>(a)) <= 1; }

int32_t qv_RoundedLog2(int32_t a) {
  if (a == 0) return static_cast<int32_t>(0x80000000u);
  int32_t high = qv_HighestSetBit(a);
  // 6 (binary 110) gives 3, while 5 (binary 101) gives 2.
  if (high > 0 && high != 31 && (static_cast<uint32_t>(a) >> (high - 1) & 1u) != 0) return high + 1;
  return high;
}

int32_t qv_HighestSetBit16(int32_t a) {
  uint32_t low = static_cast<uint32_t>(a) & 0xFFFFu;
  if (low == 0) return a;
  return 31 - std::countl_zero(low);
}
