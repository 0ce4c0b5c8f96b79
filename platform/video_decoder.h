// MPEG program streams (the intro video) decoded with FFmpeg's libraries: MPEG-1/2 video to RGB
// pictures and MPEG audio (layers 1 to 3) to 16-bit PCM.
//
// The file is outside input. It is read through this layer's own read callback, from a file or from
// memory, and opened only as an MPEG program stream (no format probing, no other format, no protocol,
// no other file) with only the MPEG video and audio decoders. Pictures above 4096 x 4096 are refused.
// Every decoder runs on the caller's thread: nothing here starts a thread.
//
// Damage is never fatal: a file that holds no picture fails the open; damage later on ends the stream
// early (or costs the damaged pictures), and `endNote` then says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kMaxVideoSide = 4096;

// One decoded picture: rows from the top, 3 bytes a pixel (red, green, blue), no padding.
struct VideoPicture {
  int width = 0;
  int height = 0;
  double seconds = 0;  // when it is due, from the stream's first picture
  int index = 0;       // 0 for the first picture decoded
  std::vector<uint8_t> rgb;
};

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens a file at a game path (platform/paths.h), or a copy of bytes in memory, and decodes up to
  // the first picture. False with a reason when the file is missing, is no MPEG program stream, or
  // holds no picture the decoders accept. Opening again closes first.
  bool openFile(std::string_view gamePath, std::string* why = nullptr);
  bool openMemory(const uint8_t* data, size_t size, std::string* why = nullptr);
  void close();
  bool isOpen() const;

  // The next picture in display order; false once the stream has ended (or nothing is open).
  bool nextPicture(VideoPicture& out);
  // The time of the picture nextPicture would give, without taking it; false at the end.
  bool peekNextSeconds(double* seconds);
  // Decodes on until a picture due at `seconds` or later is waiting (or the stream ends, or 64 MB of
  // pictures wait), so that the sound decoded on the way runs ahead of the pictures.
  void decodeAhead(double seconds);
  // True once every picture has been taken and the stream has ended.
  bool ended() const;
  // Why the stream ended early ("" when it ended cleanly or has not ended).
  const std::string& endNote() const;

  // The picture rate of the video stream (25 when the stream does not say).
  double frameRate() const;
  // The size of the first picture.
  int width() const;
  int height() const;

  // The sound: 0 channels when the stream has none (or none that decodes). Sound decoded so far is
  // kept until taken, interleaved 16-bit.
  int sampleRate() const;
  int channels() const;
  void takeSound(std::vector<int16_t>& out);

 private:
  struct State;
  bool open(std::string* why);
  std::unique_ptr<State> s_;
};

}  // namespace platform
