#include "game/input/input_devices.h"

#include <algorithm>
#include <cstring>

#include "game/input/force_feedback.h"
#include "game/input/input_hooks.h"
#include "game/input/keyboard_layouts.h"
#include "game/settings/key_bindings.h"

bool gDirectInput = false;
bool gKeyboardDevice = false;
bool gMouseDevice = false;
bool gJoystickDevice = false;
JoystickList gJoystickList;
uint8_t gJoystickHasForceFeedback = 0;
uint8_t gForceFeedbackEnabled = 1;
uint8_t gJoystickIsWheel = 0;
int32_t gKeyboardLayout = kLayoutOther;

namespace {

// The buttons readMouseState saw held at its last read, and the clicks it has yet to hand out.
uint8_t gMouseButtonsHeld[platform::kMouseButtons] = {};
uint8_t gMouseClicksOwed[platform::kMouseButtons] = {};
// The press of the hold seen at the last read has been handed out as pressed.
uint8_t gMouseHoldShown[platform::kMouseButtons] = {};

// Acquired devices, by InputDevice.
bool gAcquired[3] = {};

bool deviceCreated(int32_t device) {
  switch (device) {
    case kDeviceKeyboard: return gKeyboardDevice;
    case kDeviceJoystick: return gJoystickDevice;
    case kDeviceMouse: return gMouseDevice;
    default: return false;
  }
}

}  // namespace

bool openKeyboardDevice() {
  if (!platform::initInput()) return false;
  gDirectInput = true;
  gKeyboardDevice = true;
  gAcquired[kDeviceKeyboard] = true;
  return true;
}

bool initMouseDevice() {
  gMouseDevice = platform::isMousePresent();
  gAcquired[kDeviceMouse] = gMouseDevice;
  std::memset(gMouseButtonsHeld, 0, sizeof gMouseButtonsHeld);
  std::memset(gMouseClicksOwed, 0, sizeof gMouseClicksOwed);
  std::memset(gMouseHoldShown, 0, sizeof gMouseHoldShown);
  return gMouseDevice;
}

void listJoystickDevices() {
  gJoystickList = JoystickList{};
  for (const platform::JoystickInfo& info : platform::listJoysticks()) {
    if (gJoystickList.count >= platform::kMaxJoysticks) break;
    gJoystickList.entries[gJoystickList.count++] = info;
  }
}

bool openJoystickDevice(int index) {
  releaseJoystickDevice();
  if (index < 0 || index >= gJoystickList.count) return false;
  if (!platform::openJoystick(gJoystickList.entries[index])) return false;
  gJoystickDevice = true;
  gAcquired[kDeviceJoystick] = true;
  gJoystickIsWheel = platform::openJoystickInfo().wheel ? 1 : 0;
  gJoystickHasForceFeedback = attachForceFeedbackDevice() ? 1 : 0;
  return true;
}

void releaseJoystickDevice() {
  // The effects and their device go before the joystick they belong to.
  releaseForceFeedbackEffects();
  detachForceFeedbackDevice();
  gJoystickHasForceFeedback = 0;
  gJoystickIsWheel = 0;
  gJoystickDevice = false;
  platform::closeJoystick();
}

bool isWheelDevice() { return gJoystickDevice && platform::openJoystickInfo().wheel; }

void releaseInputDevices() {
  releaseJoystickDevice();
  gMouseDevice = false;
  gKeyboardDevice = false;
  for (bool& acquired : gAcquired) acquired = false;
  gDirectInput = false;
  platform::shutdownInput();
}

void releaseKeyboardDevice() {
  gAcquired[kDeviceKeyboard] = false;
  gKeyboardDevice = false;
  platform::clearKeyboardState();
  gDirectInput = false;
  if (!gMouseDevice && !gJoystickDevice) platform::shutdownInput();
}

bool reacquireDevice(bool acquire, int32_t device) {
  if (!deviceCreated(device)) return false;
  gAcquired[device] = acquire;
  return true;
}

bool isDeviceAcquired(int32_t device) { return deviceCreated(device) && gAcquired[device]; }

bool readKeyboardDevice(uint8_t keys[platform::kKeyStateCount], platform::KeyPressReader& reader, uint8_t* pressed) {
  if (!gKeyboardDevice) {
    std::memset(keys, 0, platform::kKeyStateCount);
    if (pressed) std::memset(pressed, 0, platform::kKeyStateCount);
    return false;
  }
  return platform::readKeyboardState(keys, reader, pressed);
}

bool readKeyboardKey(int scanCode, platform::KeyPressReader& reader, bool* pressed) {
  if (pressed) *pressed = false;
  if (!gKeyboardDevice) return false;
  return platform::readKey(scanCode, reader, pressed);
}

bool takeKeyboardPress(uint8_t keys[platform::kKeyStateCount], platform::KeyPressQueueReader& reader) {
  if (!gKeyboardDevice) {
    std::memset(keys, 0, platform::kKeyStateCount);
    return false;
  }
  return platform::takeNextKeyPress(reader, keys);
}

bool readKeyboardHeld(uint8_t keys[platform::kKeyStateCount]) {
  if (!gKeyboardDevice) {
    std::memset(keys, 0, platform::kKeyStateCount);
    return false;
  }
  return platform::readKeyboardState(keys);
}

bool readMouseDeviceState(platform::MouseDeviceState* state) {
  if (!gMouseDevice) {
    *state = platform::MouseDeviceState{};
    return false;
  }
  return platform::readMouseDevice(state);
}

bool readJoystickDeviceState(platform::JoystickDeviceState* state) {
  if (!gJoystickDevice) {
    *state = platform::JoystickDeviceState{};
    return false;
  }
  return platform::readJoystickDevice(state);
}

bool mouseButtonHeld(int button) {
  return button >= 0 && button < platform::kMouseButtons && gMouseButtonsHeld[button] != 0;
}

void readMouseState(MouseState* state) {
  *state = MouseState{};
  if (inputNoRaceView()) return;
  platform::MouseDeviceState mouse;
  if (!readMouseDeviceState(&mouse)) return;
  state->dx = mouse.dx;
  state->dy = mouse.dy;
  state->dz = mouse.dz;
  state->seenTicks = mouse.seenTicks;
  for (int i = 0; i < platform::kMouseButtons; ++i) {
    const int held = (mouse.buttons[i] & platform::kKeyDown) ? 1 : 0;
    const int heldBefore = gMouseButtonsHeld[i], owedBefore = gMouseClicksOwed[i];
    // Every press since the last read ended in a release but the one still held; so did a hold seen
    // at the last read.
    const int releases = std::max(0, heldBefore + mouse.presses[i] - held);
    gMouseClicksOwed[i] = static_cast<uint8_t>(std::min(255, owedBefore + releases));
    gMouseButtonsHeld[i] = static_cast<uint8_t>(held);
    // A hold that began since the last read has not shown its press yet.
    const bool holdShownBefore = gMouseHoldShown[i] != 0;
    if (!held || mouse.presses[i] > 0) gMouseHoldShown[i] = 0;
    state->down[i] = static_cast<uint8_t>(held);
    if (gMouseClicksOwed[i] == 0) {
      if (held && !gMouseHoldShown[i]) {
        state->pressed[i] = 1;
        gMouseHoldShown[i] = 1;
      }
      continue;
    }
    --gMouseClicksOwed[i];
    state->released[i] = 1;
    // The click handed out is the end of the hold seen at the last read, or one whose press no read
    // has shown yet: that one shows its press too.
    if (owedBefore > 0 || heldBefore == 0 || !holdShownBefore) {
      state->down[i] = 1;
      state->pressed[i] = 1;
    } else if (held && !gMouseHoldShown[i]) {
      // The end of the hold shown before, and a new one already down: its press shows now.
      state->pressed[i] = 1;
      gMouseHoldShown[i] = 1;
    }
  }
}

uint32_t mouseHeldTicks(const MouseState& mouse, uint32_t now) {
  if (mouse.seenTicks == 0 || static_cast<int32_t>(now - mouse.seenTicks) < 0) return now;
  return mouse.seenTicks;
}
