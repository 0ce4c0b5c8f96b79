/*
 * Decides whether a player name is admitted by comparing it with each line of a text file's bytes.
 * The file is loaded anew for every check, so an edit counts from the next one.
 */
#include "game/net/player_list_file.h"

#include <cctype>
#include <vector>

#include "game/settings/startup_flags.h"
#include "platform/paths.h"

namespace {

constexpr size_t kLineLimit = 63;

bool lineEquals(const uint8_t* line, size_t length, const char* name) {
  size_t i = 0;
  for (; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A name shorter than the line stops here at its terminator and is not read further.
    if (c == 0 || std::tolower(c) != std::tolower(line[i])) return false;
  }
  return name[i] == '\0';
}

}  // namespace

std::string playerListFileName() { return gConfigName + "-playerlist.txt"; }

bool playerListAdmits(const uint8_t* bytes, size_t size, const char* name) {
  // An empty name would equal a blank line, so it is refused first.
  if (name == nullptr || name[0] == '\0') return false;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && bytes[end] != '\n') ++end;
    size_t length = end - start;
    if (length > 0 && bytes[start + length - 1] == '\r') --length;
    if (length > kLineLimit) length = kLineLimit;
    if (lineEquals(bytes + start, length, name)) return true;
    // Without a final newline this gives size + 1, which also ends the loop.
    start = end + 1;
  }
  return false;
}

bool playerListFileAdmits(const char* name) {
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(playerListFileName(), bytes)) return false;
  return playerListAdmits(bytes.data(), bytes.size(), name);
}
