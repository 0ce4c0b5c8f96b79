/*
 * Turns an archive's header into folder and file tables, and later fetches single files' bytes on
 * demand. AddDiskStream and AddMemoryStream both pass the header through qvu_CheckMergedHeader
 * before UnfoldMergedHeader, which follows the stored counts and sizes without bounds tests of its
 * own. The tables keep copies of names, offsets and lengths, so the header is not needed
 * afterwards. Reads go by the gCurrentExt globals, so a folder and its stream must be current
 * before GetExtFileDataMerged or LoadExtFileDataChunk is called.
 */
#include "engine/data/merged_archive.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/ext_files_internal.h"
#include "engine/base/file_io.h"
#include "engine/base/memory.h"
#include "platform/paths.h"

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: bytes 0, 0, 1, 2 give 258.
uint32_t readU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The length of the zero-terminated name at `at`, when its zero byte lies before `end` and within
// `maxLength` characters; -1 otherwise.
int64_t nameLength(const uint8_t* bytes, uint64_t at, uint64_t end, uint32_t maxLength) {
  // The extra 1 leaves room for the zero byte after a name of full length: with at 12 and
  // maxLength 128, indexes 12 to 140 are searched unless the record ends earlier.
  const uint64_t limit = at + maxLength + 1 < end ? at + maxLength + 1 : end;
  for (uint64_t i = at; i < limit; ++i) {
    if (bytes[i] == 0) return static_cast<int64_t>(i - at);
  }
  return -1;
}

}  // namespace

// Positions are 64-bit, so sums of 32-bit fields from the header cannot wrap round. Spare bytes
// after a record's last file, or after the last folder record, are accepted.
bool qvu_CheckMergedHeader(const uint8_t* header, uint32_t headerLength, uint64_t archiveLength) {
  if (!header || headerLength < qvu_kMergedHeaderMin || headerLength > archiveLength) return false;
  const uint64_t size = readU32(header);
  if (size != headerLength) return false;
  const uint32_t folders = readU32(header + 4);
  uint64_t pos = qvu_kMergedHeaderMin;
  for (uint32_t f = 0; f < folders; ++f) {
    if (pos + 4 > size) return false;
    const uint64_t recordSize = readU32(header + pos);
    // 9 bytes is the smallest record: the size, the zero byte of an empty name and the file count.
    // The test before this one keeps size - pos from going below zero.
    if (recordSize < 9 || recordSize > size - pos) return false;
    const uint64_t end = pos + recordSize;
    const int64_t n = nameLength(header, pos + 4, end, qvu_kExtFolderNameMax);
    if (n < 0) return false;
    // Passes the size field, the name and its zero byte: a record at 8 with a three-letter name
    // has its file count at 16.
    uint64_t at = pos + 5 + static_cast<uint64_t>(n);
    if (at + 4 > end) return false;
    const uint32_t files = readU32(header + at);
    at += 4;
    for (uint32_t i = 0; i < files; ++i) {
      // 13 is three 4-byte fields plus the zero byte of an empty name. The test also ends the loop
      // early when the file count is larger than the record can hold.
      if (at + 13 > end) return false;
      const uint64_t offset = readU32(header + at + 4);
      const uint64_t length = readU32(header + at + 8);
      const int64_t m = nameLength(header, at + 12, end, qvu_kExtFileNameMax);
      if (m < 0) return false;
      if (offset + length > archiveLength) return false;
      at += 13 + static_cast<uint64_t>(m);
    }
    pos = end;
  }
  return true;
}

// The header must have passed qvu_CheckMergedHeader. An archive without folders also gives 0, so
// callers tell failure by gErrorCode, not by the result.
int32_t UnfoldMergedHeader(const uint8_t* header, int32_t stream) {
  QV_TRACE("UnfoldMergedHeader");
  QV_CALL(qv_CheckAllPointers(false), 0);
  const uint32_t folders = readU32(header + 4);
  uint32_t pos = qvu_kMergedHeaderMin;
  for (uint32_t f = 0; f < folders; ++f) {
    const uint32_t recordSize = readU32(header + pos);
    const int32_t folder = GetFreeExtFolder(stream);
    if (gErrorCode != 0) return 0;
    qvu_ExtFolder& entry = gExtFolderTab[folder];
    entry.stream = stream;
    const char* name = reinterpret_cast<const char*>(header + pos + 4);
    std::strcpy(entry.name, name);  // checked: at most 128 characters

    // The folder's file table.
    const uint8_t* at = header + pos + 5 + std::strlen(name);
    const uint32_t files = readU32(at);
    at += 4;
    entry.fileCount = static_cast<int32_t>(files);
    // With one entry more than the count, a folder without files still asks for a buffer of
    // non-zero size. Widening to size_t comes before the addition.
    if (!qv_NewBuffer(entry.files, sizeof(qvu_ExtFileEntry) * (size_t{files} + 1), "qvu_ExtFolder files")) return 0;
    for (uint32_t i = 0; i < files; ++i) {
      qvu_ExtFileEntry& file = entry.files[i];
      file.offset = readU32(at + 4);
      file.length = readU32(at + 8);
      const char* fileName = reinterpret_cast<const char*>(at + 12);
      std::strcpy(file.name, fileName);  // checked: at most 127 characters
      file.identifier = qvu_ExtFileIdentifier(file.name);
      at += 13 + std::strlen(fileName);
    }
    pos += recordSize;
  }
  QV_CALL(qv_CheckAllPointers(false), 0);
  return static_cast<int32_t>(folders);
}

namespace {

constexpr const char* kMemoryStreamName = "<READING FROM MEMORY>";

bool refuseArchive(const char* name) { return qv_ErrorStr(qvu_LoadError, name); }

}  // namespace

// Loads twice: four bytes to learn the header's size, then the whole header. The name is stored in
// the stream because later data reads open the archive by it.
bool AddDiskStream(int32_t stream, const char* fileName) {
  QV_TRACE_TEXT("AddDiskStream", fileName);
  qvu_ExtFileStream& s = gExtFileStreamTab[stream];
  const size_t nameLength = std::strlen(fileName);
  QV_REQUIRE_INT(nameLength <= qvu_kExtFolderNameMax, qvu_ExtFolderNameLengthOverflow, nameLength, false);
  std::memcpy(s.name, fileName, nameLength + 1);

  // The header's size, then the header.
  uint8_t* bytes = nullptr;
  int32_t got = 0;
  QV_CALL(qvu_LoadFileDataChunk(fileName, &bytes, &got, 0, 4), false);
  const uint32_t headerSize = readU32(bytes);
  qv_ReleaseBuffer(bytes, "merged header size");
  const int64_t archiveSize = platform::fileSize(fileName);
  // The negative test must precede the cast, which would turn -1 into a huge size. The last limit
  // keeps the header size within the loader's signed 32-bit length.
  if (headerSize < qvu_kMergedHeaderMin || archiveSize < 0 || headerSize > static_cast<uint64_t>(archiveSize) ||
      headerSize > 0x7FFFFFFFu) {
    return refuseArchive(fileName);
  }
  QV_CALL(qvu_LoadFileDataChunk(fileName, &bytes, &got, 0, static_cast<int32_t>(headerSize)), false);
  if (!qvu_CheckMergedHeader(bytes, headerSize, static_cast<uint64_t>(archiveSize))) {
    qv_ReleaseBuffer(bytes, "merged header");
    return refuseArchive(fileName);
  }
  UnfoldMergedHeader(bytes, stream);
  qv_ReleaseBuffer(bytes, "merged header");
  return gErrorCode == 0;
}

// Keeps the pointer, not a copy: the caller's bytes must stay valid and unchanged for as long as
// files are read from this stream.
bool AddMemoryStream(int32_t stream, const uint8_t* bytes, size_t length) {
  QV_TRACE("AddMemoryStream");
  qvu_ExtFileStream& s = gExtFileStreamTab[stream];
  std::strcpy(s.name, kMemoryStreamName);
  s.memory = bytes;
  s.memoryLength = length;
  if (length < qvu_kMergedHeaderMin) return refuseArchive(kMemoryStreamName);
  const uint32_t headerSize = readU32(bytes);
  if (headerSize > length || !qvu_CheckMergedHeader(bytes, headerSize, length)) return refuseArchive(kMemoryStreamName);
  UnfoldMergedHeader(bytes, stream);
  return gErrorCode == 0;
}

// The index must be an entry of the current file table. The caller's variables are assigned only
// once the load has succeeded.
bool GetExtFileDataMerged(int32_t index, uint8_t** bytes, int32_t* length) {
  QV_TRACE("GetExtFileDataMerged");
  QV_REQUIRE_PTRS(false, bytes, length);
  const qvu_ExtFileEntry& entry = gCurrentExtFileTab[index];
  QV_REQUIRE_STR(entry.length != 0, qvu_LoadingZeroByteExtFileData, entry.name, false);
  uint8_t* data = nullptr;
  int32_t size = 0;
  QV_CALL(LoadExtFileDataChunk(&data, &size, entry.offset, entry.length), false);
  *bytes = data;
  *length = size;
  return true;
}

bool LoadExtFileDataChunk(uint8_t** bytes, int32_t* length, uint32_t offset, uint32_t size) {
  QV_TRACE("LoadExtFileDataChunk");
  QV_REQUIRE_PTRS(false, bytes, length);
  QV_REQUIRE(size != 0, qvu_LoadingZeroByteExtFileData, false);
  QV_REQUIRE(gCurrentExtFolder >= 0, qvu_MissingCurrentExtFolder, false);
  QV_REQUIRE(gCurrentExtStream >= 0 && gCurrentExtStream < qvu_kMaxExtFileStreams, qvu_illegalExtFolderStreamID, false);
  const qvu_ExtFileStream& s = gExtFileStreamTab[gCurrentExtStream];
  switch (gCurrentExtStreamKind) {
    case qvu_kExtStreamMergedDisk: {
      QV_REQUIRE(s.name[0] != '\0', qvu_MissingMergedFileName, false);
      // The loader takes signed 32-bit positions: archives stop at 2 GB.
      if (offset > 0x7FFFFFFFu || size > 0x7FFFFFFFu - offset) return refuseArchive(s.name);
      return qvu_LoadFileDataChunk(s.name, bytes, length, static_cast<int32_t>(offset), static_cast<int32_t>(size));
    }
    case qvu_kExtStreamMergedMemory: {
      QV_REQUIRE(s.memory != nullptr, qvu_MissingMergedFileMemPtr, false);
      // Adding in 64 bits matters: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
      // pass.
      if (uint64_t{offset} + size > s.memoryLength || size > 0x7FFFFFFFu) return refuseArchive(s.name);
      uint8_t* data = nullptr;
      // The caller gets a buffer of its own, as with a disk archive, and never a pointer into the
      // archive's memory.
      if (!qv_NewBuffer(data, size, "LoadExtFileDataChunk")) return false;
      std::memcpy(data, s.memory + offset, size);
      *bytes = data;
      *length = static_cast<int32_t>(size);
      return true;
    }
    default:
      return qv_ErrorInt(qvu_illegalExtFileReadMode, gCurrentExtStreamKind);
  }
}
