// MP3 decoding (libmpg123), or PCM fed by the caller, into OpenAL streaming sources, each serviced by its
// own small thread or by hand.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <mpg123.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio_internal.h"
#include "platform/audio_pcm.h"
#include "platform/audio_stream.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr int kQueueBuffers = 6;
constexpr size_t kChunkFrames = 8192;  // about 0.19 s at 44.1 kHz; the queue holds about 1.1 s
constexpr auto kServiceInterval = std::chrono::milliseconds(10);
// A fed stream queues a device buffer once this much has come (or the feeding has finished).
constexpr size_t kFedChunkFrames = 4096;

void startLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

struct Decoder {
  mpg123_handle* handle = nullptr;
  long rate = 0;
  int channels = 0;

  ~Decoder() {
    if (handle != nullptr) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
  }
};

// Opens a file for decoding to signed 16-bit samples at its own rate and channel count.
bool openDecoder(std::string_view gamePath, Decoder& d, std::string* why) {
  startLibrary();
  int err = MPG123_OK;
  d.handle = mpg123_new(nullptr, &err);
  if (d.handle == nullptr) {
    if (why) *why = "the MP3 decoder could not be created";
    return false;
  }
  mpg123_param(d.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(d.handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(d.handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  std::string host = resolvePath(gamePath);
  if (mpg123_open(d.handle, host.c_str()) != MPG123_OK) {
    if (why) *why = "the file could not be opened as MP3";
    return false;
  }
  // The format must be asked for after opening: the handle does not announce it again.
  int encoding = 0;
  if (mpg123_getformat(d.handle, &d.rate, &d.channels, &encoding) != MPG123_OK || d.rate <= 0 ||
      (d.channels != 1 && d.channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
    if (why) *why = "the file does not decode as MP3";
    return false;
  }
  // Hold this format for the whole file.
  mpg123_format_none(d.handle);
  mpg123_format(d.handle, d.rate, d.channels, MPG123_ENC_SIGNED_16);
  return true;
}

// Reads up to `frames` frames; fewer only at the end of the file. -1 on a decoding error.
long readFrames(Decoder& d, int16_t* out, size_t frames) {
  size_t wanted = frames * static_cast<size_t>(d.channels) * sizeof(int16_t);
  size_t got = 0;
  while (got < wanted) {
    size_t done = 0;
    int result = mpg123_read(d.handle, reinterpret_cast<unsigned char*>(out) + got, wanted - got, &done);
    got += done;
    if (result == MPG123_DONE) break;
    if (result == MPG123_NEW_FORMAT) continue;  // the same format, fixed above
    if (result != MPG123_OK) return -1;
    if (done == 0) break;
  }
  return static_cast<long>(got / (static_cast<size_t>(d.channels) * sizeof(int16_t)));
}

struct Stream {
  std::mutex lock;
  std::condition_variable wake;
  std::thread thread;
  Decoder decoder;
  ALuint source = 0;
  std::vector<ALuint> buffers;      // all of them
  std::vector<ALuint> freeBuffers;  // not queued
  std::vector<int16_t> scratch;
  bool loop = false;
  bool fed = false;              // filled by the caller (openPcmAudioStream), no decoder
  bool fedFinished = false;      // nothing more will be fed
  std::vector<int16_t> pending;  // fed samples not yet handed to the device
  size_t pendingRead = 0;        // values of `pending` already handed over
  bool paused = false;
  bool started = false;
  bool decoderEnded = false;
  bool finished = false;
  bool quit = false;
  float volume = 1;
  uint64_t framesQueued = 0;
};

// A fed stream's next chunk moved into `scratch`: false when too little has come yet. Once the feeding
// has finished and all is handed over, the stream's end is marked. Called with the lock held.
bool takeFed(Stream& s) {
  const size_t channels = static_cast<size_t>(s.decoder.channels);
  const size_t available = (s.pending.size() - s.pendingRead) / channels;
  if (available == 0 || (available < kFedChunkFrames && !s.fedFinished)) {
    if (available == 0 && s.fedFinished) s.decoderEnded = true;
    return false;
  }
  const size_t frames = std::min(available, kChunkFrames);
  s.scratch.assign(s.pending.begin() + static_cast<ptrdiff_t>(s.pendingRead),
                   s.pending.begin() + static_cast<ptrdiff_t>(s.pendingRead + frames * channels));
  s.pendingRead += frames * channels;
  if (s.pendingRead == s.pending.size()) {
    s.pending.clear();
    s.pendingRead = 0;
  } else if (s.pendingRead >= kChunkFrames * channels * 4) {
    // What was handed over goes, so a long feed never keeps it.
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<ptrdiff_t>(s.pendingRead));
    s.pendingRead = 0;
  }
  return true;
}

// Decodes into free buffers, queues them, and keeps the source playing. Called with the lock held.
void serviceLocked(Stream& s) {
  if (!s.started || s.finished || s.paused || s.source == 0) return;
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint done = 0;
    alSourceUnqueueBuffers(s.source, 1, &done);
    if (done != 0) s.freeBuffers.push_back(done);
  }
  bool restartedEmpty = false;  // a whole pass of a looping file gave nothing: end rather than spin
  while (!s.freeBuffers.empty() && !s.decoderEnded) {
    if (s.fed && !takeFed(s)) break;
    long frames = s.fed ? static_cast<long>(s.scratch.size() / static_cast<size_t>(s.decoder.channels))
                        : readFrames(s.decoder, s.scratch.data(), kChunkFrames);
    if (frames < 0) {
      s.decoderEnded = true;
      break;
    }
    if (frames > 0) {
      ALuint buffer = s.freeBuffers.back();
      s.freeBuffers.pop_back();
      ALenum format = s.decoder.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
      alBufferData(buffer, format, s.scratch.data(),
                   static_cast<ALsizei>(frames * s.decoder.channels * static_cast<long>(sizeof(int16_t))),
                   static_cast<ALsizei>(s.decoder.rate));
      alSourceQueueBuffers(s.source, 1, &buffer);
      s.framesQueued += static_cast<uint64_t>(frames);
      restartedEmpty = false;
    }
    if (s.fed) continue;
    if (static_cast<size_t>(frames) < kChunkFrames) {
      if (s.loop && !restartedEmpty && mpg123_seek(s.decoder.handle, 0, SEEK_SET) >= 0) {
        restartedEmpty = frames == 0;
      } else {
        s.decoderEnded = true;
      }
    }
  }
  ALint queued = 0;
  ALint sourceState = AL_STOPPED;
  alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(s.source, AL_SOURCE_STATE, &sourceState);
  if (sourceState != AL_PLAYING) {
    if (queued > 0) {
      alSourcePlay(s.source);  // the first start, or again after running dry
    } else if (s.decoderEnded) {
      s.finished = true;
    }
  }
}

void runThread(Stream* s) {
  std::unique_lock<std::mutex> hold(s->lock);
  while (!s->quit) {
    serviceLocked(*s);
    s->wake.wait_for(hold, kServiceInterval);
  }
}

// Ends the thread and drops the OpenAL objects; the stream stays as a finished record.
void shutDown(Stream& s) {
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.quit = true;
  }
  s.wake.notify_all();
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.source != 0) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    alDeleteBuffers(static_cast<ALsizei>(s.buffers.size()), s.buffers.data());
    alGetError();
  }
  s.source = 0;
  s.buffers.clear();
  s.freeBuffers.clear();
  s.finished = true;
}

struct Registry {
  std::unordered_map<AudioStreamId, std::unique_ptr<Stream>> streams;
  AudioStreamId next = 1;
};

// Never destroyed, like the layer's state: streams may be closed by static objects at exit.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

Stream* find(AudioStreamId id) {
  auto it = registry().streams.find(id);
  return it == registry().streams.end() ? nullptr : it->second.get();
}

}  // namespace

namespace audio_internal {
void releaseStreamsForClose() {
  for (auto& [id, stream] : registry().streams) shutDown(*stream);
}
}  // namespace audio_internal

uint32_t audioStreamInterfaceVersion() { return kAudioStreamInterfaceVersion; }

namespace {

// The stream's OpenAL source and buffers, its thread when asked for, and its id. 0 on failure.
AudioStreamId registerStream(std::unique_ptr<Stream> s, const AudioStreamOptions& options) {
  alGetError();
  alGenSources(1, &s->source);
  if (alGetError() != AL_NO_ERROR) return 0;
  s->buffers.resize(kQueueBuffers);
  alGenBuffers(kQueueBuffers, s->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &s->source);
    alGetError();
    return 0;
  }
  s->freeBuffers = s->buffers;
  // Music is heard as it was recorded: beside the listener, never placed in the world.
  alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s->source, AL_POSITION, 0, 0, 0);
  alSourcef(s->source, AL_ROLLOFF_FACTOR, 0);
  alSourcei(s->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alGetError();
  s->scratch.resize(kChunkFrames * static_cast<size_t>(s->decoder.channels));
  s->loop = options.loop && !s->fed;
  Stream* raw = s.get();
  if (options.ownThread) raw->thread = std::thread(runThread, raw);
  AudioStreamId id = registry().next++;
  registry().streams.emplace(id, std::move(s));
  return id;
}

}  // namespace

AudioStreamId openAudioStream(std::string_view gamePath, const AudioStreamOptions& options) {
  if (!audio_internal::deviceOpen()) return 0;
  auto s = std::make_unique<Stream>();
  if (!openDecoder(gamePath, s->decoder, nullptr)) return 0;
  return registerStream(std::move(s), options);
}

AudioStreamId openPcmAudioStream(int sampleRate, int channels, const AudioStreamOptions& options) {
  if (!audio_internal::deviceOpen() || sampleRate < 1 || sampleRate > 192000 || (channels != 1 && channels != 2)) {
    return 0;
  }
  auto s = std::make_unique<Stream>();
  s->fed = true;
  s->decoder.rate = sampleRate;
  s->decoder.channels = channels;
  return registerStream(std::move(s), options);
}

bool feedAudioStreamPcm(AudioStreamId stream, const int16_t* samples, size_t frames) {
  Stream* s = find(stream);
  if (s == nullptr) return false;
  {
    std::lock_guard<std::mutex> hold(s->lock);
    if (!s->fed || s->fedFinished || s->finished) return false;
    if (samples != nullptr && frames > 0) {
      s->pending.insert(s->pending.end(), samples, samples + frames * static_cast<size_t>(s->decoder.channels));
    }
  }
  s->wake.notify_all();
  return true;
}

void finishAudioStreamPcm(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(s->lock);
    if (s->fed) s->fedFinished = true;
  }
  s->wake.notify_all();
}

void pauseAudioStream(AudioStreamId stream, bool paused) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(s->lock);
    if (s->paused == paused) return;
    s->paused = paused;
    if (s->source != 0 && s->started && !s->finished) {
      if (paused) {
        alSourcePause(s->source);
      } else {
        serviceLocked(*s);
      }
    }
  }
  s->wake.notify_all();
}

void playAudioStream(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(s->lock);
    if (s->finished || s->started) return;
    s->started = true;
    serviceLocked(*s);
  }
  s->wake.notify_all();
}

void stopAudioStream(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  std::lock_guard<std::mutex> hold(s->lock);
  if (s->source != 0) alSourceStop(s->source);
  s->finished = true;
}

void closeAudioStream(AudioStreamId stream) {
  auto it = registry().streams.find(stream);
  if (it == registry().streams.end()) return;
  shutDown(*it->second);
  registry().streams.erase(it);
}

void setAudioStreamVolume(AudioStreamId stream, float volume) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  if (!(volume >= 0)) volume = 0;
  if (volume > 1) volume = 1;
  std::lock_guard<std::mutex> hold(s->lock);
  s->volume = volume;
  if (s->source != 0) alSourcef(s->source, AL_GAIN, volume);
}

float audioStreamVolume(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return 0;
  std::lock_guard<std::mutex> hold(s->lock);
  return s->volume;
}

bool audioStreamActive(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return false;
  std::lock_guard<std::mutex> hold(s->lock);
  return s->started && !s->finished;
}

void serviceAudioStream(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return;
  std::lock_guard<std::mutex> hold(s->lock);
  serviceLocked(*s);
}

uint64_t audioStreamFramesQueued(AudioStreamId stream) {
  Stream* s = find(stream);
  if (s == nullptr) return 0;
  std::lock_guard<std::mutex> hold(s->lock);
  return s->framesQueued;
}

bool decodeMp3File(std::string_view gamePath, PcmSound& out, std::string* why, double maxSeconds) {
  out = PcmSound{};
  Decoder d;
  if (!openDecoder(gamePath, d, why)) return false;
  out.sampleRate = static_cast<int>(d.rate);
  out.channels = d.channels;
  const double limitFrames = maxSeconds * static_cast<double>(d.rate);
  std::vector<int16_t> chunk(kChunkFrames * static_cast<size_t>(d.channels));
  for (;;) {
    long frames = readFrames(d, chunk.data(), kChunkFrames);
    if (frames < 0) {
      if (why) *why = "the file does not decode as MP3";
      out = PcmSound{};
      return false;
    }
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + frames * d.channels);
    if (static_cast<double>(out.frames()) > limitFrames) {
      if (why) *why = "the file is longer than allowed";
      out = PcmSound{};
      return false;
    }
    if (static_cast<size_t>(frames) < kChunkFrames) break;
  }
  return true;
}

}  // namespace platform
