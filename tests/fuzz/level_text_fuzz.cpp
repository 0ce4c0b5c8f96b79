// Fuzz entry point of the checkpoint and scenery placement readers: any bytes are read as a gate file
// (the gate lines with their finish flag) and as a placement file. Every reader stays inside the
// text; the gate count never exceeds the lines and at most one gate is the finish.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/world/checkpoints.h"
#include "game/world/scenery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> text(data, data + size);
  size_t gates = 0, finishes = 0;
  readGateLines(text.data(), text.size(), [&](const Vector3&, const Vector3&, bool finish) {
    ++gates;
    finishes += finish;
  });
  if (finishes > 1 || gates > size / 11 + 1) __builtin_trap();
  int32_t seen = 0;
  const int32_t placed = readSceneryPlacements(
      text.data(), text.size(),
      [](void* context, const SceneryPlacement& p) {
        for (float s : p.scale) {
          if (s != s) __builtin_trap();  // never NaN
        }
        ++*static_cast<int32_t*>(context);
      },
      &seen);
  if (placed != seen) __builtin_trap();
  return 0;
}
