/*
 * Builds WAV images in memory and feeds them to the PCM reader, checking both what it accepts and
 * what it refuses. A test sets the fields of a spec, build() turns the spec into bytes, and
 * parseWav() must then give the expected samples or fail and leave none. The sizes build() writes
 * match the bytes it emits, so a refusal comes from the field a test bent, or from the bytes it
 * cut or overwrote afterwards. The last test takes its image from writeWav() instead, so that
 * writer and reader check each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_pcm.h"

namespace {

using platform::PcmSound;

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int v : list) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Little-endian, as RIFF wants: the low byte goes first and bits above the sixteenth are dropped,
// so 0x5622 becomes 22 56.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Copies exactly four characters without the terminator, so t must point to at least four.
void tag(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }

// A WAV image built field by field, so tests can bend any field.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: correct
  bool extensible = false;
  bool extraChunk = false;  // a "LIST" chunk of odd size before the data
  std::vector<uint8_t> data;
};

std::vector<uint8_t> build(const WavSpec& spec) {
  std::vector<uint8_t> body;
  tag(body, "WAVE");
  if (spec.extraChunk) {
    tag(body, "LIST");
    put32(body, 3);
    // The size field says 3 but four bytes follow. A reader that skips only 3 lands on the pad
    // byte and misses the next chunk's tag.
    body.insert(body.end(), {'a', 'b', 'c', 0});  // odd size, one pad byte
  }
  tag(body, "fmt ");
  // The extensible form adds 24 bytes to the plain 16: a 2-byte extension size, then the 22 bytes
  // it counts (2 for valid bits, 4 for the channel mask, 16 for the GUID).
  put32(body, spec.extensible ? 40 : 16);
  put16(body, spec.extensible ? 0xFFFE : spec.format);
  put16(body, spec.channels);
  put32(body, spec.rate);
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame. An override of 0 or more is written as it
  // stands, even if it contradicts the other fields.
  uint16_t align = spec.blockAlign >= 0 ? static_cast<uint16_t>(spec.blockAlign)
                                        : static_cast<uint16_t>(spec.channels * spec.bits / 8);
  // The byte rate follows the align actually written, so an overridden align disagrees with
  // channels and bits but not with this field.
  put32(body, spec.rate * align);
  put16(body, align);
  put16(body, spec.bits);
  if (spec.extensible) {
    put16(body, 22);
    put16(body, spec.bits);
    put32(body, 0);
    put16(body, spec.format);  // the sub-format GUID begins with the format tag
    for (int i = 0; i < 14; ++i) body.push_back(0);
  }
  tag(body, "data");
  put32(body, static_cast<uint32_t>(spec.data.size()));
  body.insert(body.end(), spec.data.begin(), spec.data.end());
  // The pad byte is left out of the data chunk's size above but counted in the RIFF size below.
  if (spec.data.size() & 1) body.push_back(0);
  std::vector<uint8_t> out;
  tag(out, "RIFF");
  // The RIFF size covers everything after itself, from "WAVE" on, so it is the file's length less
  // 8.
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(WavTest, ReadsTheSampleLayoutsItAccepts) {
  struct Case {
    const char* name;
    WavSpec spec;
    int channels;
    std::vector<int16_t> samples;
  };
  std::vector<Case> cases;
  {
    WavSpec s;
    // Low byte first: FF 7F is 0x7FFF or 32767, and 00 80 is 0x8000 or -32768, the two ends of the
    // range.
    s.data = bytes({0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80});
    cases.push_back({"16-bit mono", s, 1, {1, 32767, -32768}});
  }
  {
    WavSpec s;
    s.bits = 8;
    // Silence is 0x80 in 8-bit data. The reader subtracts it and scales by 256, so 0xFF gives 127
    // * 256 = 32512 and 0x00 gives -32768.
    s.data = bytes({0x80, 0xFF, 0x00});
    cases.push_back({"8-bit mono is unsigned", s, 1, {0, 127 * 256, -128 * 256}});
  }
  {
    WavSpec s;
    s.channels = 2;
    s.data = bytes({0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00});
    cases.push_back({"16-bit stereo", s, 2, {16, 32, 48, 64}});
  }
  {
    WavSpec s;
    s.extensible = true;
    s.extraChunk = true;
    s.data = bytes({0x05, 0x00});
    cases.push_back({"extensible PCM after an odd-sized chunk", s, 1, {5}});
  }
  {
    WavSpec s;
    // Three bytes at two a frame hold one whole sample, and the lone 0x06 must not become a
    // second.
    s.data = bytes({0x05, 0x00, 0x06});
    cases.push_back({"a trailing part frame is dropped", s, 1, {5}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = build(c.spec);
    PcmSound out;
    std::string why;
    ASSERT_TRUE(platform::parseWav(image.data(), image.size(), out, &why)) << why;
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.sampleRate, 22050);
    EXPECT_EQ(out.samples, c.samples);
  }
}

TEST(WavTest, RefusesWhatItCannotPlayOrThatRunsPastItsBytes) {
  struct Case {
    const char* name;
    WavSpec spec;
  };
  std::vector<Case> cases;
  // Each case starts from a mono 16-bit file with two whole samples, a layout the reader takes, so
  // only the change can cause the refusal.
  auto with = [](auto change) {
    WavSpec s;
    s.data = bytes({1, 0, 2, 0});
    change(s);
    return s;
  };
  cases.push_back({"compressed format", with([](WavSpec& s) { s.format = 2; })});
  cases.push_back({"extensible float", with([](WavSpec& s) { s.extensible = true; s.format = 3; })});
  cases.push_back({"24 bits", with([](WavSpec& s) { s.bits = 24; })});
  cases.push_back({"six channels", with([](WavSpec& s) { s.channels = 6; })});
  cases.push_back({"rate 0", with([](WavSpec& s) { s.rate = 0; })});
  // Mono 16-bit needs 2 bytes a frame, and the header claims 4.
  cases.push_back({"block size disagrees", with([](WavSpec& s) { s.blockAlign = 4; })});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = build(c.spec);
    PcmSound out;
    EXPECT_FALSE(platform::parseWav(image.data(), image.size(), out));
    EXPECT_TRUE(out.samples.empty());
  }

  // Every truncation of a good file is refused (its sizes then run past the bytes), and a data
  // chunk that claims more than the file holds is refused rather than read past.
  WavSpec good;
  good.extraChunk = true;
  good.data = bytes({1, 0, 2, 0, 3, 0});
  std::vector<uint8_t> image = build(good);
  // The whole image is 62 bytes, so this tries lengths 0 to 61, cutting inside each header and
  // chunk in turn.
  for (size_t n = 0; n < image.size(); ++n) {
    PcmSound out;
    EXPECT_FALSE(platform::parseWav(image.data(), n, out)) << "length " << n;
  }
  std::vector<uint8_t> lying = image;
  // The last ten bytes are the 4-byte size and 6 bytes of samples, so this hits the size's low
  // byte and turns 6 into 255.
  lying[lying.size() - 10] = 0xFF;  // the data chunk's size
  PcmSound out;
  EXPECT_FALSE(platform::parseWav(lying.data(), lying.size(), out));
  EXPECT_FALSE(platform::parseWav(nullptr, 100, out));
}

TEST(WavTest, WriterAndReaderAgree) {
  PcmSound sound;
  sound.sampleRate = 11025;
  sound.channels = 2;
  sound.samples = {0, -1, 300, -300, 32767, -32768, 7};  // an odd count: the writer pads
  sound.samples.pop_back();
  std::vector<uint8_t> image = platform::writeWav(sound);
  PcmSound back;
  ASSERT_TRUE(platform::parseWav(image.data(), image.size(), back));
  EXPECT_EQ(back.sampleRate, 11025);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.samples, sound.samples);
  // Six samples in two channels make three frames.
  EXPECT_EQ(back.frames(), 3u);
}

}  // namespace
