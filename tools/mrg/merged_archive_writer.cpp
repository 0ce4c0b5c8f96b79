/*
 * Collects files by folder in memory and lays them out as one archive. build() first checks names
 * and sums the header size, then writes records whose data offsets start from that size. The file
 * bytes are appended last in the same order, which the offsets depend on. writeTo() saves the
 * bytes that build() made.
 */
#include "tools/mrg/merged_archive_writer.h"

#include <cstdio>

namespace tools {
namespace {

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  putU32(out, out.size() - 4, value);
}

void appendName(std::vector<uint8_t>& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

}  // namespace

// The reference points into folders_, so a later call that adds a folder may move the list and
// leave it dangling.
MergedArchiveWriter::Folder& MergedArchiveWriter::folder(const std::string& name) {
  for (Folder& f : folders_) {
    if (f.name == name) return f;
  }
  folders_.push_back({name, {}});
  return folders_.back();
}

void MergedArchiveWriter::addFile(const std::string& folderName, const std::string& fileName,
                                  std::vector<uint8_t> data) {
  Folder& f = folder(folderName);
  for (File& file : f.files) {
    if (file.name == fileName) {
      file.data = std::move(data);
      return;
    }
  }
  f.files.push_back({fileName, std::move(data)});
}

bool MergedArchiveWriter::build(std::vector<uint8_t>& out, std::string* error) const {
  out.clear();
  // Header: size, folder count, folder records; the data follows in folder and file order.
  size_t headerSize = 8;
  for (const Folder& f : folders_) {
    if (f.name.size() > 128) {
      if (error) *error = "folder name longer than 128 characters: " + f.name;
      return false;
    }
    // Record size, name with its ending zero, and file count; the sum has to match the folder
    // record written below.
    headerSize += 4 + f.name.size() + 1 + 4;
    for (const File& file : f.files) {
      if (file.name.size() > 127) {
        if (error) *error = "file name longer than 127 characters: " + file.name;
        return false;
      }
      // Three 4-byte fields and the ending zero make 13, so a name of 3 characters takes 16 bytes.
      headerSize += 13 + file.name.size();
    }
  }
  appendU32(out, static_cast<uint32_t>(headerSize));
  appendU32(out, static_cast<uint32_t>(folders_.size()));
  // Summed in 64 bits so that a total past 4 GiB is seen by the check below instead of wrapping.
  uint64_t dataOffset = headerSize;
  for (const Folder& f : folders_) {
    size_t recordStart = out.size();
    appendU32(out, 0);  // record size, filled in below
    appendName(out, f.name);
    appendU32(out, static_cast<uint32_t>(f.files.size()));
    for (const File& file : f.files) {
      appendU32(out, 0);  // not read by the game
      appendU32(out, static_cast<uint32_t>(dataOffset));
      appendU32(out, static_cast<uint32_t>(file.data.size()));
      appendName(out, file.name);
      dataOffset += file.data.size();
    }
    putU32(out, recordStart, static_cast<uint32_t>(out.size() - recordStart));
  }
  if (dataOffset > 0xFFFFFFFFull) {
    if (error) *error = "archive larger than 4 GiB";
    return false;
  }
  out.reserve(static_cast<size_t>(dataOffset));
  for (const Folder& f : folders_) {
    for (const File& file : f.files) out.insert(out.end(), file.data.begin(), file.data.end());
  }
  return true;
}

bool MergedArchiveWriter::writeTo(const std::string& hostPath, std::string* error) const {
  std::vector<uint8_t> bytes;
  if (!build(bytes, error)) return false;
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + hostPath;
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the expression so the file is closed even after a short write; it can
  // also report a late write error.
  ok = std::fclose(file) == 0 && ok;
  if (!ok && error) *error = "cannot write " + hostPath;
  return ok;
}

}  // namespace tools
