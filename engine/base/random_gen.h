// The engine's two random generators (linear congruential, modulo 2^32), both seeded 0 at program
// start. The first serves the engine's random procedure (qvu_RandomRange), which the game installs
// for particle and explosion spreads; the game's own generator is platform::GameRandom.
#pragma once

#include <cstdint>

void qvu_SetRandomSeed(uint32_t seed);
// seed = seed × 8983313 + 4411687; returns the new seed.
uint32_t qvu_Random();
// 0 for n = 0 (the seed does not move); else the new seed as a signed value, remainder by n
// (truncated toward zero): from -(|n| - 1) to |n| - 1, with the sign of the seed.
int32_t qvu_RandomRange(int32_t n);
// 0 for n = 0; else the new seed modulo n.
uint32_t qvu_RandomRangeUnsigned(uint32_t n);

void qvu_SetRandomSeed2(uint32_t seed);
// seed2 = seed2 × 4411687 + 8983313; returns the new seed.
uint32_t qvu_Random2();
// As the first generator's range forms; n = 0 gives 0 without moving the seed.
int32_t qvu_RandomRange2(int32_t n);
uint32_t qvu_RandomRange2Unsigned(uint32_t n);
