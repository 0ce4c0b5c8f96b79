// The advert picture store's serving side (the store acting as the picture server), its client
// routine, the list-group picks and the printouts. Nothing in the game calls them; they let one store
// fill another.
#include <cinttypes>
#include <cstring>
#include <vector>

#include "game/net/ad_pictures.h"
#include "platform/paths.h"

namespace {

// Stops at the first NUL or at `length`, so a request sent with its NUL gives the bare name: the
// 10 bytes of "GET a.jpg" give "a.jpg". Text without "GET " is kept whole, and a null request
// gives an empty name.
std::string nameFromRequest(const char* request, size_t length) {
  const size_t n = request != nullptr ? strnlen(request, length) : 0;
  std::string text(request != nullptr ? request : "", n);
  if (text.rfind("GET ", 0) == 0) text.erase(0, 4);
  return text;
}

// The name is cut to 32 characters, so the longest line is 52 characters and fits the buffer
// whatever the client sent.
std::string notFound(const std::string& name) {
  char line[80];
  std::snprintf(line, sizeof line, "Picture '%.32s' not found", name.c_str());
  return line;
}

}  // namespace

std::string AdPictures::answerRequest(const char* request, size_t length) {
  const std::string name = nameFromRequest(request, length);
  if (name == "ALL") {
    std::string names;
    for (int32_t i = 0; i < count; ++i) names += std::string(entries[i].name) + " ";
    return names;
  }
  // The plain test comes first, so a name with a path in it never reaches the table lookup or the
  // disk.
  const int32_t index = isPlainAdPictureName(name) ? findEntry(name.c_str()) : -1;
  // An entry still marked for download is refused although "ALL" lists its name, since its local
  // file may be gone or out of date.
  if (index < 0 || entries[index].needsDownload != 0) return notFound(name);
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(entries[index].path, bytes)) return notFound(name);
  // The answer never exceeds the size in the table: with 20000 listed and 21000 bytes on disk,
  // 20000 are sent. A shorter file goes out as it is.
  const size_t stored = static_cast<size_t>(entries[index].size > 0 ? entries[index].size : 0);
  if (bytes.size() > stored) bytes.resize(stored);
  return std::string(bytes.begin(), bytes.end());
}

int32_t AdPictures::fetchAllPictures(SocketConnection* connection, FILE* out) {
  // Also stops a running worker, which must not use the entries while they are refilled. When the
  // request below gets no answer, the table stays empty.
  clearTable();
  const char request[] = "GET ALL";
  // sizeof counts the terminating NUL, which the request must carry: 8 bytes.
  connection->send(request, sizeof request, nullptr);
  std::vector<char> names(kAdAllNamesMax + 1, '\0');
  int32_t received = 0;
  if (connection->receive(names.data(), kAdAllNamesMax, &received, kAdReceiveTimeoutSec) != kSocketReceiveDone) {
    return 0;
  }
  if (received < 0) received = 0;
  int32_t fetched = 0;
  size_t i = 0;
  const size_t end = static_cast<size_t>(received);
  while (i < end && count < kAdPictureTableSize) {
    while (i < end && names[i] == ' ') ++i;
    const size_t start = i;
    while (i < end && names[i] != ' ') ++i;
    // Reached when only blanks were left, so the list is finished.
    if (i == start) break;
    const std::string name(names.data() + start, i - start);
    // `i` is already past the name, so a refused or repeated name is skipped without stalling the
    // loop.
    if (!isPlainAdPictureName(name) || findEntry(name.c_str()) >= 0) continue;
    std::fprintf(out, "Getting picture '%s'\n", name.c_str());
    AdPictureEntry& e = entries[count++];
    // Size 0 without a byte sum marks the entry for download, so the call below really fetches it.
    // A failed fetch keeps its entry but is not counted in the result.
    e.fill(folder, name.c_str(), 0, false);
    ++downloadCount;
    if (e.download(connection)) ++fetched;
  }
  return fetched;
}

// The trailing blank lets groups be joined into one reply, such as "3 hill.jpg 20000 1234567 ". An
// index outside the table, such as -1 for a name not found, gives an empty group.
std::string AdPictures::listGroup(int32_t slot, int32_t index) const {
  if (index < 0 || index >= count) return "";
  char group[96];
  std::snprintf(group, sizeof group, "%d %s %ld %ld ", slot, entries[index].name, static_cast<long>(entries[index].size),
                static_cast<long>(entries[index].checksum));
  return group;
}

std::string AdPictures::randomListGroup(int32_t slot) {
  // An empty table must leave here, as the remainder below would divide by zero.
  if (count <= 0) return "";
  return listGroup(slot, random_.next() % count);
}

std::string AdPictures::namedListGroup(int32_t slot, const char* name) {
  return name != nullptr ? listGroup(slot, findEntry(name)) : "";
}

void AdPictures::printTable(FILE* out) const {
  std::fputs("FILE                      SIZE  CHEX-SUM     HEX-SUM  DOWNLOAD  DELETED\n", out);
  std::fputs("----                      ----  --------     -------  --------  -------\n", out);
  for (int32_t i = 0; i < count; ++i) {
    const AdPictureEntry& e = entries[i];
    std::fprintf(out, "%-20s %9ld  %8" PRIu32 "  0x%08" PRIx32 "  %8d  %7d\n", e.name, static_cast<long>(e.size),
                 e.checksum, e.checksum, e.needsDownload, e.deleted);
  }
}

void AdPictures::print(FILE* out) const {
  std::fputs("--------------------------------------\n", out);
  printTable(out);
}

void serveAdPictureMessage(int32_t protocol, int32_t clientSocket, int32_t, const uint8_t* data, int32_t length,
                           SocketPeerAddress, int32_t) {
  // A negative length becomes 0 before the cast, which would otherwise turn it into a huge size.
  const auto size = static_cast<size_t>(length > 0 ? length : 0);
  const std::string answer = gAdPictures != nullptr
                                 ? gAdPictures->answerRequest(reinterpret_cast<const char*>(data), size)
                                 : std::string("Picture '' not found");
  // The size is passed along because a picture's bytes may contain NULs.
  sendScrambledMessage(protocol, clientSocket, answer.data(), static_cast<int32_t>(answer.size()), nullptr, true);
}
