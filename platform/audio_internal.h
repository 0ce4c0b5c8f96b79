// Shared between the parts of the audio layer; not for the game.
#pragma once

namespace platform::audio_internal {

// True while a device and its context are open and current.
bool deviceOpen();
// Called by closeAudio before the context goes: every stream drops its OpenAL objects and ends.
void releaseStreamsForClose();

}  // namespace platform::audio_internal
