// The program's sound output, over OpenAL Soft. The only code that touches OpenAL (with
// platform/audio_stream.cpp for the music streams).
//
// Model:
//  - One output device. Opening it can find no device at all (headless machines, servers, no sound
//    card): then the layer runs silent. Every call below still works and keeps its state, nothing is
//    heard, and `audioAvailable()` answers false. A loopback device renders into memory instead of a
//    sound card; tests use it, driving time by the number of frames they render.
//  - Sounds: PCM data handed to the device once (`createAudioBuffer`). Stereo data is mixed to mono,
//    since every sound can be positioned.
//  - Emitters: what the game calls a source. An emitter keeps its sound and all its settings (gain,
//    pitch, flat or positioned, pan, position, velocity, distances ...) whether or not it plays, and
//    plays through one of a fixed number of voices. When every voice is busy, a new play takes the
//    voice of the playing emitter of lowest priority, provided that priority is lower than its own;
//    otherwise the new play is not heard. An emitter whose voice was taken counts as stopped.
//  - Flat emitters play beside the listener with left and right channel gains (pan values). Positioned
//    emitters are placed in the world; their loudness falls with distance (inverse distance from the
//    minimum distance, clamped at the maximum, optionally muted beyond it), and their pitch follows
//    the Doppler shift of their own and the listener's velocity, scaled per emitter.
//  - Vectors here are in OpenAL's axes: x right, y up, z toward the listener's back. Callers convert.
//  - Single calls do not fail: bad values are clamped, calls on unknown ids do nothing.
//
// Main thread only (the music streams' decoding threads touch only their own streams).
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_pcm.h"

namespace platform {

enum class AudioStatus {
  Ok,        // a device is open
  NoDevice,  // no output device: the program runs silent (logged once)
  Failed,    // a device exists but could not be set up (the reason says what)
};

// Opens the default output device. `maxVoices` 0 takes the layer's default (64, fewer when the
// device offers fewer). Opening again first closes what is open.
AudioStatus openAudio(int maxVoices = 0, std::string* why = nullptr);
// Opens a loopback device rendering 32-bit float stereo at `sampleRate` into memory (renderAudio),
// without any sound card, spatial filters or output limiter.
AudioStatus openAudioLoopback(int sampleRate, int maxVoices = 0, std::string* why = nullptr);
// Closes the device; buffers, emitters and streams keep existing as silent records until deleted.
// Safe to call when nothing is open.
void closeAudio();

bool audioAvailable();      // a device (real or loopback) is open
bool audioIsLoopback();
int audioSampleRate();      // of the open device, 0 when none
int audioVoiceCount();      // voices of the open device, 0 when none

// Loopback only: renders `frames` frames of interleaved left/right floats. False when no loopback
// device is open.
bool renderAudio(float* stereo, int frames);

// ---- Listener and world ------------------------------------------------------------------------------

void setAudioMasterGain(float gain);  // 0..1, the gain of everything heard
float audioMasterGain();
// World units per metre (default 1): sets the speed of sound for the Doppler shift and the default
// minimum distance of new emitters (one metre).
void setAudioUnitsPerMetre(float units);

struct AudioVec {
  float x = 0, y = 0, z = 0;
};
// The listener: position, velocity, and its forward and up directions.
void setAudioListener(const AudioVec& position, const AudioVec& velocity, const AudioVec& forward,
                      const AudioVec& up);
void setAudioListenerPosition(const AudioVec& position);
void setAudioListenerVelocity(const AudioVec& velocity);
void setAudioListenerOrientation(const AudioVec& forward, const AudioVec& up);

// Changes between begin and end are heard together. Nesting is not counted.
void beginAudioFrame();
void endAudioFrame();

// ---- Sounds -------------------------------------------------------------------------------------------

using AudioBufferId = uint32_t;  // 0 is none
// Makes a sound of the PCM data (mixed to mono). 0 for empty data.
AudioBufferId createAudioBuffer(const PcmSound& sound);
// Deletes a sound; emitters that use it stop and lose it.
void deleteAudioBuffer(AudioBufferId buffer);
double audioBufferSeconds(AudioBufferId buffer);

// ---- Emitters -----------------------------------------------------------------------------------------

using AudioEmitterId = uint32_t;  // 0 is none
// A stopped emitter of that sound: flat, centred (pan 1, 1), gain 1, pitch 1, priority 0.5, at the
// origin, minimum distance one metre, no maximum, no muting, distance scale 1, Doppler scale 1.
AudioEmitterId createEmitter(AudioBufferId buffer);
void deleteEmitter(AudioEmitterId emitter);

// Plays from the start (a playing emitter starts again), once or looping. False when it is not heard
// (no device, no sound, or no voice free for its priority).
bool emitterPlay(AudioEmitterId emitter, bool loop);
void emitterStop(AudioEmitterId emitter);
bool emitterPlaying(AudioEmitterId emitter);

void emitterSetGain(AudioEmitterId emitter, float gain);  // clamped to 0..1
float emitterGain(AudioEmitterId emitter);                 // 0 for an unknown emitter
void emitterSetPitch(AudioEmitterId emitter, float pitch);  // clamped to 1/64..64
float emitterPitch(AudioEmitterId emitter);                 // 1 for an unknown emitter
void emitterSetPriority(AudioEmitterId emitter, float priority);  // clamped to 0..1
float emitterPriority(AudioEmitterId emitter);

// Flat: beside the listener with the pan values; positioned: in the world.
void emitterSetFlat(AudioEmitterId emitter, bool flat);
bool emitterFlat(AudioEmitterId emitter);
// Gains of the left and right channel of a flat emitter, each clamped to 0..1.
void emitterSetPan(AudioEmitterId emitter, float left, float right);

void emitterSetPosition(AudioEmitterId emitter, const AudioVec& position);
void emitterSetVelocity(AudioEmitterId emitter, const AudioVec& velocity);
// Full loudness up to `minDistance`, falling as minDistance / distance beyond it, clamped at
// `maxDistance`; with `muteBeyondMax` silent beyond it.
void emitterSetDistances(AudioEmitterId emitter, float minDistance, float maxDistance, bool muteBeyondMax);
void emitterSetDistanceScale(AudioEmitterId emitter, float scale);  // how fast loudness falls (>= 0)
void emitterSetDopplerScale(AudioEmitterId emitter, float scale);   // 0 none, 1 natural (>= 0)
// The direction the emitter faces. Emitters radiate alike in every direction, so this is kept but
// changes nothing heard.
void emitterSetDirection(AudioEmitterId emitter, const AudioVec& direction);

// The playing position in seconds; 0 for an emitter without a voice.
void emitterSetTime(AudioEmitterId emitter, float seconds);
float emitterTime(AudioEmitterId emitter);

// ---- Flat panning -------------------------------------------------------------------------------------

// How a flat emitter's pan values are heard: a direction in front of the listener (azimuth in radians,
// negative to the left) and a gain factor, chosen so that the device's stereo panning gives the left
// and right levels in the ratio of the pan values, with the louder channel as loud as that channel of
// a centred sound at the larger pan value. Exposed for tests.
struct PanPlacement {
  float azimuth = 0;
  float gain = 1;
};
PanPlacement panPlacement(float left, float right);

}  // namespace platform
