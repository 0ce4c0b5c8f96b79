// How an effect of ours becomes SDL's (platform only; tests check the conversion, since no
// virtual haptic device exists to play it).
#pragma once

#include <SDL.h>

#include "platform/haptic.h"

namespace platform {

// The effect on SDL's scales: strengths times the effect's gain on -32767 ... 32767 (saturations and
// dead bands on 0 ... 65535, a saturation of 0 as the full force), times in milliseconds (endless as
// SDL_HAPTIC_INFINITY), the direction as polar hundredths of a degree.
SDL_HapticEffect sdlHapticEffect(const HapticEffect& effect);

}  // namespace platform
