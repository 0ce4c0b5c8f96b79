// The local racer's developer keys, beside its control block: the next and previous debug page keys,
// F1 ... F12 and the digit keys 0 ... 9, as held this frame. The physics debug pages read them; no
// binding sets them.
#pragma once

#include <cstdint>

struct DebugKeys {
  uint8_t nextPage = 0;
  uint8_t previousPage = 0;
  uint8_t function[12] = {};  // F1 ... F12
  uint8_t digit[10] = {};     // 0 ... 9
};

extern DebugKeys gDebugKeys;
