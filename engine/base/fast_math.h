// Fast vector operations on the engine's tables, angles from directions, and integer helpers.
//
// The table square root keeps about 11 significant bits (qv_FastSqrt(2) is 1.4140625, of 4 exactly
// 2). Sums of squares are formed in extended precision and rounded to float before the lookup.
// Everything that reads a table needs the engine's math tables (qv_InitMath); the integer helpers
// do not.
#pragma once

#include <cstdint>

#include "engine/base/math_tables.h"
#include "engine/base/pos.h"

// ---- Table square root and vectors ----------------------------------------------------------------
// The square root of *v (0 for 0 and for not-a-number; v must not be negative).
float qv_FastSqrt(const float* v);
float qv_FastLength3(float x, float y, float z);
float qv_FastLength2(float x, float y);
// True when x^2 + y^2 + z^2 > r^2 (strictly), without a square root.
bool qv_VectorExceedsRadius(float x, float y, float z, float r);
// Scales the vector to unit length and returns its length; a zero vector stays zero and gives 0.
float qv_Normalize3f(float* x, float* y, float* z);
float qv_Normalize2f(float* x, float* y);
// Each component becomes the nearest integer to component / length (so -1, 0 or 1); returns the
// length rounded to the nearest integer. A zero vector stays zero and gives 0.
int32_t qv_NormalizeInt3(int32_t* x, int32_t* y, int32_t* z);
int32_t qv_NormalizeInt2(int32_t* x, int32_t* y);

// ---- Angles from directions --------------------------------------------------------------------------
// The direction of (x, y) from the +y axis toward +x, in [0, 65536): (0, 1) is 0, (1, 0) 0x4000,
// (0, -1) 0x8000, (-1, 0) 0xC000; the zero vector gives 0x4000. No square root, no division by a
// length: read from tACos2Tab by the squared components.
qv_Angle qv_GetfAngle(float x, float y);
// Turns pos so that its +y axis points along (x, y, z) (under the engine's rotation convention):
// angles[0] = -qv_GetfAngle(x, y), angles[1] = the elevation (positive when z > 0). angles[2] and the
// position are unchanged. The zero vector gives 0xC000 for both.
void qv_VectToAng(float x, float y, float z, qv_Pos* pos);
// The arc tangent of t as a signed angle (from the arc-cosine table, the library beyond it).
int32_t qv_FastAtan(float t);
// The same with the arguments of qv_GetfAngle: qv_FastAtan(x / y); for y = 0, 0x4000 with the sign of x
// (0 for the zero vector).
int32_t qv_FastAtan(float x, float y);

// ---- Integer helpers ---------------------------------------------------------------------------------
// a * b / c in extended precision, truncated toward zero; results beyond 32 bits saturate. A zero
// divisor gives 0 (there is no quotient to give).
int32_t qv_MulDiv(int32_t a, int32_t b, int32_t c);
// 2^n; 1 when n <= 0, 0 when n >= 32 (the bit is shifted out of the word).
uint32_t qv_PowerOfTwo(int16_t n);
// Halvings that bring a down to 1 (floor of log2); 0 for 0.
int16_t qv_Log2(uint32_t a);
// Index (0..31) of the highest set bit; 0x80000000 for 0.
int32_t qv_HighestSetBit(int32_t a);
// True when at most one bit is set (so 0 counts).
bool qv_IsPowerOfTwo(int32_t a);
// The highest set bit's index, plus 1 when the bit below it is set too (not for bit 31);
// 0x80000000 for 0.
int32_t qv_RoundedLog2(int32_t a);
// Index (0..15) of the highest set bit of the low 16 bits; a itself when those are all clear.
int32_t qv_HighestSetBit16(int32_t a);
