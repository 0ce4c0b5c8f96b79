// The set-up menu (screen 6): five tabs of option rows over the configuration values: options
// (input devices, cameras, HUD), controls (the action bindings, captured from the devices over
// frames), system (display mode, network speed, proxy), graphics (a quality preset or ten detail
// rows) and sound (audio mode, volumes, music). Every change takes effect at once; the configuration
// is written when the menu is left, and a new display mode through a restart of the program.
#pragma once

#include <cstdint>

#include "game/frontend/menu.h"

class ConfigTerminal;
class EditControl;

class SetupMenu : public Menu {
 public:
  SetupMenu();
  void build() override;
  // Back: the in-race menu during a race, else the main menu; the configuration is written. While a
  // binding is being captured, back (Escape) only ends the capture and keeps the old binding.
  void onBack() override;
};

class SetupOptionsHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
  // The line below the last visible option row, where the fast-chat controls stand.
  int16_t fastChatLine = 0;
};

class SetupControlsHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
  // Rows 0 to 3 show their binding or the device choice of the steering input.
  void updateDeviceRows();
  // Ends a running capture without a new binding: the row shows its binding again.
  void cancelCapture();
  // The row whose new binding is being captured (-1: none).
  int16_t captureRow = -1;
};

class SetupSystemHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class SetupGraphicsHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class SetupSoundHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
  // What the page showed last, to notice changes.
  int16_t shownAudioMode = 0;
  int32_t shownGameMusic = 0;
  int32_t shownTitleMusic = 0;
};

extern SetupOptionsHandler gSetupOptionsHandler;
extern SetupControlsHandler gSetupControlsHandler;
extern SetupSystemHandler gSetupSystemHandler;
extern SetupGraphicsHandler gSetupGraphicsHandler;
extern SetupSoundHandler gSetupSoundHandler;

// Tab keys.
enum SetupTab : int16_t { kSetupOptionsTab = 0, kSetupControlsTab = 1, kSetupSystemTab = 2, kSetupGraphicsTab = 3,
                          kSetupSoundTab = 4 };

// Control keys: options page, controls page, system page, graphics page, sound page.
enum SetupOptionsControl : uint16_t { kFastChatEdit = 0, kFastChatTerminal = 1, kOptionsTerminal = 2, kOptionsBack = 3 };
enum SetupControlsControl : uint16_t { kBindingsTerminal = 0, kControlsBack = 1 };
enum SetupSystemControl : uint16_t { kSystemTerminal = 0, kProxyEdit = 1, kPortEdit = 2, kSystemBack = 3, kApplyButton = 4 };
enum SetupGraphicsControl : uint16_t { kPresetTerminal = 0, kDetailTerminal = 1, kGraphicsBack = 3 };
enum SetupSoundControl : uint16_t { kAudioTerminal = 0, kSoundTerminal = 1, kSoundBack = 2 };

// Option rows of the options page.
enum SetupOptionRow : int16_t {
  kRowSteering = 0,
  kRowJoystickSensitivity = 1,
  kRowJoystickDeadZone = 2,
  kRowJoystickLinearity = 3,
  kRowForceFeedback = 4,
  kRowForceStrength = 5,
  kRowKeyboardSensitivity = 6,
  kRowKeyboardStabilization = 7,
  kRowMouseSensitivity = 8,
  kRowMouseSpeed = 9,
  kRowMouseStabilization = 10,
  kRowDefaultView = 11,
  kOptionRowCount = 19,
};
// Binding rows 0 to 33 of the controls page, and the action each shows.
inline constexpr int16_t kBindingRowCount = 34;
extern const int kBindingRowActions[kBindingRowCount];

// Steering inputs (steering_control_type): 2 and up are the listed joysticks.
inline constexpr int32_t kSteerKeyboard = 0;
inline constexpr int32_t kSteerMouse = 1;
inline constexpr int32_t kSteerFirstJoystick = 2;

// The choice an option row shows for the stored settings, and the settings a chosen choice stores
// (rows 1 to 18; row 0 is the steering input, applied by the page).
int16_t optionChoiceFromSettings(int16_t row);
void storeOptionChoice(int16_t row, int16_t choice);

// The pages (null before the menu exists) and their terminals.
MenuPage* setupPage(int16_t tab);
ConfigTerminal* setupTerminal(int16_t tab, uint16_t key);

// Shows the input rows of the chosen steering input and moves the fast-chat controls below them.
void arrangeOptionRows();
// Row 11 of the options page from default_view and default_outside_camera (the cameras call it when
// the player changes the view in a race).
void refreshDefaultViewRow();
// Whether binding row n may be rebound under the current steering input.
bool bindingRowRebindable(int16_t row);

// The system page's pending display mode.
struct PendingDisplayMode {
  int16_t width = 640;
  int16_t height = 480;
  int16_t depth = 16;
};
extern PendingDisplayMode gPendingDisplayMode;
// The display modes the system page lists: 32-bit or deeper... see the source; `n` of them, each
// width x height, at most `capacity`. Returns the count.
int32_t listSetupDisplayModes(int16_t* widths, int16_t* heights, int32_t capacity);
// The apply button is shown: the pending mode differs from the stored one.
bool displayModePending();

// Set whenever a graphics row changes a detail value; the race frame applies the detail settings.
extern uint8_t gDetailSettingsChanged;

// What the sound page calls to change the music and the master gain (selectMusic and setMasterGain;
// tests record the calls in their place).
struct SoundPageCalls {
  void (*selectMusic)(int situation, float fadeTime);
  void (*setMasterGain)();
};
extern SoundPageCalls gSoundPageCalls;
