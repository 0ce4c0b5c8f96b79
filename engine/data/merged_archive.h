// The merged archive format (".mrg"): a big-endian header of folder and file records, then the files'
// bytes. No signature, no version.
//
//   header:  u32 header size H (bytes from offset 0 to the end of the last folder record),
//            u32 folder count F, then F folder records
//   folder:  u32 record size S (from the start of this record to the start of the next),
//            name (n <= 128 characters and a zero byte), u32 file count C, then C file records
//   file:    u32 (unused), u32 offset of the data from the start of the archive, u32 length,
//            name (m <= 127 characters and a zero byte)
//
// The reader steps from folder to folder by S and from file to file by the name's length.
#pragma once

#include <cstdint>

constexpr uint32_t qvu_kMergedHeaderMin = 8;

// True when the header (its first `headerLength` bytes, which must be the whole header H) can be
// unfolded safely: H equals headerLength, every folder record lies inside the header and has room for
// its name, count and file records, every name ends inside its record and fits its field, and every
// file's bytes lie inside the archive of `archiveLength` bytes. Reports nothing.
bool qvu_CheckMergedHeader(const uint8_t* header, uint32_t headerLength, uint64_t archiveLength);

// Unfolds a checked header into folders of the stream: claims a folder per record (10108 when none is
// free), names it and fills its file table (153 when it cannot be allocated). Returns the folder count,
// 0 when a step failed (the folders claimed before stay claimed).
int32_t UnfoldMergedHeader(const uint8_t* header, int32_t stream);
