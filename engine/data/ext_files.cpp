/*
 * Keeps two fixed tables, streams and folders, tied together by the stream index stored in each
 * folder. Adding a source claims a stream slot and hands it to the reader for its kind; folder
 * slots are claimed through GetFreeExtFolder. Selecting a folder copies its stream, kind and file
 * table into the gCurrentExt variables, which the lookups and loads by index then use.
 * Initialisation must come first, and a folder must be current before its files are asked for.
 * Releasing a stream frees its folders' tables and drops the selection if it pointed into one.
 */
#include "engine/data/ext_files.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files_internal.h"
#include "engine/base/file_io.h"
#include "engine/base/memory.h"

qvu_ExtFileStream gExtFileStreamTab[qvu_kMaxExtFileStreams];
qvu_ExtFolder gExtFolderTab[qvu_kMaxExtFolders];

uint8_t gExtFilesStarted = 0;
int32_t gCurrentExtFolder = -1;
int32_t gCurrentExtStream = -1;
int16_t gCurrentExtStreamKind = -1;
// Borrowed from the selected folder's `files`, never freed through this pointer; it has to be
// cleared before that table is released.
qvu_ExtFileEntry* gCurrentExtFileTab = nullptr;
std::string gExtFolderFullPath[qvu_kMaxExtFolders];

namespace {

// Only a to z are folded; other bytes must match exactly. The terminator takes part in the
// comparison, so "data" and "data2" differ at '\0' against '2' and neither string is read past its
// end.
bool sameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// The memory pointer is dropped without being freed, since the archive bytes belong to the caller.
void clearStream(qvu_ExtFileStream& s) {
  s.inUse = 0;
  s.kind = -1;
  s.folderCount = 0;
  s.name[0] = '\0';
  s.memory = nullptr;
  s.memoryLength = 0;
}

// Forgets the file table without freeing it, so a slot that owns one must go through
// ReleaseExtFolder, which frees the table first.
void clearFolder(int32_t folder) {
  qvu_ExtFolder& f = gExtFolderTab[folder];
  f.inUse = 0;
  f.name[0] = '\0';
  f.fileCount = 0;
  f.stream = -1;
  f.number = -1;
  f.files = nullptr;
  gExtFolderFullPath[folder].clear();
}

void clearCurrent() {
  gCurrentExtFolder = -1;
  gCurrentExtStream = -1;
  gCurrentExtStreamKind = -1;
  gCurrentExtFileTab = nullptr;
}

bool validStream(int32_t stream) { return stream >= 0 && stream < qvu_kMaxExtFileStreams; }
bool validFolder(int32_t folder) { return folder >= 0 && folder < qvu_kMaxExtFolders; }

// `fail` is the value the enclosing function returns when the layer has not been started, so each
// caller keeps its own failure result.
#define EXT_REQUIRE_STARTED(fail) QV_REQUIRE(gExtFilesStarted, qvu_ExtFilesNotInitialized, fail)

// The current folder's entry `index`, or null after reporting 10120 or 10107.
const qvu_ExtFileEntry* currentEntry(int32_t index) {
  if (gCurrentExtFolder < 0 || !gCurrentExtFileTab) {
    qv_Error(qvu_MissingCurrentExtFolder);
    return nullptr;
  }
  // The unsigned comparison rejects negative indexes too: -1 becomes 4294967295, which is not
  // below any file count.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(gExtFolderTab[gCurrentExtFolder].fileCount)) {
    qv_ErrorInt(qvu_ExtFileIndexOverflow, index);
    return nullptr;
  }
  return &gCurrentExtFileTab[index];
}

}  // namespace

// Digits accumulate from the left: "54.LevelBalls.dat" gives 5, then 5 * 10 + 4 = 54, and the '.'
// confirms it. "54a.dat" stops at 'a' and gives -1, as does a null or empty name.
int32_t qvu_ExtFileIdentifier(const char* name) {
  if (!name || name[0] < '0' || name[0] > '9') return -1;
  uint32_t value = 0;  // no bound is checked: large numbers wrap
  size_t i = 0;
  for (; name[i] >= '0' && name[i] <= '9'; ++i) value = value * 10 + static_cast<uint32_t>(name[i] - '0');
  return name[i] == '.' ? static_cast<int32_t>(value) : -1;
}

bool qvu_InitExtFiles() {
  QV_TRACE("qvu_InitExtFiles");
  QV_REQUIRE(!gExtFilesStarted, qvu_ExtFilesAlreadyInitalized, false);
  // Slots are overwritten without freeing anything, which is why a second start is refused while
  // the tables may still own buffers.
  clearCurrent();
  for (qvu_ExtFileStream& s : gExtFileStreamTab) clearStream(s);
  for (int32_t f = 0; f < qvu_kMaxExtFolders; ++f) clearFolder(f);
  gExtFilesStarted = 1;
  return true;
}

void qvu_ExitExtFiles() {
  QV_TRACE("qvu_ExitExtFiles");
  if (!gExtFilesStarted) return;
  // The started flag must still be set here, because the release functions refuse to run without
  // it. If a release fails the layer stays started, so the remaining streams can still be reached.
  if (!qvu_ReleaseAllExtFileStreams()) return;
  gExtFilesStarted = 0;
}

bool qvu_ExtFilesInitialized() { return gExtFilesStarted != 0; }

int32_t qvu_AddMergedFile(int16_t kind, const void* source, size_t length) {
  QV_TRACE("qvu_AddMergedFile");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE_PTRS(0, source);
  int32_t stream = 0;
  while (stream < qvu_kMaxExtFileStreams && gExtFileStreamTab[stream].inUse) ++stream;
  if (stream == qvu_kMaxExtFileStreams) {
    qv_ErrorInt(qvu_ExtFileStreamOverflow, qvu_kMaxExtFileStreams);
    return 0;
  }
  qvu_ExtFileStream& s = gExtFileStreamTab[stream];
  clearStream(s);
  // The slot is claimed before the reader runs, so a failed add still occupies it until the stream
  // is released.
  s.inUse = 1;
  s.kind = kind;
  switch (kind) {
    case qvu_kExtStreamOSFolders:
      AddOSStream(stream, static_cast<const char*>(source));
      break;
    case qvu_kExtStreamMergedDisk:
      AddDiskStream(stream, static_cast<const char*>(source));
      break;
    case qvu_kExtStreamMergedMemory:
      AddMemoryStream(stream, static_cast<const uint8_t*>(source), length);
      break;
    default:
      qv_ErrorInt(qvu_illegalExtFileReadMode, kind);
      break;
  }
  // Success is judged by gErrorCode and not by the readers' results. Slot 0 is also a valid
  // stream, so a caller cannot tell failure from the return value alone.
  return gErrorCode != 0 ? 0 : stream;
}

// The claimed slot's `stream` is still -1 on return. The caller must set it at once, because
// releasing a stream finds its folders by that field.
int32_t GetFreeExtFolder(int32_t stream) {
  QV_TRACE("GetFreeExtFolder");
  for (int32_t folder = 0; folder < qvu_kMaxExtFolders; ++folder) {
    qvu_ExtFolder& f = gExtFolderTab[folder];
    if (f.inUse) continue;
    clearFolder(folder);
    f.inUse = 1;
    // Numbers run from 0 in the order of claiming, whatever slots are free: a stream that gets
    // slots 3 and 7 numbers them 0 and 1.
    f.number = gExtFileStreamTab[stream].folderCount++;
    return folder;
  }
  qv_ErrorInt(qvu_ExtFoldersOverflow, qvu_kMaxExtFolders);
  return 0;
}

bool ReleaseExtFolder(int32_t folder) {
  QV_TRACE("ReleaseExtFolder");
  QV_REQUIRE_INT(validFolder(folder), qvu_ExtFoldersOverflow, folder, false);
  QV_REQUIRE_INT(gExtFolderTab[folder].inUse, qvu_ExtFolderWasntNewed, folder, false);
  qv_ReleaseBuffer(gExtFolderTab[folder].files, "qvu_ExtFolder files");
  clearFolder(folder);
  return true;
}

int32_t qvu_GetExtFileStreamNumFolders(int32_t stream) {
  QV_TRACE("qvu_GetExtFileStreamNumFolders");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE_INT(validStream(stream), qvu_ExtFileStreamOverflow, stream, 0);
  QV_REQUIRE_INT(gExtFileStreamTab[stream].inUse, qvu_ExtFileStreamWasntUsed, stream, 0);
  return gExtFileStreamTab[stream].folderCount;
}

int32_t qvu_GetExtFolderIDFromName(const char* name) {
  QV_TRACE("qvu_GetExtFolderIDFromName");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE_PTRS(0, name);
  for (int32_t folder = 0; folder < qvu_kMaxExtFolders; ++folder) {
    if (gExtFolderTab[folder].inUse && sameIgnoringCase(gExtFolderTab[folder].name, name)) return folder;
  }
  qv_ErrorStr(qvu_ExtFolderNotFound, name);
  return 0;
}

// The pointer leads into the folder table itself, so its text changes once the slot is released or
// claimed again.
const char* qvu_GetExtFolderNameFromID(int32_t folder) {
  QV_TRACE("qvu_GetExtFolderNameFromID");
  EXT_REQUIRE_STARTED(nullptr);
  QV_REQUIRE_INT(validFolder(folder), qvu_ExtFoldersOverflow, folder, nullptr);
  QV_REQUIRE_INT(gExtFolderTab[folder].inUse, qvu_ExtFolderWasntNewed, folder, nullptr);
  return gExtFolderTab[folder].name;
}

// Turns a number within the stream into a table slot. Counting from 0 up to
// qvu_GetExtFileStreamNumFolders visits the folders in the order they were claimed.
int32_t qvu_GetExtFileStreamFolder(int32_t stream, int32_t number) {
  QV_TRACE("qvu_GetExtFileStreamFolder");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE_INT(validStream(stream), qvu_ExtFileStreamOverflow, stream, 0);
  QV_REQUIRE_INT(gExtFileStreamTab[stream].inUse, qvu_ExtFileStreamWasntUsed, stream, 0);
  for (int32_t folder = 0; folder < qvu_kMaxExtFolders; ++folder) {
    const qvu_ExtFolder& f = gExtFolderTab[folder];
    if (f.inUse && f.stream == stream && f.number == number) return folder;
  }
  qv_ErrorInt(qvu_ExtFolderNotFound, number);
  return 0;
}

// The selection is a copy of the folder's fields taken now, not a live link. An empty folder can
// be selected and returns 0, the same value as a failure.
int32_t qvu_SetCurrentExtFolderByID(int32_t folder) {
  QV_TRACE("qvu_SetCurrentExtFolderByID");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE_INT(validFolder(folder), qvu_ExtFoldersOverflow, folder, 0);
  QV_REQUIRE_INT(gExtFolderTab[folder].inUse, qvu_ExtFolderWasntNewed, folder, 0);
  const qvu_ExtFolder& f = gExtFolderTab[folder];
  gCurrentExtFolder = folder;
  gCurrentExtStream = f.stream;
  gCurrentExtStreamKind = validStream(f.stream) ? gExtFileStreamTab[f.stream].kind : int16_t{-1};
  gCurrentExtFileTab = f.files;
  return f.fileCount;
}

int32_t qvu_SetCurrentExtFolder(const char* name) {
  QV_TRACE("qvu_SetCurrentExtFolder");
  QV_REQUIRE_PTRS(0, name);
  int32_t folder;
  QV_CALL(folder = qvu_GetExtFolderIDFromName(name), 0);
  return qvu_SetCurrentExtFolderByID(folder);
}

int32_t qvu_GetCurrentExtFolderID() { return gCurrentExtFolder; }

// The index is checked before the buffer, and the copy includes the terminator. The buffer's size
// cannot be checked here.
bool qvu_GetExtFileName(int32_t index, char* buffer) {
  QV_TRACE("qvu_GetExtFileName");
  EXT_REQUIRE_STARTED(false);
  const qvu_ExtFileEntry* entry = currentEntry(index);
  if (!entry) return false;
  QV_REQUIRE_PTRS(false, buffer);
  std::memcpy(buffer, entry->name, std::strlen(entry->name) + 1);
  return true;
}

int32_t qvu_GetExtFileID(int32_t index) {
  QV_TRACE("qvu_GetExtFileID");
  EXT_REQUIRE_STARTED(0);
  const qvu_ExtFileEntry* entry = currentEntry(index);
  return entry ? entry->identifier : 0;
}

uint32_t qvu_GetExtFileSize(int32_t index) {
  QV_TRACE("qvu_GetExtFileSize");
  EXT_REQUIRE_STARTED(0);
  const qvu_ExtFileEntry* entry = currentEntry(index);
  return entry ? entry->length : 0;
}

// Searching for -1 finds the first file without a number, because such entries store -1 as their
// identifier.
int32_t qvu_GetExtFileIndexFromID(int32_t identifier) {
  QV_TRACE("qvu_GetExtFileIndexFromID");
  EXT_REQUIRE_STARTED(0);
  QV_REQUIRE(gCurrentExtFolder >= 0 && gCurrentExtFileTab, qvu_MissingCurrentExtFolder, 0);
  const int32_t count = gExtFolderTab[gCurrentExtFolder].fileCount;
  for (int32_t i = 0; i < count; ++i) {
    if (gCurrentExtFileTab[i].identifier == identifier) return i;
  }
  qv_ErrorInt(qvu_ExtFileIDNotFound, identifier);
  return 0;
}

int32_t qvu_FindExtFileIndex(const char* name, bool stemOnly) {
  QV_TRACE("qvu_FindExtFileIndex");
  EXT_REQUIRE_STARTED(-1);
  QV_REQUIRE(gCurrentExtFolder >= 0 && gCurrentExtFileTab, qvu_MissingCurrentExtFolder, -1);
  QV_REQUIRE_PTRS(-1, name);
  const int32_t count = gExtFolderTab[gCurrentExtFolder].fileCount;
  for (int32_t i = 0; i < count; ++i) {
    // The name is cut in a local copy so that the table keeps the full name. With stemOnly,
    // "54.LevelBalls.dat" becomes "54" and matches only that text, not "54.LevelBalls".
    char candidate[qvu_kExtFileNameMax + 1];
    std::memcpy(candidate, gCurrentExtFileTab[i].name, sizeof candidate);
    candidate[qvu_kExtFileNameMax] = '\0';
    if (stemOnly) {
      if (char* dot = std::strchr(candidate, '.')) *dot = '\0';
    }
    if (sameIgnoringCase(candidate, name)) return i;
  }
  return -1;
}

bool qvu_LoadExtFileData(int32_t index, uint8_t** bytes, int32_t* length) {
  QV_TRACE("qvu_LoadExtFileData");
  EXT_REQUIRE_STARTED(false);
  const qvu_ExtFileEntry* entry = currentEntry(index);
  if (!entry) return false;
  QV_REQUIRE_PTRS(false, bytes, length);
  // Archive kinds are read by their own loader; only file system folders need a host path built
  // below.
  if (gCurrentExtStreamKind != qvu_kExtStreamOSFolders) return GetExtFileDataMerged(index, bytes, length);
  // A disk folder: its full path, a separator and the name.
  std::string path = gExtFolderFullPath[gCurrentExtFolder];
  // Testing for an empty path first matters, because back() is undefined on an empty string. A
  // path that already ends in '/' gets no second one.
  if (path.empty() || path.back() != '/') path += '/';
  path += entry->name;
  return qvu_LoadFileData(path.c_str(), bytes, length);
}

bool qvu_LoadExtFileDataFromID(int32_t identifier, uint8_t** bytes, int32_t* length) {
  QV_TRACE("qvu_LoadExtFileDataFromID");
  int32_t index;
  // Index 0 is both a valid result and the failure value, so the error check in QV_CALL has to
  // stop a failed lookup from loading the first file.
  QV_CALL(index = qvu_GetExtFileIndexFromID(identifier), false);
  return qvu_LoadExtFileData(index, bytes, length);
}

bool qvu_ReleaseExtFileStream(int32_t stream) {
  QV_TRACE("qvu_ReleaseExtFileStream");
  EXT_REQUIRE_STARTED(false);
  QV_REQUIRE_INT(validStream(stream), qvu_ExtFileStreamOverflow, stream, false);
  QV_REQUIRE_INT(gExtFileStreamTab[stream].inUse, qvu_ExtFileStreamWasntUsed, stream, false);
  QV_CALL(qv_CheckAllPointers(false), false);
  for (int32_t folder = 0; folder < qvu_kMaxExtFolders; ++folder) {
    if (!gExtFolderTab[folder].inUse || gExtFolderTab[folder].stream != stream) continue;
    // The selection goes before the table is freed; otherwise gCurrentExtFileTab would point at
    // released memory.
    if (folder == gCurrentExtFolder) clearCurrent();
    QV_CALL(ReleaseExtFolder(folder), false);
  }
  // Comes after the folders are gone; it also resets folderCount, so the slot's next user numbers
  // its folders from 0 again.
  clearStream(gExtFileStreamTab[stream]);
  QV_CALL(qv_CheckAllPointers(false), false);
  return true;
}

bool qvu_ReleaseAllExtFileStreams() {
  QV_TRACE("qvu_ReleaseAllExtFileStreams");
  EXT_REQUIRE_STARTED(false);
  for (int32_t stream = 0; stream < qvu_kMaxExtFileStreams; ++stream) {
    // Unused slots are skipped because releasing one is an error. The first failure ends the loop
    // and leaves later streams in use.
    if (gExtFileStreamTab[stream].inUse && !qvu_ReleaseExtFileStream(stream)) return false;
  }
  return true;
}

#undef EXT_REQUIRE_STARTED
