// The sample data builder writes a small, original game root in the game's own formats.
//
// Each content file registers what it writes with SAMPLE_CONTENT; the builder runs them in order of
// their rank (steps of one rank in the order of their files' names, then of their place in the file),
// then writes the archives they filled. Files and folders are named the game's way
// ("LEVELS\Bear Junction.mrg", ".\Saved Games"), relative to the game root.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/mrg/merged_archive_writer.h"

namespace samplegen {

class SampleRoot {
 public:
  explicit SampleRoot(std::string hostRoot) : hostRoot_(std::move(hostRoot)) {}

  const std::string& hostRoot() const { return hostRoot_; }
  // The archive written at that game path when the builder ends ("data.mrg", "LEVELS\Bear Junction.mrg").
  tools::MergedArchiveWriter& archive(const std::string& gamePath) { return archives_[gamePath]; }
  const std::map<std::string, tools::MergedArchiveWriter>& archives() const { return archives_; }
  // A step run on an archive's finished bytes just before they are written (in the order added):
  // for what depends on the whole file, such as a byte sum stored inside it.
  using ArchiveFinisher = std::function<void(std::vector<uint8_t>& bytes)>;
  void addArchiveFinisher(const std::string& gamePath, ArchiveFinisher finisher) {
    finishers_[gamePath].push_back(std::move(finisher));
  }
  const std::vector<ArchiveFinisher>& finishers(const std::string& gamePath) const {
    static const std::vector<ArchiveFinisher> none;
    auto it = finishers_.find(gamePath);
    return it == finishers_.end() ? none : it->second;
  }

  void makeFolder(const std::string& gamePath);
  void writeFile(const std::string& gamePath, const std::vector<uint8_t>& bytes);
  void writeText(const std::string& gamePath, const std::string& text);

 private:
  std::string hostRoot_;
  std::map<std::string, tools::MergedArchiveWriter> archives_;
  std::map<std::string, std::vector<ArchiveFinisher>> finishers_;
};

using ContentWriter = void (*)(SampleRoot&);

struct ContentRegistration {
  ContentRegistration(const char* name, int rank, ContentWriter writer, const char* file);
};

struct RegisteredContent {
  const char* name;
  int rank;
  ContentWriter writer;
  const char* file;  // the source file, which orders the steps of one rank
};
std::vector<RegisteredContent>& registeredContent();

// A text's bytes, as they go into a file.
inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace samplegen

// SAMPLE_CONTENT(name, rank) { ... uses `root` ... }
#define SAMPLE_CONTENT(name, rank)                                                              \
  static void name(::samplegen::SampleRoot& root);                                              \
  static const ::samplegen::ContentRegistration name##_registration(#name, rank, name, __FILE__); \
  static void name(::samplegen::SampleRoot& root)
