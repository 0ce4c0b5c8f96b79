// The game's three input devices: keyboard, mouse and one joystick (a wheel, stick or pad, perhaps
// with force feedback), over the platform's input layer.
//
// A device that is not there is skipped by every reader. A joystick that cannot be read (unplugged,
// or never opened) gives "no input" and the game goes on; a missing mouse reads as a cleared state.
#pragma once

#include <cstdint>

#include "platform/input.h"

// The platform's input layer, started by whichever device is created first.
extern bool gDirectInput;
// The devices that were created (the keyboard, the mouse, the joystick).
extern bool gKeyboardDevice;
extern bool gMouseDevice;
extern bool gJoystickDevice;

// The attached joysticks found at start-up, at most 16, with their count; the options page shows
// their names.
struct JoystickList {
  platform::JoystickInfo entries[platform::kMaxJoysticks];
  int32_t count = 0;
};
extern JoystickList gJoystickList;

extern uint8_t gJoystickHasForceFeedback;  // the joystick has force feedback
extern uint8_t gForceFeedbackEnabled;      // effects may play (starts set)
extern uint8_t gJoystickIsWheel;           // the joystick is a wheel; the sled simulation reads it
extern int32_t gKeyboardLayout;            // KeyboardLayout of keyboard_layouts.h

// What readMouseState gives the front end. A click is a press and its release: each one counts once,
// whether the button was held across reads or went down and up between two of them.
struct MouseState {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t dz = 0;
  uint8_t down[platform::kMouseButtons] = {};      // the button is held, or this read hands out a click
  uint8_t released[platform::kMouseButtons] = {};  // this read hands out a click (a release)
  // This read hands out a press no earlier read has shown (the button reads down too): one for each
  // time the button went down, so that each click acts once however fast they come.
  uint8_t pressed[platform::kMouseButtons] = {};
  // When the buttons' states were taken in (platform::inputSeenTicks; 0 for a state made by hand): a
  // held button's repeat is judged at this time, not at the clock of the frame that reads it late.
  uint32_t seenTicks = 0;
};

// The time (milliseconds of the program clock) at which a held button of `mouse` is judged at `now`:
// when its state was taken in, or `now` for a state made by hand or one newer than `now`.
uint32_t mouseHeldTicks(const MouseState& mouse, uint32_t now);

// ---- Creating and releasing -----------------------------------------------------------------------

// Start-up: creates the keyboard, then the mouse, lists the joysticks and opens the last one listed,
// builds the key-name tables and recognises the keyboard layout; force feedback is switched off unless
// steering is by joystick. False only when the keyboard cannot be created.
bool initKeyboardDevice();
// n = -1: lists the joysticks and opens the last one listed; 0 or 1 (keyboard or mouse steering):
// nothing; n >= 2: opens list entry n - 2, or, when there is no such entry, sets steering_control_type
// to 0. An opened joystick gets its force-feedback effects (startResistEffect). A joystick that cannot
// be opened is left closed and the game goes on.
void createJoystickDevice(int n);
// Closes the joystick and opens the one steering_control_type names (after the configuration is read,
// and when the player picks another device).
void reopenJoystick();

// Creates the keyboard (starting the platform's input layer). False when input cannot be started.
bool openKeyboardDevice();
// Creates the mouse. False when there is none (the game goes on without it).
bool initMouseDevice();
// Lists the attached joysticks into gJoystickList (at most 16).
void listJoystickDevices();
// Opens list entry `index` as the joystick: gJoystickIsWheel and gJoystickHasForceFeedback follow it.
// False when it is gone; nothing is open then.
bool openJoystickDevice(int index);
// Closes the joystick: its force-feedback effects end, gJoystickHasForceFeedback is cleared.
void releaseJoystickDevice();
// The joystick is a wheel.
bool isWheelDevice();
// Releases joystick, mouse and keyboard and stops the platform's input layer.
void releaseInputDevices();
// Releases only the keyboard, then the game's hold on the input layer (gDirectInput); the layer stops
// when no mouse or joystick still uses it. Nothing in the game calls it.
void releaseKeyboardDevice();
// Acquires (acquire set) or gives up (clear) a device (InputDevice of key_bindings.h: keyboard,
// joystick or mouse). No other program takes priority here, so acquiring a created device always
// succeeds; false for a device that was not created. The readers acquire again by themselves.
bool reacquireDevice(bool acquire, int32_t device);
bool isDeviceAcquired(int32_t device);

// ---- Reading -----------------------------------------------------------------------------------------

// The 256 key states for one reader of the keyboard: a key reads down while held and, once for this
// reader, when it was pressed since the reader's last read (platform::KeyPressReader); `pressed`
// (optional) marks the keys pressed since then. False (all up) without a keyboard.
bool readKeyboardDevice(uint8_t keys[platform::kKeyStateCount], platform::KeyPressReader& reader,
                        uint8_t* pressed = nullptr);
// One key for one reader: held now, or pressed since the reader last took it (then `pressed` is set).
// False without a keyboard.
bool readKeyboardKey(int scanCode, platform::KeyPressReader& reader, bool* pressed = nullptr);
// The next key press this queue reader has not taken, in the order of the presses, with the modifier
// keys held at it (platform::takeNextKeyPress). False (all up) without a keyboard or when none waits.
bool takeKeyboardPress(uint8_t keys[platform::kKeyStateCount], platform::KeyPressQueueReader& reader);
// The 256 key states as they are now; takes no press. False (all up) without a keyboard.
bool readKeyboardHeld(uint8_t keys[platform::kKeyStateCount]);
// The mouse with the movement since the last read. False (cleared) without a mouse.
bool readMouseDeviceState(platform::MouseDeviceState* state);
// The joystick's axes and buttons. False (at rest) without a joystick or when it was unplugged.
bool readJoystickDeviceState(platform::JoystickDeviceState* state);

// The front end's mouse reader: movement, the buttons held and at most one click per button. Clicks
// completed since the last read are handed out one per read: a press and release between two reads
// gives down and released together; two of them give one now and one at the next read. Each press is
// marked `pressed` at the read that first shows it (a press still held behind a click handed out shows
// at the next read). Cleared on a dedicated host without the race view and without a mouse.
void readMouseState(MouseState* state);
// Whether the last readMouseState saw the button held (a click whose release it handed out is not).
bool mouseButtonHeld(int button);
