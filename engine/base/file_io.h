// Whole-file and chunk loading, saving, and the current directory.
//
// Paths are the game's (Windows-style, relative to the game root, any case); they go through the
// platform path layer. Buffers handed out come from the C allocator (std::malloc); the caller owns
// them and frees them with std::free. Each failure reports through a plain raise form with the path
// as the text argument and returns false (or nothing).
#pragma once

#include <cstdint>

// Loads the whole file into a new buffer of exactly its size. 106 null argument, 10200 cannot
// open, 10204 cannot take the size, 10214 empty file, 153 no memory, 10202 read failure.
bool qvu_LoadFileData(const char* path, uint8_t** buffer, int32_t* size);
// Loads `length` bytes from byte `offset` (-1: the file's size). 106, then 10215 for a length of 0
// before the file is touched, 10200, 10204 / 10214 for -1, 10202 for a failed move or a read that
// fails or delivers fewer bytes than asked, 153.
bool qvu_LoadFileDataChunk(const char* path, uint8_t** buffer, int32_t* size, int32_t offset,
                           int32_t length);
// Creates the file (an existing one only when overwrite is set) and writes size bytes. 106 null
// argument; 10203 when it cannot be created or fully written.
bool qvu_SaveFileData(const uint8_t* buffer, int32_t size, const char* path, bool overwrite);

// The current directory, as the system names it, into a buffer of at least 259 characters (longer
// names are cut).
constexpr int32_t qvu_kGetDirLength = 259;
void qvu_GetDir(char* buffer);
// Makes the folder current; an empty path does nothing; 10101 with the path when it cannot be
// entered, neither as given nor as ".\" and the path.
void qvu_SetDir(const char* path);
// The system's temporary folder made current (10216 when there is none).
void qvu_SetTempDir();
// The system library folder (at most 255 characters). There is none to name here: 10217.
void qvu_GetDLLDir(char* buffer);
// The program file's full path (at most 260 characters; 10218 when it cannot be had).
void qvu_GetCurrentCodeModulePathName(char* buffer);
// Creates one folder: 10213 when it exists, 10212 when it cannot be created.
void qvu_NewDir(const char* path);
// The program's raw-data resource `number`. The program carries no resources, so this silently
// gives nothing (buffer and size unchanged).
void qvu_LoadResourceData(int16_t number, uint8_t** buffer, int32_t* size);
