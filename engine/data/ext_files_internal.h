// What the parts of the external-file layer share: the current folder, folder claiming and release,
// and the disk folders' full paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/ext_files.h"

extern uint8_t gExtFilesStarted;
extern int32_t gCurrentExtFolder;  // -1 none
extern int32_t gCurrentExtStream;  // -1 none
extern int16_t gCurrentExtStreamKind;  // -1 none
extern qvu_ExtFileEntry* gCurrentExtFileTab;  // null none
// Per folder slot: the host path of a disk folder, as the platform layer resolved it.
extern std::string gExtFolderFullPath[qvu_kMaxExtFolders];

// The first unused folder slot, marked in use and numbered within the stream (10108 when none).
int32_t GetFreeExtFolder(int32_t stream);
// Frees a folder's table and clears its slot (10108, 10100).
bool ReleaseExtFolder(int32_t folder);

// The sources of each kind.
bool AddOSStream(int32_t stream, const char* list);
bool AddDiskStream(int32_t stream, const char* fileName);
bool AddMemoryStream(int32_t stream, const uint8_t* bytes, size_t length);

// Archive files of the current folder: a whole file (106, 10115 for an empty one), and a byte range
// of the current stream's archive (106, 10115, 10120, 10121, 10116, 10117, 10118, 10202 for a range
// outside the archive, 153, and the errors of qvu_LoadFileDataChunk).
bool GetExtFileDataMerged(int32_t index, uint8_t** bytes, int32_t* length);
bool LoadExtFileDataChunk(uint8_t** bytes, int32_t* length, uint32_t offset, uint32_t size);

// Scans a disk folder into the folder's table (10101 no such folder, 10112 a shortcut in its place,
// 10111 a name of 128 characters or more, 153).
bool FillExtFileTab_OS(int32_t folder, const char* path);
