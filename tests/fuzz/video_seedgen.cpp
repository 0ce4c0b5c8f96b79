// fuzz_video_seedgen <folder>: writes the seed of the video decoder's fuzz target, a small MPEG-1
// program stream (six 32 x 32 pictures and a tone), encoded by Debian's ffmpeg.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/seed_file.h"
#include "tools/video/mpeg_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_video_seedgen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  ::mkdir(folder.c_str(), 0777);
  tools::video::MpegSource source;
  source.width = source.height = 32;
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t p = 0; p < rgb.size(); ++p) rgb[p] = static_cast<uint8_t>(p * (i + 1));
    source.pictures.push_back(rgb);
  }
  source.sampleRate = 22050;
  for (int i = 0; i < 22050 / 4; ++i) source.sound.push_back(static_cast<int16_t>(6000 * std::sin(i * 0.1)));
  source.quality = 8;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!tools::video::encodeMpeg(source, bytes, &why) || !fuzz_seeds::writeSeedFile(folder + "/small.mpg", bytes)) {
    std::fprintf(stderr, "fuzz_video_seedgen: %s\n", why.empty() ? "cannot write the seed" : why.c_str());
    return 1;
  }
  return 0;
}
