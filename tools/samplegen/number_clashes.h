// The game finds a numbered file of an archive folder (a picture, sprite, menu overlay, texture or
// sound) by the number its name starts with, so two files of one folder with the same number leave one
// of them unreachable, and the pictures and overlays stop the program at start-up. The builder refuses
// such a pair before it writes anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mrg/merged_archive_writer.h"

namespace samplegen {

// Two files of one folder that carry the same number; `first` was added before `second`.
struct NumberClash {
  std::string folder;
  int32_t number = 0;
  std::string first, second;
};

// Every pair of a folder's numbered files whose number an earlier file of that folder already has
// (each later file against the first of its number), in folder and file order.
std::vector<NumberClash> findNumberClashes(const tools::MergedArchiveWriter& archive);

}  // namespace samplegen
