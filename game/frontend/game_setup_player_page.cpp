// The game set-up menu and its player page: name and password fields, suit and sled colour rows, the
// online login and its information box, and the access codes typed as the player name.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/audio/sound.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_teardown.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/championship.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_lines.h"
#include "game/net/online_login_requests.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"

// Builds the player page and turns its key events into changes of the stored settings. The
// terminal's selected row decides where a key goes: the name and password rows pass it to edit
// fields laid over them, while the suit and colour rows apply their choice. A changed name or
// password drops the online login, and a changed name is also compared with the access codes. The
// colour row depends on the sled model, so updateSledChoice remembers the last model and choice
// and must run after either changes. While a race runs, these four settings cannot be edited from
// the page.
GameSetupPlayerHandler gGameSetupPlayerHandler;
GameSetupPlayerTabHandler gGameSetupPlayerTabHandler;
GameSetupCheckHandler gGameSetupCheckHandler;
GameSetupCheckTabHandler gGameSetupCheckTabHandler;
int32_t (*gPlayerPageLogin)(const char*, const char*, int32_t, int32_t, char*, size_t) = ClientLogin;

namespace {

constexpr int16_t kNameMaxLength = 16;
// One more than the longest name, so the comparison takes in the terminator and only a whole name
// matches, not one that merely begins with a code. A code longer than 16 characters could never be
// typed.
constexpr size_t kCodeCompared = 17;
constexpr int32_t kInfoWidth = 54;
constexpr int32_t kInfoLines = 400;
constexpr int kSuitCount = 8;
constexpr int kSledColourCount = 5;

// The message is held as a string table key and looked up when shown, not as the text itself.
struct AccessCode {
  const char* code;
  void (*apply)();
  const char* messageKey;
};

// High flying and gravity exclude each other, so each of their entries clears the other's flag.
// Superboost combines with either. The reset entry clears these three flags but takes back none of
// the unlocks.
const AccessCode kAccessCodes[] = {
    {"frostnorunner", unlockAllSleds, "ChampAllSledsActivated"},
    {"frostnotrailer", unlockAllVenues, "ChampAllTracksActivated"},
    {"frostwrench", unlockTuning, "ChampTuningActivated"},
    {"frostfeather", [] { gCheatFlyHigh = 1; gCheatGravity = 0; }, "ChampFlyHigh"},
    {"frostrocketfuel", [] { gCheatSuperboost = 1; }, "ChampSuperboost"},
    {"frostcleanslate", [] { gCheatSuperboost = gCheatFlyHigh = gCheatGravity = 0; }, "ChampResetCheats"},
    {"frostheavier", [] { gCheatGravity = 1; gCheatFlyHigh = 0; }, "ChampGravity"},
};

// The sled model the colour row last followed, and the choice it last saw (-1: none).
int32_t gColourModel = 0;
int16_t gColourChoice = -1;

// Each model group keeps its own colour: 2 and 3 have one each, and all other numbers share the
// third. The pointer leads into gGameSettings, so writing through it changes the stored setting.
int32_t* modelColourSetting(int32_t model) {
  GameSettings& s = gGameSettings;
  return model == 2 ? &s.AerloSledTexture : model == 3 ? &s.SledTexture800 : &s.SledTexture440;
}

// A choice forced into the model's colours: 600 uses choices 3 and 4, the others 0 to 2.
int16_t colourInModelRange(int32_t model, int16_t choice) {
  // Stepping out of the range comes back in at its other end: on model 2, going from 3 down to 2
  // gives 4; on the others, going from 2 up to 3 gives 0. Other values, such as -1, pass
  // unchanged.
  if (model == 2) return choice == 0 ? 3 : (choice == 1 || choice == 2) ? 4 : choice;
  return choice == 4 ? 2 : choice == 3 ? 0 : choice;
}

// The line is a piece of a longer string with no terminator of its own, so it is copied before it
// is added. A line of blanks only becomes an empty line.
void addInfoLine(ScrollTextTerminal* box, const char* start, size_t length) {
  while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\n')) --length;
  box->AddString(std::string(start, length).c_str());
}

// Localized texts, each followed by a line break, trailing padding cut.
std::string joinTexts(std::initializer_list<const char*> keys) {
  std::string text;
  for (const char* key : keys) {
    text += withoutTrailingBlanks(getMenuString(key)) + "\n";
  }
  return text;
}

ScrollTextTerminal* infoBox(MenuPage* page) { return pageControl<ScrollTextTerminal>(page, kInfoBox); }

// Passes a key to the field and carries a changed text into the stored setting. The focus is set
// even without a key press, so that selecting the row is enough to show the cursor.
void editField(MenuPage* page, uint16_t control, char* stored, bool pressed, uint8_t key, bool checkCodes) {
  auto* edit = pageControl<EditControl>(page, control);
  if (edit == nullptr) return;
  edit->editFocus = 1;
  if (!pressed) return;
  // Typing is passed as set, and both flags are local: what HandleKey reports in them is not used
  // here.
  uint8_t typing = 1, change = 0;
  edit->HandleKey(key, kNameMaxLength, typing, menuMilliseconds(), change);
  // The texts themselves are compared, not the change flag, since Delete on an empty field reports
  // a change where there is none.
  if (std::strcmp(edit->Text(), stored) == 0) return;
  // 16 characters and the terminator make 17, the room that the stored string must have.
  copyCut(stored, kNameMaxLength + 1, edit->Text());
  // The login belonged to the old name and password. The notice comes before the code check
  // because it clears the box, and would wipe out the code's message if it came later.
  gOnlineLoginValid = 0;
  showNotLoggedIn(page);
  if (!checkCodes) return;
  const char* message = applyAccessCode(stored);
  if (message == nullptr) return;
  if (ScrollTextTerminal* box = infoBox(page)) box->AddString(getMenuString(message));
  // The code is not kept as the player's name. The stored string and the field are emptied
  // together, so the next key finds them equal again.
  stored[0] = '\0';
  edit->ClearText();
  playSound(98, false, 0.7f, 0);
}

}  // namespace

MenuPage* playerPage() { return gGameSetupMenu != nullptr ? gGameSetupMenu->findPage(kPlayerTab) : nullptr; }
ConfigTerminal* playerTerminal() { return pageControl<ConfigTerminal>(playerPage(), kPlayerTerminal); }
MenuPage* tuningPage() { return gGameSetupMenu != nullptr ? gGameSetupMenu->findPage(kTuningTab) : nullptr; }

const char* applyAccessCode(const char* name) {
  for (const AccessCode& code : kAccessCodes) {
    if (std::strncmp(name, code.code, kCodeCompared) != 0) continue;
    code.apply();
    return code.messageKey;
  }
  return nullptr;
}

// Changes only what the fields show; the name and password in gGameSettings stay as they are.
void setPlayerFields(const char* name, const char* password) {
  MenuPage* page = playerPage();
  if (auto* edit = pageControl<EditControl>(page, kPlayerNameEdit)) edit->SetText(name);
  if (auto* edit = pageControl<EditControl>(page, kPlayerPasswordEdit)) edit->SetText(password);
}

// Works in two steps: a new model first loads its own stored colour into the row, then a choice
// that differs from the last one is brought into range and stored. With neither changed it has no
// effect, so it can be called on any event.
void updateSledChoice() {
  ConfigTerminal* terminal = playerTerminal();
  ConfigOption* row = terminal != nullptr ? terminal->FindOption(kRowSledColour) : nullptr;
  if (row == nullptr) return;
  const int32_t model = gSledModelNumber;
  if (model != gColourModel) {
    selectClamped(row, *modelColourSetting(model));
    // Forces the range check below, even if the new model's stored colour has the same number as
    // the last choice. A stored 0 on model 2, for example, has to become 3.
    gColourChoice = -1;
  }
  if (row->selected != gColourChoice) {
    // The corrected choice goes back into the row as well, so that the row, the setting and the
    // tuning agree.
    const int16_t choice = colourInModelRange(model, row->selected);
    row->Select(choice);
    *modelColourSetting(model) = choice;
    gSledTuning.sledColour = choice;
    setMenuSledSkin(gGameSettings.player_color + 3);
    terminal->needsRedraw = 1;
  }
  gColourModel = model;
  // Taken after the correction, so the next call does not see its own change as a new choice.
  gColourChoice = row->selected;
}

// Replaces the box's content with the wrapped text; null gives an empty box. The line starts point
// into the local copy, which therefore must not change or go away before the loop ends.
void showInfoText(MenuPage* page, const char* text) {
  ScrollTextTerminal* box = infoBox(page);
  if (box == nullptr) return;
  box->Clear();
  std::string copy = text != nullptr ? text : "";
  ReplaceUnprintableChars(copy.data());
  char* starts[kInfoLines];
  WrapChatText(kInfoLines, kInfoWidth, copy.data(), starts);
  for (int32_t i = 0; i < kInfoLines && starts[i] != nullptr; ++i) {
    const char* start = starts[i];
    size_t length = std::strlen(start);
    // strlen runs on to the end of the whole text, so the line is cut where the next one starts:
    // starts at offsets 0 and 50 give a first line of 50 characters.
    if (i + 1 < kInfoLines && starts[i + 1] != nullptr && starts[i + 1] > start) {
      length = std::min(length, static_cast<size_t>(starts[i + 1] - start));
    }
    // A line break inside a line starts a new one.
    for (const char* end; (end = static_cast<const char*>(std::memchr(start, '\n', length))) != nullptr;) {
      addInfoLine(box, start, static_cast<size_t>(end - start));
      // The extra one skips the line break itself. For "ab\ncd" the length goes from 5 to 2, and
      // "cd" is left over.
      length -= static_cast<size_t>(end - start) + 1;
      start = end + 1;
    }
    // Nothing is left after a final line break, so the break that joinTexts puts after each text
    // adds no empty line at the end. Two breaks in a row do give an empty line.
    if (length > 0) addInfoLine(box, start, length);
  }
  // A new text is shown from its top, wherever the old one was scrolled to.
  box->firstVisible = 0;
  box->needsRedraw = 1;
}

void showNotLoggedIn(MenuPage* page) {
  ScrollTextTerminal* box = infoBox(page);
  if (box == nullptr) return;
  box->Clear();
  box->AddString(getMenuString("OnlineInfoNotLoggedIn"));
  box->AddString(getMenuString("PleasePressOnlineLogin"));
  box->needsRedraw = 1;
}

// Logs in with the stored settings, not with the fields, which editField keeps in step with them.
// The buffer starts zeroed, so a success without a message shows an empty box.
int32_t runPlayerPageLogin(MenuPage* page) {
  char message[1024] = {};
  const int32_t result = gPlayerPageLogin(gGameSettings.player_name, gGameSettings.player_password, 0, 1, message,
                                          sizeof message);
  std::string text;
  switch (result) {
    // Only a success shows the message that the login filled in. The other results have local
    // texts, and a number not listed counts as no contact with the server.
    case 1: text = message; break;
    case 11: text = joinTexts({"UnknownUser", "PleaseRegister"}); break;
    case 12: text = joinTexts({"Passwordincorrect", "TryAgain", "ToGetPassword"}); break;
    case 13: text = joinTexts({"UserOrPwdMissing"}); break;
    case 14: text = joinTexts({"DatabaseError"}); break;
    case -7: text = joinTexts({"MoreDataRequired", "LoginAtWWWHexvale"}); break;
    default: text = joinTexts({"NoContactWithLoginServer", "PleaseTryAgain"}); break;
  }
  // Set on success only; a failed attempt leaves the flag as it was.
  if (result == 1) gOnlineLoginValid = 1;
  showInfoText(page, text.c_str());
  return result == 1 ? 1 : 0;
}

// ---- GameSetupMenu ------------------------------------------------------------------------------------

GameSetupMenu::GameSetupMenu() : Menu(2, 233) {}

// The tabs must exist before the handlers add controls to them. Their last arguments, 7 and 36,
// are one more than the highest control keys, kPlayerBack and kTuningBack, and must grow with
// those lists.
void GameSetupMenu::build() {
  addTab(kPlayerTab, 212, 213, &gGameSetupPlayerTabHandler, 7);
  addTab(kTuningTab, 204, 205, &gGameSetupTuningTabHandler, 36);
  selectTab(kPlayerTab);
  gGameSetupPlayerHandler.buildPage(this);
  gGameSetupTuningHandler.buildPage(this);
  gGameSetupCheckHandler.buildPage(this);
  // The colour row starts at the stored colour choice; the tuning page has just chosen the sled model,
  // so the row is brought into that model's colours before the page is first shown.
  updateSledChoice();
}

void GameSetupMenu::onBack() { leaveMenu(); }

// ---- Player page --------------------------------------------------------------------------------------

void GameSetupPlayerHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, T = gViewSize.verticalMargin, VH = gGameViewPort.height;
  const GameSettings& s = gGameSettings;
  // Every control is allocated without exceptions and left out if memory runs short, which is why
  // the page's other functions test each control for null.
  if (auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 62), 140, 306, 60, 0, 0, 0)) {
    terminal->active = 1;
    // The name and password rows have one empty choice each, because their text is shown by the
    // edit fields placed over them. The rows serve to select a field and direct the keys.
    appendChoice(appendOptionRow(terminal, kRowName, "SetupPlayerName"), "");
    appendChoice(appendOptionRow(terminal, kRowPassword, "SetupPlayerPassword"), "");
    ConfigOption* suit = appendOptionRow(terminal, kRowSuit, "SetupPlayerSuit");
    const std::string suitText = withoutTrailingBlanks(getMenuString("SetupPlayerSuitOpt"));
    for (int n = 1; n <= kSuitCount; ++n) {
      // The 8 extra bytes leave room for the blank, the digit and the terminator after the longest
      // menu string.
      char text[kMenuStringOutputSize + 8];
      std::snprintf(text, sizeof text, "%s %d", suitText.c_str(), n);
      appendChoice(suit, text);
    }
    ConfigOption* colour = appendOptionRow(terminal, kRowSledColour, "SetupPlayerSledTexture");
    for (int n = 1; n <= kSledColourCount; ++n) {
      // The keys count from 1 and the choices from 0, so SledColor1 is choice 0. All five are
      // listed whatever the model; updateSledChoice keeps the selection within the model's own.
      char key[24];
      std::snprintf(key, sizeof key, "SledColor%d", n);
      appendChoice(colour, getMenuString(key));
    }
    for (int16_t n : {kRowName, kRowPassword}) terminal->FindOption(n)->Select(0);
    selectClamped(suit, s.player_color);
    selectClamped(colour, gSledTuning.sledColour);
    menu->addControl(kPlayerTab, kPlayerTerminal, terminal, this);
  }
  if (auto* name = new (std::nothrow) EditControl(static_cast<int16_t>(W / 2 + 53), static_cast<int16_t>(T + 141), 148, 16, 0)) {
    // The field starts without focus and gets it from editField once its row is selected.
    name->editFocus = 0;
    name->SetText(s.player_name);
    menu->addControl(kPlayerTab, kPlayerNameEdit, name, this);
  }
  if (auto* password = new (std::nothrow)
          PasswordControl(static_cast<int16_t>(W / 2 + 53), static_cast<int16_t>(T + 157), 148, 16, 0)) {
    password->editFocus = 0;
    password->SetText(s.player_password);
    menu->addControl(kPlayerTab, kPlayerPasswordEdit, password, this);
  }
  if (auto* login = new (std::nothrow)
          OverlayButton(132, 133, 134, static_cast<int16_t>(W / 2 - 40), static_cast<int16_t>(T + 236), 256, 32)) {
    menu->addControl(kPlayerTab, kLoginButton, login, this);
  }
  // The box takes the height left over on the page, but at least 16 pixels: a view port of 480
  // without margin gives 125, while one of 360 would give 5 and is raised to 16.
  int32_t boxHeight = VH - T - 355;
  if (boxHeight < 16) boxHeight = 16;
  if (auto* box = new (std::nothrow) ScrollTextTerminal(static_cast<int16_t>(W / 2 - 235), static_cast<int16_t>(T + 290),
                                                        470, static_cast<int16_t>(boxHeight), 1, 1, 1, 0, 0, 1)) {
    menu->addControl(kPlayerTab, kInfoBox, box, this);
  }
  if (auto* caption = new (std::nothrow) Image(80, static_cast<int16_t>(W / 2 - 235), static_cast<int16_t>(T + 270), 128, 16, 0)) {
    menu->addControl(kPlayerTab, kInfoCaption, caption, this);
  }
  addPageBackButton(menu, kPlayerTab, kPlayerBack, this);
  MenuPage* page = menu->findPage(kPlayerTab);
  // This writes into the information box, so it has to come after the box has been added to the
  // page.
  showNotLoggedIn(page);
  // Forgets what an earlier menu left here, so that the updateSledChoice call at the end of build
  // checks the new row in full.
  gColourModel = 0;
  gColourChoice = -1;
}

// The two buttons act only on a pressed Enter. Terminal events count even without a key press,
// since they also set a field's focus and take over a changed choice.
void GameSetupPlayerHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  const bool select = pressed && key == kKeyCodeEnter;
  if (controlKey == kLoginButton) {
    if (select) runPlayerPageLogin(page);
    return;
  }
  if (controlKey == kPlayerBack) {
    if (select) page->owner->onBack();
    return;
  }
  if (controlKey != kPlayerTerminal) return;
  ConfigTerminal* terminal = pageControl<ConfigTerminal>(page, kPlayerTerminal);
  // The selected row is a position in the terminal; the switch goes by the row's own id instead.
  ConfigOption* row = terminal != nullptr ? terminal->GetOption(terminal->selectedRow) : nullptr;
  if (row == nullptr) return;
  GameSettings& s = gGameSettings;
  switch (row->rowId) {
    case kRowName:
      if (!gRaceRunning) editField(page, kPlayerNameEdit, s.player_name, pressed, key, true);
      return;
    case kRowPassword:
      if (!gRaceRunning) editField(page, kPlayerPasswordEdit, s.player_password, pressed, key, false);
      return;
    case kRowSuit:
      if (gRaceRunning) {
        // The suit is fixed during a race, so the row is put back on the stored one.
        selectClamped(row, s.player_color);
      } else if (row->selected >= 0 && row->selected != s.player_color) {
        // Reached only when the choice differs, so the skin is not set again at each event.
        // Choices 0 to 7 give skins 3 to 10, the same offset that updateSledChoice uses.
        s.player_color = row->selected;
        setMenuSledSkin(row->selected + 3);
      }
      return;
    case kRowSledColour:
      // During a race the colour stays: the row goes back before the choice is taken over.
      if (gRaceRunning) selectClamped(row, gSledTuning.sledColour);
      updateSledChoice();
      return;
    default:
      return;
  }
}

void GameSetupPlayerTabHandler::update(MenuPage* page) {
  if (auto* login = pageControl<OverlayButton>(page, kLoginButton)) login->state = 0;
  if (!gRaceRunning) renderMenuViewPort();
}
