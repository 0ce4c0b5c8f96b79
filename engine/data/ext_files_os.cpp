// Folders of the file system as sources of external files, read through the platform path layer.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/ext_files_internal.h"
#include "engine/base/memory.h"
#include "engine/base/sort.h"
#include "platform/paths.h"

namespace {

// Stores one file in a table entry: 10111 with the name's length for 128 characters or more.
bool SetExtFileEntry(qvu_ExtFileEntry* entry, const std::string& name, uint64_t size) {
  QV_REQUIRE_INT(name.size() <= static_cast<size_t>(qvu_kExtFileNameMax), qvu_ExtFileNameTooLong, name.size(), false);
  std::memcpy(entry->name, name.c_str(), name.size() + 1);
  entry->length = static_cast<uint32_t>(size);  // the low 32 bits
  entry->offset = 0;
  entry->identifier = qvu_ExtFileIdentifier(entry->name);
  return true;
}

// Orders the numbered entries by identifier through the engine's sort buffer (keys: the identifiers
// as floats; values: the entries' positions). The order among equal identifiers is the sort's.
bool SortByIdentifier(qvu_ExtFileEntry* entries, int32_t count) {
  qvu_ExtFileEntry* aside = nullptr;
  if (!qv_NewBuffer(aside, sizeof(qvu_ExtFileEntry) * static_cast<size_t>(count), "FillExtFileTab_OS sort")) return false;
  std::memcpy(aside, entries, sizeof(qvu_ExtFileEntry) * static_cast<size_t>(count));
  bool ok = qv_ResizeSortBuffer(count) && gErrorCode == 0;
  if (ok) {
    for (int32_t i = 0; i < count; ++i) gSortEntries[i] = {static_cast<float>(aside[i].identifier), i};
    qv_qsort(count);
    ok = gErrorCode == 0;
  }
  if (ok) {
    for (int32_t i = 0; i < count; ++i) entries[i] = aside[gSortEntries[i].value];
  }
  qv_ReleaseBuffer(aside, "FillExtFileTab_OS sort");
  return ok;
}

}  // namespace

bool AddOSStream(int32_t stream, const char* list) {
  QV_TRACE_TEXT("AddOSStream", list);
  const char* start = list;
  for (;;) {
    const char* end = std::strchr(start, ',');
    const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    int32_t folder;
    QV_CALL(folder = GetFreeExtFolder(stream), false);
    gExtFolderTab[folder].stream = stream;
    QV_REQUIRE_INT(length <= static_cast<size_t>(qvu_kExtFolderNameMax), qvu_ExtFolderNameLengthOverflow, length, false);
    std::memcpy(gExtFolderTab[folder].name, start, length);
    gExtFolderTab[folder].name[length] = '\0';
    QV_CALL(FillExtFileTab_OS(folder, gExtFolderTab[folder].name), false);
    if (!end) return true;
    start = end + 1;
  }
}

bool FillExtFileTab_OS(int32_t folder, const char* path) {
  QV_TRACE_TEXT("FillExtFileTab_OS", path);
  // An existing folder (or a link to one) is read, empty or not. In its absence a shortcut file
  // named like it plus ".lnk" cannot be followed here.
  if (!platform::folderExists(path)) {
    const std::string shortcut = std::string(path) + ".lnk";
    if (platform::fileExists(shortcut)) return qv_ErrorStr(qvu_ExtFilesLinkResolutionError, path);
    return qv_ErrorStr(qvu_FolderNotFound, path);
  }
  std::vector<platform::FolderEntry> listing;
  if (!platform::listFolder(path, listing)) return qv_ErrorStr(qvu_FolderNotFound, path);
  gExtFolderFullPath[folder] = platform::resolvePath(path);

  // Names holding the game's separator could not be loaded back by name: they are not listed.
  std::vector<const platform::FolderEntry*> files;
  for (const platform::FolderEntry& e : listing) {
    if (!std::strchr(e.name.c_str(), '\\')) files.push_back(&e);
  }
  qvu_ExtFolder& f = gExtFolderTab[folder];
  f.fileCount = static_cast<int32_t>(files.size());
  if (!qv_NewBuffer(f.files, sizeof(qvu_ExtFileEntry) * (files.size() + 1), "qvu_ExtFolder files")) return false;

  // Numbered files first, in order of identifier; then the others in name order.
  int32_t filled = 0;
  for (const platform::FolderEntry* e : files) {
    if (qvu_ExtFileIdentifier(e->name.c_str()) < 0) continue;
    QV_CALL(SetExtFileEntry(&f.files[filled], e->name, e->size), false);
    ++filled;
  }
  if (filled > 0) QV_CALL(SortByIdentifier(f.files, filled), false);
  for (const platform::FolderEntry* e : files) {
    if (qvu_ExtFileIdentifier(e->name.c_str()) >= 0) continue;
    QV_CALL(SetExtFileEntry(&f.files[filled], e->name, e->size), false);
    ++filled;
  }
  return true;
}
