// Music streams: an MP3 file decoded (libmpg123) a little ahead of playback into a queue of device
// buffers; or PCM that the caller feeds as it goes (a video's sound), queued the same way. Each stream has a small decoding thread with its own lock, which keeps the queue filled
// whatever the main thread is doing (a long level load cannot starve the music). Tests may run a
// stream without the thread and feed it themselves (`serviceAudioStream`).
//
// A stream needs an open device (platform/audio.h); with none, opening gives no stream (0) and the
// game plays on without music.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The version of the music-stream interface this layer offers, in the form the game checks.
constexpr uint32_t kAudioStreamInterfaceVersion = 0x80000;
uint32_t audioStreamInterfaceVersion();

using AudioStreamId = uint32_t;  // 0 is none

struct AudioStreamOptions {
  bool loop = false;        // start again at the end
  bool ownThread = true;    // false: nothing decodes until serviceAudioStream is called
};

// Opens the MP3 file at a game path (see platform/paths.h), checks that it decodes, and prepares a
// stopped stream. 0 when there is no device or the file cannot be opened or decoded.
AudioStreamId openAudioStream(std::string_view gamePath, const AudioStreamOptions& options = {});
// A stream the caller fills with interleaved 16-bit PCM as it goes (a video's sound), at `sampleRate`
// with 1 or 2 channels. It plays what it was given; after `finishAudioStreamPcm` it ends with the
// last of it. 0 when there is no device or the format is not one OpenAL takes.
AudioStreamId openPcmAudioStream(int sampleRate, int channels, const AudioStreamOptions& options = {});
// Appends `frames` frames. False for an unknown stream, one not made by openPcmAudioStream, or one
// already finished.
bool feedAudioStreamPcm(AudioStreamId stream, const int16_t* samples, size_t frames);
void finishAudioStreamPcm(AudioStreamId stream);
// Holds a started stream where it is (true) or lets it go on (false); what is queued stays.
void pauseAudioStream(AudioStreamId stream, bool paused);
// Starts playing (volume as last set, initially 1).
void playAudioStream(AudioStreamId stream);
// Stops playing; the stream is no longer active and cannot be restarted.
void stopAudioStream(AudioStreamId stream);
// Stops, ends the decoding thread and frees the stream.
void closeAudioStream(AudioStreamId stream);
// The stream's volume, 0..1.
void setAudioStreamVolume(AudioStreamId stream, float volume);
float audioStreamVolume(AudioStreamId stream);
// Playing, or started and still holding sound to play. False once a stream has played to its end
// (never for a looping one), after stopping, and for unknown ids.
bool audioStreamActive(AudioStreamId stream);
// Decodes what the queue has room for and restarts playback after an underrun. The thread calls this
// on its own; call it by hand for streams opened without a thread.
void serviceAudioStream(AudioStreamId stream);
// Frames handed to the device so far (for tests).
uint64_t audioStreamFramesQueued(AudioStreamId stream);

}  // namespace platform
