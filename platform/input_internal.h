// What the input layer shares with the haptic layer beside it (platform only).
#pragma once

namespace platform {

// The open joystick as an SDL_Joystick*, or null.
void* openSdlJoystick();
// SDL's haptic subsystem started with the input layer.
bool hapticSubsystemStarted();

}  // namespace platform
