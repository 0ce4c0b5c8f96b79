/*
 * Acts as the keyboard, mouse, window and joysticks for tests by handing SDL made-up input. Each
 * push function fills a zeroed SDL event with the fields it needs and pushes it, and does not look
 * at the push's result. The joystick class opens a virtual device and keeps its handle and its
 * instance id. A null handle means not attached, which the setters and detach check before they
 * touch SDL.
 */
#include "platform/input_testing.h"

#include <SDL.h>

#include "platform/input_internal.h"
#include "platform/main_window.h"

namespace platform::input_testing {

void pushKey(int scanCode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeFromScanCode(scanCode));
  SDL_PushEvent(&event);
}

// Sets the relative movement and leaves the absolute position at 0, so a reader of motion.x and
// motion.y sees the window's corner.
void pushMouseMotion(int32_t dx, int32_t dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  SDL_PushEvent(&event);
}

void pushMouseWheel(int32_t notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

void pushMouseButton(int sdlButton, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = static_cast<Uint8>(sdlButton);
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&event);
}

void pushMouseButtonAt(int sdlButton, bool down, int x, int y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = static_cast<Uint8>(sdlButton);
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// Fills the keycode and the scancode, so readers of either one see the key; pushKey leaves the
// keycode at 0.
void pushKeyCode(int sdlKeycode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = sdlKeycode;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKeycode);
  SDL_PushEvent(&event);
}

void pushWindowClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(mainWindowHandle()));
  SDL_PushEvent(&event);
}

// Pumps first, so input still waiting outside SDL's queue is taken in and dropped with the rest.
void flushEvents() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void deliverAtPump(bool atPump) { deliverInputAtPump(atPump); }

namespace {

SDL_JoystickType sdlType(JoystickKind kind) {
  switch (kind) {
    case JoystickKind::Gamepad: return SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    case JoystickKind::Wheel: return SDL_JOYSTICK_TYPE_WHEEL;
    case JoystickKind::Stick: return SDL_JOYSTICK_TYPE_ARCADE_STICK;
    case JoystickKind::FlightStick: return SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    case JoystickKind::Throttle: return SDL_JOYSTICK_TYPE_THROTTLE;
    default: return SDL_JOYSTICK_TYPE_UNKNOWN;
  }
}

// Device indexes shift as joysticks come and go while an instance id stays with its device, so the
// index is looked up when needed. Gives -1 once the device is gone.
int deviceIndexOf(int32_t instance) {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == instance) return index;
  }
  return -1;
}

}  // namespace

VirtualJoystick::VirtualJoystick(JoystickKind kind, int axes, int buttons, const std::string& name) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = static_cast<Uint16>(sdlType(kind));
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.name = name.c_str();
  int index = SDL_JoystickAttachVirtualEx(&desc);
  // The handle stays null after a failed attach, so attached() is false and the setters do
  // nothing.
  if (index < 0) return;
  instance_ = SDL_JoystickGetDeviceInstanceID(index);
  handle_ = SDL_JoystickOpen(index);
  // A virtual axis starts at 0, which is the centre of SDL's range.
}

VirtualJoystick::~VirtualJoystick() { detach(); }

// SDL applies a virtual axis or button value at its next joystick update, not at this call.
void VirtualJoystick::setAxis(int axis, int16_t value) {
  if (handle_) SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(handle_), axis, value);
}

void VirtualJoystick::setButton(int button, bool down) {
  if (handle_) {
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(handle_), button, down ? SDL_PRESSED : SDL_RELEASED);
  }
}

void VirtualJoystick::detach() {
  if (!handle_) return;
  int index = deviceIndexOf(instance_);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  SDL_JoystickClose(static_cast<SDL_Joystick*>(handle_));
  // Makes a second call return at once, such as the destructor's after a test has unplugged the
  // joystick itself.
  handle_ = nullptr;
  SDL_JoystickUpdate();
}

}  // namespace platform::input_testing
