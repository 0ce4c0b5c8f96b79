// Fuzz entry point of the WAV reader: any bytes are refused or read, never read past.
#include <cstddef>
#include <cstdint>

#include "platform/audio_pcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::PcmSound sound;
  if (platform::parseWav(data, size, sound)) {
    // What it read fits what it claims.
    if (sound.channels < 1 || sound.channels > 2 || sound.samples.size() % sound.channels != 0) __builtin_trap();
  }
  return 0;
}
