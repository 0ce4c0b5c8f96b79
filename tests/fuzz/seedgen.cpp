// fuzz_seedgen <folder>: writes the seed inputs of the picture and archive fuzz targets into
// <folder>/pictures and <folder>/archives.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/seed_file.h"
#include "tools/mrg/merged_archive_writer.h"
#include "tools/pictures/picture_writers.h"

namespace pw = tools::pictures;

// Collects all seeds in memory and writes them in one loop at the end, so a failed archive build
// leaves the folders but no new files. Exit code 2 means a wrong argument count, 1 a failed build
// or write, 0 that everything was written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seedgen <folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string pictures = root + "/pictures", archives = root + "/archives";
  // The root comes first because mkdir makes only one level at a time. Its result is ignored: a
  // folder left from an earlier run is fine, and one that could not be made shows up when its
  // first file fails to open.
  for (const std::string& folder : {root, pictures, archives}) ::mkdir(folder.c_str(), 0777);

  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // A row of 9 pixels takes 27 bytes at 24 bits and is padded to 28 in a BMP, so the seed covers
  // row padding.
  const pw::Image image = pw::testImage(9, 5, 2);
  files.push_back({pictures + "/rgb24.bmp", pw::writeBmp(image, 24)});
  files.push_back({pictures + "/rgb32_topdown.bmp", pw::writeBmp(image, 32, {.topDown = true})});
  files.push_back({pictures + "/rgb16_headerless.bmp", pw::writeBmp(image, 16, {.fileHeader = false})});
  files.push_back({pictures + "/index8.bmp", pw::writeIndexedBmp(pw::testIndexedImage(7, 4, 12), 8)});
  // Sixteen colours fill a 4-bit palette, which is what a colour count of zero stands for in a BMP
  // header.
  files.push_back({pictures + "/index4.bmp", pw::writeIndexedBmp(pw::testIndexedImage(9, 3, 16), 4, {.coloursUsedZero = true})});
  files.push_back({pictures + "/index1.pict", pw::writePict(pw::testIndexedImage(20, 3, 2), 1)});
  files.push_back({pictures + "/index4.pict", pw::writePict(pw::testIndexedImage(11, 4, 16), 4)});
  files.push_back({pictures + "/index8.pict", pw::writePict(pw::testIndexedImage(12, 4, 30), 8, {.macHeader = true})});
  files.push_back({pictures + "/index8_unpacked.pict", pw::writePict(pw::testIndexedImage(6, 3, 8), 8, {.unpacked = true})});
  files.push_back({pictures + "/rgb16.pict", pw::writePict16(image)});
  files.push_back({pictures + "/rgb16_unpacked.pict", pw::writePict16(image, {.unpacked = true})});
  files.push_back({pictures + "/rgb32.pict", pw::writePict32(image)});

  // The smallest archive: folder "a" with file "1.x" of three bytes.
  files.push_back({archives + "/smallest.mrg", {0, 0, 0, 0x22, 0, 0, 0, 1, 0, 0, 0, 0x1A, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                                0, 0, 0, 0x22, 0, 0, 0, 3, '1', '.', 'x', 0, 7, 8, 9}});
  tools::MergedArchiveWriter writer;
  // As numbers 2 comes before 10, as text after it.
  writer.addFile("LEVELS", "2.b.dat", {1, 2, 3, 4});
  writer.addFile("LEVELS", "10.a.dat", {5, 6});
  writer.addFile("LEVELS", "Sky.bmp", pw::writeBmp(pw::testImage(2, 2), 24));
  writer.addFile("LEVELS", "empty.txt", {});
  // 7 and 07 are different texts but the same number.
  writer.addFile("common", "7.a.bin", {9});
  writer.addFile("common", "07.b.bin", {10, 11});
  writer.folder("nothing");
  std::vector<uint8_t> archive;
  if (!writer.build(archive)) return 1;
  files.push_back({archives + "/folders.mrg", archive});

  for (const auto& [path, bytes] : files) {
    if (!fuzz_seeds::writeSeedFile(path, bytes)) {
      std::fprintf(stderr, "fuzz_seedgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
