// Fuzz entry point of the impact record's reader: the first 8 bytes of the input are read as a record;
// every field must come back within its range, and writing the record again must give the same bytes
// apart from the 7 unused bits and an other-racer field of 8 to 15, which is written as 9 (no racer).
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "game/sim/sled_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(kImpactRecordSize)) return 0;
  const ImpactRecord r = unpackImpactRecord(data);
  if (r.slot < 0 || r.slot > 7 || r.otherSlot < 0 || r.otherSlot > 15 || r.kind < 0 || r.kind > 3) __builtin_trap();
  for (float v : {r.offset.x, r.offset.y, r.offset.z}) {
    if (v < -512.0f || v > 511.0f) __builtin_trap();
  }
  if (r.scrapeSpeed < 0.0f || r.scrapeSpeed > 51100.0f || r.impactSpeed < 0.0f || r.impactSpeed > 51100.0f) __builtin_trap();
  uint8_t back[kImpactRecordSize];
  packImpactRecord(r, back);
  uint8_t expected[kImpactRecordSize];
  for (int i = 0; i < kImpactRecordSize; ++i) expected[i] = data[i];
  if (r.otherSlot >= 8) expected[0] = static_cast<uint8_t>((expected[0] & 0x87) | (kNoOtherRacer << 3));
  expected[7] &= 0x01;  // bits 57 to 63 carry nothing
  for (int i = 0; i < kImpactRecordSize; ++i) {
    if (back[i] != expected[i]) __builtin_trap();
  }
  return 0;
}
