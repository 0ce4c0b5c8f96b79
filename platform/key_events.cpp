/*
 * Turns key names into the game's scan codes and queues made-up key, motion and left-button events
 * in SDL. A code from scanCodeFromKeyName can go straight to queueKeyEvent, which maps it back to
 * SDL's scancode.
 */
#include "platform/key_events.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/input.h"

namespace platform {

int scanCodeFromKeyName(const std::string& name) {
  if (name.empty()) return 0;
  // Digits are tried as a code before SDL's names, so "1" is scan code 1, not the key labelled 1.
  // The length limit keeps atoi's value at 999 or below.
  if (name.find_first_not_of("0123456789") == std::string::npos) {
    if (name.size() > 3) return 0;
    const int value = std::atoi(name.c_str());
    return value >= 1 && value <= 255 ? value : 0;
  }
  const SDL_Scancode sdl = SDL_GetScancodeFromName(name.c_str());
  if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
  return scanCodeFromSdl(static_cast<int>(sdl));
}

bool queueKeyEvent(int scanCode, bool down) {
  const int sdl = sdlScancodeFromScanCode(scanCode);
  if (sdl == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(sdl);
  // SDL gives 0 when an event filter drops the event and a negative value on failure; both become
  // false.
  return SDL_PushEvent(&event) == 1;
}

bool queueMouseMotion(int dx, int dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  return SDL_PushEvent(&event) == 1;
}

bool queueLeftButton(bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return SDL_PushEvent(&event) == 1;
}

}  // namespace platform
