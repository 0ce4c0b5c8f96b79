// What the input layer shares with the haptic layer beside it (platform only).
#pragma once

namespace platform {

// The open joystick as an SDL_Joystick*, or null.
void* openSdlJoystick();
// SDL's haptic subsystem started with the input layer.
bool hapticSubsystemStarted();
// Tests: input events pushed from now on reach the layer at its next pump, as a real device's do (SDL
// takes those in at SDL_PumpEvents), instead of at once; off hands over any still held back.
void deliverInputAtPump(bool atPump);

}  // namespace platform
