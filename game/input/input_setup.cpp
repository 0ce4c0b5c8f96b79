// Creating the input devices at start-up and when the player picks another joystick.
#include "game/input/force_feedback.h"
#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/settings/key_bindings.h"
#include "game/input/keyboard_layouts.h"

bool initKeyboardDevice() {
  if (!openKeyboardDevice()) return false;
  initMouseDevice();  // a missing mouse leaves the mouse out; the game goes on
  createJoystickDevice(-1);
  buildKeyNameTables();
  gKeyboardLayout = detectKeyboardLayout(platform::keyCharacter);
  if (gGameSettings.steering_control_type < 2) gForceFeedbackEnabled = 0;
  return true;
}

void createJoystickDevice(int n) {
  int index;
  if (n == -1) {
    listJoystickDevices();
    if (gJoystickList.count == 0) return;
    index = gJoystickList.count - 1;
  } else if (n < 2) {
    return;
  } else {
    index = n - 2;
    if (index >= gJoystickList.count) {
      gGameSettings.steering_control_type = 0;
      return;
    }
  }
  if (!openJoystickDevice(index)) return;
  startResistEffect();
}

void reopenJoystick() {
  releaseJoystickDevice();
  createJoystickDevice(gGameSettings.steering_control_type);
}
