// External files: every data file of the game arrives through here.
//
// Sources ("streams") are joined into one list of named folders: merged archives on disk (reopened
// by name for every load), a merged archive held in memory, and folders of the file system given as
// a comma-separated list. A caller makes a folder current by name and loads its files by index or by
// the numeric identifier at the start of their names; it cannot tell where the bytes came from.
//
// Limits: 64 streams and 64 folders in all, folder names of at most 128 characters, file names of at
// most 127. A file's identifier is the decimal number its name starts with when a '.' follows the
// digits ("54.LevelBalls.dat" has 54); every other name has -1.
//
// Disk folders are read through the platform path layer (names in any case, '\' separators), never
// by changing the process's current directory; a folder given as a symbolic link is followed. Their
// table lists the numbered files first, in ascending order of identifier, then the others in name
// order; sub-folders are not listed. The table is a snapshot taken when the stream is added.
//
// Archives are checked before anything is taken from them: every folder and file record must lie
// inside the header, names must end inside their record and fit their fields, and every file must lie
// inside the archive. A bad archive is refused with 10202 (qvu_LoadError) and the archive's name.
//
// Failures are reported with the engine's codes (gErrorCode) and the operation returns at once with
// 0, false or null. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int qvu_kMaxExtFileStreams = 64;
constexpr int qvu_kMaxExtFolders = 64;
constexpr int qvu_kExtFolderNameMax = 128;  // characters, without the terminator
constexpr int qvu_kExtFileNameMax = 127;

// Stream kinds.
enum : int16_t {
  qvu_kExtStreamOSFolders = 0,   // folders of the file system, a comma-separated list
  qvu_kExtStreamMergedDisk = 1,  // a merged archive on disk, by file name
  qvu_kExtStreamMergedMemory = 2,  // a merged archive in memory, with its length
};

struct qvu_ExtFileStream {
  uint8_t inUse;
  int16_t kind;         // -1 when unused
  int32_t folderCount;  // folders created so far; also numbers them
  char name[qvu_kExtFolderNameMax + 1];  // archive file name (kind 1), "<READING FROM MEMORY>" (kind 2)
  const uint8_t* memory;  // kind 2: the archive bytes (the caller's, not copied)
  uint64_t memoryLength;  // kind 2: their length
};

struct qvu_ExtFileEntry {
  char name[qvu_kExtFileNameMax + 1];
  uint32_t length;
  uint32_t offset;  // from the start of the archive (archives only)
  int32_t identifier;  // -1 when the name has none
};

struct qvu_ExtFolder {
  uint8_t inUse;
  char name[qvu_kExtFolderNameMax + 1];  // the archive's folder name, or the path as given in the list
  int32_t fileCount;
  int32_t stream;  // owning stream, -1 when unused
  int32_t number;  // number within the stream, -1 when unused
  qvu_ExtFileEntry* files;  // fileCount + 1 entries, owned by the folder
};

extern qvu_ExtFileStream gExtFileStreamTab[qvu_kMaxExtFileStreams];
extern qvu_ExtFolder gExtFolderTab[qvu_kMaxExtFolders];

// The identifier of a file name (see above).
int32_t qvu_ExtFileIdentifier(const char* name);

// Starting and stopping. Init: 10110 when started. Exit releases every stream (stopping at a failure).
bool qvu_InitExtFiles();
void qvu_ExitExtFiles();
bool qvu_ExtFilesInitialized();

// Adds a source and returns its stream slot (0 on failure too: test gErrorCode). Kind 0: `source` is
// a comma-separated list of folder paths (each at most 128 characters, else 10123); kind 1: the
// archive's file name (at most 128 characters, else 10123); kind 2: the archive bytes, `length` of
// them, which must stay valid until the stream is released. 106 null source, 10119 no free stream,
// 10108 no free folder, 10118 another kind. A failed add leaves the stream and the folders it claimed
// in use (release the stream to free them).
int32_t qvu_AddMergedFile(int16_t kind, const void* source, size_t length = 0);

// Folders.
int32_t qvu_GetExtFileStreamNumFolders(int32_t stream);
// The lowest in-use folder of that name (ASCII case ignored); 10113 with the name when none.
int32_t qvu_GetExtFolderIDFromName(const char* name);
const char* qvu_GetExtFolderNameFromID(int32_t folder);
int32_t qvu_GetExtFileStreamFolder(int32_t stream, int32_t number);
// Makes the folder current and returns its file count. 10108 folder >= 64, 10100 unused slot.
int32_t qvu_SetCurrentExtFolderByID(int32_t folder);
// The same by name (106, 10113).
int32_t qvu_SetCurrentExtFolder(const char* name);
int32_t qvu_GetCurrentExtFolderID();

// Files of the current folder (10120 when none is current; 10107 with the index when it is not below
// the file count).
bool qvu_GetExtFileName(int32_t index, char* buffer);  // buffer of at least 128 bytes
int32_t qvu_GetExtFileID(int32_t index);
uint32_t qvu_GetExtFileSize(int32_t index);
// The lowest index with that identifier; 10124 with the identifier when none.
int32_t qvu_GetExtFileIndexFromID(int32_t identifier);
// The lowest index whose name equals `name` (ASCII case ignored); with stemOnly each file name is cut
// at its first '.' first. -1 when none matches (not an error).
int32_t qvu_FindExtFileIndex(const char* name, bool stemOnly);
// Loads a whole file into a new buffer (malloc; the caller frees it). Archives: 10115 with the name
// for an empty file; disk folders: the errors of qvu_LoadFileData.
bool qvu_LoadExtFileData(int32_t index, uint8_t** bytes, int32_t* length);
bool qvu_LoadExtFileDataFromID(int32_t identifier, uint8_t** bytes, int32_t* length);

// Releasing. A stream: 10119 stream >= 64, 10122 unused; frees its folders; when the current folder
// was one of them, none is current afterwards.
bool qvu_ReleaseExtFileStream(int32_t stream);
bool qvu_ReleaseAllExtFileStreams();
