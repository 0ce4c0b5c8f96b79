// samplegen <game root>: writes the sample game root.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/paths.h"
#include "tools/samplegen/number_clashes.h"
#include "tools/samplegen/sample_root.h"

namespace samplegen {

std::vector<RegisteredContent>& registeredContent() {
  static std::vector<RegisteredContent> list;
  return list;
}

ContentRegistration::ContentRegistration(const char* name, int rank, ContentWriter writer, const char* file) {
  registeredContent().push_back({name, rank, writer, file});
}

void SampleRoot::makeFolder(const std::string& gamePath) {
  if (!platform::createFolder(gamePath)) {
    std::fprintf(stderr, "samplegen: cannot create folder %s\n", gamePath.c_str());
    std::exit(1);
  }
}

void SampleRoot::writeFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  if (!platform::writeWholeFile(gamePath, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "samplegen: cannot write %s\n", gamePath.c_str());
    std::exit(1);
  }
}

void SampleRoot::writeText(const std::string& gamePath, const std::string& text) {
  writeFile(gamePath, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {

std::string fileKey(const std::string& archive, const std::string& folder, const std::string& file) {
  return archive + '\n' + folder + '\n' + file;
}

// Names the content step that added each archive file not yet named.
void nameNewFiles(const samplegen::SampleRoot& sample, const char* step, std::map<std::string, std::string>& sources) {
  for (const auto& [gamePath, archive] : sample.archives()) {
    for (const auto& folder : archive.folders()) {
      for (const auto& file : folder.files) sources.emplace(fileKey(gamePath, folder.name, file.name), step);
    }
  }
}

// Reports every pair of files of one archive folder with one number, with the steps that added them;
// whether there was none.
bool numbersAreTheirOwn(const samplegen::SampleRoot& sample, const std::map<std::string, std::string>& sources) {
  bool clean = true;
  for (const auto& [gamePath, archive] : sample.archives()) {
    for (const samplegen::NumberClash& c : samplegen::findNumberClashes(archive)) {
      clean = false;
      std::fprintf(stderr, "samplegen: %s, folder %s: number %d is taken twice: \"%s\" (from %s) and \"%s\" (from %s)\n",
                   gamePath.c_str(), c.folder.c_str(), c.number, c.first.c_str(),
                   sources.at(fileKey(gamePath, c.folder, c.first)).c_str(), c.second.c_str(),
                   sources.at(fileKey(gamePath, c.folder, c.second)).c_str());
    }
  }
  return clean;
}

}  // namespace

}  // namespace samplegen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: samplegen <game root folder>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) root = std::string(cwd) + "/" + root;
  }
  platform::setGameRoot("/");
  if (!platform::createFolder(root)) {
    std::fprintf(stderr, "samplegen: cannot create %s\n", root.c_str());
    return 1;
  }
  platform::setGameRoot(root);

  samplegen::SampleRoot sample(root);
  auto& content = samplegen::registeredContent();
  // By rank, then by file: the order in which the files' registrations run depends on how the build
  // grouped and linked them (a unity batch is one object), the files' names do not.
  std::stable_sort(content.begin(), content.end(), [](const auto& a, const auto& b) {
    return a.rank != b.rank ? a.rank < b.rank : std::strcmp(a.file, b.file) < 0;
  });
  std::map<std::string, std::string> sources;  // archive file: the content step that added it
  for (const auto& item : content) {
    item.writer(sample);
    samplegen::nameNewFiles(sample, item.name, sources);
  }
  if (!samplegen::numbersAreTheirOwn(sample, sources)) return 1;

  for (const auto& [gamePath, archive] : sample.archives()) {
    std::string error;
    std::vector<uint8_t> bytes;
    if (!archive.build(bytes, &error)) {
      std::fprintf(stderr, "samplegen: %s: %s\n", gamePath.c_str(), error.c_str());
      return 1;
    }
    for (const auto& finish : sample.finishers(gamePath)) finish(bytes);
    const size_t cut = gamePath.find_last_of("\\/");
    if (cut != std::string::npos) sample.makeFolder(gamePath.substr(0, cut));
    sample.writeFile(gamePath, bytes);
  }
  std::printf("samplegen: wrote %zu archive(s) under %s\n", sample.archives().size(), root.c_str());
  return 0;
}
