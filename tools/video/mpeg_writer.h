// MPEG-1 system streams (MPEG-1 video and MPEG-1 layer 2 audio, the format of the intro video) made from
// pictures and sound in memory, for the sample data builder and the tests. Debian's `ffmpeg` encodes
// them: it runs directly (an argument vector, no shell) on files in a private temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::video {

struct MpegSource {
  int width = 0;   // even
  int height = 0;  // even
  int frameRate = 25;
  std::vector<std::vector<uint8_t>> pictures;  // each width x height x 3 bytes (red, green, blue), top row first
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> sound;  // interleaved; none for a video without sound
  int quality = 2;             // the video's quantizer scale, 1 (best) to 31
  bool mpeg2 = false;          // MPEG-2 video instead (pictures may then exceed 4095 x 4095)
};

// Encodes the source into `out`. False with a reason when the source is malformed or ffmpeg fails.
bool encodeMpeg(const MpegSource& source, std::vector<uint8_t>& out, std::string* why = nullptr);

}  // namespace tools::video
