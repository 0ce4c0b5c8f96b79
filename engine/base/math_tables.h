// The engine's angle unit and its trigonometric and square-root tables.
//
// An engine angle is an unsigned 16-bit value, 65536 units to a full turn (0x4000 a quarter,
// 0x8000 a half turn); arithmetic on angles wraps modulo 65536. The tables are built once by
// qv_InitMath (inside the engine start) from the preference anglePrecisionBits P (4 to 16): a table
// lookup by angle uses the index angle >> S with S = 16 - P, which qv_InitMath also stores as the
// preferences' angleShift. Every lookup below is valid only between qv_InitMath and qv_ExitMath.
#pragma once

#include <cstdint>

using qv_Angle = uint16_t;

inline constexpr qv_Angle kAngleQuarterTurn = 0x4000;
inline constexpr qv_Angle kAngleHalfTurn = 0x8000;
inline constexpr qv_Angle kAngleThreeQuarterTurn = 0xC000;

// Entries of the fixed-size tables.
inline constexpr int32_t kACosTabEntries = 8193;    // acos(i / 8192) for i = 0..8192
inline constexpr int32_t kACos2TabEntries = 32769;  // acos(k / 16384 - 1) / 2 for k = 0..32768
inline constexpr int32_t kSqrtTabEntries = 4096;

// "tSinTab": 2^P + 2^(P-1) floats (one and a half turns), entry i = sin(i / 2^P of a turn), with the
// entries at 0, 1/4, 1/2, 3/4, 1 and 5/4 turn exactly 0, 1, 0, -1, 0, 1.
extern float* tSinTab;
// The cosine view into tSinTab, 2^P / 4 entries on: cos(a) = tCosTab[a >> S].
extern float* tCosTab;
// "tACosTab": acos(i / 8192) * 32769 / pi truncated (entry 0 is 16384, entry 8192 is 0).
extern int16_t* tACosTab;
// "tACos2Tab": acos(k / 16384 - 1) * 32769 / pi / 2 truncated (entry 32768 is 0): the angle whose
// cosine is c sits at round(32768 c^2), so no square root is needed to find it.
extern int16_t* tACos2Tab;
// "SqrtfTab": the top 11 mantissa bits of sqrt of 0x3F000000 | (i << 12) (bit 11 of i selects an
// argument in [1, 2), its clear state one in [0.5, 1)), masked with 0x007FF000.
extern int32_t* SqrtfTab;
// S, the shift from an angle to a table index.
extern int16_t gAngleTabShift;

// Builds the four tables. 102 when already built, 111 when P lies outside 4..16; an allocation
// failure leaves its code set. True when all four are built.
bool qv_InitMath();
// Frees the tables. 103 when they were never built.
void qv_ExitMath();
bool qv_IsMathInitialized();

inline float qv_Sin(qv_Angle a) { return tSinTab[a >> gAngleTabShift]; }
inline float qv_Cos(qv_Angle a) { return tCosTab[a >> gAngleTabShift]; }
