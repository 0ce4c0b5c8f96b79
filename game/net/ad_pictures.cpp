// The advert picture store: the local table, the advert list, the download worker and the install.
#include "game/net/ad_pictures.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "game/settings/config_file.h"
#include "game/world/advert_slot_textures.h"
#include "platform/clock.h"
#include "platform/paths.h"

// Null until startAdPictures runs. Resetting it runs the destructor, which waits for the worker.
std::unique_ptr<AdPictures> gAdPictures;

namespace {

// The pause between two looks at workerBusy in stopWorker, so it applies to each caller of that
// method, not to install alone.
constexpr double kInstallPollSeconds = 0.01;

// Copies at most `max` characters of `text` (stopping at its terminator) into a terminated field.
void copyField(char* field, const char* text, size_t max) {
  // A null text counts as empty. The field needs max + 1 bytes: with max 4, "abcdef" is stored as
  // "abcd" and the terminator goes to index 4.
  const size_t n = text != nullptr ? strnlen(text, max) : 0;
  if (n > 0) std::memcpy(field, text, n);
  field[n] = '\0';
}

// Leaves out slashes, backslashes, colons and blanks, so a name stays one path component and one
// token of the list reply.
bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool startsWithJpegMarker(const uint8_t* data, size_t length) {
  // The length is tested first so that an empty or one-byte reply is not read past its end.
  return length >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// Replaces the file at a game path through a temporary file renamed into place.
bool replaceFile(const std::string& gamePath, const uint8_t* data, size_t length) {
  return writeFileAtomically(platform::resolvePath(gamePath),
                             std::string_view(reinterpret_cast<const char*>(data), length));
}

// A blank, or other white space a server may put between groups.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits text at blanks.
std::vector<std::string> blankSeparated(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    // i equals start only when blanks ran to the end of the text, so trailing blanks add no empty
    // token.
    if (i > start) tokens.emplace_back(text.substr(start, i - start));
  }
  return tokens;
}

// A decimal number as the list reply writes it (an optional sign, then digits); false for anything
// else or a value outside 32 bits.
bool readDecimal(const std::string& token, int64_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  // Refuses a lone sign. Ten digits are enough for 4294967295 and keep v far from overflowing;
  // leading zeros count towards the ten.
  if (i == token.size() || token.size() - i > 10) return false;
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    v = v * 10 + (token[i] - '0');
  }
  v = negative ? -v : v;
  // The range spans signed and unsigned 32-bit values, so a checksum may arrive as -1 or
  // 4294967295; the cast in parseServerList turns both into the same number.
  if (v < INT32_MIN || v > UINT32_MAX) return false;
  *value = v;
  return true;
}

}  // namespace

// The sum wraps at 32 bits and ignores byte order: 1, 2, 3 and 3, 2, 1 both give 6.
uint32_t byteSum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += data[i];
  return sum;
}

uint32_t fileByteSum(std::string_view path) {
  std::vector<uint8_t> bytes;
  // An unreadable file gives 0, the same as an empty one.
  if (!platform::readWholeFile(path, bytes)) return 0;
  return byteSum(bytes.data(), bytes.size());
}

bool isPlainAdPictureName(std::string_view name) {
  // Five characters are the shortest name, one before ".jpg"; this also keeps the suffix
  // comparison below within the name.
  if (name.size() < 5 || name.size() > static_cast<size_t>(kAdPictureNameMax)) return false;
  for (const char c : name) {
    if (!nameChar(c)) return false;
  }
  if (name.find("..") != std::string_view::npos) return false;
  if (strncasecmp(name.data() + name.size() - 4, ".jpg", 4) != 0) return false;
  const size_t prefix = std::strlen(kAdvertBillboardPrefix);
  // Names with the billboard prefix belong to the slot copies that adSlotFilePath places in the
  // same folder; accepting them would list those copies as pictures.
  return !(name.size() >= prefix && strncasecmp(name.data(), kAdvertBillboardPrefix, prefix) == 0);
}

std::string adSlotFilePath(const char* folder, int32_t slot) {
  return std::string(folder) + "\\" + kAdvertBillboardPrefix + std::to_string(slot) + ".JPG";
}

// ---- AdPictureEntry ----

void AdPictureEntry::fill(const char* folder_, const char* name_, int32_t size_, bool computeChecksum) {
  inUse = 1;
  copyField(name, name_, kAdPictureNameMax);
  copyField(folder, folder_, kAdFolderNameMax);
  size = size_;
  // Built from the copied fields, so a shortened name or folder gives a path that agrees with the
  // entry.
  path = std::string(folder) + "\\" + name;
  deleted = 0;
  downloadOk = 0;
  listed = 0;
  // True is for a file already in the folder, false for a picture known only from the server list,
  // which stays pending until download succeeds.
  if (computeChecksum) {
    checksum = fileByteSum(path);
    needsDownload = 0;
  } else {
    checksum = 0;
    needsDownload = 1;
  }
}

// Returns true only on the change to pending, which lets parseServerList count an entry once even
// if several slots name it. The old file is deleted at once.
bool AdPictureEntry::markForDownload() {
  if (needsDownload != 0) return false;
  size = 0;
  checksum = 0;
  needsDownload = 1;
  deleted = 1;
  platform::removeFile(path);
  return true;
}

bool AdPictureEntry::download(SocketConnection* connection) {
  if (needsDownload == 0) {
    downloadOk = 1;
    return true;
  }
  downloadOk = 0;
  const std::string request = std::string("GET ") + name;
  // The + 1 sends the terminator as well: "GET a.jpg" goes out as 10 bytes.
  connection->send(request.c_str(), static_cast<int32_t>(request.size() + 1), nullptr);
  std::vector<uint8_t> bytes(kAdPictureMaxBytes);
  int32_t received = 0;
  if (connection->receive(bytes.data(), kAdPictureMaxBytes, &received, kAdReceiveTimeoutSec) != kSocketReceiveDone ||
      received < 0) {
    return false;
  }
  const auto length = static_cast<size_t>(received);
  const uint32_t sum = byteSum(bytes.data(), length);
  // An entry without listed values takes any size and sum; otherwise both must equal what the list
  // promised.
  const bool matches = listed == 0 || (received == listedSize && sum == listedChecksum);
  // The file is written only after both checks pass. Any failure removes the file at the path and
  // leaves needsDownload set, so install will not use the entry.
  if (!matches || !startsWithJpegMarker(bytes.data(), length) || !replaceFile(path, bytes.data(), length)) {
    platform::removeFile(path);
    return false;
  }
  needsDownload = 0;
  deleted = 0;
  size = received;
  checksum = sum;  // the bytes just written
  downloadOk = 1;
  return true;
}

// ---- AdPictures ----

AdPictures::AdPictures(const char* folder_, bool verbose_)
    : entries(std::make_unique<AdPictureEntry[]>(kAdPictureTableSize)), verbose(verbose_ ? 1 : 0) {
  // The folder field must be filled first, since both calls below read it.
  copyField(folder, folder_, kAdFolderNameMax);
  platform::createFolder(folder);
  readLocalList();
  random_.seed(platform::clockTicks());
}

AdPictures::~AdPictures() { stopWorker(); }

// The worker looks at the abort flag between pictures, so this waits for the one in progress.
// Afterwards the table has no other thread using it. The flag stays set until startDownload clears
// it. Calling this from the worker itself would wait forever.
void AdPictures::stopWorker() {
  abortRequested.store(true);
  while (workerBusy.load()) platform::sleepSeconds(kInstallPollSeconds);
  if (workerThread.joinable()) workerThread.join();
}

void AdPictures::clearTable() {
  stopWorker();
  for (int32_t i = 0; i < kAdPictureTableSize; ++i) entries[i] = AdPictureEntry{};
  count = 0;
}

void AdPictures::readLocalList() {
  clearTable();
  std::vector<platform::FolderEntry> files;
  platform::listFolder(folder, files);
  for (const platform::FolderEntry& file : files) {
    if (count >= kAdPictureTableSize) break;
    if (!isPlainAdPictureName(file.name)) continue;
    // Sizes beyond 32 bits are capped at INT32_MAX instead of wrapping to a wrong or negative
    // number.
    const int32_t size = file.size > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(file.size);
    entries[count++].fill(folder, file.name.c_str(), size, true);
  }
  if (verbose != 0) printTable();
}

int32_t AdPictures::findEntry(const char* name) const {
  for (int32_t i = 0; i < count; ++i) {
    if (std::strncmp(entries[i].name, name, kAdPictureNameMax) == 0) return i;
  }
  return -1;
}

void AdPictures::parseServerList(const char* text) {
  parseServerList(text, text != nullptr ? strnlen(text, kAdListReplyMax) : 0);
}

// Each group is slot, name, size and checksum, such as "3 car.jpg 5000 81234". The worker is
// stopped first because entries may be added or reset here.
void AdPictures::parseServerList(const char* text, size_t length) {
  stopWorker();
  const size_t n = text != nullptr ? strnlen(text, std::min<size_t>(length, kAdListReplyMax)) : 0;
  const std::string reply(text != nullptr ? text : "", n);
  for (int32_t slot = 1; slot <= kAdSlotCount; ++slot) {
    // Slots start empty and their old copies go at once, so a slot the reply leaves out stays
    // without a picture.
    slotEntry[slot] = -1;
    platform::removeFile(adSlotFilePath(folder, slot));
  }
  std::vector<std::string> tokens = blankSeparated(reply);
  // A reply that fills its buffer may end inside a token: one not followed by a blank is dropped.
  if (n == static_cast<size_t>(kAdListReplyMax) && !tokens.empty() && !isBlank(reply.back())) {
    tokens.pop_back();
  }
  for (size_t g = 0; g + 4 <= tokens.size(); g += 4) {
    int64_t slot = 0, size = 0, sum = 0;
    // A bad group is skipped as a whole, which keeps the following groups aligned on four tokens.
    if (!readDecimal(tokens[g], &slot) || !readDecimal(tokens[g + 2], &size) || !readDecimal(tokens[g + 3], &sum)) {
      continue;
    }
    if (slot < 1 || slot > kAdSlotCount) continue;
    const std::string& name = tokens[g + 1];
    // The size limit matches the receive buffer in download.
    if (!isPlainAdPictureName(name) || size < 0 || size > kAdPictureMaxBytes) continue;
    const auto listedSize = static_cast<int32_t>(size);
    const auto listedSum = static_cast<uint32_t>(sum);
    int32_t index = findEntry(name.c_str());
    if (index >= 0) {
      AdPictureEntry& e = entries[index];
      if (e.size != listedSize || e.checksum != listedSum) {
        if (e.markForDownload()) ++downloadCount;
      }
    } else {
      // With the table full, the slot keeps -1 and install passes over it.
      if (count >= kAdPictureTableSize) continue;
      index = count;
      entries[count++].fill(folder, name.c_str(), listedSize, false);
      ++downloadCount;
    }
    AdPictureEntry& e = entries[index];
    // Pending entries take the newest listed values, which download compares with the received
    // bytes.
    if (e.needsDownload != 0) {
      e.listed = 1;
      e.listedSize = listedSize;
      e.listedChecksum = listedSum;
    }
    slotEntry[slot] = static_cast<int16_t>(index);
  }
}

bool AdPictures::startDownload(uint16_t port, const char* host) {
  stopWorker();
  if (downloadCount == 0) {
    workerBusy.store(false);
    return false;
  }
  serverPort = port;
  // The worker reads this copy, so the caller's host text need not outlive the call.
  copyField(serverHost, host, kAdServerHostMax);
  owner = this;
  abortRequested.store(false);
  workerBusy.store(true);  // before the thread runs, so that install cannot miss it
  try {
    workerThread = std::thread(runWorker, this);
  } catch (const std::system_error&) {
    // Without this, stopWorker would wait forever for a thread that never started.
    workerBusy.store(false);
    return false;
  }
  return true;
}

// One connection serves all entries in turn; those not pending return at once without using it.
void AdPictures::runWorker(AdPictures* store) {
  SocketConnection connection = clientTcpConnection(store->serverHost, store->serverPort, true, kAdReceiveTimeoutSec);
  for (int32_t i = 0; i < store->count && !store->abortRequested.load(); ++i) {
    store->entries[i].download(&connection);
  }
  connection.close();
  store->workerBusy.store(false);
}

void AdPictures::install() {
  stopWorker();
  for (int32_t slot = 1; slot <= kAdSlotCount; ++slot) {
    const int16_t index = slotEntry[slot];
    if (index < 0 || index >= count) continue;
    AdPictureEntry& e = entries[index];
    const std::string slotPath = adSlotFilePath(folder, slot);
    std::vector<uint8_t> bytes;
    // Tested left to right: a pending entry is not read, and an unreadable picture is not copied.
    // If any step fails, both the picture and the slot copy are removed.
    if (e.needsDownload == 0 && platform::readWholeFile(e.path, bytes) && replaceFile(slotPath, bytes.data(), bytes.size())) {
      continue;
    }
    platform::removeFile(e.path);
    platform::removeFile(slotPath);
  }
}

void AdPictures::setSlotTexture(int32_t slot, int16_t textureIndex) { setAdvertSlotTexture(slot, textureIndex); }

int16_t AdPictures::getSlotTexture(int32_t slot) const { return advertSlotTexture(slot); }

void startAdPictures() {
  // The old store must be gone, its worker stopped, before the new one reads the folder;
  // assignment alone would build the new store first.
  gAdPictures.reset();  // a program started again in the same process reads its own folder
  gAdPictures = std::make_unique<AdPictures>(kAdPictureFolder, false);
}
