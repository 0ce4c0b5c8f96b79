// The set-up menu itself and its options page: the option rows of the input devices, cameras and HUD
// with the choice each stored value shows and the value each choice stores, the fast-chat messages,
// and the arrangement of the rows by steering input.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/input/force_feedback.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"

// Keeps the options page and the stored settings in step through a pair of opposite conversions:
// optionChoiceFromSettings turns a value into the choice to show, and storeOptionChoice turns a
// choice back into a value. Building a page selects the choices from gGameSettings; later events
// write a changed choice straight back. The steering row goes its own way, because a new input
// device also changes which rows are visible and where the fast-chat controls stand. Helpers find
// their controls again through gSetupMenu by tab and control key, so they depend on that pointer
// being set.
SetupOptionsHandler gSetupOptionsHandler;

namespace {

constexpr int16_t kFastChatMaxLength = 25;

// A word's index is the choice number used by both conversions, so reordering the words changes
// what stored settings mean. The count bounds the choices appended and the clamping; it must match
// the words filled in.
struct OptionRowText {
  const char* title;
  const char* words[6];
  int count;
};

// Rows 1 to 18; the choice texts are the localized keys "SetupOptions" + word.
const OptionRowText kOptionRows[kOptionRowCount] = {
    {"SetupOptionsSteeringInput", {"Keyboard", "Mouse"}, 2},
    {"SetupOptionsJoystickSensitivity", {"VerySlow", "Slow", "Medium", "Fast", "VeryFast"}, 5},
    {"SetupOptionsJoystickDeadZone", {"None", "Small", "Medium", "Big", "VeryBig"}, 5},
    {"SetupOptionsJoystickLinearity", {"Linear", "Medium", "Exponential"}, 3},
    {"SetupOptionsForceFeedback", {"Off", "On"}, 2},
    {"SetupOptionsForceStrength", {"VeryWeak", "Weak", "Normal", "Strong", "VeryStrong"}, 5},
    {"SetupOptionsKeyboardSensitivity", {"VerySlow", "Slow", "Medium", "Fast", "VeryFast"}, 5},
    {"SetupOptionsKeyboardStabilization", {"VerySlow", "Slow", "Medium", "Fast", "VeryFast"}, 5},
    {"SetupOptionsMouseSensitivity", {"VerySlow", "Slow", "Medium", "Fast", "VeryFast"}, 5},
    {"SetupOptionsMouseSpeed", {"VerySlow", "Slow", "Medium", "Fast", "VeryFast"}, 5},
    {"SetupOptionsMouseStabilization", {"None", "Slow", "Medium", "Fast"}, 4},
    {"SetupOptionsDefaultView", {"CameraCockpit", "CameraVeryClose", "CameraClose", "CameraMedium", "CameraFar"}, 5},
    {"SetupOptionsNameTags", {"No", "Yes"}, 2},
    {"SetupOptionsDirectionArrow", {"DirectionArrowOff", "DirectionArrowLow", "DirectionArrowHigh"}, 3},
    {"SetupOptionsShowMap", {"Off", "On"}, 2},
    {"SetupOptionsShowMeters", {"Off", "ShowMetersMph", "ShowMetersKmh"}, 3},
    {"SetupOptionsShowScore", {"Off", "On"}, 2},
    {"SetupOptionsShowStatus", {"Off", "On"}, 2},
    {"SetupOptionsAutoSaveReplayOnline", {"Off", "On"}, 2},
};

// The number of choices of a row; the stored value clamps into it.
int16_t clampChoice(int16_t row, int32_t choice) {
  // For row 0 the count covers only keyboard and mouse, not the joysticks appended when the page
  // is built, so the steering value must not be clamped here.
  const int count = kOptionRows[row].count;
  if (choice < 0) return 0;
  if (choice >= count) return static_cast<int16_t>(count - 1);
  return static_cast<int16_t>(choice);
}

// Absorbs small float errors in values computed from a choice: 2.9999 gives 3, where a plain cast
// would give 2.
int32_t roundHalfUp(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// First index whose threshold the value reaches; the last index otherwise.
int16_t byThreshold(float v, const float* thresholds, int count) {
  // Thresholds must be in falling order. With 0.4, 0.3, 0.2, 0.1 a value of 0.25 stops at index 2,
  // and 0.05 reaches none and gives 4, so four thresholds serve five choices.
  for (int i = 0; i < count; ++i) {
    if (v >= thresholds[i]) return static_cast<int16_t>(i);
  }
  return static_cast<int16_t>(count);
}

ConfigTerminal* optionsTerminal() { return setupTerminal(kSetupOptionsTab, kOptionsTerminal); }
ConfigOption* optionRow(int16_t n) {
  ConfigTerminal* terminal = optionsTerminal();
  return terminal != nullptr ? terminal->FindOption(n) : nullptr;
}

// The gain is set before the effect starts, so a strength just stored is the one handed over.
void restartResistEffect() {
  setForceFeedbackGain(gGameSettings.force_feedback_strength);
  startResistEffect();
}

// The fast-chat number remembered from the previous event (1 to 10).
int16_t gShownFastChat = 1;

// Message numbers count from 1 and the array from 0. A number out of range leaves the field as it
// was.
void showFastChatMessage(EditControl* edit, int16_t n) {
  if (edit == nullptr || n < 1 || n > kTalkMessageCount) return;
  edit->ClearText();
  edit->SetText(gGameSettings.talkMessage[n - 1]);
}

}  // namespace

// Settings may hold values between the steps a row offers; these show as a nearby choice and are
// not changed by being shown.
int16_t optionChoiceFromSettings(int16_t row) {
  const GameSettings& s = gGameSettings;
  switch (row) {
    case kRowSteering: return static_cast<int16_t>(s.steering_control_type);
    case kRowJoystickSensitivity: {
      // The same literals as the first four values in storeOptionChoice, so a stored value meets
      // its own threshold exactly. Change both tables together.
      static const float t[] = {0.4f, 0.3f, 0.2f, 0.1f};
      return byThreshold(s.joystick_sensitivity, t, 4);
    }
    // Steps of 0.05, cut downwards: 0.12 gives 2.4 and shows as choice 2.
    case kRowJoystickDeadZone: return clampChoice(row, static_cast<int32_t>(20.0f * s.joystick_dead_zone));
    case kRowJoystickLinearity: return clampChoice(row, static_cast<int32_t>(2.0f * s.joystick_linearity));
    case kRowForceFeedback: return clampChoice(row, s.force_feedback);
    // Steps of 0.2 starting at 0.2: a strength of 0.6 gives 5 * 0.4 = 2.
    case kRowForceStrength: return clampChoice(row, roundHalfUp(5.0f * (s.force_feedback_strength - 0.2f)));
    case kRowKeyboardSensitivity: {
      static const float t[] = {0.7f, 0.4f, 0.25f, 0.15f};
      return byThreshold(s.keyboard_sensitivity, t, 4);
    }
    // The scale runs backwards: 0.6 is choice 0 and 0.2 is choice 4.
    case kRowKeyboardStabilization: return clampChoice(row, roundHalfUp(10.0f * (0.6f - s.keyboard_stabilization)));
    // Stored values are 2, 4, 6, 8 and 10, so 6 gives 6 / 2 - 1 = 2. A stored 0 gives -1, which
    // the clamp raises to 0.
    case kRowMouseSensitivity: return clampChoice(row, static_cast<int32_t>(s.mouse_sensitivity / 2.0f - 1.0f));
    case kRowMouseSpeed: return clampChoice(row, roundHalfUp(s.mouse_speed - 2.0f));
    case kRowMouseStabilization: {
      // The first choice needs 100 or more, so a value of 1.0 already shows as choice 1.
      static const float t[] = {100.0f, 0.7f, 0.5f};
      return byThreshold(s.mouse_stabilization, t, 3);
    }
    // Two settings share one row: the inside view is choice 0 whatever the outside camera holds,
    // and outside cameras 0 to 3 are choices 1 to 4.
    case kRowDefaultView: return s.default_view == 0 ? 0 : clampChoice(row, s.default_outside_camera + 1);
    // From here on the setting is the choice number itself.
    case 12: return clampChoice(row, s.nametags);
    case 13: return clampChoice(row, s.show_direction_arrow);
    case 14: return clampChoice(row, s.show_map);
    case 15: return clampChoice(row, s.show_meters);
    case 16: return clampChoice(row, s.show_score);
    case 17: return clampChoice(row, s.show_status);
    case 18: return clampChoice(row, s.save_replay_online);
    default: return 0;
  }
}

void storeOptionChoice(int16_t row, int16_t choice) {
  // Row 0 is refused because a new steering input also needs the joystick reopened and the rows
  // rearranged, which handleEvent does.
  if (row < 1 || row >= kOptionRowCount) return;
  GameSettings& s = gGameSettings;
  // The clamp makes c a valid index into the value tables below, each of which has as many entries
  // as its row has choices.
  const int16_t c = clampChoice(row, choice);
  switch (row) {
    case kRowJoystickSensitivity: {
      // The last value lies below the lowest threshold used for reading, 0.1, and so reads back as
      // choice 4.
      static const float v[] = {0.4f, 0.3f, 0.2f, 0.1f, 0.05f};
      s.joystick_sensitivity = v[c];
      return;
    }
    case kRowJoystickDeadZone: s.joystick_dead_zone = static_cast<float>(c) / 20.0f; return;
    case kRowJoystickLinearity: s.joystick_linearity = static_cast<float>(c) / 2.0f; return;
    case kRowForceFeedback:
      s.force_feedback = static_cast<uint8_t>(c);
      restartResistEffect();
      return;
    case kRowForceStrength: {
      // Choice 4 gives 4 / 5 + 0.2 = 1.0, the top of the range; the cap on the next line holds
      // back any rounding excess.
      const float strength = static_cast<float>(c) / 5.0f + 0.2f;
      s.force_feedback_strength = strength > 1.0f ? 1.0f : strength;
      restartResistEffect();
      return;
    }
    case kRowKeyboardSensitivity: {
      static const float v[] = {0.7f, 0.4f, 0.25f, 0.15f, 0.1f};
      s.keyboard_sensitivity = v[c];
      return;
    }
    case kRowKeyboardStabilization: s.keyboard_stabilization = 0.6f - 0.1f * static_cast<float>(c); return;
    case kRowMouseSensitivity: s.mouse_sensitivity = 2.0f * static_cast<float>(c + 1); return;
    case kRowMouseSpeed: s.mouse_speed = static_cast<float>(c + 2); return;
    case kRowMouseStabilization: {
      static const float v[] = {100.0f, 0.7f, 0.5f, 0.3f};
      s.mouse_stabilization = v[c];
      return;
    }
    case kRowDefaultView:
      // Choice 3 stores view 1 with outside camera 2. Choice 0 also sets the outside camera back
      // to 0, so the earlier camera is not remembered.
      s.default_view = c == 0 ? 0 : 1;
      s.default_outside_camera = c == 0 ? 0 : c - 1;
      return;
    case 12: s.nametags = static_cast<uint8_t>(c); return;
    case 13: s.show_direction_arrow = c; return;
    case 14: s.show_map = static_cast<uint8_t>(c); return;
    case 15: s.show_meters = c; return;
    case 16: s.show_score = static_cast<uint8_t>(c); return;
    case 17: s.show_status = static_cast<uint8_t>(c); return;
    case 18: s.save_replay_online = static_cast<uint8_t>(c); return;
    default: return;
  }
}

MenuPage* setupPage(int16_t tab) { return gSetupMenu != nullptr ? gSetupMenu->findPage(tab) : nullptr; }

ConfigTerminal* setupTerminal(int16_t tab, uint16_t key) { return pageControl<ConfigTerminal>(setupPage(tab), key); }

void arrangeOptionRows() {
  ConfigTerminal* terminal = optionsTerminal();
  if (terminal == nullptr) return;
  const int32_t steering = gGameSettings.steering_control_type;
  const bool keyboard = steering == kSteerKeyboard, mouse = steering == kSteerMouse, joystick = steering >= kSteerFirstJoystick;
  // Only rows 1 to 10 depend on the device; the steering row and rows 11 to 18 keep their
  // visibility.
  for (int16_t n = kRowJoystickSensitivity; n <= kRowMouseStabilization; ++n) {
    ConfigOption* row = terminal->FindOption(n);
    if (row == nullptr) continue;
    // Joystick rows are 1 to 5, keyboard rows 6 and 7, mouse rows 8 to 10.
    const bool shown = (n <= kRowForceStrength && joystick) ||
                       ((n == kRowKeyboardSensitivity || n == kRowKeyboardStabilization) && keyboard) ||
                       (n >= kRowMouseSensitivity && mouse);
    row->visible = shown ? 1 : 0;
  }
  terminal->needsRedraw = 1;
  // One more than the number of visible rows: nine rows are independent of the device, and the
  // keyboard adds 2, the mouse 3 and a joystick 5, giving 12, 13 and 15. Adding or removing an
  // option row means adjusting these.
  const int16_t line = keyboard ? 12 : mouse ? 13 : 15;
  gSetupOptionsHandler.fastChatLine = line;
  const int32_t W = gScreen.width;
  MenuPage* page = setupPage(kSetupOptionsTab);
  if (AbstractControl* edit = page != nullptr ? page->findControl(kFastChatEdit) : nullptr) {
    edit->Move(static_cast<int16_t>(W / 2 + 32), static_cast<int16_t>(16 * line + 127));
  }
  if (AbstractControl* chat = page != nullptr ? page->findControl(kFastChatTerminal) : nullptr) {
    chat->Move(static_cast<int16_t>(W / 2 - 200), static_cast<int16_t>(16 * line + 126));
  }
}

void refreshDefaultViewRow() { selectClamped(optionRow(kRowDefaultView), optionChoiceFromSettings(kRowDefaultView)); }

// ---- SetupMenu ----------------------------------------------------------------------------------------

SetupMenu::SetupMenu() : Menu(5, 232) {}

void SetupMenu::build() {
  // The tabs are added first because the pages' controls are attached by tab key.
  addTab(kSetupOptionsTab, 206, 207, nullptr, 4);
  addTab(kSetupControlsTab, 202, 203, nullptr, 2);
  addTab(kSetupSystemTab, 208, 209, nullptr, 5);
  addTab(kSetupGraphicsTab, 210, 211, nullptr, 4);
  addTab(kSetupSoundTab, 214, 215, nullptr, 3);
  selectTab(kSetupOptionsTab);
  gSetupOptionsHandler.buildPage(this);
  gSetupSystemHandler.buildPage(this);
  gSetupControlsHandler.buildPage(this);
  gSetupGraphicsHandler.buildPage(this);
  gSetupSoundHandler.buildPage(this);
}

void SetupMenu::onBack() {
  // cancelCapture sets captureRow to -1, so a second back leaves the menu.
  if (gSetupControlsHandler.captureRow >= 0) {
    gSetupControlsHandler.cancelCapture();
    return;
  }
  leaveMenu();
}

// ---- Options page -------------------------------------------------------------------------------------

void SetupOptionsHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width;
  // A control that cannot be allocated is left out, and the event code checks for its absence.
  if (auto* edit = new (std::nothrow) EditControl(static_cast<int16_t>(W / 2 + 32), 425, 216, 16, 0)) {
    edit->editFocus = 0;
    edit->SetText(gGameSettings.talkMessage[0]);
    menu->addControl(kSetupOptionsTab, kFastChatEdit, edit, this);
  }
  if (auto* chat = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 424, 440, 16, 0, 0, 0)) {
    chat->active = 1;
    if (ConfigOption* row = appendOptionRow(chat, 0, "SetupOptionsFastChatMessage")) {
      char number[12];  // any int
      for (int n = 1; n <= kTalkMessageCount; ++n) {
        std::snprintf(number, sizeof number, "%d", n);
        appendChoice(row, number);
      }
      row->Select(0);
    }
    menu->addControl(kSetupOptionsTab, kFastChatTerminal, chat, this);
  }
  // Must agree with the message put in the field and the number selected above. If it named a
  // message other than the one in the field, the next event could copy the field's text over the
  // wrong message.
  gShownFastChat = 1;
  if (auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 140, 440, 240, 0, 0, 0)) {
    terminal->active = 1;
    for (int16_t n = 0; n < kOptionRowCount; ++n) {
      const OptionRowText& text = kOptionRows[n];
      ConfigOption* row = appendOptionRow(terminal, n, text.title);
      char key[64];
      for (int i = 0; i < text.count; ++i) {
        std::snprintf(key, sizeof key, "SetupOptions%s", text.words[i]);
        appendChoice(row, getMenuString(key));
      }
      if (n == kRowSteering) {
        // One choice per listed joystick: its name cut to the joystick entry's field width.
        const int index = gMenuStringTable.findKey("SetupOptionsUseJoystick");
        const int width = index > 0 ? gMenuStringTable.getWidth(index) : kInputNameSize - 1;
        // Joysticks follow keyboard and mouse, so entry j becomes choice j + 2, which is the very
        // number steering_control_type stores.
        for (int32_t j = 0; j < gJoystickList.count; ++j) {
          char name[kMenuStringOutputSize];
          std::snprintf(name, sizeof name, "%.*s", width, gJoystickList.entries[j].name.c_str());
          appendChoice(row, name);
        }
      }
      // Selected only after the joystick names are appended; before that, a stored joystick would
      // have no choice to match.
      selectClamped(row, optionChoiceFromSettings(n));
    }
    menu->addControl(kSetupOptionsTab, kOptionsTerminal, terminal, this);
  }
  addPageBackButton(menu, kSetupOptionsTab, kOptionsBack, this);
  restartResistEffect();
  // Finds the terminal through gSetupMenu, so it must run after addControl and with that pointer
  // already set; otherwise it returns without arranging anything.
  arrangeOptionRows();
}

void SetupOptionsHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  // The number row receives the events for both fast-chat controls and passes typed keys on to the
  // edit field.
  if (controlKey == kFastChatTerminal) {
    auto* edit = pageControl<EditControl>(page, kFastChatEdit);
    auto* chat = pageControl<ConfigTerminal>(page, kFastChatTerminal);
    ConfigOption* row = chat != nullptr ? chat->GetOption(0) : nullptr;
    if (edit == nullptr || row == nullptr || row->selected < 0) return;
    const int16_t n = static_cast<int16_t>(row->selected + 1);
    edit->editFocus = 1;
    if (pressed) {
      uint8_t typing = 1, change = 0;
      edit->HandleKey(key, kFastChatMaxLength, typing, menuMilliseconds(), change);
    }
    // A changed number loads its message and stores nothing. Storing first would, on a step from 1
    // to 2, write message 1's text into message 2. With the number unchanged, a differing text is
    // the player's typing and is saved.
    if (n != gShownFastChat) {
      showFastChatMessage(edit, n);
      gShownFastChat = n;
    } else if (std::strcmp(edit->Text(), gGameSettings.talkMessage[n - 1]) != 0) {
      copyCut(gGameSettings.talkMessage[n - 1], kTalkMessageSize, edit->Text());
    }
    return;
  }
  if (controlKey == kOptionsTerminal) {
    ConfigTerminal* terminal = pageControl<ConfigTerminal>(page, kOptionsTerminal);
    ConfigOption* row = terminal != nullptr ? terminal->GetOption(terminal->selectedRow) : nullptr;
    if (row == nullptr || row->selected < 0) return;
    // The row's own id picks the setting, not its position in the terminal.
    if (row->rowId != kRowSteering) {
      // Comparing choices rather than values keeps a stored in-between value, such as a dead zone
      // of 0.12, until another choice is picked. It also avoids restarting the force effect at
      // each event.
      if (row->selected != optionChoiceFromSettings(row->rowId)) storeOptionChoice(row->rowId, row->selected);
      return;
    }
    if (row->selected == gGameSettings.steering_control_type) return;
    // Stored before the calls below, since updateDeviceRows and arrangeOptionRows read the new
    // steering input from the settings.
    gGameSettings.steering_control_type = row->selected;
    gSetupControlsHandler.updateDeviceRows();
    reopenJoystick();
    arrangeOptionRows();
    return;
  }
  if (controlKey == kOptionsBack && pressed && key == kKeyCodeEnter && page != nullptr) page->owner->onBack();
}
