/*
 * Binds a control slot to whichever key, mouse button, joystick button or joystick axis the player
 * uses, by polling the devices once per call. A capture starts with startBindingCapture for the
 * keys and readJoystickAxes for the axis references; captureControlBinding is then called until it
 * returns true. Axes count as used only when they move far enough from those references, which are
 * shared globals. The devices are tried in a fixed order, and a later hit binds after an earlier
 * one in the same call.
 */
#include "game/input/binding_capture.h"

#include <cstdlib>
#include <cstring>

#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/input/input_focus.h"
#include "platform/clock.h"

int32_t gCapturePedalsReference = 127;
int32_t gCaptureThrottleReference = 127;

namespace {

constexpr int kHighestCapturedKey = 220;
constexpr int kAxisMoved = 100;
constexpr double kMouseReleaseWait = 5.0;   // seconds at most
constexpr double kMouseReleasePoll = 0.005;

// name must have room for kInputNameSize bytes. strncpy adds no terminator when the text fills the
// space, so the last byte is set by hand.
void copyName(char* name, const char* text) {
  std::strncpy(name, text ? text : "", kInputNameSize - 1);
  name[kInputNameSize - 1] = '\0';
}

void bind(int slot, int32_t device, int32_t code, char* name) {
  bindSlot(gGameSettings.keyBindings, slot, device, code);
  copyName(name, inputName(device, code));
}

// Keeps reading the mouse until the button is up, the mouse cannot be read, or the wait is over.
void waitForMouseRelease(int button) {
  double start = platform::clockSeconds();
  platform::MouseDeviceState mouse;
  while (readMouseDeviceState(&mouse) && (mouse.buttons[button] & platform::kKeyDown)) {
    if (platform::clockSeconds() - start >= kMouseReleaseWait) break;
    platform::sleepSeconds(kMouseReleasePoll);
    platform::pumpInputEvents();  // this wait is outside the game's passes
  }
}

// The capture's hold on key presses: a key tapped between two polls is bound.
platform::KeyPressReader gCaptureKeys;

}  // namespace

void startBindingCapture() { platform::restartKeyReader(gCaptureKeys); }

// Returns true when the capture is over, with name holding the last input found. Without a
// keyboard device it returns at once, so the mouse and joystick are not polled either.
bool captureControlBinding(int slot, char* name, int mouseButton) {
  if (!gKeyboardDevice || slot < 0 || slot >= kKeyBindingSlotCount) return false;
  bool result = false;

  uint8_t keys[platform::kKeyStateCount];
  if (readKeysAs(InputReader::kMenu, keys, gCaptureKeys)) {
    // The lowest code wins when several keys are down.
    for (int code = 1; code <= kHighestCapturedKey; ++code) {
      if (!(keys[code] & platform::kKeyDown)) continue;
      if (code == platform::scan::kEscape) {
        // Escape keeps the present binding: its name is handed back and the capture still counts
        // as finished.
        const KeyBinding& current = gGameSettings.keyBindings.slots[slot];
        copyName(name, inputName(current.device, current.code));
      } else {
        bind(slot, kDeviceKeyboard, code, name);
      }
      result = true;
      break;
    }
  }

  platform::MouseDeviceState mouse;
  // A button number given by the caller is bound directly, without reading the mouse.
  if (mouseButton >= 0 && mouseButton < platform::kMouseButtons) {
    bind(slot, kDeviceMouse, mouseButton, name);
    result = true;
  } else if (mouseButton == kCaptureReadsMouse && readMouseDeviceState(&mouse)) {
    for (int button = 0; button < platform::kMouseButtons; ++button) {
      // A button held now, or pressed and let go since the last read (a quick click).
      if (!(mouse.buttons[button] & platform::kKeyDown) && mouse.presses[button] == 0) continue;
      bind(slot, kDeviceMouse, button, name);
      result = true;
      // A button still held would pass the test above again on the next call, so this blocks until
      // it is released or the wait runs out.
      waitForMouseRelease(button);
      break;
    }
  }

  platform::JoystickDeviceState stick;
  if (readJoystickDeviceState(&stick)) {
    for (int button = 0; button < platform::kJoystickButtonCount; ++button) {
      if (!(stick.buttons[button] & platform::kKeyDown)) continue;
      bind(slot, kDeviceJoystick, button, name);
      result = true;
      break;
    }
    if (slot == kActionAccelerate || slot == kActionBrake) {
      // With the reference at 127, a reading of 227 is a move of 100 and is ignored; 228 binds.
      if (std::abs(stick.z - gCaptureThrottleReference) > kAxisMoved) {
        bind(slot, kDeviceJoystick, kJoystickThrottleInput, name);
        gThrottleAxisBound = 1;
        // The new position becomes the reference, so an axis that stays there is not bound again
        // by the next call.
        gCaptureThrottleReference = stick.z;
        result = true;
      }
      if (std::abs(stick.y - gCapturePedalsReference) > kAxisMoved) {
        bind(slot, kDeviceJoystick, kJoystickPedalsInput, name);
        if (slot == kActionAccelerate) {
          setAcceleratePedalBinding(true);
        } else {
          setBrakePedalBinding(true);
        }
        gCapturePedalsReference = stick.y;
        result = true;
      }
    }
  }
  return result;
}

// Taking the references from the current positions lets an axis that rests off centre count as
// unmoved. If the joystick cannot be read, both fall back to 127, so values from an earlier read
// do not linger.
int readJoystickAxes() {
  platform::JoystickDeviceState stick;
  if (!readJoystickDeviceState(&stick)) {
    gCapturePedalsReference = 127;
    gCaptureThrottleReference = 127;
    return 127;
  }
  gCapturePedalsReference = stick.y;
  gCaptureThrottleReference = stick.z;
  return stick.y;
}
