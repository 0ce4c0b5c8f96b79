// Fuzz entry point of the MPEG program-stream decoder: any bytes are refused or decoded, never read
// past, and every picture it gives has the size it claims and no side above 4096.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::VideoDecoder decoder;
  if (!decoder.openMemory(data, size)) return 0;
  platform::VideoPicture picture;
  std::vector<int16_t> sound;
  for (int i = 0; i < 100 && decoder.nextPicture(picture); ++i) {
    if (picture.width < 1 || picture.height < 1 || picture.width > platform::kMaxVideoSide ||
        picture.height > platform::kMaxVideoSide ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
      __builtin_trap();
    }
    decoder.takeSound(sound);
    if (decoder.channels() > 0 && sound.size() % static_cast<size_t>(decoder.channels()) != 0) __builtin_trap();
  }
  return 0;
}
