/*
 * Measures seconds since startTimer from a microsecond count; reading the time does not restart
 * the timer.
 */
#include "game/shell/frame_clock.h"

#include "platform/clock.h"

float gFrameTime = 0.0f;
uint64_t gTimerStartCount = 0;
uint8_t gRaceRunning = 0;
uint8_t gMenuActive = 1;

namespace {

constexpr uint64_t kCounterFrequency = 1000000;  // the counter counts microseconds

uint64_t counterNow() { return static_cast<uint64_t>(platform::clockSeconds() * 1e6); }

}  // namespace

void startTimer() { gTimerStartCount = counterNow(); }

float counterSeconds(uint64_t startCount, uint64_t nowCount, uint64_t frequency) {
  const uint32_t startLow = static_cast<uint32_t>(startCount);
  const uint32_t nowLow = static_cast<uint32_t>(nowCount);
  // Unsigned subtraction wraps, and the borrow below makes up for it. From 4294967295 to
  // 4294967297 the low difference is 2 and the high one 1 - 1 = 0, so the result is 0.000002
  // seconds.
  const uint32_t lowDifference = nowLow - startLow;
  int64_t highDifference = static_cast<int64_t>(nowCount >> 32) - static_cast<int64_t>(startCount >> 32);
  if (nowLow < startLow) highDifference -= 1;
  const float low = static_cast<float>(lowDifference) / 1000000.0f;
  // One step of the high half is 2^32 counts, which is 4294.9673 million.
  const float high = static_cast<float>(highDifference) * 4294.9673f;
  const float sum = low + high;
  const float scaled = sum / static_cast<float>(frequency);
  return scaled * 1000000.0f;
}

float elapsedSeconds() { return counterSeconds(gTimerStartCount, counterNow(), kCounterFrequency); }

void emptyMenuPageFrame() {}
