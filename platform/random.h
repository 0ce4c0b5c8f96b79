// The game's random generator: the 15-bit linear congruential generator the game's arithmetic
// assumes (results 0..32767). Every random number of the game comes from here; the C library's
// rand() is never used.
#pragma once

#include <cstdint>

namespace platform {

class GameRandom {
 public:
  static constexpr int kMax = 32767;

  explicit GameRandom(uint32_t seed = 1) : seed_(seed) {}
  void seed(uint32_t seed) { seed_ = seed; }
  uint32_t state() const { return seed_; }
  int next() {
    seed_ = seed_ * 214013u + 2531011u;
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t seed_;
};

// The program-wide generator (seed 1 until seeded).
void gameSeedRandom(uint32_t seed);
int gameRandom();
// The program-wide generator's next number over 32767, as a float: 0 to 1.
inline float gameRandomUnit() { return static_cast<float>(gameRandom()) / 32767.0f; }

}  // namespace platform
