// The set-up menu's controls page: one row per action showing the input bound to it, the device
// choices of the steering and lean rows, and the capture of a new binding, which runs over frames (a
// short wait so the select key itself is not taken, then one device poll a frame).
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/setup_menu.h"
#include "game/input/binding_capture.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"

SetupControlsHandler gSetupControlsHandler;

const int kBindingRowActions[kBindingRowCount] = {
    0,  1,  3,  2,  5,  6,  14, 26, 12, 24, 25, 13,                          // steering to talk
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36,                                  // fast chat 1 to 10
    37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,                          // cameras
};

namespace {

const char* const kBindingRowTitles[kBindingRowCount] = {
    "ControlsTurnLeft",     "ControlsTurnRight",     "ControlsLeanForward", "ControlsLeanBackward",
    "ControlsAccelerate",   "ControlsBrake",         "ControlsChangeView",  "ControlsRestart",
    "ControlsTurn",         "ControlsStunts1",       "ControlsStunts2",     "ControlsTalk",
    "ControlsChat1",        "ControlsChat2",         "ControlsChat3",       "ControlsChat4",
    "ControlsChat5",        "ControlsChat6",         "ControlsChat7",       "ControlsChat8",
    "ControlsChat9",        "ControlsChat10",        "ControlsCamZoomOut",  "ControlsCamZoomIn",
    "ControlsCamLift",      "ControlsCamLower",      "ControlsCamRight",    "ControlsCamLeft",
    "ControlsCamReset",     "ControlsCamRespDec",    "ControlsCamRespInc",  "ControlsCamBetaLink",
    "ControlsMatrixStep",   "ControlsCamMatrixSwitch",
};

constexpr uint32_t kCaptureWaitMs = 200;
constexpr size_t kLeanChoiceLength = 27;

// The capture's wait before the first poll: until a time, or until the left button is up.
uint32_t gCaptureWaitStart = 0;
bool gCaptureWaitsForRelease = false;
bool gCaptureWaiting = false;

ConfigTerminal* bindingsTerminal() { return setupTerminal(kSetupControlsTab, kBindingsTerminal); }

// The shown name of an action's binding: its input's name, or "not defined".
void bindingName(int action, char* out, size_t size) {
  const KeyBinding& b = gGameSettings.keyBindings.slots[action];
  const char* name = b.bound ? inputName(b.device, b.code) : nullptr;
  std::snprintf(out, size, "%s", name != nullptr ? name : getMenuString("ControlsNotDefined"));
}

void setLeanJoystickChoice(ConfigOption* row, const char* name) {
  std::string text = std::string(name) + ", " + getMenuString("InputLeanJoy");
  if (text.size() > kLeanChoiceLength) text.resize(kLeanChoiceLength);
  setChoiceText(row, 2, text.c_str());
}

bool showsPedalOrThrottle(const ConfigOption* row) {
  char pedals[kMenuStringOutputSize];
  std::snprintf(pedals, sizeof pedals, "%s", getMenuString("InputPedals"));
  const char* shown = choiceText(row, 0);
  return std::strcmp(shown, pedals) == 0 || std::strcmp(shown, getMenuString("InputThrottle")) == 0;
}

bool onAxis(int action, int32_t code) {
  const KeyBinding& b = gGameSettings.keyBindings.slots[action];
  return b.bound && b.device == kDeviceJoystick && b.code == code;
}

// The captured input's name goes to the capture row; every other row bound to that input loses its
// binding, and the capture row says which action it was taken from.
void finishCapture(ConfigTerminal* terminal, int16_t captureRow, const char* name) {
  const int action = kBindingRowActions[captureRow];
  const KeyBinding taken = gGameSettings.keyBindings.slots[action];
  // The capture's start cleared the pedal flags; each comes back while its action is still on the
  // pedals axis (a new pedal binding has set its own), the throttle flag goes when neither is on it.
  if (!onAxis(kActionAccelerate, kJoystickThrottleInput) && !onAxis(kActionBrake, kJoystickThrottleInput)) {
    clearThrottleBinding();
  }
  setBrakePedalBinding(onAxis(kActionBrake, kJoystickPedalsInput));
  setAcceleratePedalBinding(onAxis(kActionAccelerate, kJoystickPedalsInput));
  gGameSettings.keyBindings.slots[action].bound = 1;
  ConfigOption* row = terminal->GetOption(captureRow);
  if (row != nullptr) {
    if (captureRow == 2 || captureRow == 3) setLeanJoystickChoice(row, name);
    row->Select(0);
    row->SetSelectedText(name);
  }
  char notDefined[kMenuStringOutputSize];
  std::snprintf(notDefined, sizeof notDefined, "%s", getMenuString("ControlsNotDefined"));
  std::string takenFrom;
  for (int16_t n = 0; n < kBindingRowCount; ++n) {
    if (n == captureRow || kBindingRowActions[n] == action) continue;
    ConfigOption* other = terminal->GetOption(n);
    const int otherAction = kBindingRowActions[n];
    const KeyBinding& b = gGameSettings.keyBindings.slots[otherAction];
    if (other == nullptr || !b.bound || b.device != taken.device || b.code != taken.code) continue;
    if ((otherAction == kActionAccelerate || otherAction == kActionBrake) && showsPedalOrThrottle(other)) continue;
    setChoiceText(other, 0, notDefined);
    gGameSettings.keyBindings.slots[otherAction] = KeyBinding{kDeviceKeyboard, 0, 0};
    if (takenFrom.empty()) takenFrom = other->Title();
  }
  // The player sees on the row just bound which action lost its input ("a, taken from Throttle"); that
  // action's own row, perhaps scrolled out of sight, reads "(none)".
  if (row != nullptr && !takenFrom.empty()) {
    const std::string shown = std::string(name) + ", " + getMenuString("ControlsTakenFrom") + " " + takenFrom;
    row->SetSelectedText(shown.c_str());
  }
  playMenuSound(6);
  terminal->waitingForKey = 0;
  terminal->needsRedraw = 1;
}

void startCapture(ConfigTerminal* terminal, int16_t row, bool announce) {
  clearPedalBindings();
  startBindingCapture();
  gSetupControlsHandler.captureRow = row;
  if (announce) {
    playMenuSound(6);
    if (ConfigOption* option = terminal->GetOption(row)) option->SetSelectedText(getMenuString("ControlsPress"));
  }
  terminal->waitingForKey = 1;
  terminal->needsRedraw = 1;
  gCaptureWaiting = true;
  gCaptureWaitsForRelease = gMenuMouseState.down[0] != 0;
  gCaptureWaitStart = menuMilliseconds();
}

}  // namespace

bool bindingRowRebindable(int16_t row) {
  const int32_t steering = gGameSettings.steering_control_type;
  if (row >= 4 && row < kBindingRowCount) return true;
  if (row == 2 || row == 3) return steering == kSteerKeyboard || steering >= kSteerFirstJoystick;
  if (row == 0 || row == 1) return steering == kSteerKeyboard;
  return false;
}

void SetupControlsHandler::updateDeviceRows() {
  ConfigTerminal* terminal = bindingsTerminal();
  if (terminal == nullptr) return;
  const int32_t steering = gGameSettings.steering_control_type;
  for (int16_t n = 0; n < 4; ++n) {
    ConfigOption* row = terminal->GetOption(n);
    if (row == nullptr) continue;
    int16_t choice = 0;
    if (steering == kSteerMouse) {
      choice = 1;
    } else if (steering >= kSteerFirstJoystick) {
      choice = 2;
      if (n == 2 && isAcceleratePedalBound()) choice = 0;
      if (n == 3 && isBrakePedalBound()) choice = 0;
    }
    row->Select(choice);
  }
  terminal->needsRedraw = 1;
}

void SetupControlsHandler::cancelCapture() {
  ConfigTerminal* terminal = bindingsTerminal();
  const int16_t row = captureRow;
  captureRow = -1;
  gCaptureWaiting = false;
  if (terminal == nullptr || row < 0) return;
  char name[kMenuStringOutputSize];
  bindingName(kBindingRowActions[row], name, sizeof name);
  if (ConfigOption* option = terminal->GetOption(row)) {
    if (row == 2 || row == 3) setLeanJoystickChoice(option, name);
    setChoiceText(option, 0, name);
  }
  // The flags the capture's start cleared follow the bindings again.
  setBrakePedalBinding(onAxis(kActionBrake, kJoystickPedalsInput));
  setAcceleratePedalBinding(onAxis(kActionAccelerate, kJoystickPedalsInput));
  terminal->waitingForKey = 0;
  terminal->needsRedraw = 1;
  updateDeviceRows();
}

void SetupControlsHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, H = gScreen.height;
  int32_t h = (H - 264) / 8 * 8;
  if (h > 0 && (h / 8) % 2 == 0) h -= 8;
  if (h < 8) h = 8;
  if (auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 225), 140, 450,
                                                         static_cast<int16_t>(h + 6), 1, 0, 0)) {
    terminal->active = 1;
    char name[kMenuStringOutputSize];
    for (int16_t n = 0; n < kBindingRowCount; ++n) {
      ConfigOption* row = appendOptionRow(terminal, n, kBindingRowTitles[n]);
      if (row == nullptr) continue;
      row->kind = 1;
      bindingName(kBindingRowActions[n], name, sizeof name);
      appendChoice(row, name);
      if (n <= 1) {
        appendChoice(row, getMenuString("InputSteeringMouse"));
        appendChoice(row, getMenuString("InputSteeringJoy"));
      } else if (n <= 3) {
        appendChoice(row, getMenuString("InputLeanMouse"));
        appendChoice(row, "");
        setLeanJoystickChoice(row, name);
      }
      row->Select(0);
    }
    menu->addControl(kSetupControlsTab, kBindingsTerminal, terminal, this);
  }
  addPageBackButton(menu, kSetupControlsTab, kControlsBack, this);
  captureRow = -1;
  updateDeviceRows();
}

void SetupControlsHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  ConfigTerminal* terminal = pageControl<ConfigTerminal>(page, kBindingsTerminal);
  if (terminal == nullptr) return;
  if (captureRow < 0) {
    if (controlKey == kControlsBack && pressed && key == kKeyCodeEnter) {
      page->owner->onBack();
      return;
    }
    if (controlKey != kBindingsTerminal) return;
    const int16_t row = terminal->selectedRow;
    if (terminal->waitingForKey) {
      // A click on a binding row: the terminal has asked for the key already.
      if (bindingRowRebindable(row)) {
        startCapture(terminal, row, false);
        clearPedalBindings();
      } else {
        terminal->waitingForKey = 0;
        if (ConfigOption* option = terminal->GetOption(row)) {
          char name[kMenuStringOutputSize];
          bindingName(kBindingRowActions[row], name, sizeof name);
          setChoiceText(option, 0, name);
        }
      }
    } else if (bindingRowRebindable(row) && pressed) {
      uint8_t typing = 0, change = 0;
      if (terminal->HandleKey(key, 0, typing, menuMilliseconds(), change)) startCapture(terminal, row, true);
    }
  } else {
    // The mouse binds only with the pointer on the row that asks for the input: the left button works
    // the menus, and a click anywhere else (another row, the arrows, back) ends the capture unbound.
    const int16_t rowUnderPointer = terminal->RowAt(gMenuPointer.x, gMenuPointer.y);
    const bool pointerOnRow = rowUnderPointer == captureRow;
    if (!pointerOnRow && gMenuMouseState.pressed[0]) {
      cancelCapture();
      // The click goes on as one on the row under the pointer (a binding row then asks for its input).
      terminal->selectedRow = rowUnderPointer;
      return;
    }
    terminal->selectedRow = captureRow;
    if (gCaptureWaiting) {
      const bool over = gCaptureWaitsForRelease ? gMenuMouseState.down[0] == 0
                                                : menuMilliseconds() - gCaptureWaitStart >= kCaptureWaitMs;
      if (!over) return;
      gCaptureWaiting = false;
    }
    // The menus' mouse reader gives the click (the capture reading the mouse itself would take the
    // clicks from it, and the page would see none).
    int clicked = kCaptureNoMouse;
    for (int button = 0; pointerOnRow && button < platform::kMouseButtons && clicked < 0; ++button) {
      if (gMenuMouseState.pressed[button]) clicked = button;
    }
    char name[kInputNameSize] = {};
    if (!captureControlBinding(kBindingRowActions[captureRow], name, clicked)) return;
    const int16_t row = captureRow;
    captureRow = -1;
    finishCapture(terminal, row, name);
    // The click that bound a mouse button does not ask for a key again.
    terminal->bindingWait = -1;
  }
  updateDeviceRows();
}
