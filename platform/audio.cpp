// The sound output over OpenAL Soft: device, listener, sounds and emitters played through a pool of
// voices (OpenAL sources).
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#undef AL_ALEXT_PROTOTYPES  // asked for by this file only

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"

namespace platform {
namespace {

constexpr int kDefaultVoices = 64;
constexpr int kStreamReserve = 4;  // device sources left for music streams
constexpr float kSpeedOfSound = 343.3f;  // metres per second

// The samples outlive the device: closeAudio sets the name to 0 and finishOpen makes a new device
// buffer from them.
struct Buffer {
  ALuint name = 0;  // 0 while silent
  double seconds = 0;
  PcmSound mono;    // kept, so the sound can be handed to a device opened later
};

// Settings live here whether or not the emitter has a voice, so they can be changed while silent
// and are handed over when it plays. The voice member is an index into State::voices, or -1, and
// must agree with that voice's emitter id. Flat emitters use the two pan levels; the others use
// position, velocity and distances.
struct Emitter {
  AudioBufferId buffer = 0;
  float gain = 1;
  float pitch = 1;
  float priority = 0.5f;
  bool flat = true;
  float panLeft = 1;
  float panRight = 1;
  AudioVec position;
  AudioVec velocity;
  AudioVec direction;
  float minDistance = 1;
  float maxDistance = 1e30f;
  bool muteBeyondMax = false;
  float distanceScale = 1;
  float dopplerScale = 1;
  bool loop = false;
  int voice = -1;
};

// Emitter id 0 marks a free voice. A voice whose sound has ended stays bound to its emitter until
// another emitter takes it or the binding is dropped.
struct Voice {
  ALuint source = 0;
  AudioEmitterId emitter = 0;
  uint64_t started = 0;  // play order, to take the oldest of equal priority first
};

struct Listener {
  AudioVec position;
  AudioVec velocity;
  AudioVec forward{0, 0, -1};
  AudioVec up{0, 1, 0};
};

// A non-null context is the test for an open output. Buffers, emitters, listener and master gain
// survive closing; voices do not. Ids start at 1 and are not reset, so 0 can mean none and an old
// id does not come to name a new object.
struct State {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int sampleRate = 0;
  bool deferred = false;  // AL_SOFT_deferred_updates present
  bool inFrame = false;
  bool loggedNoDevice = false;
  float masterGain = 1;
  float unitsPerMetre = 1;
  Listener listener;
  std::vector<Voice> voices;
  std::unordered_map<AudioBufferId, Buffer> buffers;
  std::unordered_map<AudioEmitterId, Emitter> emitters;
  AudioBufferId nextBuffer = 1;
  AudioEmitterId nextEmitter = 1;
  uint64_t playCounter = 0;
};

// Never destroyed: the game's static objects (the music player) may still close their streams while
// the program exits.
State& state() {
  static State* s = new State;
  return *s;
}

bool setFail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

float clampf(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;  // NaN becomes the low bound
  return v > hi ? hi : v;
}

float dot(const AudioVec& a, const AudioVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
AudioVec sub(const AudioVec& a, const AudioVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The pointer stays good while other emitters are added, since unordered_map does not move its
// elements, but it dies with deleteEmitter.
Emitter* findEmitter(AudioEmitterId id) {
  auto it = state().emitters.find(id);
  return it == state().emitters.end() ? nullptr : &it->second;
}

// The Doppler factor of a positioned emitter (the usual formula, with the emitter's own scale).
float dopplerShift(const Emitter& e) {
  State& s = state();
  if (e.dopplerScale <= 0) return 1;
  AudioVec toListener = sub(s.listener.position, e.position);
  float distance = std::sqrt(dot(toListener, toListener));
  // Too close to give a direction, and written so that a NaN distance also ends here.
  if (!(distance > 1e-6f)) return 1;
  float speed = kSpeedOfSound * s.unitsPerMetre;
  // The scaled speeds then reach at most the speed of sound, which keeps the denominator from
  // going clearly negative; a source at the limit gets the highest shift, 64.
  float limit = speed / e.dopplerScale;
  // Speeds are measured along the line from emitter to listener: positive means the listener moves
  // away or the source comes closer. A source approaching a still listener at 34.33 m/s, with
  // scale 1 and one unit per metre, gives 343.3 / 308.97 = 1.11.
  float listenerSpeed = std::min(dot(toListener, s.listener.velocity) / distance, limit);
  float sourceSpeed = std::min(dot(toListener, e.velocity) / distance, limit);
  float denominator = speed - e.dopplerScale * sourceSpeed;
  if (!(denominator > 1e-6f)) return 64;
  return clampf((speed - e.dopplerScale * listenerSpeed) / denominator, 1.0f / 64, 64);
}

// Hands an emitter's settings to its voice's source.
void applyEmitter(const Emitter& e) {
  State& s = state();
  // Without a voice the settings simply stay in the emitter; emitterPlay calls this again once it
  // has one.
  if (s.context == nullptr || e.voice < 0) return;
  ALuint src = s.voices[static_cast<size_t>(e.voice)].source;
  if (e.flat) {
    PanPlacement pan = panPlacement(e.panLeft, e.panRight);
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    // Puts the source on a unit circle around the listener, whose front is -z: azimuth 0 gives (0,
    // 0, -1), a quarter turn to the right (1, 0, 0).
    alSource3f(src, AL_POSITION, std::sin(pan.azimuth), 0, -std::cos(pan.azimuth));
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
    // No rolloff, so the level comes from the gain alone. Each property set in the other branch is
    // set here too; otherwise a voice would keep values from its last use.
    alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    alSourcef(src, AL_REFERENCE_DISTANCE, 1);
    alSourcef(src, AL_MAX_DISTANCE, 1e30f);
    alSourcef(src, AL_GAIN, clampf(e.gain * pan.gain, 0, 1));
    alSourcef(src, AL_PITCH, clampf(e.pitch, 1.0f / 64, 64));
  } else {
    float gain = e.gain;
    // The clamped distance model stops fading at the maximum distance instead of going silent, so
    // silence beyond it needs a gain of 0. Squared distances are compared to avoid the root; a
    // source exactly at the maximum is still heard.
    if (e.muteBeyondMax) {
      AudioVec d = sub(s.listener.position, e.position);
      if (dot(d, d) > e.maxDistance * e.maxDistance) gain = 0;
    }
    alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(src, AL_POSITION, e.position.x, e.position.y, e.position.z);
    alSource3f(src, AL_VELOCITY, e.velocity.x, e.velocity.y, e.velocity.z);
    alSourcef(src, AL_ROLLOFF_FACTOR, e.distanceScale);
    alSourcef(src, AL_REFERENCE_DISTANCE, e.minDistance);
    alSourcef(src, AL_MAX_DISTANCE, e.maxDistance);
    alSourcef(src, AL_GAIN, clampf(gain, 0, 1));
    alSourcef(src, AL_PITCH, clampf(e.pitch * dopplerShift(e), 1.0f / 64, 64));
  }
  alSource3f(src, AL_DIRECTION, 0, 0, 0);  // omnidirectional, whatever the kept direction
  alGetError();  // single calls never fail the game
}

// Sends the whole stored listener to the device, then refreshes the bound voices that are not
// flat. Flat ones are placed relative to the listener and need no update.
void applyListener() {
  State& s = state();
  if (s.context == nullptr) return;
  const Listener& l = s.listener;
  alListener3f(AL_POSITION, l.position.x, l.position.y, l.position.z);
  alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, l.velocity.z);
  ALfloat orientation[6] = {l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, s.masterGain);
  alGetError();
  // Muting and Doppler depend on the listener: bring every positioned voice up to date.
  for (const Voice& v : s.voices) {
    if (v.emitter == 0) continue;
    if (const Emitter* e = findEmitter(v.emitter); e && !e->flat) applyEmitter(*e);
  }
}

// Clears both sides of the binding and keeps the source for reuse. The buffer is detached because
// OpenAL refuses to delete one that a source still holds, which deleteAudioBuffer depends on.
void unbindVoice(int index) {
  State& s = state();
  Voice& v = s.voices[static_cast<size_t>(index)];
  if (Emitter* e = findEmitter(v.emitter)) e->voice = -1;
  if (v.source != 0) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
  }
  v.emitter = 0;
  alGetError();
}

// A paused or finished source counts as not playing, and so does one whose state cannot be read.
bool sourcePlaying(ALuint source) {
  ALint st = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &st);
  alGetError();
  return st == AL_PLAYING;
}

// A voice for an emitter that is about to play: its own, a free one, a finished one, or the playing
// voice of lowest priority below its own (the oldest of those). -1 when none.
int acquireVoice(AudioEmitterId id, Emitter& e) {
  State& s = state();
  if (e.voice >= 0) return e.voice;
  int chosen = -1;
  for (size_t i = 0; i < s.voices.size() && chosen < 0; ++i) {
    if (s.voices[i].emitter == 0) chosen = static_cast<int>(i);
  }
  for (size_t i = 0; i < s.voices.size() && chosen < 0; ++i) {
    if (!sourcePlaying(s.voices[i].source)) chosen = static_cast<int>(i);
  }
  if (chosen < 0) {
    // Starting from the emitter's own priority means an equal one is not displaced. For a new
    // emitter at 0.5 and voices at 0.5, 0.2 (started 9) and 0.2 (started 4), the second is chosen
    // first, then the third because it is older.
    float lowest = e.priority;
    uint64_t oldest = 0;
    for (size_t i = 0; i < s.voices.size(); ++i) {
      const Emitter* other = findEmitter(s.voices[i].emitter);
      float p = other ? other->priority : 0;
      if (p < lowest || (chosen >= 0 && p == lowest && s.voices[i].started < oldest)) {
        lowest = p;
        oldest = s.voices[i].started;
        chosen = static_cast<int>(i);
      }
    }
  }
  if (chosen < 0) return -1;
  // The former owner must lose its index first, or two emitters would drive the same source.
  if (s.voices[static_cast<size_t>(chosen)].emitter != 0) unbindVoice(chosen);
  s.voices[static_cast<size_t>(chosen)].emitter = id;
  e.voice = chosen;
  return chosen;
}

// Returns 0 on failure, which emitterPlay treats as not playable. OpenAL keeps an error until it
// is read, so the checks here rely on earlier calls having read theirs.
ALuint makeAlBuffer(const PcmSound& mono) {
  ALuint name = 0;
  alGenBuffers(1, &name);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(name, AL_FORMAT_MONO16, mono.samples.data(), static_cast<ALsizei>(mono.samples.size() * 2),
               mono.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &name);
    alGetError();
    return 0;
  }
  return name;
}

// The common end of both open calls, which must have stored device and context already. A failure
// here closes everything again, so no half-open output remains.
AudioStatus finishOpen(int maxVoices, std::string* why) {
  State& s = state();
  if (!alcMakeContextCurrent(s.context)) {
    setFail(why, "the sound output could not be made current");
    closeAudio();
    return AudioStatus::Failed;
  }
  s.deferred = alIsExtensionPresent("AL_SOFT_deferred_updates");
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0);  // the layer computes each emitter's Doppler shift itself
  alGetError();
  ALCint rate = 0;
  alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &rate);
  s.sampleRate = rate;

  ALCint monoSources = 0;
  alcGetIntegerv(s.device, ALC_MONO_SOURCES, 1, &monoSources);
  int voices = maxVoices > 0 ? maxVoices : kDefaultVoices;
  // With 32 mono sources on offer and the default of 64 voices, 28 are made; at least one is tried
  // even when the reserve would use them up.
  if (monoSources > 0) voices = std::min(voices, std::max(1, monoSources - kStreamReserve));
  for (int i = 0; i < voices; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    // Running out of sources early is no failure: the output works with the voices made so far,
    // and only an empty pool is refused.
    if (alGetError() != AL_NO_ERROR) break;
    s.voices.push_back({source, 0, 0});
  }
  if (s.voices.empty()) {
    setFail(why, "the sound output offers no voices");
    closeAudio();
    return AudioStatus::Failed;
  }
  // Sounds made while silent get their device buffers now.
  for (auto& [id, buffer] : s.buffers) buffer.name = makeAlBuffer(buffer.mono);
  // A new context starts with default listener values, so the stored listener and master gain have
  // to be sent again.
  applyListener();
  return AudioStatus::Ok;
}

// OpenAL Soft's stereo panning of a source at azimuth a (radians, right positive): the angle is
// widened by 3/2 up to a quarter turn, th, and the channels get 1/2 -+ sin(th)/2 + k cos(th).
constexpr float kPanWiden = 1.5f;
constexpr float kPanFront = 0.0956633f;
// The side is -1 for the left channel and 1 for the right.
float panChannel(float theta, float side) { return 0.5f + side * 0.5f * std::sin(theta) + kPanFront * std::cos(theta); }

}  // namespace

namespace audio_internal {
bool deviceOpen() { return state().context != nullptr; }
}  // namespace audio_internal

PanPlacement panPlacement(float left, float right) {
  left = clampf(left, 0, 1);
  right = clampf(right, 0, 1);
  float louder = std::max(left, right);
  if (louder <= 0) return {0, 0};
  if (left == right) return {0, louder};
  const float quarter = 1.5707963f;
  // Find th where L/R equals left/right (L/R falls as th grows).
  float lo = -quarter;
  float hi = quarter;
  // Forty halvings shrink the half-turn interval below what a float can resolve.
  for (int i = 0; i < 40; ++i) {
    float mid = 0.5f * (lo + hi);
    float l = panChannel(mid, -1);
    float r = panChannel(mid, 1);
    // The ratios are compared by cross-multiplying, so a right level of 0 causes no division by
    // zero.
    if (l * right > r * left) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  float theta = 0.5f * (lo + hi);
  float channel = left > right ? panChannel(theta, -1) : panChannel(theta, 1);
  float centre = panChannel(0, 1);
  // The gain is scaled so that the louder channel comes out as loud as it would from a centred
  // source of that level.
  return {theta / kPanWiden, louder * centre / channel};
}

// Closes a previous output first, so it can be called again to reopen. Without a device the state
// stays usable: buffers and emitters can still be made, and emitterPlay returns false.
AudioStatus openAudio(int maxVoices, std::string* why) {
  closeAudio();
  State& s = state();
  s.device = alcOpenDevice(nullptr);
  if (s.device == nullptr) {
    if (!s.loggedNoDevice) {
      std::fprintf(stderr, "racing: no sound output found; the game runs without sound\n");
      s.loggedNoDevice = true;
    }
    setFail(why, "no sound output");
    return AudioStatus::NoDevice;
  }
  s.context = alcCreateContext(s.device, nullptr);
  if (s.context == nullptr) {
    setFail(why, "the sound output could not be set up");
    closeAudio();
    return AudioStatus::Failed;
  }
  s.loopback = false;
  return finishOpen(maxVoices, why);
}

AudioStatus openAudioLoopback(int sampleRate, int maxVoices, std::string* why) {
  closeAudio();
  State& s = state();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    setFail(why, "loopback rendering is not offered");
    return AudioStatus::Failed;
  }
  s.device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (s.device == nullptr) {
    setFail(why, "the loopback device could not be opened");
    return AudioStatus::Failed;
  }
  if (!alcIsRenderFormatSupportedSOFT(s.device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    setFail(why, "the loopback device cannot render that format");
    closeAudio();
    return AudioStatus::Failed;
  }
  // A list of name and value pairs ended by 0. HRTF is off because it would replace the stereo
  // panning that panPlacement inverts, and the limiter because it could change the rendered
  // levels.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  s.context = alcCreateContext(s.device, attributes);
  if (s.context == nullptr) {
    setFail(why, "the loopback device could not be set up");
    closeAudio();
    return AudioStatus::Failed;
  }
  s.loopback = true;
  return finishOpen(maxVoices, why);
}

// The order matters: streams are released while the context still exists, sources go before the
// buffers they may hold, and the context before its device. It also cleans up after an open that
// got only as far as the device. Emitters keep their settings but lose their voices, so sounds do
// not resume by themselves after reopening.
void closeAudio() {
  State& s = state();
  if (s.context != nullptr) {
    audio_internal::releaseStreamsForClose();
    for (auto& [id, e] : s.emitters) e.voice = -1;
    for (Voice& v : s.voices) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
    }
    for (auto& [id, b] : s.buffers) {
      if (b.name != 0) alDeleteBuffers(1, &b.name);
      b.name = 0;
    }
    alGetError();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  s.voices.clear();
  s.context = nullptr;
  if (s.device != nullptr) alcCloseDevice(s.device);
  s.device = nullptr;
  s.loopback = false;
  s.sampleRate = 0;
  s.inFrame = false;
}

bool audioAvailable() { return state().context != nullptr; }
bool audioIsLoopback() { return state().context != nullptr && state().loopback; }
int audioSampleRate() { return state().sampleRate; }
int audioVoiceCount() { return static_cast<int>(state().voices.size()); }

// The caller provides room for 2 x frames floats, left and right interleaved. Zero frames is
// accepted.
bool renderAudio(float* stereo, int frames) {
  State& s = state();
  if (!audioIsLoopback() || stereo == nullptr || frames < 0) return false;
  alcRenderSamplesSOFT(s.device, stereo, frames);
  return true;
}

void setAudioMasterGain(float gain) {
  State& s = state();
  s.masterGain = clampf(gain, 0, 1);
  if (s.context != nullptr) {
    alListenerf(AL_GAIN, s.masterGain);
    alGetError();
  }
}
float audioMasterGain() { return state().masterGain; }

// Zero, negative and NaN values are ignored. The scale sets the speed of sound for Doppler and the
// starting minimum distance of emitters created later; existing emitters keep their distances.
void setAudioUnitsPerMetre(float units) {
  State& s = state();
  if (units > 0) s.unitsPerMetre = units;
}

// Sets everything before one update, while each single setter below refreshes all positioned
// voices again.
void setAudioListener(const AudioVec& position, const AudioVec& velocity, const AudioVec& forward,
                      const AudioVec& up) {
  Listener& l = state().listener;
  l.position = position;
  l.velocity = velocity;
  l.forward = forward;
  l.up = up;
  applyListener();
}
void setAudioListenerPosition(const AudioVec& position) {
  state().listener.position = position;
  applyListener();
}
void setAudioListenerVelocity(const AudioVec& velocity) {
  state().listener.velocity = velocity;
  applyListener();
}
void setAudioListenerOrientation(const AudioVec& forward, const AudioVec& up) {
  state().listener.forward = forward;
  state().listener.up = up;
  applyListener();
}

// Between begin and end the device holds back changes and then applies them together. Begins do
// not nest: a second one has no effect, and the first end closes the frame.
void beginAudioFrame() {
  State& s = state();
  if (s.context != nullptr && s.deferred && !s.inFrame) alDeferUpdatesSOFT();
  s.inFrame = true;
}

void endAudioFrame() {
  State& s = state();
  if (s.context != nullptr && s.deferred && s.inFrame) alProcessUpdatesSOFT();
  s.inFrame = false;
}

// Returns 0 for a sound that is empty or has an unusable format. Stereo is mixed to mono because
// OpenAL positions mono sounds only. The id is given out even when no device buffer could be made;
// such a sound keeps its length but does not play.
AudioBufferId createAudioBuffer(const PcmSound& sound) {
  State& s = state();
  if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate <= 0 || sound.frames() == 0) return 0;
  Buffer b;
  b.mono.sampleRate = sound.sampleRate;
  b.mono.channels = 1;
  size_t frames = sound.frames();
  b.mono.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    if (sound.channels == 1) {
      b.mono.samples[i] = sound.samples[i];
    } else {
      // The sum is formed as an int, so two samples of 32767 average to 32767 without overflow.
      b.mono.samples[i] = static_cast<int16_t>((sound.samples[2 * i] + sound.samples[2 * i + 1]) / 2);
    }
  }
  b.seconds = b.mono.seconds();
  if (s.context != nullptr) b.name = makeAlBuffer(b.mono);
  AudioBufferId id = s.nextBuffer++;
  s.buffers.emplace(id, std::move(b));
  return id;
}

void deleteAudioBuffer(AudioBufferId buffer) {
  State& s = state();
  auto it = s.buffers.find(buffer);
  if (it == s.buffers.end()) return;
  // Emitters using the sound are unbound first, so that no source holds the buffer when it is
  // deleted. They live on with buffer 0.
  for (auto& [id, e] : s.emitters) {
    if (e.buffer != buffer) continue;
    if (e.voice >= 0) unbindVoice(e.voice);
    e.buffer = 0;
  }
  if (it->second.name != 0 && s.context != nullptr) {
    alDeleteBuffers(1, &it->second.name);
    alGetError();
  }
  s.buffers.erase(it);
}

double audioBufferSeconds(AudioBufferId buffer) {
  auto it = state().buffers.find(buffer);
  return it == state().buffers.end() ? 0.0 : it->second.seconds;
}

AudioEmitterId createEmitter(AudioBufferId buffer) {
  State& s = state();
  Emitter e;
  // An unknown buffer still gives a valid emitter, one that cannot play.
  e.buffer = s.buffers.count(buffer) ? buffer : 0;
  e.minDistance = s.unitsPerMetre;
  AudioEmitterId id = s.nextEmitter++;
  s.emitters.emplace(id, e);
  return id;
}

void deleteEmitter(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  if (e == nullptr) return;
  if (e->voice >= 0) unbindVoice(e->voice);
  state().emitters.erase(emitter);
}

// Restarts the sound from its beginning, even if it is already playing. Returns false without an
// output, a device buffer or an obtainable voice.
bool emitterPlay(AudioEmitterId emitter, bool loop) {
  State& s = state();
  Emitter* e = findEmitter(emitter);
  if (e == nullptr || s.context == nullptr || e->buffer == 0) return false;
  const Buffer& b = s.buffers[e->buffer];
  if (b.name == 0) return false;
  int index = acquireVoice(emitter, *e);
  if (index < 0) return false;
  Voice& v = s.voices[static_cast<size_t>(index)];
  e->loop = loop;
  // OpenAL rejects a buffer change on a playing source, so the stop comes first. The settings go
  // in before the play call, so the sound does not start with those of the voice's previous user.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b.name));
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  applyEmitter(*e);
  alSourceRewind(v.source);
  alSourcePlay(v.source);
  v.started = ++s.playCounter;
  // applyEmitter has already read the errors of the calls before it, so this reports on the rewind
  // and the play.
  return alGetError() == AL_NO_ERROR;
}

// The emitter keeps its voice, now idle: a later play reuses it unless another emitter has taken
// it by then.
void emitterStop(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  if (e == nullptr || e->voice < 0 || state().context == nullptr) return;
  alSourceStop(state().voices[static_cast<size_t>(e->voice)].source);
  alGetError();
}

bool emitterPlaying(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  if (e == nullptr || e->voice < 0 || state().context == nullptr) return false;
  return sourcePlaying(state().voices[static_cast<size_t>(e->voice)].source);
}

// Like most setters here, it limits and stores the value, then updates the voice if there is one.
// NaN becomes 0.
void emitterSetGain(AudioEmitterId emitter, float gain) {
  if (Emitter* e = findEmitter(emitter)) {
    e->gain = clampf(gain, 0, 1);
    applyEmitter(*e);
  }
}
float emitterGain(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  return e ? e->gain : 0.0f;
}

void emitterSetPitch(AudioEmitterId emitter, float pitch) {
  if (Emitter* e = findEmitter(emitter)) {
    e->pitch = clampf(pitch, 1.0f / 64, 64);
    applyEmitter(*e);
  }
}
float emitterPitch(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  return e ? e->pitch : 1.0f;
}

// Nothing is sent to the device: the priority counts when voices are next contested in
// acquireVoice.
void emitterSetPriority(AudioEmitterId emitter, float priority) {
  if (Emitter* e = findEmitter(emitter)) e->priority = clampf(priority, 0, 1);
}
float emitterPriority(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  return e ? e->priority : 0.0f;
}

void emitterSetFlat(AudioEmitterId emitter, bool flat) {
  if (Emitter* e = findEmitter(emitter)) {
    e->flat = flat;
    applyEmitter(*e);
  }
}
bool emitterFlat(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  return e ? e->flat : true;
}

// The levels are stored in either mode but heard only while the emitter is flat.
void emitterSetPan(AudioEmitterId emitter, float left, float right) {
  if (Emitter* e = findEmitter(emitter)) {
    e->panLeft = clampf(left, 0, 1);
    e->panRight = clampf(right, 0, 1);
    applyEmitter(*e);
  }
}

void emitterSetPosition(AudioEmitterId emitter, const AudioVec& position) {
  if (Emitter* e = findEmitter(emitter)) {
    e->position = position;
    applyEmitter(*e);
  }
}

void emitterSetVelocity(AudioEmitterId emitter, const AudioVec& velocity) {
  if (Emitter* e = findEmitter(emitter)) {
    e->velocity = velocity;
    applyEmitter(*e);
  }
}

void emitterSetDistances(AudioEmitterId emitter, float minDistance, float maxDistance, bool muteBeyondMax) {
  if (Emitter* e = findEmitter(emitter)) {
    // A minimum that is negative or not finite becomes 0, and the maximum is raised to at least
    // the minimum: 5 and 2 end up as 5 and 5. An infinite maximum is kept.
    e->minDistance = std::max(0.0f, std::isfinite(minDistance) ? minDistance : 0.0f);
    e->maxDistance = std::max(e->minDistance, std::isnan(maxDistance) ? e->minDistance : maxDistance);
    e->muteBeyondMax = muteBeyondMax;
    applyEmitter(*e);
  }
}

void emitterSetDistanceScale(AudioEmitterId emitter, float scale) {
  if (Emitter* e = findEmitter(emitter)) {
    // At 0 distance no longer lowers the level. At 1, a minimum distance of 2 and a source 8 away
    // give 2 / (2 + 6) = 0.25.
    e->distanceScale = clampf(scale, 0, 1e6f);
    applyEmitter(*e);
  }
}

void emitterSetDopplerScale(AudioEmitterId emitter, float scale) {
  if (Emitter* e = findEmitter(emitter)) {
    // At 0 the shift is switched off, as dopplerShift then returns 1.
    e->dopplerScale = clampf(scale, 0, 1e6f);
    applyEmitter(*e);
  }
}

void emitterSetDirection(AudioEmitterId emitter, const AudioVec& direction) {
  // Kept without effect on the sound, since applyEmitter makes each source omnidirectional.
  if (Emitter* e = findEmitter(emitter)) e->direction = direction;
}

// The position goes straight to the source and is not stored, so without a voice the call does
// nothing. Times beyond the sound are cut to its length.
void emitterSetTime(AudioEmitterId emitter, float seconds) {
  Emitter* e = findEmitter(emitter);
  if (e == nullptr || e->voice < 0 || state().context == nullptr) return;
  float length = static_cast<float>(audioBufferSeconds(e->buffer));
  alSourcef(state().voices[static_cast<size_t>(e->voice)].source, AL_SEC_OFFSET, clampf(seconds, 0, length));
  alGetError();
}

float emitterTime(AudioEmitterId emitter) {
  Emitter* e = findEmitter(emitter);
  if (e == nullptr || e->voice < 0 || state().context == nullptr) return 0;
  ALfloat offset = 0;
  alGetSourcef(state().voices[static_cast<size_t>(e->voice)].source, AL_SEC_OFFSET, &offset);
  alGetError();
  return offset;
}

}  // namespace platform
