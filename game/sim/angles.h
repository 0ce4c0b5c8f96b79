// Angle helpers shared by the rigid bodies, the cameras, the replays and the remote racers' smoothing:
// differences of two angles wrapped to half a turn either way, folding of an Euler triple whose pitch
// passed a quarter turn, and the conversions between radians and the engine's 16-bit angles (65536 to
// a turn).
//
// Radians use the game's constants as floats: half a turn 3.14159 (3.1415920 where a pitch folds over),
// a whole turn 6.28319, and remainders by the double 6.2831854820251465.
#pragma once

#include <cstdint>

// Half a turn and a whole turn in radians, the game's float constants.
inline constexpr float kHalfTurnRadians = 3.14159f;
inline constexpr float kTurnRadians = 6.28319f;

// The 16-bit engine angle of an angle in radians: the integer part of angle * 32768 / 3.14159, keeping
// its low 16 bits (3.14159 gives 32768, stored as -32768). A NaN, an infinity or a value beyond what a
// 32-bit integer holds gives 0.
int16_t radiansToAngle16(float radians);
// angle * 3.14159 / 32768.
float angle16ToRadians(int32_t angle);

// a - b of two 16-bit angles (only their low 16 bits count), wrapped to -32768..32767.
int32_t angleDiff16(int32_t a, int32_t b);
// a - b in radians, brought into [-3.14159, 3.14159] (the remainder by a turn, then one turn added or
// taken away). A NaN stays a NaN.
float angleDiffRadians(float a, float b);

// Pitch first taken by the remainder of a turn; a pitch above 1.5708 (below -1.5708) folds over the
// pole: 4.71239 and more (-4.71239 and less) only lose (gain) a turn, otherwise pitch becomes
// pi - pitch (-pi - pitch) and yaw and roll each turn by pi. No change to yaw and roll otherwise.
void foldPitchRadians(float& yaw, float& pitch, float& roll);
// The remainder of a turn, then above 3.14159 a turn taken away and below -3.14159 one added.
float wrapHalfTurnRadians(float angle);
// foldPitchRadians, then yaw and roll by wrapHalfTurnRadians.
void wrapAnglesRadians(float& yaw, float& pitch, float& roll);
// The 16-bit form: pitch taken to -32768..32767; above 16384 it becomes 32768 - pitch, below -16384
// -32768 - pitch, yaw and roll each turning by 32768; then yaw and roll are brought into
// -32768..32768 (a turn taken away above 32768, added below -32768).
void wrapEulerAngles16(int32_t& yaw, int32_t& pitch, int32_t& roll);
