// The game event record and its stored form.
#include "game/racer/game_event.h"

#include <cmath>
#include <cstring>

#include "engine/base/byte_order.h"
#include "game/shell/frame_clock.h"

namespace {

// Copies the bit pattern with memcpy, since reading a float through an integer pointer breaks the
// aliasing rules; no value is converted or rounded.
uint32_t floatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}
float bitsFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

}  // namespace

void initGameEvent(GameEvent* event) {
  if (event == nullptr) return;
  *event = GameEvent{};
  event->stamp = gFrameTime;
}

void writeGateEventTime(GameEvent* event, float seconds) {
  if (event == nullptr) return;
  // 83.456 s gives floor(8346.1) = 8346, so reason 46 and value4 83 x 388 = 32204. The time must
  // not be negative, as the remainder goes into an unsigned byte.
  const int64_t hundredths = static_cast<int64_t>(std::floor(seconds * 100.0f + 0.5f));
  event->reason = static_cast<uint8_t>(hundredths % 100);
  event->value4 = static_cast<float>(hundredths / 100) * 388.0f;
}

// Each field goes to a fixed offset instead of copying the struct, so padding and the machine's
// byte order cannot change the stored form.
void writeGameEventRecord(const GameEvent& e, uint8_t out[kGameEventRecordSize]) {
  writeLe32(out + 0, static_cast<uint32_t>(e.sequence));
  writeLe32(out + 4, floatBits(e.stamp));
  writeLe32(out + 8, floatBits(e.raceTime));
  out[12] = e.kind;
  out[13] = e.source;
  out[14] = e.target;
  out[15] = e.reason;
  out[16] = e.extra;
  for (int i = 0; i < 8; ++i) out[17 + i] = e.scratch[i];
  out[25] = e.flag;
  // Filler that puts value1 on a multiple of four; writing it leaves no byte of `out` undefined.
  out[26] = 0;
  out[27] = 0;
  writeLe32(out + 28, static_cast<uint32_t>(e.value1));
  writeLe32(out + 32, static_cast<uint32_t>(e.value2));
  writeLe32(out + 36, static_cast<uint32_t>(e.value3));
  writeLe32(out + 40, floatBits(e.value4));
}

bool readGameEventRecord(const uint8_t* in, size_t size, GameEvent* event) {
  if (in == nullptr || event == nullptr || size < kGameEventRecordSize) return false;
  // Starts from the defaults, so wirePayload, which has no place in the record, comes back 0
  // whatever *event held before.
  GameEvent e;
  e.sequence = static_cast<int32_t>(readLe32(in + 0));
  e.stamp = bitsFloat(readLe32(in + 4));
  e.raceTime = bitsFloat(readLe32(in + 8));
  e.kind = in[12];
  e.source = in[13];
  e.target = in[14];
  e.reason = in[15];
  e.extra = in[16];
  for (int i = 0; i < 8; ++i) e.scratch[i] = in[17 + i];
  e.flag = in[25];
  e.value1 = static_cast<int32_t>(readLe32(in + 28));
  e.value2 = static_cast<int32_t>(readLe32(in + 32));
  e.value3 = static_cast<int32_t>(readLe32(in + 36));
  e.value4 = bitsFloat(readLe32(in + 40));
  *event = e;
  return true;
}
