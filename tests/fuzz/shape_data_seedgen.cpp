// fuzz_shape_data_seedgen <folder>: writes the seed inputs of the shape data reader's fuzz target.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/shape_data_samples.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_shape_data_seedgen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  ::mkdir(folder.c_str(), 0777);
  const bool ok = write(folder + "/old_chunks.shape", shape_samples::oldChunks().data()) &&
                  write(folder + "/sub_objects.shape", shape_samples::floatDotsWithSubObjects().data()) &&
                  write(folder + "/compressed.shape", shape_samples::compressedDotsWithTextureNames().data());
  if (!ok) {
    std::fprintf(stderr, "fuzz_shape_data_seedgen: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
