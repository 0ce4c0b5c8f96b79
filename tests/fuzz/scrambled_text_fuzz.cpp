// Fuzz entry point of the text form's reader: any text is either refused or decodes to at most 3 bytes
// for every 4 characters after its header, in place, followed by a zero byte; scrambling those bytes
// again with the seed of the header and reading them back gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/net/data_scrambler.h"
#include "game/net/online_scheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const size_t characters = std::strlen(text.data());
  const std::string key = onlineScheme().httpKeyText;
  int32_t length = 0;
  if (!unscrambleFromText(text.data(), &length, key.c_str())) {
    if (length != -1) __builtin_trap();
    return 0;
  }
  if (length < 0 || characters < 16 || static_cast<size_t>(length) * 4 > (characters - 16) * 3) __builtin_trap();
  if (text[static_cast<size_t>(length)] != '\0') __builtin_trap();
  std::vector<uint8_t> again(scrambleToTextBufferSize(length));
  std::memcpy(again.data(), text.data(), static_cast<size_t>(length));
  scrambleToText(again.data(), length, key.c_str(), 1234u);
  int32_t back = 0;
  if (!unscrambleFromText(reinterpret_cast<char*>(again.data()), &back, key.c_str())) __builtin_trap();
  if (back != length || std::memcmp(again.data(), text.data(), static_cast<size_t>(length)) != 0) __builtin_trap();
  return 0;
}
