// The advert picture store behind the billboards of an Internet race: a table of the pictures in the
// level folder with their sizes and byte sums, the picture each of the eight billboard slots shows, a
// download worker that fetches missing or changed pictures from the picture server, and the install
// step that copies them into the slot files "ReklamCompany<1-8>.JPG" the level loader puts on the
// billboards.
//
// Wire: both servers speak the scrambled frame of SocketConnection as TCP clients of this store.
//   advert list (12404): the request line with its NUL; one reply of at most 1024 bytes of groups
//     "<slot 1-8> <picture name> <size> <byte sum> ";
//   pictures (12403): "GET <name>" with its NUL per picture, each answered by one message holding the
//     file (at most 32768 bytes), all on one connection.
//
// Names from a server are used only when plain (isPlainAdPictureName), so nothing outside the level
// folder is ever written, deleted or copied. A download is kept only when its size and byte sum are the
// listed ones and it begins with the JPEG start marker; files are written through a temporary file
// renamed into place.
//
// Threads: one worker at most. The main thread writes only abortRequested while the worker runs and
// reads the entries only after the worker has ended (install, parseServerList and startDownload stop a
// running worker first).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "game/net/socket_connection.h"
#include "game/world/advert_slot_textures.h"
#include "platform/random.h"

inline constexpr int32_t kAdPictureTableSize = 1000;
inline constexpr int32_t kAdPictureNameMax = 32;
inline constexpr int32_t kAdFolderNameMax = 32;
inline constexpr int32_t kAdServerHostMax = 79;
inline constexpr int32_t kAdSlotCount = 8;        // billboard slots 1 to 8
inline constexpr int32_t kAdListReplyMax = 1024;
inline constexpr int32_t kAdPictureMaxBytes = 32768;
inline constexpr int32_t kAdAllNamesMax = 65536;  // the "ALL" listing the client routine reads
inline constexpr uint16_t kAdListPort = 12404;
inline constexpr uint16_t kAdPicturePort = 12403;
inline constexpr int32_t kAdReceiveTimeoutSec = 8;
inline constexpr const char* kAdPictureFolder = "Levels";

// The sum of all bytes of a file (each 0 to 255) in 32 bits; 0 when it cannot be read.
uint32_t fileByteSum(std::string_view path);
// The byte sum of a buffer, as fileByteSum counts it.
uint32_t byteSum(const uint8_t* data, size_t length);
// A picture name the store accepts from a server or the folder: letters, digits, '_', '-' and '.',
// ending in ".jpg" (any case), no "..", at most 32 characters, and not a billboard slot file's name
// (nothing that begins with "ReklamCompany", in any case).
bool isPlainAdPictureName(std::string_view name);
// "Levels\ReklamCompany<slot>.JPG" of a store on `folder`.
std::string adSlotFilePath(const char* folder, int32_t slot);

struct AdPictureEntry {
  uint8_t inUse = 0;
  char name[kAdPictureNameMax + 1] = {};
  int32_t size = 0;       // 0 while waiting for download
  uint32_t checksum = 0;  // 0 when unknown
  uint8_t needsDownload = 0;
  uint8_t deleted = 0;    // the local file was deleted because it was out of date
  char folder[kAdFolderNameMax + 1] = {};
  std::string path;       // folder and name joined by '\'
  uint8_t downloadOk = 0; // the last download pass left a usable local file
  // What the advert list said the picture must be (a download is kept only when it matches).
  uint8_t listed = 0;
  int32_t listedSize = 0;
  uint32_t listedChecksum = 0;

  // Fills the entry; with computeChecksum the sum is read from the file now and nothing needs
  // download, without it the sum is 0 and the picture must be fetched.
  void fill(const char* folder, const char* name, int32_t size, bool computeChecksum);
  // Marks the picture for download and deletes its file; false when it was marked already.
  bool markForDownload();
  // Fetches the picture on `connection` when it needs download; true when a usable file is there.
  bool download(SocketConnection* connection);
};

class AdPictures {
 public:
  // Stores the folder and the printing flag, creates the folder when missing, reads the local list and
  // seeds the store's own random generator from the clock.
  AdPictures(const char* folder, bool verbose);
  // Stops a running worker and waits for it.
  ~AdPictures();
  AdPictures(const AdPictures&) = delete;
  AdPictures& operator=(const AdPictures&) = delete;

  // Empties the table and adds one entry per plain ".jpg" picture of the folder (at most 1000).
  void readLocalList();
  // Applies an advert list reply (read up to `length` bytes or its terminator): all eight slot files
  // are deleted, each group's picture is found or added, marked for download when its size or sum
  // differs, and put in its slot.
  void parseServerList(const char* text, size_t length);
  void parseServerList(const char* text);
  // Starts the download worker on the picture server when any picture was ever marked for download;
  // false when no worker was started.
  bool startDownload(uint16_t port, const char* host);
  // Stops the worker after its current picture, waits for it, and fills the eight slot files: a slot
  // gets its picture when the file is there and no download of it is pending or failed; otherwise the
  // slot file goes.
  void install();
  // The level texture of a billboard slot (the table the level loader fills).
  void setSlotTexture(int32_t slot, int16_t textureIndex);
  int16_t getSlotTexture(int32_t slot) const;

  // ---- Serving side: the same store acting as the picture server. ----
  // The answer to one request text ("GET " in front is taken off): "ALL" gives every entry's name and
  // a blank; a plain name gives its file's bytes; anything else "Picture '<name>' not found".
  std::string answerRequest(const char* request, size_t length);
  // Empties the table, asks the server on `connection` for "GET ALL" and fetches every plain name it
  // lists on the same connection (printing "Getting picture '<name>'" for each). The pictures fetched.
  int32_t fetchAllPictures(SocketConnection* connection, FILE* out = stdout);
  // An advert list group ("%d %s %ld %ld ") for `slot` with a random entry, or with the named one;
  // empty when there is none.
  std::string randomListGroup(int32_t slot);
  std::string namedListGroup(int32_t slot, const char* name);
  // The table with its two header lines; print() puts a rule above it.
  void printTable(FILE* out = stdout) const;
  void print(FILE* out = stdout) const;
  void seedRandom(uint32_t seed) { random_.seed(seed); }

  // The store's fields.
  std::unique_ptr<AdPictureEntry[]> entries;  // kAdPictureTableSize
  int32_t count = 0;
  uint8_t verbose = 0;
  char folder[kAdFolderNameMax + 1] = {};
  int32_t downloadCount = 0;  // entries marked for download since start-up
  int16_t slotEntry[kAdvertSlotTableSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::thread workerThread;
  uint16_t serverPort = 0;
  char serverHost[kAdServerHostMax + 1] = {};
  AdPictures* owner = nullptr;
  std::atomic<bool> workerBusy{false};
  std::atomic<bool> abortRequested{false};

 private:
  static void runWorker(AdPictures* store);
  void stopWorker();
  // Stops a running worker, then every entry back to empty and the count to 0.
  void clearTable();
  int32_t findEntry(const char* name) const;
  std::string listGroup(int32_t slot, int32_t index) const;

  platform::GameRandom random_;
};

// The program's store on "Levels", made (again) at start-up once the game root is set (startAdPictures).
extern std::unique_ptr<AdPictures> gAdPictures;
void startAdPictures();

// A picture server's message handler (SocketConnection server mode) answering from gAdPictures.
void serveAdPictureMessage(int32_t protocol, int32_t clientSocket, int32_t clientSlot, const uint8_t* data,
                           int32_t length, SocketPeerAddress peer, int32_t userValue);
