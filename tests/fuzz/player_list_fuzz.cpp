// Fuzz entry point of the dedicated host's player list: the first byte gives the length of the name
// taken from the input's end, the rest is the list file. A name matches only a line that holds it
// (letter case aside) and nothing else; the result must not depend on bytes past the file's end.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/net/player_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t nameLength = data[0] % 20;
  if (size - 1 < nameLength) return 0;
  const std::string name(reinterpret_cast<const char*>(data + size - nameLength), nameLength);
  const std::vector<uint8_t> file(data + 1, data + size - nameLength);
  const bool admitted = playerListAdmits(file.data(), file.size(), name.c_str());
  if (admitted) {
    // The name (up to its first zero) must be a line of the file, ignoring case.
    const std::string wanted(name.c_str());
    bool found = false;
    size_t start = 0;
    while (start <= file.size() && !found) {
      size_t end = start;
      while (end < file.size() && file[end] != '\n') ++end;
      size_t length = end - start;
      if (length > 0 && file[start + length - 1] == '\r') --length;
      if (length > 63) length = 63;
      if (length == wanted.size()) {
        found = true;
        for (size_t i = 0; i < length && found; ++i) {
          found = std::tolower(file[start + i]) == std::tolower(static_cast<unsigned char>(wanted[i]));
        }
      }
      start = end + 1;
    }
    if (!found) __builtin_trap();
  }
  return 0;
}
