// The file system as the game sees it.
//
// The game names its files the Windows way ("LEVELS\Bear Junction.mrg", ".\Saved Games",
// "\LEVELS\x", "data\lmanim\Rider.lmanim"), relative to its game root, with names that may differ
// in case from what is on disk. Every file access of the game goes through here:
//  - '\' is a separator; a leading ".\" or "\" means the game root, and so does a plain relative name;
//  - a path that begins with '/' is a native absolute path and is used as it is;
//  - each component is taken as given when it exists, otherwise the first entry of its folder (in name
//    order) that equals it ignoring ASCII case is taken; a component that matches nothing keeps the
//    given name, so new files and folders are created with the name as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The folder the game's relative paths start from. Defaults to the process's working directory.
void setGameRoot(const std::string& hostFolder);
const std::string& gameRoot();

// The host path a game path stands for (see above). Never fails: what does not exist yet keeps its name.
std::string resolvePath(std::string_view gamePath);

// Tests: a routine told of every path resolvePath resolves (the host path it answers); null for none.
using ResolvedPathObserver = void (*)(const std::string& hostPath);
void setResolvedPathObserver(ResolvedPathObserver observer);

bool fileExists(std::string_view gamePath);    // a plain file (links followed)
bool folderExists(std::string_view gamePath);  // a folder (links followed)
// Size of a plain file, or -1 when there is none.
int64_t fileSize(std::string_view gamePath);

// Creates the folder and any missing parents. True when it exists afterwards.
bool createFolder(std::string_view gamePath);

struct FolderEntry {
  std::string name;
  uint64_t size = 0;
};
// The plain files directly in a folder (no sub-folders; links followed), ordered by name (byte order).
// False when the folder does not exist or cannot be read.
bool listFolder(std::string_view gamePath, std::vector<FolderEntry>& entries);

// Whole-file helpers over resolvePath. They return false and leave `out` empty on any failure.
bool readWholeFile(std::string_view gamePath, std::vector<uint8_t>& out);
// Reads `length` bytes from `offset`; false when the file is shorter.
bool readFileRange(std::string_view gamePath, uint64_t offset, size_t length, std::vector<uint8_t>& out);
bool writeWholeFile(std::string_view gamePath, const void* data, size_t size);
bool removeFile(std::string_view gamePath);

}  // namespace platform
