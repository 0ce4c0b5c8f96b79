// Sound data in memory: 16-bit PCM read from WAV bytes or decoded from MP3 files.
//
// Readers take outside data: every length and count is checked against the bytes at hand and a file
// that runs past them is refused, never read past. Nothing here needs an audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Interleaved signed 16-bit samples.
struct PcmSound {
  int sampleRate = 0;
  int channels = 0;               // 1 or 2
  std::vector<int16_t> samples;   // frames x channels values

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a RIFF/WAVE file held in memory: PCM (plain or in the extensible header) with 8 or 16 bits
// per sample, mono or stereo, 1 Hz to 192 kHz. Chunks other than "fmt " and "data" are skipped.
// False (with a reason) for anything else, including a chunk that runs past the data.
bool parseWav(const uint8_t* data, size_t size, PcmSound& out, std::string* why = nullptr);

// Writes a plain 16-bit PCM WAV file image (the sample builder and tests use it).
std::vector<uint8_t> writeWav(const PcmSound& sound);

// Decodes a whole MP3 file (a game path, see platform/paths.h) to 16-bit PCM. Refuses files that
// decode to more than `maxSeconds` of sound. False (with a reason) when it cannot be opened or decoded.
bool decodeMp3File(std::string_view gamePath, PcmSound& out, std::string* why = nullptr,
                   double maxSeconds = 3600.0);

}  // namespace platform
