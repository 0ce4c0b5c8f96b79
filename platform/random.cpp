/*
 * Shares one unlocked generator across the program, so each draw shifts what later callers get.
 */
#include "platform/random.h"

namespace platform {
namespace {
GameRandom& generator() {
  static GameRandom random;
  return random;
}
}  // namespace

void gameSeedRandom(uint32_t seed) { generator().seed(seed); }
int gameRandom() { return generator().next(); }

}  // namespace platform
