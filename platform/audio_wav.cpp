// WAV reading and writing, field by field in little-endian order.
#include <cstring>

#include "platform/audio_pcm.h"

namespace platform {
namespace {

// The promotion to int keeps the shift in range: bytes 0x34 0x12 give 0x1234 on a host of either
// byte order.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
// 24 as an int would land in the sign bit.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Gives back false in every case, so a check can set the reason and leave in one statement; a null
// `why` just loses the text.
bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// Walks the chunks once, remembering the format fields and where the samples lie, and converts
// only after every check has passed. `out` is emptied first and filled last, so a failed parse
// leaves an empty sound, never a partial one.
bool parseWav(const uint8_t* data, size_t size, PcmSound& out, std::string* why) {
  out = PcmSound{};
  if (data == nullptr || size < 12) return fail(why, "too short for a WAV header");
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return fail(why, "not a RIFF/WAVE file");
  }
  // The RIFF size may claim less than the file holds (padding) but never more.
  uint64_t riffEnd = 8ull + le32(data + 4);
  if (riffEnd > size) return fail(why, "RIFF size runs past the data");

  bool haveFormat = false;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t blockAlign = 0;
  const uint8_t* samples = nullptr;
  uint32_t sampleBytes = 0;

  // Positions are 64 bits wide so that adding a 32-bit chunk size cannot wrap round and slip past
  // the bounds check. The first chunk starts at 12, after "RIFF", the size and "WAVE".
  uint64_t pos = 12;
  while (pos + 8 <= riffEnd) {
    const uint8_t* chunk = data + pos;
    uint32_t chunkSize = le32(chunk + 4);
    uint64_t body = pos + 8;
    if (body + chunkSize > riffEnd) return fail(why, "a chunk runs past the data");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (haveFormat) return fail(why, "two format chunks");
      if (chunkSize < 16) return fail(why, "format chunk too short");
      const uint8_t* f = data + body;
      uint16_t tag = le16(f);
      channels = le16(f + 2);
      rate = le32(f + 4);
      blockAlign = le16(f + 12);
      bits = le16(f + 14);
      if (tag == kFormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID whose first two bytes are the tag.
        if (chunkSize < 40 || le16(f + 16) < 22) return fail(why, "extensible format chunk too short");
        tag = le16(f + 24);
      }
      if (tag != kFormatPcm) return fail(why, "not PCM");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (samples != nullptr) return fail(why, "two data chunks");
      samples = data + body;
      sampleBytes = chunkSize;
    }
    // A chunk of 5 bytes moves on by 6. If the last chunk lacks its pad byte, `pos` merely ends
    // one past `riffEnd` and the loop stops. Chunks of other kinds are stepped over here as well.
    pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to an even size
  }

  if (!haveFormat) return fail(why, "no format chunk");
  if (samples == nullptr) return fail(why, "no data chunk");
  if (channels != 1 && channels != 2) return fail(why, "only mono and stereo are read");
  if (bits != 8 && bits != 16) return fail(why, "only 8 and 16 bits per sample are read");
  if (rate < 1 || rate > 192000) return fail(why, "sample rate out of range");
  // Must come before the division below: channels and bits are already known to be valid, so a
  // match also proves that `blockAlign` is not 0. Stereo at 16 bits needs 4, mono at 8 bits needs
  // 1.
  if (blockAlign != channels * (bits / 8)) return fail(why, "block size does not match the format");

  // With a block of 4, 10 data bytes give 2 frames and so 4 samples.
  size_t frames = sampleBytes / blockAlign;  // a trailing part frame is dropped
  out.sampleRate = static_cast<int>(rate);
  out.channels = channels;
  out.samples.resize(frames * channels);
  size_t count = frames * channels;
  if (bits == 8) {
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>((samples[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(le16(samples + 2 * i));
  }
  return true;
}

// Writes a 44-byte header and then the samples as 16-bit PCM, whatever width the sound was read
// from.
std::vector<uint8_t> writeWav(const PcmSound& sound) {
  std::vector<uint8_t> out;
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFFu);
    put16(v >> 16);
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  out.reserve(44 + dataBytes);
  uint16_t channels = static_cast<uint16_t>(sound.channels);
  tag("RIFF");
  // 36 is "WAVE" (4), the whole format chunk (24) and the data chunk's header (8). 100 stereo
  // frames are 400 data bytes, so the size here is 436 and the whole file 444.
  put32(36 + dataBytes + (dataBytes & 1u));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kFormatPcm);
  put16(channels);
  put32(static_cast<uint32_t>(sound.sampleRate));
  // Bytes per second: 44100 Hz in stereo gives 176400.
  put32(static_cast<uint32_t>(sound.sampleRate) * channels * 2);
  put16(channels * 2u);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (int16_t s : sound.samples) put16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace platform
