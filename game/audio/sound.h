// Sound effects: 130 numbered sound slots, filled once at start-up from the files of "commonsounds"
// (a file's number is its slot), played flat beside the listener with left and right pan values or
// placed in the world, with gain, pitch, fades (sound_race.h) and a queue of sounds played one after
// another.
//
// Rules every operation keeps:
//  - On a dedicated host without the race view every operation does nothing.
//  - Playing does nothing while the `soundQuality` setting is 0, for an empty slot, or during replay
//    playback before the replay's sound resume time.
//  - Gains are clamped to 0..1. A single call never fails the game: what cannot be heard is not heard.
//  - Positions and velocities are in the game's axes (x right, y forward, z up, 100 units to the metre)
//    and are handed to the audio layer as (x, z, -y), so a sound on the listener's right is heard on
//    the right.
//  - With no sound output the game runs silent: slots still load and keep their settings.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using SoundId = int;  // a slot number, 0 to 129
constexpr int kSoundSlotCount = 130;

// ---- Start-up and shutdown ----------------------------------------------------------------------------
// A start-up step that answers false has failed for good: the caller ends the program through
// FatalClientError with `fatalText`. No sound output is not a failure (the game runs silent).

// Checks the music-stream interface's version and opens the sound output.
bool initBassSound(std::string* fatalText);
// Sets up the effects: 100 units per metre, the master gain from `game_volume`, the listener.
bool initA3dSound(std::string* fatalText);
// Fills the slots from the "commonsounds" folder of the external files, then applies the default
// priorities. Files without a number are passed over, and so are files whose number is outside the
// slots; a numbered file at folder position 130 or later, two files of one number, a folder that
// cannot be selected and a file that is not a readable WAV end the program.
bool loadCommonSounds(std::string* fatalText);

// The same from any folder of numbered files (tests hand bytes in directly).
struct SoundFolderView {
  int fileCount = 0;
  std::function<int32_t(int position)> fileId;                      // -1 for a file without a number
  std::function<bool(int32_t id, std::vector<uint8_t>& bytes)> load;  // the file of that number
};
bool loadSoundFolder(const SoundFolderView& folder, std::string* fatalText);

// Priority of every loaded slot by the game's table (used when voices run out).
void setDefaultSoundPriorities();
// Releases every loaded slot (game shutdown).
void releaseAllSounds();
// Closes the sound output (the fatal exit and the end of the program).
void shutdownA3dSound();

bool isSoundLoaded(SoundId id);
float getSoundPriority(SoundId id);  // 0 for an empty slot

// ---- Playing ------------------------------------------------------------------------------------------

// Flat, from the start, once or looping. Side -1: left 1.0, right 0.5; side 1: left 0.5, right 1.0;
// side 0: both 1.0.
void playSound(SoundId id, bool loop, float gain, int side);
// Flat with pan -1 (left) to 1 (right): left (1 - pan) / 2, right (1 + pan) / 2.
void playSoundAt(SoundId id, bool loop, float gain, float pan);
// Placed in the world at the slot's position (setSoundPosition).
void playSound3d(SoundId id, bool loop, float gain);

// The queue: at most 20 sounds played one after another (a 21st is dropped). A sound queued on an
// empty queue plays at once; during replay playback before the resume time the queue is emptied.
void queueSound(SoundId id, float gain, int side);
void clearSoundQueue();
// Every race frame: when the head has stopped, drop it and play the next.
void updateSoundQueue();
int soundQueueLength();

// ---- Slot operations (nothing happens for an empty slot) --------------------------------------------

void stopSound(SoundId id);
void stopAllSounds();
void setSoundGain(SoundId id, float gain);
float getSoundGain(SoundId id);
void setSoundPan(SoundId id, float pan);
void setSoundPitch(SoundId id, float pitch);
float getSoundPitch(SoundId id);
void setSoundTime(SoundId id, float seconds);
float getSoundTime(SoundId id);
void setSoundPosition(SoundId id, float x, float y, float z);
void setSoundVelocity(SoundId id, float x, float y, float z);  // zero unless `soundQuality` is 2
// Full loudness up to min, falling beyond, silent beyond max.
void setSoundMinMaxDistance(SoundId id, float minDistance, float maxDistance);
void setSoundDopplerScale(SoundId id, float scale);
void setSoundDistanceModelScale(SoundId id, float scale);
// A three-value source setting: the direction the sound faces (kept; sounds radiate alike every way).
void setSoundSourceVector(SoundId id, float x, float y, float z);
bool isSoundPlaying(SoundId id);
// Playing and no fade running on the slot.
bool isSoundPlayingSteady(SoundId id);

// ---- Gain --------------------------------------------------------------------------------------------

// The master gain from `game_volume`, then slot 6 at gain 0.4 as a preview (the options page).
void setMasterGain();
// The master gain itself, clamped to 0..1 (the race frame).
void setMasterGainValue(float gain);
