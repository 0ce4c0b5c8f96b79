// Shared by the sound files of the shell; not for other callers.
#pragma once

#include "game/audio/sound.h"
#include "platform/audio.h"

namespace sound_internal {

// The slot's emitter, 0 for an empty slot or an id outside the slots.
platform::AudioEmitterId emitter(SoundId id);
// Every operation does nothing on a dedicated host without the race view.
bool inactive();
// Playing is also off with `soundQuality` 0 and during replay playback before the resume time.
bool playingBlocked();
// The game's axes to the audio layer's: (x, y, z) -> (x, z, -y).
platform::AudioVec toAudio(float x, float y, float z);
// Clears the sound mode applied last (sound_race.cpp) when the slots are released.
void forgetAppliedMode();

}  // namespace sound_internal
