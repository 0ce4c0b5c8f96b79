// The set-up menu's system, graphics and sound pages: the display mode chosen for the next start (and
// the apply button that restarts the program with it), network speed and proxy, the quality preset or
// the ten detail rows, and the audio mode, volumes and music choices.
#include <cstdio>
#include <cstring>
#include <new>

#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_teardown.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"

// Shows the values in gGameSettings as option rows and writes the user's changes back. Each
// buildPage creates the terminals, selects the choices that match the settings and adds the
// controls to its tab; handleEvent later finds a control by key and stores the selected choice.
// The display mode takes another path: it waits in gPendingDisplayMode until the apply button
// copies it to gPendingDisplayChoice and quits. Many settings hold bare list positions, so the
// order in which choices are appended matters. The sound page must be built before it handles
// events, because building records the values that music changes are judged against.
SetupSystemHandler gSetupSystemHandler;
SetupGraphicsHandler gSetupGraphicsHandler;
SetupSoundHandler gSetupSoundHandler;
PendingDisplayMode gPendingDisplayMode;
// Starts raised, so the first reader sees a change. The graphics page raises it again when a
// preset or detail choice differs from the stored value.
uint8_t gDetailSettingsChanged = 1;
// The sound page starts and stops music and updates the gain through these two pointers, so other
// functions can be put in their place. Music volume does not pass through here; it goes directly
// to gMusicPlayer.
SoundPageCalls gSoundPageCalls = {selectMusic, setMasterGain};

namespace {

// The page builder and the event handler both list modes with this capacity. The two must agree,
// because a choice number is turned back into a size by its position in that list.
constexpr int32_t kModeCapacity = 64;
// Limit handed over with each typed key. Text that comes from readProxySettings does not pass this
// limit and is cut by kProxyStored instead.
constexpr int16_t kProxyMaxLength = 16;
// Number of characters that count in a stored proxy or port text; the copy is given one more for
// the terminator. The comparison in handleEvent stops at the same length, so an overlong text does
// not look changed at each event.
constexpr size_t kProxyStored = 27;
constexpr size_t kTrackTitleShown = 22;
constexpr int16_t kHostSpeedRow = 11;

enum SystemRow : int16_t { kRowResolution = 0, kRowDepth = 1, kRowSpeed = 2, kRowEnableProxy = 3, kRowProxy = 4,
                           kRowPort = 5 };

// Decides whether the depth row offers 32 bits at all. A missing or empty mode list gives false,
// which leaves 16 as the one choice.
bool anyDeepMode() {
  for (int32_t i = 0; gDisplayModeList != nullptr && i < gDisplayModeCount; ++i) {
    if (gDisplayModeList[i].driver == 4 && gDisplayModeList[i].depth == 32) return true;
  }
  return false;
}

void storeProxyText(char* out, const char* text) { copyCut(out, kProxyStored + 1, text); }

// Switches the two edit controls and their two title rows together, since they are separate
// controls that look like one line each. A control that could not be created is skipped.
void showProxyRows(MenuPage* page, bool shown) {
  for (uint16_t key : {kProxyEdit, kPortEdit}) {
    if (AbstractControl* c = page->findControl(key)) c->visible = shown ? 1 : 0;
  }
  if (ConfigTerminal* terminal = pageControl<ConfigTerminal>(page, kSystemTerminal)) {
    for (int16_t n : {kRowProxy, kRowPort}) {
      if (ConfigOption* row = terminal->FindOption(n)) row->visible = shown ? 1 : 0;
    }
    // The visible flags were changed on the rows directly, so the terminal has to be told to draw
    // itself again.
    terminal->needsRedraw = 1;
  }
}

bool backPressed(uint16_t controlKey, uint16_t backKey, bool pressed, uint8_t key) {
  return controlKey == backKey && pressed && key == kKeyCodeEnter;
}

// Appends ten choices, 10 % to 100 %. On a row that starts with them, position 0 means 10 % and
// position 9 means 100 %; one choice placed in front shifts this so that position 7 means 70 %.
void appendPercentChoices(ConfigOption* row) {
  char text[16];
  for (int p = 10; p <= 100; p += 10) {
    std::snprintf(text, sizeof text, "%d %%", p);
    appendChoice(row, text);
  }
}

const char* const kLevelKeys[] = {"GraphicsControlVeryLow", "GraphicsControlLow", "GraphicsControlMedium",
                                  "GraphicsControlHigh", "GraphicsControlVeryHigh"};
// Off stands first, so the choice number is also the stored 0 or 1. The game volume row borrows
// just the first entry.
const char* const kOffOn[] = {"TrainingTuningOff", "TrainingTuningOn"};

// The configuration value each detail row stands for.
int16_t* detailValue(int16_t row) {
  GameSettings& s = gGameSettings;
  // The order here must match the titles in the graphics page's buildPage, because both are
  // indexed by the row id. Row 8, for example, is the snow particles title there and
  // quality_particles here.
  int16_t* const values[] = {&s.quality_view_distance, &s.quality_popping,      &s.quality_own_sled,
                             &s.quality_other_sled,    &s.quality_own_rider,    &s.quality_other_rider,
                             &s.quality_own_tracks,    &s.quality_other_tracks, &s.quality_particles,
                             &s.quality_snow_fall};
  // An id outside 0 to 9 gives null, which the event handler takes as nothing to store.
  return row >= 0 && row < 10 ? values[row] : nullptr;
}

}  // namespace

// Fills both arrays with the sizes the resolution row offers, in the order of the mode list, and
// returns how many there are. Position i in the arrays is choice i of the row. Without a mode list
// the result is 0 and the arrays stay untouched.
int32_t listSetupDisplayModes(int16_t* widths, int16_t* heights, int32_t capacity) {
  int32_t count = 0;
  for (int32_t i = 0; gDisplayModeList != nullptr && i < gDisplayModeCount && count < capacity; ++i) {
    const qvu_VideoMode& m = gDisplayModeList[i];
    if (m.driver != 4 || m.depth <= 15 || m.width < 640 || m.height < 480) continue;
    // The row shows sizes without depths, so neighbouring modes of one size become one choice: 800
    // x 600 at 16 bits followed by 800 x 600 at 32 bits gives a single entry. The comparison is
    // with the last accepted mode, so equal sizes must follow one another in the list to be
    // merged.
    if (count > 0 && widths[count - 1] == m.width && heights[count - 1] == m.height) continue;
    widths[count] = m.width;
    heights[count] = m.height;
    ++count;
  }
  return count;
}

// True as soon as width, height or depth differs from the settings. It controls whether the apply
// button is visible and whether pressing it has an effect.
bool displayModePending() {
  const GameSettings& s = gGameSettings;
  const PendingDisplayMode& p = gPendingDisplayMode;
  return p.width != s.horiz_game_res || p.height != s.vert_game_res || p.depth != s.depth;
}

// ---- System page --------------------------------------------------------------------------------------

void SetupSystemHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, T = gViewSize.verticalMargin;
  GameSettings& s = gGameSettings;
  auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 152), 140, 400, 128, 0, 0, 0);
  if (terminal != nullptr) {
    terminal->active = 1;
    int16_t widths[kModeCapacity], heights[kModeCapacity];
    const int32_t count = listSetupDisplayModes(widths, heights, kModeCapacity);
    ConfigOption* resolution = appendOptionRow(terminal, kRowResolution, "SetupSystemResolution");
    // Fallback for a settings size that is not in the list; a match in the loop below replaces it.
    // With settings of 1024 x 768 and no such mode, 640 x 480 stays pending and displayModePending
    // reports a difference.
    gPendingDisplayMode.width = 640;
    gPendingDisplayMode.height = 480;
    int16_t chosen = 0;
    for (int32_t i = 0; i < count; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "%d x %d", widths[i], heights[i]);
      appendChoice(resolution, text);
      if (widths[i] == s.horiz_game_res && heights[i] == s.vert_game_res) {
        chosen = static_cast<int16_t>(i);
        gPendingDisplayMode.width = widths[i];
        gPendingDisplayMode.height = heights[i];
      }
    }
    selectClamped(resolution, chosen);
    ConfigOption* depth = appendOptionRow(terminal, kRowDepth, "SetupSystemBitDepth");
    // 16 must stay the first choice and 32 the second: handleEvent reads choice 1 as 32 bits and
    // everything else as 16.
    appendChoice(depth, "16");
    const bool deep = anyDeepMode();
    if (deep) appendChoice(depth, "32");
    // Settings that ask for 32 bits fall back to 16 when no such mode exists, because the row then
    // has no second choice to select.
    const bool choose32 = deep && s.depth == 32;
    selectClamped(depth, choose32 ? 1 : 0);
    gPendingDisplayMode.depth = choose32 ? 32 : 16;
    ConfigOption* speed = appendOptionRow(terminal, kRowSpeed, "SetupSystemNetworkSpeed");
    const char* const speeds[] = {"Modem", "ISDN", "LAN"};
    appendLocalizedChoices(speed, speeds, 3);
    selectClamped(speed, s.network_speed);
    ConfigOption* proxy = appendOptionRow(terminal, kRowEnableProxy, "SetupSystemEnableProxy");
    const char* const noYes[] = {"SetupOptionsNo", "SetupOptionsYes"};
    appendLocalizedChoices(proxy, noYes, 2);
    selectClamped(proxy, s.network_enableproxy);
    // These two rows carry a title and one empty choice; the text itself is shown and typed in the
    // edit controls placed over them.
    appendChoice(appendOptionRow(terminal, kRowProxy, "SetupSystemProxy"), "");
    appendChoice(appendOptionRow(terminal, kRowPort, "SetupSystemPort"), "");
    // The empty choice has to be selected, since handleEvent ignores a row whose selected value is
    // negative and typing would then go nowhere.
    for (int16_t n : {kRowProxy, kRowPort}) {
      if (ConfigOption* row = terminal->FindOption(n)) row->Select(0);
    }
    menu->addControl(kSetupSystemTab, kSystemTerminal, terminal, this);
  }
  // Creates one edit control filled with the stored text. It starts without focus; handleEvent
  // gives it focus when its row is the selected one. If memory runs out the control is left off
  // the page, and the later lookups by key allow for that.
  auto addEdit = [&](uint16_t key, int32_t y, const char* text, uint8_t framed) {
    auto* edit = new (std::nothrow) EditControl(static_cast<int16_t>(W / 2 + 4), static_cast<int16_t>(y), 232, 16, framed);
    if (edit == nullptr) return;
    edit->editFocus = 0;
    edit->SetText(text);
    menu->addControl(kSetupSystemTab, key, edit, this);
  };
  addEdit(kProxyEdit, T + 205, s.network_proxy, 0);
  addEdit(kPortEdit, T + 221, s.network_port, 1);
  addPageBackButton(menu, kSetupSystemTab, kSystemBack, this);
  if (auto* apply = new (std::nothrow) OverlayButton(44, 45, 44, static_cast<int16_t>(W / 2 - 77),
                                                      static_cast<int16_t>(T + 345), 150, 39)) {
    // Hidden at first; handleEvent shows it once the pending mode differs from the settings.
    apply->visible = 0;
    menu->addControl(kSetupSystemTab, kApplyButton, apply, this);
  }
  // This must come after the controls have been added, because showProxyRows looks them up on the
  // page by their keys.
  if (MenuPage* page = menu->findPage(kSetupSystemTab)) showProxyRows(page, s.network_enableproxy != 0);
}

void SetupSystemHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  GameSettings& s = gGameSettings;
  ConfigTerminal* terminal = pageControl<ConfigTerminal>(page, kSystemTerminal);
  if (terminal == nullptr) return;
  // The terminal is switched off while a race runs and on again afterwards. The tests of
  // gRaceRunning below keep the settings and the display mode unchanged during a race as well.
  terminal->active = gRaceRunning ? 0 : 1;
  if (backPressed(controlKey, kSystemBack, pressed, key)) {
    page->owner->onBack();
    return;
  }
  // The chosen mode is handed over before quitGame, and the settings themselves are not touched
  // here. If quitGame returns, the rest of the method does no harm to the settings: the key is the
  // apply button's, so the row switch is skipped.
  if (controlKey == kApplyButton && pressed && key == kKeyCodeEnter && !gRaceRunning && displayModePending()) {
    gPendingDisplayChoice.width = gPendingDisplayMode.width;
    gPendingDisplayChoice.height = gPendingDisplayMode.height;
    gPendingDisplayChoice.depth = gPendingDisplayMode.depth;
    quitGame();
  }
  ConfigOption* row = terminal->GetOption(terminal->selectedRow);
  // The press flag is not tested here, so a case can run with a choice that has not changed. Each
  // case must therefore stand being repeated.
  if (controlKey == kSystemTerminal && !gRaceRunning && row != nullptr && row->selected >= 0) {
    const int16_t choice = row->selected;
    switch (row->rowId) {
      case kRowResolution: {
        int16_t widths[kModeCapacity], heights[kModeCapacity];
        // The sizes are listed again instead of being kept from buildPage; the same filter and
        // capacity give the same positions. The check against count covers a list that has become
        // shorter or empty.
        const int32_t count = listSetupDisplayModes(widths, heights, kModeCapacity);
        if (choice < count) {
          gPendingDisplayMode.width = widths[choice];
          gPendingDisplayMode.height = heights[choice];
        }
        break;
      }
      case kRowDepth: gPendingDisplayMode.depth = choice == 1 ? 32 : 16; break;
      case kRowSpeed:
        s.network_speed = choice;
        // The host settings show the same network speed, so their row is moved along when that
        // terminal exists.
        if (gHostSettingsTerminal != nullptr) {
          if (ConfigOption* hostRow = gHostSettingsTerminal->FindOption(kHostSpeedRow)) hostRow->Select(choice);
        }
        break;
      case kRowEnableProxy: {
        // Leaving early on an unchanged choice is essential: otherwise a repeated event would
        // clear the edits and replace a typed address with the one from readProxySettings.
        if (choice == s.network_enableproxy) break;
        auto* proxyEdit = pageControl<EditControl>(page, kProxyEdit);
        auto* portEdit = pageControl<EditControl>(page, kPortEdit);
        // Both edits are emptied before the settings are read, so a failed read leaves them blank.
        // Reading takes place when the proxy is switched on and also when it is switched off.
        if (proxyEdit != nullptr) proxyEdit->ClearText();
        if (portEdit != nullptr) portEdit->ClearText();
        char host[256] = {};
        uint32_t port = 0;
        if (readProxySettings(host, sizeof host, &port)) {
          // Sixteen characters are enough for the largest 32-bit port value, 4294967295, which has
          // ten digits.
          char portText[16];
          std::snprintf(portText, sizeof portText, "%u", port);
          if (proxyEdit != nullptr) proxyEdit->SetText(host);
          if (portEdit != nullptr) portEdit->SetText(portText);
          storeProxyText(s.network_proxy, host);
          storeProxyText(s.network_port, portText);
        }
        s.network_enableproxy = static_cast<uint8_t>(choice);
        showProxyRows(page, choice != 0);
        break;
      }
      case kRowProxy:
      case kRowPort: {
        auto* edit = pageControl<EditControl>(page, row->rowId == kRowProxy ? kProxyEdit : kPortEdit);
        if (edit == nullptr) break;
        edit->editFocus = 1;
        // Only a key press is passed on for typing; other events merely give the edit its focus.
        // The change variable is not examined, since the comparison below finds out whether the
        // text differs.
        if (pressed) {
          uint8_t typing = 1, change = 0;
          edit->HandleKey(key, kProxyMaxLength, typing, menuMilliseconds(), change);
        }
        char* stored = row->rowId == kRowProxy ? s.network_proxy : s.network_port;
        if (std::strncmp(stored, edit->Text(), kProxyStored) != 0) storeProxyText(stored, edit->Text());
        break;
      }
      default: break;
    }
  }
  // Worked out afresh after the row was handled, so picking another size shows the button and
  // picking the current one again hides it.
  if (AbstractControl* apply = page->findControl(kApplyButton)) apply->visible = displayModePending() ? 1 : 0;
}

// ---- Graphics page ------------------------------------------------------------------------------------

void SetupGraphicsHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width;
  const GameSettings& s = gGameSettings;
  if (auto* preset = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 140, 400, 12, 0, 0, 0)) {
    preset->active = 1;
    ConfigOption* row = appendOptionRow(preset, 0, "GraphicsControl");
    // Manual must be choice 0, because graphicalQuality 0 is what makes the detail rows visible.
    // The presets follow from lowest to highest as 1 to 5.
    const char* const keys[] = {"GraphicsControlManual", "GraphicsControlVeryLow", "GraphicsControlLow",
                                "GraphicsControlMedium", "GraphicsControlHigh", "GraphicsControlVeryHigh"};
    appendLocalizedChoices(row, keys, 6);
    selectClamped(row, s.graphicalQuality);
    menu->addControl(kSetupGraphicsTab, kPresetTerminal, preset, this);
  }
  if (auto* detail = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 162, 400, 160, 0, 0, 0)) {
    detail->active = 1;
    const char* const titles[] = {"GraphicsLOS",           "GraphicsPopping",           "GraphicsMySledDetail",
                                  "GraphicsOtherSledsDetail", "GraphicsMyRiderDetail",  "GraphicsOtherRidersDetail",
                                  "GraphicsMySledTrackDetail", "GraphicsOtherSledTrackDetail",
                                  "GraphicsSnowParticlesDetail", "GraphicsSnowFallDetail"};
    const char* const distances[] = {"GraphicsVeryShort", "GraphicsShort", "GraphicsMedium", "GraphicsLong",
                                     "GraphicsVeryLong"};
    const char* const particles[] = {"TrainingTuningOff", "GraphicsControlLow", "GraphicsControlMedium",
                                     "GraphicsControlHigh", "GraphicsControlVeryHigh"};
    // The number n is the row id, the title's position and the index for detailValue at once. Row
    // 0 takes distances, rows 1 to 5 take five levels, row 8 takes off plus four levels, and rows
    // 6, 7 and 9 are plain switches.
    for (int16_t n = 0; n < 10; ++n) {
      ConfigOption* row = appendOptionRow(detail, n, titles[n]);
      if (n == 0) appendLocalizedChoices(row, distances, 5);
      else if (n <= 5) appendLocalizedChoices(row, kLevelKeys, 5);
      else if (n == 8) appendLocalizedChoices(row, particles, 5);
      else appendLocalizedChoices(row, kOffOn, 2);
      selectClamped(row, *detailValue(n));
    }
    detail->visible = s.graphicalQuality == 0 ? 1 : 0;
    menu->addControl(kSetupGraphicsTab, kDetailTerminal, detail, this);
  }
  addPageBackButton(menu, kSetupGraphicsTab, kGraphicsBack, this);
}

void SetupGraphicsHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  GameSettings& s = gGameSettings;
  if (controlKey == kPresetTerminal) {
    ConfigTerminal* preset = pageControl<ConfigTerminal>(page, kPresetTerminal);
    const ConfigOption* row = preset != nullptr ? preset->GetOption(0) : nullptr;
    // An unchanged choice ends here, so gDetailSettingsChanged is raised once per real change and
    // not at each event.
    if (row == nullptr || row->selected < 0 || row->selected == s.graphicalQuality) return;
    s.graphicalQuality = static_cast<uint8_t>(row->selected);
    gDetailSettingsChanged = 1;
    // Choosing a preset merely hides the detail rows; the ten stored detail values are left as
    // they are and show again under Manual.
    if (AbstractControl* detail = page->findControl(kDetailTerminal)) detail->visible = row->selected == 0 ? 1 : 0;
    return;
  }
  if (controlKey == kDetailTerminal) {
    ConfigTerminal* detail = pageControl<ConfigTerminal>(page, kDetailTerminal);
    const ConfigOption* row = detail != nullptr ? detail->GetOption(detail->selectedRow) : nullptr;
    int16_t* value = row != nullptr ? detailValue(row->rowId) : nullptr;
    // The order of the tests matters: value is null whenever row is null, so checking it first
    // keeps row->selected from being read through a null pointer.
    if (value == nullptr || row->selected < 0 || row->selected == *value) return;
    *value = row->selected;
    gDetailSettingsChanged = 1;
    return;
  }
  if (backPressed(controlKey, kGraphicsBack, pressed, key)) page->owner->onBack();
}

// ---- Sound page ---------------------------------------------------------------------------------------

void SetupSoundHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width;
  const GameSettings& s = gGameSettings;
  if (auto* audio = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 140, 400, 12, 0, 0, 0)) {
    audio->active = 1;
    ConfigOption* row = appendOptionRow(audio, 0, "SetupSoundAudio");
    const char* const keys[] = {"SetupSystemAudioOff", "SetupSystemAudio2D", "SetupSystemAudio3D"};
    appendLocalizedChoices(row, keys, 3);
    selectClamped(row, s.soundQuality);
    menu->addControl(kSetupSoundTab, kAudioTerminal, audio, this);
  }
  if (auto* sound = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), 158, 400, 146, 0, 0, 0)) {
    sound->active = 1;
    ConfigOption* row = appendOptionRow(sound, 0, "SetupSoundMessageSound");
    appendLocalizedChoices(row, kOffOn, 2);
    selectClamped(row, s.sound_in_game_terminal_click_on);
    row = appendOptionRow(sound, 1, "SetupSoundComments");
    appendLocalizedChoices(row, kOffOn, 2);
    selectClamped(row, s.voice_on);
    row = appendOptionRow(sound, 2, "SetupSoundGameVolume");
    // Takes just the Off entry, so that it becomes choice 0 and the percentages follow as 1 to 10.
    // A game_volume of 70 then selects 70 / 10 = 7, which is the entry 70 %.
    appendLocalizedChoices(row, kOffOn, 1);
    appendPercentChoices(row);
    selectClamped(row, s.game_volume / 10);
    row = appendOptionRow(sound, 3, "SetupSoundGameMusic");
    const char* const music[] = {"SetupSoundMusicOff", "SetupSoundMusicRandom"};
    appendLocalizedChoices(row, music, 2);
    // Two fixed choices come first, so track t is choice t + 2. A sound_GameMusic of 5 therefore
    // means track 3, and 0 and 1 mean off and random.
    for (int t = 0; t < gMusicPlayer.trackCount(); ++t) {
      char title[kTrackTitleShown + 1];
      std::snprintf(title, sizeof title, "%s", gMusicPlayer.trackTitle(t));
      appendChoice(row, title);
    }
    selectClamped(row, s.sound_GameMusic);
    row = appendOptionRow(sound, 4, "SetupSoundRandomType");
    const char* const groups[] = {"SetupSoundMusicRandomGroup1", "SetupSoundMusicRandomGroup2",
                                  "SetupSoundMusicRandomGroup3"};
    appendLocalizedChoices(row, groups, 3);
    selectClamped(row, s.sound_random_index);
    // The random group matters just for the random choice, which is 1; for off or a fixed track
    // the row is hidden.
    if (row != nullptr) row->visible = s.sound_GameMusic == 1 ? 1 : 0;
    row = appendOptionRow(sound, 5, "SetupSoundGameMusicVolume");
    // There is no Off in front here, and the setting holds the position itself: 0 stands for 10 %
    // and 9 for 100 %. This differs from game_volume, which holds the percentage.
    appendPercentChoices(row);
    selectClamped(row, s.sound_GameMusicVolume);
    row = appendOptionRow(sound, 6, "SetupSoundTitleMusic");
    const char* const title[] = {"SetupSoundMusicOff", "SetupSoundMusicDefault", "SetupSoundMusicAsGame"};
    appendLocalizedChoices(row, title, 3);
    selectClamped(row, s.sound_music_on);
    row = appendOptionRow(sound, 7, "SetupSoundTitleMusicVolume");
    appendPercentChoices(row);
    selectClamped(row, s.sound_TitleMusicVolume);
    menu->addControl(kSetupSoundTab, kSoundTerminal, sound, this);
  }
  addPageBackButton(menu, kSetupSoundTab, kSoundBack, this);
  // Starting point for the comparisons in handleEvent. Without it the first event could be taken
  // for a change and disturb the music that is playing.
  shownAudioMode = s.soundQuality;
  shownGameMusic = s.sound_GameMusic;
  shownTitleMusic = s.sound_music_on;
}

void SetupSoundHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  GameSettings& s = gGameSettings;
  if (controlKey == kAudioTerminal) {
    ConfigTerminal* audio = pageControl<ConfigTerminal>(page, kAudioTerminal);
    const ConfigOption* row = audio != nullptr ? audio->GetOption(0) : nullptr;
    if (row == nullptr || row->selected < 0) return;
    s.soundQuality = static_cast<uint8_t>(row->selected);
    if (row->selected != shownAudioMode) {
      // Switching to Off stops the music. Coming back from Off starts the title music in the menu
      // or the race music in a race, if that kind is enabled. A change between 2D and 3D leaves
      // the music alone.
      if (row->selected == 0) {
        gSoundPageCalls.selectMusic(kMusicStop, 0.1f);
      } else if (shownAudioMode == 0) {
        if (s.sound_music_on != 0 && !gRaceRunning) gSoundPageCalls.selectMusic(kMusicTitle, 0.2f);
        else if (s.sound_GameMusic != 0 && gRaceRunning) gSoundPageCalls.selectMusic(kMusicRace, 0.001f);
      }
      shownAudioMode = row->selected;
    }
    return;
  }
  if (controlKey == kSoundTerminal) {
    ConfigTerminal* sound = pageControl<ConfigTerminal>(page, kSoundTerminal);
    ConfigOption* row = sound != nullptr ? sound->GetOption(sound->selectedRow) : nullptr;
    if (row == nullptr || row->selected < 0) return;
    const int16_t c = row->selected;
    switch (row->rowId) {
      case 0: s.sound_in_game_terminal_click_on = static_cast<uint8_t>(c); break;
      case 1: s.voice_on = c; break;
      case 2:
        // The choice is turned back into a percentage, so choice 3 becomes 30. The gain is updated
        // just when that value really changes.
        if (s.game_volume != 10 * c) {
          s.game_volume = 10 * c;
          gSoundPageCalls.setMasterGain();
        }
        break;
      case 3:
        s.sound_GameMusic = c;
        // In a race the new choice is announced at once. In the menu it matters just when the
        // title music is set to follow the game music, which is choice 2 of row 6; the music is
        // then stopped before the title is selected again.
        if (c != shownGameMusic) {
          if (gRaceRunning) {
            gSoundPageCalls.selectMusic(kMusicGameSettingChanged, 0.001f);
          } else if (s.sound_music_on == 2) {
            gSoundPageCalls.selectMusic(kMusicStop, 0.001f);
            gSoundPageCalls.selectMusic(kMusicTitle, 0.001f);
          }
        }
        shownGameMusic = c;
        // Keeps the random group row in step with the choice, by the same rule as in buildPage;
        // the redraw request below makes it show.
        if (ConfigOption* random = sound->FindOption(4)) random->visible = c == 1 ? 1 : 0;
        sound->needsRedraw = 1;
        break;
      case 4: s.sound_random_index = c; break;
      case 5:
        s.sound_GameMusicVolume = c;
        // The player has one volume for whatever is playing, so the race volume is passed on
        // during a race and the title volume of row 7 outside one. In the other case the setting
        // is merely stored.
        if (gRaceRunning) gMusicPlayer.setVolume(c);
        break;
      case 6:
        if (s.sound_music_on != c) {
          s.sound_music_on = static_cast<uint8_t>(c);
          // During a race the title choice is stored without touching the music, as the race music
          // is the one in use.
          if (!gRaceRunning) gSoundPageCalls.selectMusic(kMusicTitleSettingChanged, 0.1f);
        }
        shownTitleMusic = c;
        break;
      case 7:
        s.sound_TitleMusicVolume = c;
        if (!gRaceRunning) gMusicPlayer.setVolume(c);
        break;
      default: break;
    }
    return;
  }
  if (backPressed(controlKey, kSoundBack, pressed, key)) page->owner->onBack();
}
