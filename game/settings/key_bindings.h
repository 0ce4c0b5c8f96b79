// Actions, their key bindings and the names of the inputs they can be bound to.
//
// Every control of the game is an action with a fixed slot (0..49) and a name; each slot is bound
// to one input: a keyboard key (by scan code), a mouse button or a joystick button or axis. The
// bindings live in GameSettings::keyBindings and are saved in the configuration file as lines of
// "<action name> <input name>", where the input name is the text the current language gives it.
//
// Here: the slot table with its default keys, the three input-name tables, the default bindings,
// turning a configuration value into a binding (applyBindingValue) and a binding into the name
// that is written (bindingInputName), and the pedal and throttle flags. Capturing a new binding
// from the devices belongs to the input side, which binds a slot through bindSlot.
//
// Names: gKeyNames by keyboard scan code (0..220), gJoystickInputNames (0..30 buttons, 31 the pedals
// axis, 32 the throttle axis), gMouseButtonNames (0..3). Each holds at most 31 characters; a scan
// code without a name has the empty name. A binding to an input whose name is empty is written
// under a fixed name of ours ("unnamed_input_of_device_<d>_number_<n>"), which begins with a letter
// and is longer than any input name can be, and is read back to the same input; an empty value never
// matches anything.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kKeyBindingSlotCount = 50;
constexpr int kNamedActionCount = 49;  // slot 49, the screenshot key, has no name
constexpr int kInputNameSize = 32;     // 31 characters and the terminator
constexpr int kKeyNameCount = 221;     // scan codes 0..220
constexpr int kJoystickInputCount = 33;
constexpr int kJoystickPedalsInput = 31;
constexpr int kJoystickThrottleInput = 32;
constexpr int kMouseButtonCount = 4;

enum InputDevice : int32_t { kDeviceKeyboard = 0, kDeviceJoystick = 1, kDeviceMouse = 2 };

enum ActionSlot : int {
  kActionTurnLeft = 0,
  kActionTurnRight = 1,
  kActionLeanBackward = 2,
  kActionLeanForward = 3,
  kActionRoll = 4,
  kActionAccelerate = 5,
  kActionBrake = 6,
  kActionSuperboost = 7,
  kActionFire = 8,
  kActionRotate = 12,
  kActionTalk = 13,
  kActionChangeView = 14,
  kActionTrick = 24,
  kActionTrick2 = 25,
  kActionRestart = 26,
  kActionFastChat1 = 27,  // ... kActionFastChat1 + 9 is fast_chat_10
  kActionScreenshot = 49,
};

struct KeyBinding {
  int32_t device = kDeviceKeyboard;
  int32_t code = 0;  // keyboard scan code, joystick input number or mouse button number
  uint8_t bound = 0;
};

struct KeyBindings {
  KeyBinding slots[kKeyBindingSlotCount];
  char actionNames[kKeyBindingSlotCount][kInputNameSize];
};

// The fixed table of slots: action name ("" for slot 49), default scan code, and whether the
// configuration file stores the slot.
struct ActionSlotInfo {
  const char* name;
  int32_t defaultScanCode;
  bool written;
};
extern const ActionSlotInfo kActionSlots[kKeyBindingSlotCount];

extern char gKeyNames[kKeyNameCount][kInputNameSize];
extern char gJoystickInputNames[kJoystickInputCount][kInputNameSize];
extern char gMouseButtonNames[kMouseButtonCount][kInputNameSize];

extern uint8_t gThrottleAxisBound;     // accelerate or brake is on the joystick throttle axis (input 32)
extern uint8_t gAcceleratePedalBound;  // accelerate is on the joystick pedals axis (input 31)
extern uint8_t gBrakePedalBound;       // brake is on the joystick pedals axis (input 31)

// Fills the 49 action names in slot order (slot 49 stays empty).
void InitActionNames(KeyBindings& bindings);
// Every slot bound to its default key.
void setDefaultKeyBindings(KeyBindings& bindings);

// Fills the three name tables from the localized text table (which must be loaded first). The
// keyboard creation calls it, and a dedicated host without the race view calls it alone. The
// keyboard layout tables of the character translation belong to the input side, which fills them
// at the same moment (from here or beside this call).
void buildKeyNameTables();

// Binds one slot to one input and marks it bound. False (nothing changed) for a slot, device or
// code out of range.
bool bindSlot(KeyBindings& bindings, int slot, int32_t device, int32_t code);

// The binding step of a configuration line: binds the slot to the input named `value`. Keyboard
// names are tried in scan-code order, then the mouse names, then the joystick names; every match
// binds, so the last match wins. Accelerate and brake bound to the throttle or pedals axis set the
// matching flag. A value in no table (another language, or empty) leaves the slot as it was.
// True when the slot was bound.
bool applyBindingValue(KeyBindings& bindings, int slot, const char* value);

// The name written for a binding: its input's name, or the fixed name of ours when that name is
// empty. Returns `buffer` filled (it needs kBindingNameBufferSize bytes).
constexpr size_t kBindingNameBufferSize = 64;
const char* bindingInputName(const KeyBinding& binding, char* buffer);
// The name of an input in its device's table, or nullptr for a device or code out of range.
const char* inputName(int32_t device, int32_t code);

// Whether every slot is bound and no two slots share an input (accelerate and brake may share a joystick
// input). On failure `text` gets "All controls must\nbe defined\n" or "All controls must\nbe unique\n"
// (cut to `length` bytes with its terminator); on success it becomes empty. Nothing in the game calls it.
bool checkControlBindings(const KeyBindings& bindings, char* text, int length);

void clearThrottleBinding();
void clearPedalBindings();
void setAcceleratePedalBinding(bool bound);
void setBrakePedalBinding(bool bound);
bool isAcceleratePedalBound();
bool isBrakePedalBound();
