#include "game/input/racer_controls.h"

#include <algorithm>
#include <cstring>

#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/input/input_focus.h"
#include "game/input/input_hooks.h"
#include "game/settings/key_bindings.h"
#include "game/input/keyboard_chars.h"

uint8_t gCameraKeys[kCameraKeyCount] = {};
uint8_t gViewKeys[kViewKeyCount] = {};

namespace {

float gControlAccumulator = 0.0f;
// The axes the last update read. The race frame sets the block's axes back to neutral after every frame
// it draws; between two updates they hold these, so that a held key steers the whole time it is held
// however many frames are drawn between two updates.
int16_t gReadSteer = 127, gReadPitch = 127, gReadRoll = 127;
// The controls' hold on key presses: a key tapped between two control updates reads as down at the next.
platform::KeyPressReader gControlKeys;

constexpr int kSlotTurnLeft = 0, kSlotTurnRight = 1, kSlotLeanBackward = 2, kSlotLeanForward = 3;
constexpr int kSlotRoll = 4, kSlotAccelerate = 5, kSlotBrake = 6, kSlotSuperboost = 7, kSlotFire = 8;
constexpr int kSlotNextWeapon = 9, kSlotPrevWeapon = 10, kSlotChangeTarget = 11, kSlotRotate = 12;
constexpr int kSlotTalk = 13, kSlotChangeView = 14, kSlotFirstWeapon = 15, kSlotTrick = 24;
constexpr int kSlotTrick2 = 25, kSlotRestart = 26, kSlotFirstFastChat = 27, kSlotFirstCamera = 37;
constexpr int kSlotScreenshot = 49;
constexpr int kFirstViewKeyScanCode = 59;  // F1

const KeyBinding& binding(int slot) { return gGameSettings.keyBindings.slots[slot]; }

bool boundTo(int slot, int32_t device) {
  const KeyBinding& b = binding(slot);
  return b.bound && b.device == device;
}

// The state of one device for the held test of its bindings.
struct DeviceView {
  int32_t device;
  const uint8_t* keys = nullptr;  // keyboard: 256 key states
  const platform::MouseDeviceState* mouse = nullptr;
  const platform::JoystickDeviceState* joystick = nullptr;

  bool held(int slot) const {
    if (!boundTo(slot, device)) return false;
    int32_t code = binding(slot).code;
    switch (device) {
      case kDeviceKeyboard:
        return code >= 0 && code < platform::kKeyStateCount && (keys[code] & platform::kKeyDown);
      case kDeviceMouse:
        return code >= 0 && code < platform::kMouseButtons && (mouse->buttons[code] & platform::kKeyDown);
      case kDeviceJoystick:
        // Input 32 is the throttle axis and has no button.
        return code >= 0 && code < platform::kJoystickButtonCount && (joystick->buttons[code] & platform::kKeyDown);
      default:
        return false;
    }
  }
};

// The slots that only set a byte or a flag while held.
void applyFlagSlots(RacerControls& c, const DeviceView& view) {
  if (view.held(kSlotRoll)) c.roll = 255;
  if (view.held(kSlotAccelerate)) c.throttle = 1.0f;
  if (view.held(kSlotBrake)) c.brake = 1;
  if (view.held(kSlotFire)) c.fire = 1;
  if (view.held(kSlotRotate)) c.rotate = 1;
  if (view.held(kSlotChangeView)) c.changeView = 1;
  if (view.held(kSlotTrick)) c.trick = 1;
  if (view.held(kSlotTrick2)) c.trick2 = 1;
  if (view.held(kSlotRestart)) c.restart = 1;
  if (view.held(kSlotNextWeapon)) c.actions[kRacerActionNextWeapon] = 1;
  if (view.held(kSlotPrevWeapon)) c.actions[kRacerActionPrevWeapon] = 1;
  if (view.held(kSlotChangeTarget)) c.actions[kRacerActionChangeTarget] = 1;
  if (view.held(kSlotSuperboost)) c.actions[kRacerActionSuperboost] = 1;
  if (view.held(kSlotTalk)) c.actions[kRacerActionTalk] = 1;
  for (int i = 0; i < 9; ++i) {
    if (view.held(kSlotFirstWeapon + i)) c.actions[kRacerActionFirstWeapon + i] = 1;
  }
  for (int i = 0; i < kCameraKeyCount; ++i) {
    if (view.held(kSlotFirstCamera + i)) c.actions[kRacerActionFirstCamera + i] = 1;
  }
  for (int i = 0; i < 10; ++i) {
    if (view.held(kSlotFirstFastChat + i)) c.actions[kRacerActionFirstFastChat + i] = 1;
  }
}

void resetControls(RacerControls& c) {
  c.pitch = c.roll = c.steer = 127;
  c.trick = c.trick2 = c.restart = 0;
  c.changeView = c.rotate = 0;
  // Weapons, actions, cameras, fast chats, screenshot.
  std::memset(c.actions, 0, sizeof c.actions);
  if (!inputReplayPlaying()) c.fire = 0;
  if (!inputKeepsThrottleAndBrake()) {
    c.throttle = 0.0f;
    c.brake = 0;
  }
  if (inputReplayPlaying() || inputViewKeysActive()) std::memset(gViewKeys, 0, sizeof gViewKeys);
  std::memset(gCameraKeys, 0, sizeof gCameraKeys);
}

int16_t clampAxis(int value) { return static_cast<int16_t>(std::clamp(value, 0, 255)); }

}  // namespace

void resetRacerControlCadence() {
  gControlAccumulator = 0.0f;
  gReadSteer = gReadPitch = gReadRoll = 127;
  platform::restartKeyReader(gControlKeys);
}

void pollMouseControls(RacerControls& c) {
  platform::MouseDeviceState mouse;
  if (!readMouseDeviceState(&mouse)) return;
  DeviceView view{kDeviceMouse};
  view.mouse = &mouse;
  float s = gGameSettings.mouse_sensitivity;
  float steer = c.steer;
  float movedSteer = 127.0f - static_cast<float>(mouse.dx) * s;
  if (boundTo(kSlotTurnLeft, kDeviceMouse)) {
    if (view.held(kSlotTurnLeft)) steer = c.steerLeftValue;
  } else {
    steer = movedSteer;
  }
  if (boundTo(kSlotTurnRight, kDeviceMouse)) {
    if (view.held(kSlotTurnRight)) steer = c.steerRightValue;
  } else {
    steer = movedSteer;
  }
  float pitch = c.pitch;
  float dy = static_cast<float>(mouse.dy) * s;
  float movedPitch = gGameSettings.pilot_controls ? 127.0f - dy : 127.0f + dy;
  if (boundTo(kSlotLeanBackward, kDeviceMouse)) {
    if (view.held(kSlotLeanBackward)) pitch = c.leanBackValue;
  } else {
    pitch = movedPitch;
  }
  if (boundTo(kSlotLeanForward, kDeviceMouse)) {
    if (view.held(kSlotLeanForward)) pitch = c.leanForwardValue;
  } else {
    pitch = movedPitch;
  }
  c.steer = static_cast<int16_t>(std::clamp(steer, 0.0f, 255.0f));
  c.pitch = static_cast<int16_t>(std::clamp(pitch, 0.0f, 255.0f));
  applyFlagSlots(c, view);
}

void pollJoystickControls(RacerControls& c) {
  platform::JoystickDeviceState stick;
  if (!readJoystickDeviceState(&stick)) return;  // unplugged or unreadable: no input this update
  DeviceView view{kDeviceJoystick};
  view.joystick = &stick;
  int x = stick.x, y = stick.y, z = stick.z;

  if (boundTo(kSlotTurnLeft, kDeviceJoystick)) {
    if (view.held(kSlotTurnLeft)) c.steer = c.steerLeftValue;
  } else {
    c.steer = clampAxis(255 - x);
  }
  if (boundTo(kSlotTurnRight, kDeviceJoystick)) {
    if (view.held(kSlotTurnRight)) c.steer = c.steerRightValue;
  } else {
    c.steer = clampAxis(255 - x);
  }

  if (gGameSettings.pilot_controls) {
    if (boundTo(kSlotLeanBackward, kDeviceJoystick)) {
      if (view.held(kSlotLeanBackward)) c.pitch = c.leanBackValue;
    } else if (y > 127 && !gBrakePedalBound) {
      c.pitch = clampAxis(255 - y);
    }
    if (boundTo(kSlotLeanForward, kDeviceJoystick)) {
      if (view.held(kSlotLeanForward)) c.pitch = c.leanForwardValue;
    } else if (y < 127 && !gAcceleratePedalBound) {
      c.pitch = clampAxis(255 - y);
    }
  } else {
    if (boundTo(kSlotLeanBackward, kDeviceJoystick)) {
      if (view.held(kSlotLeanBackward)) c.pitch = c.leanBackValue;
    } else if (!gBrakePedalBound) {
      c.pitch = clampAxis(y);
    }
    if (boundTo(kSlotLeanForward, kDeviceJoystick)) {
      if (view.held(kSlotLeanForward)) c.pitch = c.leanForwardValue;
    } else if (!gAcceleratePedalBound) {
      c.pitch = clampAxis(y);
    }
  }

  applyFlagSlots(c, view);

  if (gThrottleAxisBound) c.throttle = static_cast<float>(255 - z) / 255.0f;
  float pedals = static_cast<float>(255 - y) / 255.0f;
  if (pedals > 0.5f && gAcceleratePedalBound) {
    c.throttle = (pedals - 0.5f) / 0.5f;
  } else if (pedals < 0.4f && gBrakePedalBound) {
    c.brake = 1;
  }
}

void pollKeyboardControls(RacerControls& c) {
  // The race's keys: held or pressed while the race had the focus (not the Enter that answered the
  // question over it, nor keys pressed on the chat line).
  uint8_t keys[platform::kKeyStateCount];
  if (!readKeysAs(InputReader::kRace, keys, gControlKeys)) return;
  translateRaceTyping(keys);
  // While the chat line takes typing, a typing key pauses every keyboard control.
  uint8_t held[platform::kKeyStateCount];
  readKeyboardHeld(held);
  if (!noTypingKeyDown(held)) return;
  DeviceView view{kDeviceKeyboard};
  view.keys = keys;
  int32_t steering = gGameSettings.steering_control_type;
  if (steering == 0) {
    if (view.held(kSlotTurnLeft)) c.steer = c.steerLeftValue;
    if (view.held(kSlotTurnRight)) c.steer = c.steerRightValue;
  }
  if (steering != 1) {
    if (view.held(kSlotLeanBackward)) c.pitch = c.leanBackValue;
    if (view.held(kSlotLeanForward)) c.pitch = c.leanForwardValue;
  }
  applyFlagSlots(c, view);
  if (view.held(kSlotScreenshot)) {
    inputTakeScreenshot();
    c.actions[kRacerActionScreenshot] = 1;
  }
  if (inputReplayPlaying() || inputViewKeysActive()) {
    for (int i = 0; i < kViewKeyCount; ++i) {
      if (keys[kFirstViewKeyScanCode + i] & platform::kKeyDown) gViewKeys[i] = 1;
    }
  }
}

void updateRacerControls() {
  RacerControls* controls = inputLocalControls();
  if (!controls) return;
  if (!inputChatLineOpen() && !inputMenuActive()) {
    // The frame's own time counts before the check, so that the devices are read every 1/30 s at 30,
    // 60, 120 or 240 frames a second alike (counted after it, a read came a frame late: every 1/15 s at
    // 30 frames a second but every 3/80 s at 240, and the ride depended on the frame rate).
    gControlAccumulator += inputRaceFrameDelta();
    if (gControlAccumulator < kControlUpdateInterval) {
      controls->steer = gReadSteer;
      controls->pitch = gReadPitch;
      controls->roll = gReadRoll;
      return;
    }
    gControlAccumulator = 0.0f;
  }
  RacerControls& c = *controls;
  resetControls(c);
  int32_t steering = gGameSettings.steering_control_type;
  // While a menu or a question is open over the race (a network race runs on behind them), the keys
  // and the mouse work the menu: the arrows that move its highlight, Enter that answers it and the
  // pointer's moves do not ride the sled as well. A joystick rides on.
  const bool frontEndTakesInput = inputMenuActive() || inputDialogOpen();
  if (steering == 1 && gMouseDevice && !frontEndTakesInput) pollMouseControls(c);
  if (steering >= 2 && gJoystickDevice) pollJoystickControls(c);
  if (gKeyboardDevice && !frontEndTakesInput) pollKeyboardControls(c);
  std::memcpy(gCameraKeys, &c.actions[kRacerActionFirstCamera], kCameraKeyCount);
  c.pitch = clampAxis(c.pitch);
  c.roll = clampAxis(c.roll);
  c.steer = clampAxis(c.steer);
  gReadSteer = c.steer;
  gReadPitch = c.pitch;
  gReadRoll = c.roll;
}
