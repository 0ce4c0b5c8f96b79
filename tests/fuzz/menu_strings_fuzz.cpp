// Fuzz entry point of the localized text table: any text is split into lines and stored; every
// stored entry formats within its output buffer, to its width when centred or right-aligned.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "game/settings/menu_string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MenuStringTable table;
  table.clear();
  loadMenuStringText(table, std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 1; i < kMenuStringEntryCount; ++i) {
    const MenuStringEntry& entry = table.entry(i);
    if (!entry.used) continue;
    if (entry.width < 1 || entry.width > kMenuStringMaxWidth) __builtin_trap();
    const char* text = table.getMenuString(entry.key.c_str());
    const size_t length = strnlen(text, kMenuStringOutputSize);
    if (length >= static_cast<size_t>(kMenuStringOutputSize)) __builtin_trap();
    if (entry.alignment != kAlignLeft && length != static_cast<size_t>(entry.width)) __builtin_trap();
    if (table.findKey(entry.key.c_str()) != table.findKeyLinear(entry.key.c_str())) __builtin_trap();
  }
  return 0;
}
