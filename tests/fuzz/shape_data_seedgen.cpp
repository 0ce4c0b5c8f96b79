// fuzz_shape_data_seedgen <folder>: writes the seed inputs of the shape data reader's fuzz target.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/seed_file.h"
#include "tests/fuzz/shape_data_samples.h"

// Needs exactly one argument, and the folder's parent must exist since mkdir makes one level. Exit
// code 2 means wrong usage, 1 a failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_shape_data_seedgen <folder>\n");
    return 2;
  }
  using fuzz_seeds::writeSeedFile;
  const std::string folder = argv[1];
  ::mkdir(folder.c_str(), 0777);
  // The chain stops at the first failure: if sub_objects.shape cannot be written, compressed.shape
  // is not tried and old_chunks.shape stays.
  const bool ok = writeSeedFile(folder + "/old_chunks.shape", shape_samples::oldChunks().data()) &&
                  writeSeedFile(folder + "/sub_objects.shape", shape_samples::floatDotsWithSubObjects().data()) &&
                  writeSeedFile(folder + "/compressed.shape", shape_samples::compressedDotsWithTextureNames().data());
  if (!ok) {
    std::fprintf(stderr, "fuzz_shape_data_seedgen: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
