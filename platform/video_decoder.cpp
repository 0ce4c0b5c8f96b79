// The MPEG program-stream decoder over libavformat, libavcodec and libswscale.
#include "platform/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/paths.h"

namespace platform {
namespace {

// Turns an MPEG program stream, from a file or from memory, into RGB pictures with display times
// and interleaved 16-bit sound. The libraries pull bytes through readBytes and seekBytes;
// State::step reads one packet, and decode passes it to the matching decoder and queues what comes
// out in pictures or sound. Opening runs step until the first picture exists, so size and frame
// rate are known from then on. Later nextPicture, peekNextSeconds and decodeAhead drive the same
// step, and takeSound collects the sound decoded along the way. State has no lock, so calls on one
// decoder must not overlap.
constexpr int kIoBufferSize = 32768;
constexpr int kMaxStreams = 16;
// How far the open reads looking for the first picture.
constexpr int64_t kOpenReadLimit = int64_t{8} << 20;
// Sound kept untaken at most (interleaved values): a minute of 48 kHz stereo.
constexpr size_t kMaxPendingSound = size_t{48000} * 2 * 60;
// Stands until the first picture brings a usable rate, and is the answer while nothing is open.
constexpr double kDefaultFrameRate = 25.0;
// Bounds what decodeAhead piles up. A 720 x 576 picture takes 1,244,160 bytes, so the 54th waiting
// one reaches the limit.
constexpr size_t kMaxWaitingPictureBytes = size_t{64} << 20;
// The decoders the libraries may use, by their own names; nothing else is ever opened.
constexpr const char* kCodecWhitelist = "mpeg1video,mpeg2video,mp1,mp1float,mp2,mp2float,mp3,mp3float";

// The log level belongs to the whole process, not to one decoder, so it is set a single time even
// if several decoders open at once.
void quietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// These two choose streams by codec id, whereas the whitelist limits the decoders by name; a new
// codec has to be added in both places.
bool allowedVideo(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool allowedAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

}  // namespace

// Where the bytes come from: a file read as they are needed, or a copy in memory.
// Outside the anonymous namespace: VideoDecoder::State holds one.
struct VideoByteSource {
  // Null means that the bytes are in memory.
  FILE* file = nullptr;
  std::vector<uint8_t> memory;
  // Taken once at opening; bytes added to the file later are not read.
  int64_t size = 0;
  int64_t position = 0;

  ~VideoByteSource() {
    if (file != nullptr) std::fclose(file);
  }
};

namespace {

// The libavformat read callback. It may give fewer bytes than asked, but must never return 0, so
// both the end and a failed file read become AVERROR_EOF.
int readBytes(void* opaque, uint8_t* buffer, int size) {
  auto* source = static_cast<VideoByteSource*>(opaque);
  const int64_t left = source->size - source->position;
  if (size <= 0 || left <= 0) return AVERROR_EOF;
  const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, size));
  size_t got = wanted;
  if (source->file != nullptr) {
    got = std::fread(buffer, 1, wanted, source->file);
  } else {
    std::memcpy(buffer, source->memory.data() + source->position, wanted);
  }
  source->position += static_cast<int64_t>(got);
  return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

// The libavformat seek callback, returning the new position or a negative error.
int64_t seekBytes(void* opaque, int64_t offset, int whence) {
  auto* source = static_cast<VideoByteSource*>(opaque);
  // AVSEEK_FORCE is a hint that may be combined with whence; left in, it would spoil the
  // comparisons below.
  whence &= ~AVSEEK_FORCE;
  // A question about the size only, which must not move the position.
  if (whence == AVSEEK_SIZE) return source->size;
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = source->position;
  } else if (whence == SEEK_END) {
    base = source->size;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  // Within the file only (which also keeps the sum from overflowing).
  if (offset < -base || offset > source->size - base) return AVERROR(EINVAL);
  const int64_t target = base + offset;
  if (source->file != nullptr && fseeko(source->file, static_cast<off_t>(target), SEEK_SET) != 0) {
    return AVERROR(EIO);
  }
  // Changed only after the file has really moved, so the two stay in step when a seek fails.
  source->position = target;
  return target;
}

// Reads single bytes of a source at any offset through a window, apart from the demuxer's reading.
class ByteScanner {
 public:
  explicit ByteScanner(const VideoByteSource& source) : source_(source) {}
  // The byte at `offset`, or -1 past the end (or when it cannot be read).
  int at(int64_t offset) {
    if (offset < 0 || offset >= source_.size) return -1;
    if (source_.file == nullptr) return source_.memory[static_cast<size_t>(offset)];
    // A miss loads up to 65536 bytes beginning at the offset asked for, which makes a forward walk
    // cheap. A short read shrinks the window to what really arrived.
    if (offset < start_ || offset >= start_ + static_cast<int64_t>(window_.size())) {
      window_.resize(static_cast<size_t>(std::min<int64_t>(kWindow, source_.size - offset)));
      // pread leaves the file's own offset alone, so the demuxer's reading through the same FILE
      // is not disturbed.
      const ssize_t got = pread(fileno(source_.file), window_.data(), window_.size(), static_cast<off_t>(offset));
      window_.resize(got > 0 ? static_cast<size_t>(got) : 0);
      start_ = offset;
      if (window_.empty()) return -1;
    }
    return window_[static_cast<size_t>(offset - start_)];
  }

 private:
  static constexpr int64_t kWindow = 65536;
  const VideoByteSource& source_;
  std::vector<uint8_t> window_;
  int64_t start_ = 0;
};

// Walks the program stream's packs and packets by their lengths: true when the last one runs past the
// end of the bytes (the file was cut short). A stream with its end code, or whose last packet ends
// with the bytes, is whole. Bytes between packets that are no start code are skipped.
bool programStreamCutShort(const VideoByteSource& source) {
  ByteScanner bytes(source);
  int64_t position = 0;
  const int64_t size = source.size;
  while (position < size) {
    // The next system start code (00 00 01 and a code of B9 or above) from here.
    int64_t code = -1;
    for (int64_t at = position; at + 3 < size; ++at) {
      // The third byte is tested first because it rules out the most: a value above 1 can be no
      // part of 00 00 01, so with the loop's own increment the search moves on by three.
      if (bytes.at(at + 2) > 1) {
        at += 2;  // no start code can begin at at, at + 1 or at + 2
        continue;
      }
      // Codes below B9 belong to the video data inside packets, not to the program stream's own
      // structure, and are passed over.
      if (bytes.at(at) == 0 && bytes.at(at + 1) == 0 && bytes.at(at + 2) == 1 && bytes.at(at + 3) >= 0xB9) {
        code = at;
        break;
      }
    }
    if (code < 0) return false;
    const int kind = bytes.at(code + 3);
    if (kind == 0xB9) return false;  // the program's end
    int64_t length = 0;
    if (kind == 0xBA) {
      const int marker = bytes.at(code + 4);
      if (marker < 0) return true;
      // The top two bits tell the kinds of pack header apart: 01 is MPEG-2, with 14 bytes plus 0
      // to 7 of stuffing counted in the low three bits of byte 13; otherwise it is MPEG-1, with 12
      // bytes.
      if ((marker >> 6) == 1) {  // an MPEG-2 pack header and its stuffing
        const int stuffing = bytes.at(code + 13);
        if (stuffing < 0) return true;
        length = 14 + (stuffing & 7);
      } else {
        length = 12;
      }
    } else {
      const int high = bytes.at(code + 4);
      const int low = bytes.at(code + 5);
      if (high < 0 || low < 0) return true;
      // The two length bytes count what follows them, so the six bytes of code and length are
      // added: 07 EC is 2028, giving a step of 2034.
      length = 6 + ((high << 8) | low);
    }
    // Ending exactly at size is whole; only running past it means a cut.
    if (code + length > size) return true;
    position = code + length;
  }
  return false;
}

int16_t toSample(float v) {
  // Written as a negation so that NaN, for which every comparison is false, also ends here and
  // never reaches lround. In range, 0.5 becomes 16384.
  if (!(v > -1.0f)) return -32768;
  if (v >= 1.0f) return 32767;
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

struct VideoDecoder::State {
  // The I/O context keeps a pointer to this member, so State must stay at one address while it is
  // open.
  VideoByteSource source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVCodecContext* video = nullptr;
  // Set when the first fitting stream is met and kept even if its decoder fails to open, so no
  // second stream is tried.
  int videoStream = -1;
  AVCodecContext* audio = nullptr;
  int audioStream = -1;
  SwsContext* scaler = nullptr;
  std::deque<VideoPicture> pictures;
  std::vector<int16_t> sound;
  int rate = 0;
  int channels = 0;
  double fps = kDefaultFrameRate;
  int width = 0;
  int height = 0;
  // The timestamp that counts as second 0; later ones are measured from it.
  int64_t firstPts = AV_NOPTS_VALUE;
  double lastSeconds = 0;
  // Also tells whether a picture has been accepted yet: 0 means the size, rate and time origin are
  // still to be set.
  int nextIndex = 0;
  // The end comes in two stages: demuxEnded means no more packets, flushed means the decoders have
  // also handed over the frames they held back.
  bool demuxEnded = false;
  bool flushed = false;
  std::string note;

  ~State() {
    sws_freeContext(scaler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Closed before the I/O context below, which it still refers to. With the custom I/O flag set,
    // closing leaves that context to us.
    avformat_close_input(&format);
    if (io != nullptr) {
      // The library may have replaced the buffer given at creation, so the current one is freed
      // through the context.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  void noteOnce(const char* text) {
    // The first trouble is kept, since later ones are often just its results.
    if (note.empty()) note = text;
  }

  // Returns a context owned by the caller, or null on failure; decode takes null as a decoder that
  // is switched off.
  AVCodecContext* openCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
      avcodec_free_context(&context);
      return nullptr;
    }
    // One thread: the decoder works on the caller's thread and leaves nothing running.
    context->thread_count = 1;
    context->thread_type = 0;
    // Limits the area inside the library. A wide but low picture can still pass, so takeVideoFrame
    // checks each side as well.
    context->max_pixels = int64_t{kMaxVideoSide} * kMaxVideoSide;
    context->pkt_timebase = stream->time_base;
    // Duplicated because the context frees this string itself.
    context->codec_whitelist = av_strdup(kCodecWhitelist);
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
  }

  void takeVideoFrame() {
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0 || w > kMaxVideoSide || h > kMaxVideoSide) {
      noteOnce("its pictures are larger than 4096 x 4096");
      avcodec_free_context(&video);  // no further pictures of this stream
      return;
    }
    // Reuses the scaler while size and format stay the same and replaces it otherwise. The old one
    // may be gone after this call, so the result must go back into the same variable.
    scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGB24,
                                  SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
      noteOnce("its pictures cannot be converted");
      return;
    }
    VideoPicture picture;
    picture.width = w;
    picture.height = h;
    picture.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 3, 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides) != h) {
      noteOnce("its pictures cannot be converted");
      return;
    }
    // The first picture fixes the reported size and rate; later pictures carry their own width and
    // height.
    if (nextIndex == 0) {
      width = w;
      height = h;
      const AVRational rate = video->framerate;
      if (rate.num > 0 && rate.den > 0) fps = std::clamp(av_q2d(rate), 1.0, 120.0);
    }
    // Display times from the stream's clock, kept rising; a picture without one follows the last.
    const double step = 1.0 / fps;
    double seconds = nextIndex == 0 ? 0.0 : lastSeconds + step;
    const int64_t pts = frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
      const double base = av_q2d(format->streams[videoStream]->time_base);
      const double fromPts = (static_cast<double>(pts) - static_cast<double>(firstPts)) * base;
      // A timestamp is used only if it moves forward by less than ten seconds. At 25 pictures a
      // second with the last at 2.0, a time of 1.9 or 12.5 is passed over and the picture gets
      // 2.04.
      if (std::isfinite(fromPts) && (nextIndex == 0 || (fromPts > lastSeconds && fromPts < lastSeconds + 10.0))) {
        seconds = fromPts;
      }
    }
    lastSeconds = seconds;
    picture.seconds = seconds;
    picture.index = nextIndex++;
    pictures.push_back(std::move(picture));
  }

  void takeAudioFrame() {
    const int ch = frame->ch_layout.nb_channels;
    if (ch < 1 || ch > 2 || frame->sample_rate <= 0 || frame->sample_rate > 192000 || frame->nb_samples <= 0) return;
    if (channels == 0) {
      channels = ch;
      rate = frame->sample_rate;
    }
    if (ch != channels || frame->sample_rate != rate) return;  // the first format holds
    // When nobody takes the sound, whole frames are dropped until takeSound empties the store. The
    // test precedes the append, so the store can exceed the limit by one frame.
    if (sound.size() > kMaxPendingSound) return;
    const int n = frame->nb_samples;
    const size_t start = sound.size();
    sound.resize(start + static_cast<size_t>(n) * static_cast<size_t>(ch));
    int16_t* out = sound.data() + start;
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < ch; ++c) {
        int16_t v = 0;
        switch (frame->format) {
          // Packed formats hold all channels in data[0], one after the other for each sample;
          // planar ones (ending in P) have one array per channel. Both end up interleaved in out.
          case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(frame->data[0])[i * ch + c]; break;
          case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const int16_t*>(frame->data[c])[i]; break;
          case AV_SAMPLE_FMT_FLT: v = toSample(reinterpret_cast<const float*>(frame->data[0])[i * ch + c]); break;
          case AV_SAMPLE_FMT_FLTP: v = toSample(reinterpret_cast<const float*>(frame->data[c])[i]); break;
          case AV_SAMPLE_FMT_S32:
            // Keeps the upper half of the 32 bits: 0x12345678 becomes 0x1234.
            v = static_cast<int16_t>(reinterpret_cast<const int32_t*>(frame->data[0])[i * ch + c] >> 16);
            break;
          case AV_SAMPLE_FMT_S32P: v = static_cast<int16_t>(reinterpret_cast<const int32_t*>(frame->data[c])[i] >> 16); break;
          default:
            // Takes back the space reserved above, so an unknown format adds no silence.
            sound.resize(start);
            return;
        }
        out[static_cast<size_t>(i) * ch + c] = v;
      }
    }
  }

  // Hands a packet (null: the end) to a decoder and takes every frame it gives.
  void decode(AVCodecContext*& context, const AVPacket* input, bool isVideo) {
    if (context == nullptr) return;
    const int sent = avcodec_send_packet(context, input);
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) noteOnce("it holds damaged data");
    while (context != nullptr) {
      const int got = avcodec_receive_frame(context, frame);
      if (got < 0) {
        if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) noteOnce("it holds damaged data");
        break;
      }
      if (isVideo) {
        takeVideoFrame();
      } else {
        takeAudioFrame();
      }
      av_frame_unref(frame);
    }
  }

  // Reads and decodes one packet, or drains the decoders at the end. False when nothing more comes.
  bool step() {
    if (flushed) return false;
    if (demuxEnded) {
      decode(video, nullptr, true);
      decode(audio, nullptr, false);
      flushed = true;
      return true;
    }
    const int read = av_read_frame(format, packet);
    if (read < 0) {
      if (read != AVERROR_EOF) noteOnce("it could not be read to its end");
      // Only a clean end needs this walk, which goes through the source a second time: the demuxer
      // reports a file cut off inside a packet as an ordinary end.
      if (read == AVERROR_EOF && programStreamCutShort(source)) noteOnce("it is cut short or damaged");
      demuxEnded = true;
      return true;
    }
    if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0) noteOnce("it is cut short or damaged");
    const int index = packet->stream_index;
    if (index >= 0 && index < static_cast<int>(format->nb_streams)) {
      AVStream* stream = format->streams[index];
      const AVCodecParameters* parameters = stream->codecpar;
      // Streams are chosen as their packets turn up, since a program stream has no table of them
      // at its start that could be relied on.
      if (videoStream < 0 && parameters->codec_type == AVMEDIA_TYPE_VIDEO && allowedVideo(parameters->codec_id)) {
        videoStream = index;
        video = openCodec(stream);
      } else if (audioStream < 0 && parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
                 allowedAudio(parameters->codec_id)) {
        audioStream = index;
        audio = openCodec(stream);
      }
      if (index == videoStream) {
        decode(video, packet, true);
      } else if (index == audioStream) {
        decode(audio, packet, false);
      }
    }
    av_packet_unref(packet);
    return true;
  }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::close() { s_.reset(); }
bool VideoDecoder::isOpen() const { return s_ != nullptr; }

bool VideoDecoder::openFile(std::string_view gamePath, std::string* why) {
  close();
  s_ = std::make_unique<State>();
  const std::string host = resolvePath(gamePath);
  struct stat info {};
  s_->source.file = std::fopen(host.c_str(), "rb");
  // The S_ISREG test is needed because opening a directory for reading can succeed on Linux.
  if (s_->source.file == nullptr || fstat(fileno(s_->source.file), &info) != 0 || !S_ISREG(info.st_mode)) {
    if (why) *why = "the file cannot be opened";
    close();
    return false;
  }
  s_->source.size = static_cast<int64_t>(info.st_size);
  return open(why);
}

bool VideoDecoder::openMemory(const uint8_t* data, size_t size, std::string* why) {
  close();
  s_ = std::make_unique<State>();
  // The bytes are copied, so the caller may release its own at once. Null or empty input gives a
  // source of size 0, on which opening fails.
  if (data != nullptr && size > 0) s_->source.memory.assign(data, data + size);
  s_->source.size = static_cast<int64_t>(s_->source.memory.size());
  return open(why);
}

bool VideoDecoder::open(std::string* why) {
  quietLibraries();
  State& s = *s_;
  // The reason is copied before close, which destroys State and with it the note that s refers to.
  // A note made while decoding is more exact and wins over the general reason.
  auto fail = [&](const char* reason) {
    if (why) *why = s.note.empty() ? reason : s.note;
    close();
    return false;
  };
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) return fail("out of memory");
  s.io = avio_alloc_context(buffer, kIoBufferSize, 0, &s.source, readBytes, nullptr, seekBytes);
  if (s.io == nullptr) {
    // The buffer passes to the I/O context only when that is created; until then it must be freed
    // by hand.
    av_free(buffer);
    return fail("out of memory");
  }
  s.format = avformat_alloc_context();
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (s.format == nullptr || s.packet == nullptr || s.frame == nullptr) return fail("out of memory");
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  s.format->max_streams = kMaxStreams;
  s.format->format_whitelist = av_strdup("mpeg");
  s.format->codec_whitelist = av_strdup(kCodecWhitelist);
  s.format->protocol_whitelist = av_strdup("none");
  const AVInputFormat* programStream = av_find_input_format("mpeg");
  if (programStream == nullptr) return fail("the MPEG program-stream reader is missing");
  if (avformat_open_input(&s.format, "", programStream, nullptr) < 0) {
    s.format = nullptr;  // freed by the failed open
    return fail("it is not an MPEG program stream");
  }
  // Stops at the first picture, at the end of the stream, or once reading has gone beyond 8 MiB,
  // so a long file without pictures is not read through. Sound met on the way is kept.
  while (s.pictures.empty() && s.source.position <= kOpenReadLimit && s.step()) {
  }
  if (s.pictures.empty()) return fail("it holds no picture");
  return true;
}

bool VideoDecoder::nextPicture(VideoPicture& out) {
  double ignored = 0;
  if (!peekNextSeconds(&ignored)) return false;
  out = std::move(s_->pictures.front());
  s_->pictures.pop_front();
  return true;
}

// Decodes just far enough to have one picture waiting and leaves it queued; false means that no
// picture is left.
bool VideoDecoder::peekNextSeconds(double* seconds) {
  if (!s_) return false;
  while (s_->pictures.empty() && s_->step()) {
  }
  if (s_->pictures.empty()) return false;
  if (seconds) *seconds = s_->pictures.front().seconds;
  return true;
}

void VideoDecoder::decodeAhead(double seconds) {
  if (!s_) return;
  for (;;) {
    size_t waiting = 0;
    for (const VideoPicture& picture : s_->pictures) waiting += picture.rgb.size();
    // The queue must hold a picture before either limit counts, so at least one is decoded however
    // small seconds is.
    if (!s_->pictures.empty() && (s_->pictures.back().seconds >= seconds || waiting >= kMaxWaitingPictureBytes)) return;
    if (!s_->step()) return;
  }
}

// Looks at pictures only; sound may still be waiting for takeSound.
bool VideoDecoder::ended() const { return !s_ || (s_->flushed && s_->pictures.empty()); }

// The reference points into State and ends with close or the next opening; the static string
// serves when nothing is open.
const std::string& VideoDecoder::endNote() const {
  static const std::string none;
  return s_ ? s_->note : none;
}

double VideoDecoder::frameRate() const { return s_ ? s_->fps : kDefaultFrameRate; }
int VideoDecoder::width() const { return s_ ? s_->width : 0; }
int VideoDecoder::height() const { return s_ ? s_->height : 0; }
int VideoDecoder::sampleRate() const { return s_ ? s_->rate : 0; }
int VideoDecoder::channels() const { return s_ ? s_->channels : 0; }

void VideoDecoder::takeSound(std::vector<int16_t>& out) {
  out.clear();
  // Swapping hands the samples over without a copy, and the caller's emptied vector becomes the
  // next store, so its memory is used again.
  if (s_) out.swap(s_->sound);
}

}  // namespace platform
