// Feeding the input layer the way real devices do, for tests: SDL events pushed into SDL's queue and
// SDL's virtual joysticks. Nothing of the game calls these.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input.h"

namespace platform::input_testing {

// A key of the game's scan code goes down or up (an SDL key event with the matching SDL scancode).
void pushKey(int scanCode, bool down);
// Mouse movement, wheel notches (away from the player positive) and buttons by SDL's numbering
// (1 left, 2 middle, 3 right, 4 and 5 the side buttons).
void pushMouseMotion(int32_t dx, int32_t dy);
void pushMouseWheel(int32_t notches);
void pushMouseButton(int sdlButton, bool down);
// The main window's events as a user makes them: a button down or up at a point of the window, and a
// key by its SDL keycode (SDLK_a ...).
void pushMouseButtonAt(int sdlButton, bool down, int x, int y);
void pushKeyCode(int sdlKeycode, bool down);
// The main window's close button pressed (an SDL window-close event for the main window).
void pushWindowClose();
// Empties SDL's event queue (the watchers have already seen the events).
void flushEvents();
// From now on (atPump set) the key and mouse events pushed above reach the input layer at its next
// pump (pumpInputEvents), as a real device's events do, and not at once: a test can let a pass run
// late while a release waits for the pump. Off hands over what is still held back; stopping the input
// layer turns it off.
void deliverAtPump(bool atPump);

// A virtual joystick attached to SDL. Axes take SDL's values (-32768 ... 32767).
class VirtualJoystick {
 public:
  VirtualJoystick(JoystickKind kind, int axes, int buttons, const std::string& name);
  ~VirtualJoystick();
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool attached() const { return handle_ != nullptr; }
  void setAxis(int axis, int16_t value);
  void setButton(int button, bool down);
  // Unplugs it (the game's handle stays but reads nothing).
  void detach();

 private:
  void* handle_ = nullptr;  // SDL_Joystick*
  int32_t instance_ = -1;
};

}  // namespace platform::input_testing
