// Fuzz entry point of the translation page's scrape: any page gives either no line or one line that
// lies inside the page, holds no line break and no "textarea".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/chat_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* page = reinterpret_cast<const char*>(data);
  std::string line;
  if (!takeTranslatedLine(page, size, &line)) return 0;
  if (line.size() > size || line.find('\n') != std::string::npos) __builtin_trap();
  if (line.find("textarea") != std::string::npos) __builtin_trap();
  if (std::string_view(page, size).find(line) == std::string_view::npos) __builtin_trap();
  return 0;
}
