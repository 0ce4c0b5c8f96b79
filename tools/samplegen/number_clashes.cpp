/*
 * Scans an archive one folder at a time, with a fresh number map for each, so equal numbers in
 * different folders do not clash.
 */
#include "tools/samplegen/number_clashes.h"

#include <map>

#include "engine/data/ext_files.h"

namespace samplegen {

std::vector<NumberClash> findNumberClashes(const tools::MergedArchiveWriter& archive) {
  std::vector<NumberClash> clashes;
  for (const tools::MergedArchiveWriter::Folder& folder : archive.folders()) {
    std::map<int32_t, const std::string*> firstOfNumber;
    for (const tools::MergedArchiveWriter::File& file : folder.files) {
      const int32_t number = qvu_ExtFileIdentifier(file.name.c_str());
      if (number < 0) continue;  // not numbered: found by its name
      // emplace keeps an existing entry, so three files numbered 7 yield two clashes, both naming
      // the first file.
      auto [at, fresh] = firstOfNumber.emplace(number, &file.name);
      if (!fresh) clashes.push_back(NumberClash{folder.name, number, *at->second, file.name});
    }
  }
  return clashes;
}

}  // namespace samplegen
