/*
 * Keeps the current keyboard, mouse and joystick state behind one shared InputState. SDL calls an
 * event watch for each event entering its queue. The watch turns key and mouse events into held
 * states, press counts, movement and an ordered queue of typed keys, all under one mutex. Readers
 * then copy that state out; each key reader carries its own record of what it has taken, while
 * mouse movement is consumed by the read. Joysticks bypass the events and are polled from SDL on
 * request. initInput must succeed before the reads return anything but rest states, and
 * pumpInputEvents brings in what the devices sent.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/input_internal.h"

namespace platform {
namespace {

// One fixed table from SDL's positional scancodes to the game's scan codes.
struct ScanPair {
  SDL_Scancode sdl;
  uint8_t code;
};

// Several SDL keys may share one game code: 43 is listed for both BACKSLASH and NONUSHASH. The
// order of such rows matters, because the reverse lookup keeps the first one.
constexpr ScanPair kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},  // the extra key beside the left Shift ("<>")
    {SDL_SCANCODE_NONUSHASH, 43},       // the key beside Enter on ISO keyboards
    {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101}, {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // Kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // Ro
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // Convert
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // No convert
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // Yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160}, {SDL_SCANCODE_CALCULATOR, 161}, {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164}, {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179}, {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_SYSREQ, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_MODE, 184},  // AltGr on some X keyboard maps
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222}, {SDL_SCANCODE_SLEEP, 223}, {SDL_SCANCODE_AC_SEARCH, 229},
};

// Both directions of kScanTable as direct arrays. A 0 in either means no mapping, which works
// because SDL_SCANCODE_UNKNOWN is 0 and the table gives no key code 0.
struct ScanLookup {
  uint8_t toCode[SDL_NUM_SCANCODES] = {};
  uint16_t toSdl[kKeyStateCount] = {};
  ScanLookup() {
    for (const ScanPair& pair : kScanTable) {
      toCode[pair.sdl] = pair.code;
      // The first row wins for shared codes: 43 maps back to BACKSLASH, 183 to PRINTSCREEN and 184
      // to RALT, while the later rows still translate towards the game.
      if (toSdl[pair.code] == 0) toSdl[pair.code] = static_cast<uint16_t>(pair.sdl);
    }
  }
};

// Built on first use; C++ makes the initialisation of a local static thread-safe, so a watcher
// call on another thread may be the first to get here.
const ScanLookup& scanLookup() {
  static const ScanLookup lookup;
  return lookup;
}

struct InputState {
  std::mutex lock;  // events may be pushed from any thread; the watcher and readers share this
  bool started = false;
  bool hapticStarted = false;
  bool mousePresent = true;
  uint8_t keys[kKeyStateCount] = {};
  // Per key: times it went down (wrapping; readers compare, never subtract), and the counts at the
  // last clear, which a reader of an older clear takes as its own.
  uint32_t keyPresses[kKeyStateCount] = {};
  uint32_t clearedPresses[kKeyStateCount] = {};
  // Changes at each clear. It starts at 1 while a new KeyPressReader holds 0, so a fresh reader
  // differs and adopts the cleared counts on its first read.
  uint32_t keyEpoch = 1;
  // The ordered presses: entry n % kKeyPressQueueLength holds press number n (numbers start at 0);
  // presses numbered below `pressesCleared` were made before the last clear.
  struct QueuedPress {
    uint8_t code = 0;
    uint8_t modifiers = 0;  // bit i: kModifierKeys[i] was held
  };
  QueuedPress pressQueue[kKeyPressQueueLength];
  // Number of the next press, not reduced when the queue wraps or is cleared, so a reader's
  // position can be compared with it directly.
  uint64_t pressCount = 0;
  uint64_t pressesCleared = 0;
  int32_t mouseDx = 0, mouseDy = 0, mouseDz = 0;
  uint8_t mouseButtons[kMouseButtons] = {};
  uint8_t mousePresses[kMouseButtons] = {};  // since the last read
  // Owned here: openJoystick sets it and closeJoystick releases it.
  SDL_Joystick* joystick = nullptr;
  JoystickInfo joystickInfo;
  // Up to when the devices' events are taken in (inputSeenTicks).
  bool pumped = false;
  uint32_t seenTicks = 0;
  // Tests: events held back until the next pump, as a device's are.
  bool deliverAtPump = false;
  // Copies of the events in arrival order, replayed by takeHeldBackEvents. They change no state
  // until then.
  std::vector<SDL_Event> heldBack;
};

// The keys that give typed keys their meaning and type nothing themselves.
constexpr uint8_t kModifierKeys[] = {scan::kLeftControl, scan::kLeftShift, scan::kRightShift,
                                     scan::kLeftAlt, scan::kRightControl, scan::kRightAlt};

bool isModifierKey(int code) {
  for (uint8_t key : kModifierKeys) {
    if (key == code) return true;
  }
  return false;
}

// The mutex inside is not recursive, so code holding it must not call a function of this layer
// that locks it again.
InputState& state() {
  static InputState input;
  return input;
}

// The caller holds the lock. Once the ring is full the new press overwrites the oldest, and
// takeNextKeyPress moves slow readers past what was lost.
void queuePress(InputState& s, int code) {
  InputState::QueuedPress& press = s.pressQueue[s.pressCount % kKeyPressQueueLength];
  press.code = static_cast<uint8_t>(code);
  press.modifiers = 0;
  for (size_t i = 0; i < std::size(kModifierKeys); ++i) {
    // The bit is the key's position in kModifierKeys: with left Shift (index 1) and right Alt
    // (index 5) held, modifiers is 2 + 32 = 34. One byte has room for at most eight such keys, and
    // takeNextKeyPress must decode with the same order.
    if (s.keys[kModifierKeys[i]] != 0) press.modifiers |= static_cast<uint8_t>(1u << i);
  }
  ++s.pressCount;
}

bool isInputEvent(uint32_t type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEMOTION || type == SDL_MOUSEWHEEL ||
         type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP;
}

// Applies one event to the state; the caller holds the lock. Key and mouse events move seenTicks
// even when the key or button has no game number, since the devices were still heard up to then.
void takeInputEvent(InputState& s, const SDL_Event* event) {
  if (isInputEvent(event->type)) s.seenTicks = clockTicks();
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = scanCodeFromSdl(event->key.keysym.scancode);
      if (code == 0) break;
      if (event->type == SDL_KEYDOWN) {
        // A press counts only on the change from up to down. This must be tested before the key is
        // marked down below.
        if (s.keys[code] == 0) {  // the system's auto-repeat is no new press
          ++s.keyPresses[code];
          if (!isModifierKey(code)) queuePress(s, code);
        }
        s.keys[code] = kKeyDown;
      } else {
        // A release leaves the press count alone, so a tap that began and ended between two reads
        // is still found by takePress.
        s.keys[code] = 0;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      s.mouseDx += event->motion.xrel;
      s.mouseDy += event->motion.yrel;
      break;
    case SDL_MOUSEWHEEL: {
      int32_t notches = event->wheel.y;
      // SDL reports a flipped wheel with its sign reversed; negating restores the physical
      // direction. A flipped y of -2 becomes 2 notches, adding 240.
      if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      s.mouseDz += notches * 120;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = mouseButtonFromSdl(event->button.button);
      if (button < 0) break;
      const bool down = event->type == SDL_MOUSEBUTTONDOWN;
      // The count stops at 255 instead of wrapping to 0, which would make many presses look like
      // none.
      if (down && s.mouseButtons[button] == 0 && s.mousePresses[button] < 255) ++s.mousePresses[button];
      s.mouseButtons[button] = down ? kKeyDown : 0;
      break;
    }
    default:
      break;
  }
}

// SDL runs this on whichever thread adds the event, including inside SDL_PumpEvents, so no caller
// may hold the lock while pumping. SDL ignores the return value of an event watch.
int SDLCALL watchInputEvent(void*, SDL_Event* event) {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only key and mouse events wait for the pump; other types go on to takeInputEvent, which
  // ignores them.
  if (s.deliverAtPump && isInputEvent(event->type)) {
    s.heldBack.push_back(*event);
  } else {
    takeInputEvent(s, event);
  }
  return 1;
}

// The caller holds the lock. Replayed events are stamped with the clock at replay, not at the time
// they were pushed.
void takeHeldBackEvents(InputState& s) {
  for (const SDL_Event& event : s.heldBack) takeInputEvent(s, &event);
  s.heldBack.clear();
}

JoystickKind kindFromSdl(SDL_JoystickType type) {
  switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return JoystickKind::Gamepad;
    case SDL_JOYSTICK_TYPE_WHEEL: return JoystickKind::Wheel;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: return JoystickKind::Stick;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return JoystickKind::FlightStick;
    case SDL_JOYSTICK_TYPE_THROTTLE: return JoystickKind::Throttle;
    case SDL_JOYSTICK_TYPE_UNKNOWN: return JoystickKind::Unknown;
    default: return JoystickKind::Other;
  }
}

// Press counts are not reset, since readers test them for inequality against their own copies. The
// counts are saved as the baseline instead, and the new epoch tells each reader to adopt it. Queue
// numbers likewise run on, with pressesCleared as the new lower limit.
void clearKeys(InputState& s) {
  std::memset(s.keys, 0, sizeof s.keys);
  std::memcpy(s.clearedPresses, s.keyPresses, sizeof s.clearedPresses);
  ++s.keyEpoch;
  s.pressesCleared = s.pressCount;
}

// A reader that has not read since the last clear takes what the clear forgot.
void followClear(const InputState& s, KeyPressReader& reader) {
  // Within the same epoch the reader's own counts are newer than the baseline; copying again would
  // report presses it has already taken.
  if (reader.epoch == s.keyEpoch) return;
  std::memcpy(reader.taken, s.clearedPresses, sizeof reader.taken);
  reader.epoch = s.keyEpoch;
}

// Whether the key went down since the reader last took it; the reader takes it now.
bool takePress(const InputState& s, KeyPressReader& reader, int code) {
  // Several presses between two reads give one result: with taken at 5 and the count at 7, this is
  // true once and taken becomes 7. Testing for a difference also keeps working when the count
  // wraps to 0.
  const bool fresh = reader.taken[code] != s.keyPresses[code];
  reader.taken[code] = s.keyPresses[code];
  return fresh;
}

// The caller holds the lock. Besides zeroing the mouse it starts a new key epoch, so starting and
// stopping the layer also make readers drop older presses.
void clearDeviceStates(InputState& s) {
  clearKeys(s);
  s.mouseDx = s.mouseDy = s.mouseDz = 0;
  std::memset(s.mouseButtons, 0, sizeof s.mouseButtons);
  std::memset(s.mousePresses, 0, sizeof s.mousePresses);
}

}  // namespace

// ---- Start and stop -------------------------------------------------------------------------------

bool initInput(std::string* error) {
  InputState& s = state();
  if (s.started) return true;
  // The game reads its devices even while its window is not in front.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Haptics are optional: a failure is only remembered, so that shutdownInput does not quit a
  // subsystem that never started.
  s.hapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    clearDeviceStates(s);
    // A setMousePresent(false) made before the start is undone here.
    s.mousePresent = true;
    s.pumped = false;
    s.heldBack.clear();
  }
  // Added after the clear, so that no event taken in by the watch is wiped by it.
  SDL_AddEventWatch(watchInputEvent, nullptr);
  s.started = true;
  return true;
}

void shutdownInput() {
  InputState& s = state();
  if (!s.started) return;
  // The handle must be closed while the joystick subsystem is still running.
  closeJoystick();
  // Done without holding the lock: SDL may be inside the watch on another thread, and the watch
  // needs that lock to finish.
  SDL_DelEventWatch(watchInputEvent, nullptr);
  if (s.hapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
  s.hapticStarted = false;
  s.started = false;
  // Cleared after the watch is gone, so no late event can put a key back down.
  std::lock_guard<std::mutex> guard(s.lock);
  clearDeviceStates(s);
  s.pumped = false;
  s.deliverAtPump = false;
  s.heldBack.clear();
}

bool isInputStarted() { return state().started; }

void pumpInputEvents() {
  InputState& s = state();
  if (!s.started) return;
  // What the devices sent until now comes in with this pump: the states are known up to its start.
  const uint32_t now = clockTicks();
  // Called before the lock is taken, because it runs watchInputEvent on this thread and that locks
  // the same mutex. The replay of held-back events has to follow it to include what this pump
  // brought.
  SDL_PumpEvents();
  std::lock_guard<std::mutex> guard(s.lock);
  takeHeldBackEvents(s);
  s.pumped = true;
  // Moves the time forward only: an event taken in during the pump may already have stamped a
  // later time. The signed difference survives the clock's wrap: now 5 against 0xFFFFFFFE gives 7,
  // so 5 counts as later.
  if (static_cast<int32_t>(now - s.seenTicks) > 0) s.seenTicks = now;
}

uint32_t inputSeenTicks() {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.pumped ? s.seenTicks : clockTicks();
}

// ---- Keyboard ---------------------------------------------------------------------------------------

int scanCodeFromSdl(int sdlScancode) {
  // The range check guards the array index, as the value can come straight from a pushed event.
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return scanLookup().toCode[sdlScancode];
}

int sdlScancodeFromScanCode(int scanCode) {
  if (scanCode <= 0 || scanCode >= kKeyStateCount) return 0;
  return scanLookup().toSdl[scanCode];
}

bool readKeyboardState(uint8_t keys[kKeyStateCount]) {
  InputState& s = state();
  if (!s.started) {
    std::memset(keys, 0, kKeyStateCount);
    return false;
  }
  std::lock_guard<std::mutex> guard(s.lock);
  std::memcpy(keys, s.keys, kKeyStateCount);
  return true;
}

bool readKeyboardState(uint8_t keys[kKeyStateCount], KeyPressReader& reader, uint8_t* pressed) {
  InputState& s = state();
  if (pressed) std::memset(pressed, 0, kKeyStateCount);
  if (!s.started) {
    std::memset(keys, 0, kKeyStateCount);
    return false;
  }
  std::lock_guard<std::mutex> guard(s.lock);
  followClear(s, reader);
  for (int code = 0; code < kKeyStateCount; ++code) {
    const bool fresh = takePress(s, reader, code);
    // A tap already released reads as down for this one read, so callers that look only at `keys`
    // do not miss it.
    keys[code] = (s.keys[code] != 0 || fresh) ? kKeyDown : 0;
    if (pressed) pressed[code] = fresh ? 1 : 0;
  }
  return true;
}

bool readKey(int scanCode, KeyPressReader& reader, bool* pressed) {
  InputState& s = state();
  if (pressed) *pressed = false;
  // These early exits take no press, so the reader's counts stay as they were.
  if (!s.started || scanCode <= 0 || scanCode >= kKeyStateCount) return false;
  std::lock_guard<std::mutex> guard(s.lock);
  followClear(s, reader);
  const bool fresh = takePress(s, reader, scanCode);
  if (pressed) *pressed = fresh;
  return s.keys[scanCode] != 0 || fresh;
}

// Both the counts and the epoch are copied. With an old epoch left in place, the next read would
// go back to the clear's baseline and report the skipped presses as new.
void restartKeyReader(KeyPressReader& reader) {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  std::memcpy(reader.taken, s.keyPresses, sizeof reader.taken);
  reader.epoch = s.keyEpoch;
}

bool takeNextKeyPress(KeyPressQueueReader& reader, uint8_t keys[kKeyStateCount]) {
  InputState& s = state();
  std::memset(keys, 0, kKeyStateCount);
  if (!s.started) return false;
  std::lock_guard<std::mutex> guard(s.lock);
  const uint64_t oldestKept = s.pressCount > kKeyPressQueueLength ? s.pressCount - kKeyPressQueueLength : 0;
  // Skips whatever is no longer available, whether cleared or overwritten. With 100 presses made
  // and 64 kept, the oldest is number 36, so a reader at 10 jumps to 36 and loses 26 presses.
  reader.next = std::max({reader.next, s.pressesCleared, oldestKept});
  // Nothing new: `next` stays at the count, ready for the press that comes next.
  if (reader.next >= s.pressCount) return false;
  const InputState::QueuedPress& press = s.pressQueue[reader.next % kKeyPressQueueLength];
  ++reader.next;
  keys[press.code] = kKeyDown;
  // Rebuilds the modifiers from the moment of the press, so a Shift released since then still
  // applies to this key.
  for (size_t i = 0; i < std::size(kModifierKeys); ++i) {
    if (press.modifiers & (1u << i)) keys[kModifierKeys[i]] = kKeyDown;
  }
  return true;
}

void restartKeyPressQueue(KeyPressQueueReader& reader) {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  reader.next = s.pressCount;
}

void clearKeyboardState() {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  clearKeys(s);
}

uint32_t keyboardClearCount() {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.keyEpoch;
}

uint32_t keyCharacter(int scanCode) {
  int sdl = sdlScancodeFromScanCode(scanCode);
  if (sdl == 0) return 0;
  SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl));
  // SDL sets SDLK_SCANCODE_MASK in the keycodes of keys without a character, such as F1, so those
  // give 0. Enter and Tab do have character values and return 13 and 9.
  if (key <= 0 || (key & SDLK_SCANCODE_MASK) != 0) return 0;
  return static_cast<uint32_t>(key);
}

// ---- Mouse --------------------------------------------------------------------------------------------

int mouseButtonFromSdl(int sdlButton) {
  // SDL numbers left, middle, right, side 1, side 2; the game's order is left, right, middle, side 1.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

bool isMousePresent() {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.started && s.mousePresent;
}

// Events go on accumulating while the mouse is absent. Zeroing on each call keeps movement made in
// that time out of the first read after it returns.
void setMousePresent(bool present) {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.mousePresent = present;
  s.mouseDx = s.mouseDy = s.mouseDz = 0;
  std::memset(s.mouseButtons, 0, sizeof s.mouseButtons);
  std::memset(s.mousePresses, 0, sizeof s.mousePresses);
}

// Movement and press counts are shared by all callers, unlike key presses: a second read straight
// after the first finds them 0. Held buttons stay as they are.
bool readMouseDevice(MouseDeviceState* out) {
  *out = MouseDeviceState{};
  InputState& s = state();
  if (!s.started) return false;
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.mousePresent) return false;
  out->dx = s.mouseDx;
  out->dy = s.mouseDy;
  out->dz = s.mouseDz;
  std::memcpy(out->buttons, s.mouseButtons, sizeof out->buttons);
  std::memcpy(out->presses, s.mousePresses, sizeof out->presses);
  // The same answer as inputSeenTicks, worked out here because calling it would lock the mutex a
  // second time.
  out->seenTicks = s.pumped ? s.seenTicks : clockTicks();
  s.mouseDx = s.mouseDy = s.mouseDz = 0;
  std::memset(s.mousePresses, 0, sizeof s.mousePresses);
  return true;
}

// ---- Joysticks --------------------------------------------------------------------------------------

std::vector<JoystickInfo> listJoysticks() {
  std::vector<JoystickInfo> list;
  if (!state().started) return list;
  // Lets SDL notice devices plugged in or removed before they are counted.
  SDL_JoystickUpdate();
  // SDL_NumJoysticks is negative on failure; the loop then does not run and the list is empty.
  int count = std::min(SDL_NumJoysticks(), kMaxJoysticks);
  for (int index = 0; index < count; ++index) {
    JoystickInfo info;
    const char* name = SDL_JoystickNameForIndex(index);
    info.name = name ? name : "";
    if (info.name.size() > 259) info.name.resize(259);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    std::copy(std::begin(guid.data), std::end(guid.data), info.id.begin());
    info.instance = SDL_JoystickGetDeviceInstanceID(index);
    info.kind = kindFromSdl(SDL_JoystickGetDeviceType(index));
    info.wheel = info.kind == JoystickKind::Wheel;
    list.push_back(std::move(info));
  }
  return list;
}

// The current joystick is closed first, so any failure below leaves none open. Device indexes
// shift as devices come and go, hence the search by identity instead of a stored index.
bool openJoystick(const JoystickInfo& joystick) {
  InputState& s = state();
  closeJoystick();
  if (!s.started) return false;
  int count = SDL_NumJoysticks();
  int found = -1;
  for (int index = 0; index < count && found < 0; ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == joystick.instance) found = index;
  }
  // A device plugged in again has a new instance number, so the GUID is tried next. Identical
  // models can share a GUID, in which case the first one found is opened.
  for (int index = 0; index < count && found < 0; ++index) {
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    if (std::equal(std::begin(guid.data), std::end(guid.data), joystick.id.begin())) found = index;
  }
  if (found < 0) return false;
  SDL_Joystick* handle = SDL_JoystickOpen(found);
  if (!handle) return false;
  s.joystick = handle;
  s.joystickInfo = joystick;
  // After a match by GUID the listed instance is out of date, so the opened device's own is
  // stored.
  s.joystickInfo.instance = SDL_JoystickInstanceID(handle);
  return true;
}

void closeJoystick() {
  InputState& s = state();
  if (s.joystick) SDL_JoystickClose(s.joystick);
  s.joystick = nullptr;
  s.joystickInfo = JoystickInfo{};
}

bool isJoystickOpen() { return state().joystick != nullptr; }

JoystickInfo openJoystickInfo() { return state().joystickInfo; }

uint8_t scaleJoystickAxis(int16_t value, int deadZone) {
  // -32768 / 32767 falls just below -1, so it is clamped to keep both ends of the travel equal.
  double position = std::clamp(value / 32767.0, -1.0, 1.0);
  // Stopping at 9999 keeps the zone below 1, so the division below never has a zero divisor.
  double zone = std::clamp(deadZone, 0, 9999) / 10000.0;
  double magnitude = std::fabs(position);
  if (magnitude <= zone) return kJoystickAxisCentre;
  // Travel starts from 0 at the edge of the zone, so there is no jump. With deadZone 255, 835
  // still reads 127 and 836 reads 128; 16384 gives a travel of about 0.487, hence 189.6, which
  // rounds to 190.
  double travel = (magnitude - zone) / (1.0 - zone);
  double scaled = 127.5 + (position < 0 ? -travel : travel) * 127.5;
  return static_cast<uint8_t>(std::clamp(std::lround(scaled), 0L, 255L));
}

bool readJoystickDevice(JoystickDeviceState* out) {
  *out = JoystickDeviceState{};
  InputState& s = state();
  if (!s.started || !s.joystick) return false;
  SDL_JoystickUpdate();
  // An unplugged joystick keeps its handle, so isJoystickOpen stays true until closeJoystick is
  // called.
  if (!SDL_JoystickGetAttached(s.joystick)) return false;
  int axes = SDL_JoystickNumAxes(s.joystick);
  // Axes the device lacks keep the centre value set above, and missing buttons stay up.
  if (axes > 0) out->x = scaleJoystickAxis(SDL_JoystickGetAxis(s.joystick, 0), kJoystickDeadZone);
  if (axes > 1) out->y = scaleJoystickAxis(SDL_JoystickGetAxis(s.joystick, 1), kJoystickDeadZone);
  if (axes > 2) out->z = scaleJoystickAxis(SDL_JoystickGetAxis(s.joystick, 2), 0);
  int buttons = std::min(SDL_JoystickNumButtons(s.joystick), kJoystickButtonCount);
  for (int i = 0; i < buttons; ++i) {
    out->buttons[i] = SDL_JoystickGetButton(s.joystick, i) ? kKeyDown : 0;
  }
  return true;
}

// ---- Shared with the haptic layer -------------------------------------------------------------------

void* openSdlJoystick() { return state().joystick; }
// Can be false while isInputStarted is true, since initInput succeeds without haptics.
bool hapticSubsystemStarted() { return state().hapticStarted; }

void deliverInputAtPump(bool atPump) {
  InputState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.deliverAtPump = atPump;
  // Switching off delivers what was waiting under the same lock, so no event is lost and none
  // arriving later can overtake it.
  if (!atPump) takeHeldBackEvents(s);
}

}  // namespace platform
