// Fuzz entry point of the dedicated host's map-cycle reader: any bytes give entries whose venues are
// cut to the line cap and hold no line end, with laps of at most four digits.
#include <cstddef>
#include <cstdint>

#include "game/shell/map_cycle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<MapcycleEntry> entries = parseMapcycleText(data, size);
  if (entries.size() > size) __builtin_trap();
  for (const MapcycleEntry& e : entries) {
    if (e.venue.size() > kMapcycleLineCap || e.venue.find('\n') != std::string::npos) __builtin_trap();
    if (e.laps < 0 || e.laps > 9999) __builtin_trap();
  }
  return 0;
}
