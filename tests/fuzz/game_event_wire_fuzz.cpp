// Fuzz entry point of the game events' wire decoder: any bytes either decode into an event or are
// refused; a decoded event encodes again into a message of its kind's form that decodes to the same
// head fields.
#include <cstddef>
#include <cstdint>

#include "game/race/game_event_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameEvent e;
  if (!decodeGameEventMessage(data, size, &e)) return 0;
  if (e.sequence < 0 || e.sequence > 0xFFFF) __builtin_trap();
  uint8_t m[kLongEventMessageSize];
  const size_t n = encodeGameEventMessage(e, false, 0, m);
  if (n != (gameEventUsesLongForm(e.kind) ? kLongEventMessageSize : kShortEventMessageSize)) __builtin_trap();
  GameEvent back;
  if (!decodeGameEventMessage(m, n, &back)) __builtin_trap();
  if (back.sequence != e.sequence || back.kind != e.kind || back.source != e.source || back.target != e.target ||
      back.reason != e.reason) {
    __builtin_trap();
  }
  return 0;
}
