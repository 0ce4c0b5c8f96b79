// Sound effects: the slots, their loading, playing and settings, and the sound queue.
#include "game/audio/sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "game/settings/game_settings.h"
#include "game/audio/sound_hooks.h"
#include "game/audio/sound_internal.h"
#include "game/audio/sound_race.h"
#include "platform/audio.h"
#include "platform/audio_pcm.h"
#include "platform/audio_stream.h"

namespace {

// `loaded` is set last, once buffer and emitter exist, and `sound_internal::emitter` answers 0
// until then, so no operation acts on a half-filled slot.
struct SoundSlot {
  bool loaded = false;
  platform::AudioBufferId buffer = 0;
  platform::AudioEmitterId emitter = 0;
};

SoundSlot gSoundSlots[kSoundSlotCount];

// The side and gain are kept with the number because a sound may start long after it was queued.
struct QueuedSound {
  SoundId id;
  float gain;
  int side;
};
constexpr int kSoundQueueSize = 20;
// Entries 0 to gSoundQueueCount - 1 are waiting or playing, with the head at 0; what lies beyond
// them is stale and must not be read.
std::array<QueuedSound, kSoundQueueSize> gSoundQueue;
int gSoundQueueCount = 0;

// initBassSound and initA3dSound both go through openOutput, so whichever runs second finds this
// set and does not open the output again.
bool gOutputTried = false;  // the sound output was looked for (found or not)

// Returns false so that a failing step can end with `return fatal(...)`. A null `fatalText` is
// accepted and the message is dropped.
bool fatal(std::string* fatalText, const std::string& text) {
  if (fatalText) *fatalText = text;
  return false;
}

// NaN is replaced first because std::clamp would pass it through: every comparison with NaN is
// false.
float clampGain(float gain) { return std::clamp(std::isnan(gain) ? 0.0f : gain, 0.0f, 1.0f); }

bool openOutput(std::string* fatalText, const char* failureText) {
  if (gOutputTried || platform::audioAvailable()) return true;  // one look for an output per run
  gOutputTried = true;
  if (platform::openAudio() == platform::AudioStatus::Failed) return fatal(fatalText, failureText);
  return true;  // opened, or no output at all: then the game runs silent
}

// The emitter goes before the buffer it was created from. Resetting the slot clears both handles,
// so they cannot be used again.
void releaseSlot(SoundSlot& slot) {
  platform::deleteEmitter(slot.emitter);
  platform::deleteAudioBuffer(slot.buffer);
  slot = SoundSlot{};
}

// The left and right pan values of a side: -1 left, 1 right, else both full.
void sidePan(int side, float& left, float& right) {
  left = side == 1 ? 0.5f : 1.0f;
  right = side == -1 ? 0.5f : 1.0f;
}

// Flat mode is set on every call because playSound3d may have left the same emitter placed in the
// world. Gain and pan come before the play call, so the sound does not start with those of its
// previous use.
void playFlat(SoundId id, bool loop, float gain, float left, float right) {
  if (sound_internal::playingBlocked()) return;
  platform::AudioEmitterId e = sound_internal::emitter(id);
  if (e == 0) return;
  platform::emitterSetFlat(e, true);
  platform::emitterSetGain(e, clampGain(gain));
  platform::emitterSetPan(e, left, right);
  platform::emitterPlay(e, loop);
}

}  // namespace

namespace sound_internal {

// The range check for slot numbers lives here. Callers can pass any id and need only test for 0.
platform::AudioEmitterId emitter(SoundId id) {
  if (id < 0 || id >= kSoundSlotCount || !gSoundSlots[id].loaded) return 0;
  return gSoundSlots[id].emitter;
}

bool inactive() { return soundNoRaceView(); }

// The replay test is strict: with a resume time of 12 s, playing is blocked at 11.9 s and allowed
// from 12 s on.
bool playingBlocked() {
  if (inactive() || gGameSettings.soundQuality == 0) return true;
  return soundReplayPlaying() && soundFrameTime() < soundReplaySoundResumeTime();
}

// The game point (1, 2, 3), 2 forward and 3 up, becomes (1, 3, -2): up moves to the second place
// and forward to the negative third.
platform::AudioVec toAudio(float x, float y, float z) { return {x, z, -y}; }

}  // namespace sound_internal

// ---- Start-up and shutdown ----------------------------------------------------------------------------

bool initBassSound(std::string* fatalText) {
  if (sound_internal::inactive()) return true;
  // Checked before the output is touched, so a mismatch ends the step with nothing opened.
  if (platform::audioStreamInterfaceVersion() != 0x80000) {
    return fatal(fatalText, "Can't initialize digital sound system");
  }
  return openOutput(fatalText, "Can't initialize digital sound system");
}

bool initA3dSound(std::string* fatalText) {
  if (sound_internal::inactive()) return true;
  if (!openOutput(fatalText, "The sound system could not be started.")) return false;
  platform::setAudioUnitsPerMetre(100);
  // The setting is a percentage: 70 gives 0.7, and values outside 0 to 100 end at 0 or 1.
  platform::setAudioMasterGain(clampGain(static_cast<float>(gGameSettings.game_volume) / 100.0f));
  platform::setAudioListenerPosition({1000, 100, 0});
  return true;
}

// A call replaces whatever was loaded before. When it answers false, the slots filled before the
// failing file stay loaded and the default priorities have not been applied.
bool loadSoundFolder(const SoundFolderView& folder, std::string* fatalText) {
  if (sound_internal::inactive()) return true;
  for (SoundSlot& slot : gSoundSlots) releaseSlot(slot);
  for (int position = 0; position < folder.fileCount; ++position) {
    int32_t id = folder.fileId ? folder.fileId(position) : -1;
    // The order of the three tests decides the outcome. A file without a number is skipped at any
    // position, but at position 130 a numbered file fails the load even if its number is outside
    // the slots.
    if (id < 0) continue;
    if (position >= kSoundSlotCount) return fatal(fatalText, "MaxExtSounds overflow");
    if (id >= kSoundSlotCount) continue;  // no slot of that number
    SoundSlot& slot = gSoundSlots[id];
    // All slots were released above, so a loaded slot here can only mean that two files of this
    // folder share a number.
    if (slot.loaded) return fatal(fatalText, "ExtSound already loaded");
    std::vector<uint8_t> bytes;
    platform::PcmSound pcm;
    // The tests run left to right, so parseWav sees the bytes only after a successful load. A
    // missing `load` function counts as an unreadable file.
    if (!folder.load || !folder.load(id, bytes) || !platform::parseWav(bytes.data(), bytes.size(), pcm)) {
      return fatal(fatalText, "Sound file " + std::to_string(id) + " could not be read");
    }
    slot.buffer = platform::createAudioBuffer(pcm);
    slot.emitter = platform::createEmitter(slot.buffer);
    platform::emitterSetFlat(slot.emitter, gGameSettings.soundQuality != 2);
    slot.loaded = true;
  }
  setDefaultSoundPriorities();
  return true;
}

// The id groups do not overlap, so the order of the branches does not matter. Ids in no group keep
// 0.5, among them 0, 31 and also 123, which is cut out of the range 98 to 127.
void setDefaultSoundPriorities() {
  auto in = [](int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (SoundId id = 0; id < kSoundSlotCount; ++id) {
    platform::AudioEmitterId e = sound_internal::emitter(id);
    if (e == 0) continue;
    float priority = 0.5f;
    if (in(id, {1, 37, 38, 72, 85, 86})) {
      priority = 0.65f;
    } else if ((id >= 2 && id <= 6) || (id >= 28 && id <= 30) || (id >= 32 && id <= 35) || in(id, {60, 61, 67, 71, 89}) ||
               (id >= 73 && id <= 81)) {
      priority = 0.6f;
    } else if ((id >= 39 && id <= 56) || id == 62 || (id >= 98 && id <= 127 && id != 123)) {
      priority = 0.8f;
    } else if ((id >= 63 && id <= 66) || in(id, {68, 69, 84})) {
      priority = 0.7f;
    }
    platform::emitterSetPriority(e, priority);
  }
}

void releaseAllSounds() {
  for (SoundSlot& slot : gSoundSlots) releaseSlot(slot);
  // Queued numbers would now point at empty slots.
  gSoundQueueCount = 0;
  // Makes the next applySoundMode act on newly loaded emitters even when the setting has not
  // changed.
  sound_internal::forgetAppliedMode();
}

void shutdownA3dSound() {
  platform::closeAudio();
  // Lets a later start-up look for an output again.
  gOutputTried = false;
}

bool isSoundLoaded(SoundId id) { return sound_internal::emitter(id) != 0; }

float getSoundPriority(SoundId id) {
  platform::AudioEmitterId e = sound_internal::emitter(id);
  return e ? platform::emitterPriority(e) : 0.0f;
}

// ---- Playing ------------------------------------------------------------------------------------------

void playSound(SoundId id, bool loop, float gain, int side) {
  float left, right;
  sidePan(side, left, right);
  playFlat(id, loop, gain, left, right);
}

void playSoundAt(SoundId id, bool loop, float gain, float pan) {
  playFlat(id, loop, gain, (1 - pan) / 2, (1 + pan) / 2);
}

// Sets only mode and gain; position, velocity, distances and pitch stay as their own setters left
// them, and may also be set after the sound has started.
void playSound3d(SoundId id, bool loop, float gain) {
  if (sound_internal::playingBlocked()) return;
  platform::AudioEmitterId e = sound_internal::emitter(id);
  if (e == 0) return;
  platform::emitterSetFlat(e, false);
  platform::emitterSetGain(e, clampGain(gain));
  platform::emitterPlay(e, loop);
}

// `soundQuality` 0 is not tested here, so sounds are still queued then but not started;
// updateSoundQueue later drops them one per call.
void queueSound(SoundId id, float gain, int side) {
  if (sound_internal::inactive()) return;
  if (soundReplayPlaying() && soundFrameTime() < soundReplaySoundResumeTime()) {
    gSoundQueueCount = 0;
    return;
  }
  if (gSoundQueueCount >= kSoundQueueSize) return;
  gSoundQueue[static_cast<size_t>(gSoundQueueCount++)] = {id, std::min(gain, 1.0f), side};
  // A count of 1 means the queue was empty, so this sound is the head and starts now. Later ones
  // wait for updateSoundQueue.
  if (gSoundQueueCount == 1) playSound(id, false, gain, side);
}

// Only forgets the entries; a head that is already playing plays on to its end.
void clearSoundQueue() { gSoundQueueCount = 0; }

void updateSoundQueue() {
  if (sound_internal::inactive() || gSoundQueueCount == 0) return;
  // This looks at the slot, not at the queue entry, so the same slot started by another caller
  // also holds the queue back.
  if (isSoundPlaying(gSoundQueue[0].id)) return;
  // With three entries, 1 and 2 move to 0 and 1. With one entry the range is empty and only the
  // count drops.
  std::move(gSoundQueue.begin() + 1, gSoundQueue.begin() + gSoundQueueCount, gSoundQueue.begin());
  --gSoundQueueCount;
  if (gSoundQueueCount > 0) playSound(gSoundQueue[0].id, false, gSoundQueue[0].gain, gSoundQueue[0].side);
}

int soundQueueLength() { return gSoundQueueCount; }

// ---- Slot operations ----------------------------------------------------------------------------------

namespace {
// The slot's emitter when operations may act on it, else 0.
platform::AudioEmitterId usable(SoundId id) { return sound_internal::inactive() ? 0 : sound_internal::emitter(id); }
}  // namespace

void stopSound(SoundId id) {
  if (auto e = usable(id)) platform::emitterStop(e);
}

// The queue and the running fades are left alone, so the next updateSoundQueue can start the
// following queued sound.
void stopAllSounds() {
  for (SoundId id = 0; id < kSoundSlotCount; ++id) stopSound(id);
}

// Lasts until the slot is next played, since each play call sets its own gain.
void setSoundGain(SoundId id, float gain) {
  if (auto e = usable(id)) platform::emitterSetGain(e, clampGain(gain));
}

// 0 can mean an empty slot as well as a silent one; isSoundLoaded tells them apart.
float getSoundGain(SoundId id) {
  auto e = usable(id);
  return e ? platform::emitterGain(e) : 0.0f;
}

void setSoundPan(SoundId id, float pan) {
  if (auto e = usable(id)) platform::emitterSetPan(e, (1 - pan) / 2, (1 + pan) / 2);
}

void setSoundPitch(SoundId id, float pitch) {
  if (auto e = usable(id)) platform::emitterSetPitch(e, pitch);
}

float getSoundPitch(SoundId id) {
  auto e = usable(id);
  return e ? platform::emitterPitch(e) : 0.0f;
}

void setSoundTime(SoundId id, float seconds) {
  if (auto e = usable(id)) platform::emitterSetTime(e, seconds);
}

float getSoundTime(SoundId id) {
  auto e = usable(id);
  return e ? platform::emitterTime(e) : 0.0f;
}

void setSoundPosition(SoundId id, float x, float y, float z) {
  if (auto e = usable(id)) platform::emitterSetPosition(e, sound_internal::toAudio(x, y, z));
}

void setSoundVelocity(SoundId id, float x, float y, float z) {
  auto e = usable(id);
  if (e == 0) return;
  // Zero is handed on instead of returning early, so a velocity set earlier under `soundQuality` 2
  // does not linger on the emitter.
  if (gGameSettings.soundQuality != 2) x = y = z = 0;
  platform::emitterSetVelocity(e, sound_internal::toAudio(x, y, z));
}

void setSoundMinMaxDistance(SoundId id, float minDistance, float maxDistance) {
  if (auto e = usable(id)) platform::emitterSetDistances(e, minDistance, maxDistance, true);
}

void setSoundDopplerScale(SoundId id, float scale) {
  if (auto e = usable(id)) platform::emitterSetDopplerScale(e, scale);
}

void setSoundDistanceModelScale(SoundId id, float scale) {
  if (auto e = usable(id)) platform::emitterSetDistanceScale(e, scale);
}

void setSoundSourceVector(SoundId id, float x, float y, float z) {
  if (auto e = usable(id)) platform::emitterSetDirection(e, {x, y, z});
}

bool isSoundPlaying(SoundId id) {
  auto e = usable(id);
  return e != 0 && platform::emitterPlaying(e);
}

// A fading sound still plays, but updateSoundFades will stop it when the fade ends, so it does not
// count as steady.
bool isSoundPlayingSteady(SoundId id) { return isSoundPlaying(id) && !soundFadeActive(id); }

// ---- Gain --------------------------------------------------------------------------------------------

void setMasterGain() {
  if (sound_internal::inactive()) return;
  // The new master gain is set before the preview starts, so the player hears the preview at the
  // chosen volume.
  platform::setAudioMasterGain(clampGain(static_cast<float>(gGameSettings.game_volume) / 100.0f));
  playSound(6, false, 0.4f, 0);
  platform::endAudioFrame();
}

void setMasterGainValue(float gain) {
  if (sound_internal::inactive()) return;
  platform::setAudioMasterGain(clampGain(gain));
}
