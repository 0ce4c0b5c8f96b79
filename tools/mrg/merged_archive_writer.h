// Writes merged archives (".mrg"): a big-endian header of folder and file records followed by the
// files' bytes. The game only reads them; the sample data builder and the tests write them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class MergedArchiveWriter {
 public:
  struct File {
    std::string name;  // at most 127 characters
    std::vector<uint8_t> data;
  };
  struct Folder {
    std::string name;  // at most 128 characters
    std::vector<File> files;
  };

  // The folder of that name, created at the end of the list when new (names compare exactly).
  Folder& folder(const std::string& name);
  // Adds a file; a file of the same name in the folder is replaced.
  void addFile(const std::string& folderName, const std::string& fileName, std::vector<uint8_t> data);
  const std::vector<Folder>& folders() const { return folders_; }

  // The archive's bytes. False (with a reason) when a name is too long for the format.
  bool build(std::vector<uint8_t>& out, std::string* error = nullptr) const;
  bool writeTo(const std::string& hostPath, std::string* error = nullptr) const;

 private:
  std::vector<Folder> folders_;
};

}  // namespace tools
