// Keyboard, mouse and joysticks over SDL2. This is the only code that reads SDL's input.
//
// Keyboard and mouse are kept from SDL's own events: the layer watches every event that enters SDL's
// queue (whoever drains the queue afterwards), so keys pushed by tests count like real ones. Key
// states are held by the game's scan codes (the 256 codes of the classic PC keyboard, extended keys
// at 128 + their second byte), translated from SDL's positional scancodes through one fixed table:
// a key keeps its code whatever the keyboard layout, and the layout only changes what it types.
// Joysticks are read as immediate states after SDL updates them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// ---- Start and stop -------------------------------------------------------------------------------

// Starts SDL's event and joystick subsystems (haptics when the system has them) and begins watching
// input events. Safe to call again. False with a reason when SDL's events cannot be started.
bool initInput(std::string* error = nullptr);
// Closes the joystick, stops watching and clears every state.
void shutdownInput();
bool isInputStarted();

// Takes in what the devices sent since the last call (SDL_PumpEvents): the per-pass pump. The game
// calls it once a pass from its event pump and the readers never do, so every reader of a pass sees
// the same key states. Events pushed into SDL's queue (tests, the key script) count at once. Main
// thread only.
void pumpInputEvents();

// The program clock's milliseconds (clockTicks) up to which the layer has taken in the devices' events:
// the last pump, or the last event pushed after it. The key and button states a reader gets are the
// ones as of then, so a held key's or button's repeat is judged at this time, not at the reader's own
// clock: a button let go while a slow pass ran still reads as held until the next pump takes its
// release in, and must not repeat for the time the pass took. A layer that has not been pumped since
// it started sees pushed events at once and answers the clock now.
uint32_t inputSeenTicks();

// ---- Keyboard ---------------------------------------------------------------------------------------

constexpr int kKeyStateCount = 256;
constexpr uint8_t kKeyDown = 0x80;  // bit 7 of a key state: the key is down

// A few scan codes named for the code that uses them.
namespace scan {
constexpr int kEscape = 1;
constexpr int kBackspace = 14;
constexpr int kTab = 15;
constexpr int kEnter = 28;
constexpr int kLeftControl = 29;
constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;
constexpr int kLeftAlt = 56;
constexpr int kSpace = 57;
constexpr int kF1 = 59;
constexpr int kF10 = 68;
constexpr int kScrollLock = 70;
constexpr int kF12 = 88;
constexpr int kNumpadEnter = 156;
constexpr int kRightControl = 157;
constexpr int kRightAlt = 184;
constexpr int kUp = 200;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kDown = 208;
constexpr int kDelete = 211;
}  // namespace scan

// The game's scan code of an SDL scancode (an SDL_Scancode value); 0 for keys the game has no code for.
int scanCodeFromSdl(int sdlScancode);
// The SDL scancode of a game scan code; 0 (SDL_SCANCODE_UNKNOWN) when there is none.
int sdlScancodeFromScanCode(int scanCode);

// One reader's hold on the key presses. Each key keeps whether it is down now and how many times it
// went down; a reader takes the presses of a key it reads, so a press counts once for each reader
// however short it was (down and up again between two of that reader's reads), and one reader taking
// it leaves it for the others. A reader that reads only now and then (the racer controls, every
// 0.03 s) still gets the presses made in between. Presses made before the input layer started or
// before the last clearKeyboardState are taken already.
struct KeyPressReader {
  uint32_t taken[kKeyStateCount] = {};  // the key's press count when this reader last took it
  uint32_t epoch = 0;                   // the clear that `taken` follows
};

// The 256 key states as they are now (kKeyDown when down, else 0); takes no press. False, with all
// states 0, when input is not started.
bool readKeyboardState(uint8_t keys[kKeyStateCount]);
// The 256 key states for a reader: kKeyDown for a key held now or pressed since this reader last took
// it; every key's presses are taken. `pressed` (optional) gets 1 for each key that went down since the
// reader last took it, whether it is still held or not. False, all 0, when input is not started.
bool readKeyboardState(uint8_t keys[kKeyStateCount], KeyPressReader& reader, uint8_t* pressed = nullptr);
// One key for a reader: true while it is held or when it was pressed since this reader last took it;
// `pressed` (optional) gets whether it went down since then. Takes only this key's presses.
bool readKey(int scanCode, KeyPressReader& reader, bool* pressed = nullptr);
// The reader takes every press made so far without reading (it starts afresh: keys held now still
// read as held).
void restartKeyReader(KeyPressReader& reader);
// Presses in the order they came, for typing text: a reader takes them one at a time, so that keys
// tapped faster than it reads still type, in order. Modifier keys (Shift, Control, Alt, AltGr) make no
// entry of their own: each entry keeps those held when its key went down.
struct KeyPressQueueReader {
  uint64_t next = 0;  // the number of the next press to take
};
constexpr int kKeyPressQueueLength = 64;
// The oldest press this reader has not taken: `keys` gets its key down with the modifier keys held at
// that press, every other key 0. False, all 0, when there is none. Presses made before the reader's
// last restart or the last clearKeyboardState, and all but the newest kKeyPressQueueLength, are gone.
bool takeNextKeyPress(KeyPressQueueReader& reader, uint8_t keys[kKeyStateCount]);
// The reader takes every press made so far without reading.
void restartKeyPressQueue(KeyPressQueueReader& reader);
// Forgets every key held and every press not yet taken (after focus changes SDL sends the releases
// itself; this is for resets).
void clearKeyboardState();
// How many times clearKeyboardState has run since start-up: a reader that keeps presses of its own
// (the game's routing of presses to its readers) drops them when this changes.
uint32_t keyboardClearCount();

// The keyboard map: the character (a Unicode code point) that the key of this scan code types
// without modifiers in the system's current layout; 0 when it types none or the map is unknown.
// Needs SDL's video subsystem for the system's map; without it SDL's default (US) map answers.
uint32_t keyCharacter(int scanCode);

// ---- Mouse --------------------------------------------------------------------------------------------

constexpr int kMouseButtons = 4;  // 0 left, 1 right, 2 middle, 3 the fourth (first side) button

struct MouseDeviceState {
  int32_t dx = 0;  // movement since the last read, right positive
  int32_t dy = 0;  // down positive
  int32_t dz = 0;  // wheel, 120 per notch, away from the player positive
  uint8_t buttons[kMouseButtons] = {};  // kKeyDown while held
  // Times each button went down since the last read (at most 255), so that a press and its release
  // that both come between two reads still count.
  uint8_t presses[kMouseButtons] = {};
  uint32_t seenTicks = 0;  // inputSeenTicks() at this read: the buttons' states are as of then
};

// The button number of an SDL mouse button (SDL_BUTTON_LEFT ...), or -1 for buttons the game has none for.
int mouseButtonFromSdl(int sdlButton);

// Whether a mouse is there. SDL cannot tell whether one is plugged in, so a started input layer has
// one unless told otherwise (tests take it away with setMousePresent).
bool isMousePresent();
void setMousePresent(bool present);

// The mouse state with the movement and the button presses since the previous read (which this read
// consumes). False with a cleared state when input is not started or no mouse is present.
bool readMouseDevice(MouseDeviceState* state);

// ---- Joysticks --------------------------------------------------------------------------------------

constexpr int kMaxJoysticks = 16;
constexpr int kJoystickButtonCount = 32;
constexpr int kJoystickAxisMax = 255;
constexpr int kJoystickAxisCentre = 127;
constexpr int kJoystickDeadZone = 255;  // on X and Y, in ten-thousandths of the range (2.55 %)

enum class JoystickKind : uint8_t { Unknown = 0, Gamepad, Wheel, Stick, FlightStick, Throttle, Other };

struct JoystickInfo {
  std::string name;                // product name, at most 259 characters
  std::array<uint8_t, 16> id{};    // SDL's GUID of the device
  int32_t instance = -1;           // SDL's instance of the device at the time of listing
  JoystickKind kind = JoystickKind::Unknown;
  bool wheel = false;
};

// The attached joysticks, at most 16, in SDL's order. Empty when input is not started.
std::vector<JoystickInfo> listJoysticks();

// Opens a listed joystick as the game's one joystick (closing any other). False when it is gone.
bool openJoystick(const JoystickInfo& joystick);
void closeJoystick();
bool isJoystickOpen();
// The open joystick's description (default when none is open).
JoystickInfo openJoystickInfo();

struct JoystickDeviceState {
  uint8_t x = kJoystickAxisCentre;  // axes 0 ... 255, 127 at rest
  uint8_t y = kJoystickAxisCentre;
  uint8_t z = kJoystickAxisCentre;
  uint8_t buttons[kJoystickButtonCount] = {};  // kKeyDown while held
};

// Scales an SDL axis value (-32768 ... 32767) to 0 ... 255 with a dead zone around the centre given in
// ten-thousandths of the full range; inside it the axis reads 127, outside it the rest of the range
// is spread over the rest of the travel.
uint8_t scaleJoystickAxis(int16_t value, int deadZone);

// Reads the open joystick: X, Y (with the dead zone), Z (without), 32 buttons. False, with the state at
// rest, when no joystick is open or it was unplugged: the caller treats that as "no input".
bool readJoystickDevice(JoystickDeviceState* state);

}  // namespace platform
