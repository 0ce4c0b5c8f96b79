/*
 * Builds and draws the modal dialogs and turns each frame's input into a call of one of their
 * answer handlers. A frame routine takes gCurrentDialog, gets the clicked row from the shared
 * input code, fires the handler for that row and then draws, provided the dialog is still the open
 * one. A control's index in the controls array is its row number, so the order set in a
 * constructor and the rows tested in the frame routine must change together. The dialogs borrow
 * their controls: closing one deletes the dialog object alone. The highlighted row is kept per
 * kind in gDialogRows, outside the object.
 */
#include "game/frontend/dialogs.h"

#include <cstring>
#include <string>

#include "engine/draw2d/picture_overlays.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/net/join_page.h"
#include "game/net/lobby_menu_state.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"

int16_t gDialogRows[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int16_t kFieldLimit = 16;

void queuePicture(int32_t number, int32_t px, int32_t py) {
  if (const int32_t* picture = frontEndPicture(number)) qvu_QueuePictOverlay(picture, px, py);
}

// An entry field of a dialog and the row on which it has focus.
struct Field {
  EditControl* control;
  int16_t row;
};

// The common input pattern of the dialog routines: key and mode, the mouse highlight, the fields' focus,
// the highlighted control's click, typing into the fields. The highlighted row on a click, else -1;
// `keyOut` (optional) gets the key read (0 when none).
int16_t dialogInput(AbstractDialog* dialog, const Field* fields, int fieldCount, uint8_t* keyOut = nullptr) {
  uint8_t key = 0;
  const bool keyRead = dialogKeyRead(&key);
  if (keyOut != nullptr) *keyOut = keyRead ? key : 0;
  setMenuInputMode(keyRead);
  const uint32_t now = menuMilliseconds();
  // Kinds 1 to 7 each have their own entry, and the mask keeps the index inside the eight. This is
  // a reference, so handleDialogControls changes the remembered row itself, while before keeps the
  // old value for the sound.
  int16_t& row = gDialogRows[dialog->kind & 7];
  const int16_t before = row;
  // The forced row is -1, so in these dialogs the pointer alone decides the highlight, even on a
  // frame with a key.
  handleDialogControls(gMenuPointer.x, gMenuPointer.y, now, -1, &row);
  // Focus follows the highlighted row and is settled before the key is handed out below, so the
  // fields meet the key with this frame's focus.
  for (int i = 0; i < fieldCount; ++i) {
    if (fields[i].control != nullptr) fields[i].control->editFocus = row == fields[i].row ? 1 : 0;
  }
  bool click = false;
  if (row >= 0 && row < kDialogControls && dialog->controls[row] != nullptr) {
    uint8_t changeA = 0, changeB = 0;
    click = dialog->controls[row]->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                                               gMenuKeyboardMode) != 0;
  }
  // Moving onto another row sounds; moving off to no row (-1) is silent.
  if (row != before && row >= 0) playMenuSound(5);
  if (keyRead) {
    // The key goes to each field present, not just the focused one; editFocus is what tells them
    // apart.
    for (int i = 0; i < fieldCount; ++i) {
      if (fields[i].control == nullptr) continue;
      uint8_t typing = 0, change = 0;
      fields[i].control->HandleKey(key, kFieldLimit, typing, now, change);
    }
  }
  return click ? row : -1;
}

void drawIfOpen(AbstractDialog* dialog) {
  // Only the pointer is compared, so a dialog that its handler has just deleted is not touched.
  if (gCurrentDialog == dialog) dialog->draw();
}

// Row 1's answer of the login and server password dialogs: the third handler, or close.
void thirdOrClose(AbstractDialog* dialog) {
  if (dialog->third != nullptr) {
    dialog->fireThirdHandler();
  } else {
    closeCurrentDialog();
  }
}

// Nobody can type on a dedicated host or after a "/host" start.
bool nobodyAnswers() { return gDedicatedHost != 0 || gHostFromCommandLine != 0; }

}  // namespace

AbstractDialog::AbstractDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture)
    : x(x), y(y), framePicture(framePicture), bodyPicture(bodyPicture), kind(kind) {}

void AbstractDialog::drawFrame() {
  // The three rectangles fill rows y + 32 to y + 159 across the full width: 1 + 398 + 1 = 400
  // columns.
  drawControlRect(x + 1, y + 32, 398, 128, kControlBlack);
  drawControlRect(x, y + 32, 1, 128, kControlBlack);
  drawControlRect(x + 399, y + 32, 1, 128, kControlBlack);
  queuePicture(framePicture, x, y);
  queuePicture(framePicture + 1, x + 256, y);
}

// Begins where the body ends (32 + 128 = 160) and runs to 160 + 64 = 224, the dialog's height.
void AbstractDialog::drawLowerBand() { drawControlRect(x, y + 160, 400, 64, kControlBlack); }

void AbstractDialog::redrawControls(bool skipEmpty) {
  for (AbstractControl* control : controls) {
    // With skipEmpty false a gap ends the pass: if entry 1 is null, entry 2 is not drawn either.
    // Dialogs drawn that way must fill their entries from 0 without gaps.
    if (control == nullptr) {
      if (skipEmpty) continue;
      break;
    }
    control->Redraw();
  }
}

ServerPasswordDialog::ServerPasswordDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture,
                                           int16_t bodyPicture, int16_t caption1, int16_t caption2,
                                           PasswordControl* password, ImageButton* ok, ImageButton* cancel, int32_t,
                                           ScrollTextTerminal* list)
    : AbstractDialog(kind, x, y, framePicture, bodyPicture),
      caption1(caption1), caption2(caption2), password(password), ok(ok), cancel(cancel), list(list) {
  // serverPasswordDialogFrame relies on this order: 0 accepts, 1 cancels, 2 is the field that
  // takes focus.
  controls[0] = ok;
  controls[1] = cancel;
  controls[2] = password;
  controls[3] = list;
}

void ServerPasswordDialog::draw() {
  if (!controlsDraw()) return;
  drawFrame();
  drawLowerBand();
  // Measured across from the middle of the screen, not from x. On a 640-wide screen a dialog at
  // dialogX() starts at 120 and the caption at 160, 40 pixels in; a dialog placed elsewhere would
  // not take its caption along sideways.
  queuePicture(caption2, gScreen.width / 2 - 160, y + 80);
  redrawControls(false);
}

PasswordDialog::PasswordDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                               int16_t caption1, int16_t caption2, EditControl* userName, PasswordControl* password,
                               AbstractControl* firstButton, AbstractControl* secondButton, AbstractControl* extra,
                               ScrollTextTerminal* list)
    : AbstractDialog(kind, x, y, framePicture, bodyPicture),
      caption1(caption1), caption2(caption2), userName(userName), password(password), firstButton(firstButton),
      secondButton(secondButton), extra(extra), list(list) {
  // passwordDialogFrame relies on this order: buttons in 0, 1 and 4, the two entry fields in 2 and
  // 3.
  controls[0] = firstButton;
  controls[1] = secondButton;
  controls[2] = userName;
  controls[3] = password;
  controls[4] = extra;
  controls[5] = list;
}

void PasswordDialog::draw() {
  if (!controlsDraw()) return;
  drawFrame();
  drawLowerBand();
  queuePicture(caption1, gScreen.width / 2 - 160, y + 48);
  queuePicture(caption2, gScreen.width / 2 - 160, y + 80);
  // Its six entries, the empty ones skipped.
  for (int i = 0; i < 6; ++i) {
    // The extra control in entry 4 may be null, and the list after it in entry 5 must still be
    // drawn, so redrawControls(false) would not do here.
    if (controls[i] != nullptr) controls[i]->Redraw();
  }
}

YesNoDialog::YesNoDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                         AbstractControl* yes, AbstractControl* no, ScrollTextTerminal* list)
    : AbstractDialog(kind, x, y, framePicture, bodyPicture), yes(yes), no(no), list(list) {
  controls[0] = yes;
  controls[1] = no;
  controls[2] = list;
}

void YesNoDialog::draw() {
  if (!controlsDraw()) return;
  drawFrame();
  // The bands at 80 and 96 lie over the black body, which covers 32 to 159; the one at 160 starts
  // right below it, where the other dialogs draw their black lower band.
  for (int band : {80, 96, 160}) {
    queuePicture(bodyPicture, x, y + band);
    queuePicture(bodyPicture + 1, x + 256, y + band);
  }
  // Centred in the dialog: (400 - 256) / 2 = 72, so it covers x + 72 to x + 327.
  if (titlePicture >= 0) queuePicture(titlePicture, x + (kDialogWidth - 256) / 2, y + 16);
  redrawControls(false);
}

OKDialog::OKDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                   AbstractControl* button, ScrollTextTerminal* list)
    : AbstractDialog(kind, x, y, framePicture, bodyPicture), button(button), list(list) {
  controls[0] = button;
  controls[1] = list;
}

void OKDialog::draw() {
  if (!controlsDraw()) return;
  drawFrame();
  drawLowerBand();
  redrawControls(false);
}

WaitForGameDialog::WaitForGameDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                                     AbstractControl* control, const int32_t values[6])
    : AbstractDialog(kind, x, y, framePicture, bodyPicture), control(control) {
  // Copies all six numbers, so the caller's array must hold that many; with null they stay 0.
  if (values != nullptr) std::memcpy(this->values, values, sizeof this->values);
  controls[0] = control;
}

void WaitForGameDialog::draw() {
  if (!controlsDraw()) return;
  drawFrame();
  drawLowerBand();
  redrawControls(false);
}

// Half of the 400 x 224 box is taken from the screen's middle: 640 x 480 gives (120, 128). The
// size is read at the call, so a dialog already made keeps its place when the screen changes.
int16_t dialogX() { return static_cast<int16_t>(gScreen.width / 2 - 200); }
int16_t dialogY() { return static_cast<int16_t>(gScreen.height / 2 - 112); }

// A handler that calls this deletes the very dialog it was given and must not use that pointer
// afterwards. With none open it does nothing.
void closeCurrentDialog() {
  delete gCurrentDialog;
  gCurrentDialog = nullptr;
}

void handleDialogControls(int16_t px, int16_t py, uint32_t, int16_t forcedRow, int16_t* row) {
  AbstractDialog* dialog = gCurrentDialog;
  if (dialog == nullptr || row == nullptr) return;
  int16_t hit = -1;
  // A forced row whose entry is empty or out of range is dropped, and the pointer decides instead.
  if (forcedRow >= 0 && forcedRow < kDialogControls && dialog->controls[forcedRow] != nullptr) {
    hit = forcedRow;
  } else {
    for (int16_t i = 0; i < kDialogControls; ++i) {
      AbstractControl* control = dialog->controls[i];
      // The 0 asks for a real test of the point: in keyboard mode the common hit test would just
      // return the old highlight. Where controls overlap, the lowest row wins.
      if (control != nullptr && control->HitTest(px, py, 0)) {
        hit = i;
        break;
      }
    }
  }
  if (hit == *row) return;
  // The remembered row may come from an earlier dialog of the same kind, so its entry is checked
  // before use.
  if (*row >= 0 && *row < kDialogControls && dialog->controls[*row] != nullptr) dialog->controls[*row]->highlight = 0;
  if (hit >= 0) dialog->controls[hit]->highlight = 1;
  *row = hit;
}

void passwordDialogFrame() {
  // The cast gives null when no dialog is open or the open one is of another class; either way
  // there is nothing to do.
  auto* dialog = dynamic_cast<PasswordDialog*>(gCurrentDialog);
  if (dialog == nullptr) return;
  // With nobody to type, the dialog is answered at once with the second handler, the same one as a
  // click on row 4, and is not drawn this frame.
  if (nobodyAnswers()) {
    dialog->fireSecondHandler();
    return;
  }
  const Field fields[] = {{dialog->userName, 2}, {dialog->password, 3}};
  const int16_t clicked = dialogInput(dialog, fields, 2);
  // Clicks on the fields (2 and 3) and on the list (5) answer nothing.
  if (clicked == 0) {
    dialog->fireFirstHandler();
  } else if (clicked == 1) {
    thirdOrClose(dialog);
  } else if (clicked == 4) {
    dialog->fireSecondHandler();
  }
  drawIfOpen(dialog);
}

void oneButtonDialogFrame() {
  AbstractDialog* dialog = gCurrentDialog;
  if (dialog == nullptr) return;
  const int16_t clicked = dialogInput(dialog, nullptr, 0);
  if (clicked == 0) {
    dialog->fireFirstHandler();
  } else if (clicked == 1) {
    closeCurrentDialog();
  }
  drawIfOpen(dialog);
}

void okDialogFrame() {
  AbstractDialog* dialog = gCurrentDialog;
  if (dialog == nullptr) return;
  // OK is the box's one answer: Enter and Escape give it as a click on it does.
  uint8_t key = 0;
  const int16_t clicked = dialogInput(dialog, nullptr, 0, &key);
  // One condition for click and keys, so a click and Enter in the same frame still fire the
  // handler once.
  if (clicked == 0 || key == kKeyCodeEnter || key == kKeyCodeEscape) dialog->fireFirstHandler();
  drawIfOpen(dialog);
}

void serverPasswordDialogFrame() {
  auto* dialog = dynamic_cast<ServerPasswordDialog*>(gCurrentDialog);
  if (dialog == nullptr) return;
  // Answered here as a click on cancel would be, through the third handler.
  if (nobodyAnswers()) {
    thirdOrClose(dialog);
    return;
  }
  const Field fields[] = {{dialog->password, 2}};
  const int16_t clicked = dialogInput(dialog, fields, 1);
  if (clicked == 0) {
    dialog->fireFirstHandler();
  } else if (clicked == 1) {
    thirdOrClose(dialog);
  }
  drawIfOpen(dialog);
}

int16_t yesNoDialogInput(AbstractDialog* dialog, int16_t* row) {
  uint8_t key = 0;
  const bool keyRead = dialogKeyRead(&key);
  setMenuInputMode(keyRead);
  const uint32_t now = menuMilliseconds();
  const int16_t before = *row;
  // The row can also be -1 (none) or 2 (the text list). From yes or no, each of the four keys
  // below goes to the other answer; from elsewhere Down and Tab give 0, Up and Shift+Tab give 1.
  const bool answerShown = before == 0 || before == 1;
  int16_t forced = -1;
  bool enter = false, escape = false;
  if (keyRead) {
    switch (key) {
      case kKeyCodeUp:
      case kKeyCodeDown:
      case kKeyCodeTab:
      case kKeyCodeShiftTab:
        // From no highlight, forward keys start at yes and backward keys at no.
        forced = answerShown ? static_cast<int16_t>(1 - before)
                             : (key == kKeyCodeUp || key == kKeyCodeShiftTab ? 1 : 0);
        break;
      case kKeyCodeLeft:
      case kKeyCodeRight:
        // The answers stand side by side, yes on the left: the side keys go to the one on their side.
        forced = key == kKeyCodeLeft ? 0 : 1;
        break;
      case kKeyCodeEnter:
        enter = true;
        break;
      case kKeyCodeEscape:
        escape = true;
        // The highlight moves to no as well, so that it agrees with the answer returned below.
        forced = 1;
        break;
      default:
        break;
    }
  }
  // Holds the keys' choice on later frames. Without it the forced row would be -1 and a pointer
  // resting elsewhere would take the highlight away.
  if (forced < 0 && gMenuKeyboardMode && answerShown) forced = before;
  // A click goes to the answer under the pointer, wherever the keys left the highlight.
  if (!keyRead && gMenuMouseState.released[0]) {
    for (int16_t i = 0; i < 2; ++i) {
      const AbstractControl* c = dialog->controls[i];
      if (c != nullptr && insideBox(gMenuPointer.x, gMenuPointer.y, c->x, c->y, c->width, c->height)) forced = i;
    }
  }
  handleDialogControls(gMenuPointer.x, gMenuPointer.y, now, forced, row);
  if (*row != before && *row >= 0) playMenuSound(5);
  // Escape answers before the row is checked, so it needs no highlighted answer.
  if (escape) return 1;
  if (*row != 0 && *row != 1) return -1;
  // Reads the row after the update above, so Enter returns the answer that is highlighted now;
  // with none highlighted the line before has already returned -1.
  if (enter) return *row;
  // A click counts on the answer under the pointer only (not on one the keys highlighted).
  AbstractControl* answer = dialog->controls[*row];
  if (answer == nullptr || !insideBox(gMenuPointer.x, gMenuPointer.y, answer->x, answer->y, answer->width, answer->height)) {
    return -1;
  }
  uint8_t changeA = 0, changeB = 0;
  const bool click = answer->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                                         gMenuKeyboardMode) != 0;
  return click ? *row : -1;
}

void yesNoDialogFrame() {
  AbstractDialog* dialog = gCurrentDialog;
  if (dialog == nullptr) return;
  const int16_t clicked = yesNoDialogInput(dialog, &gDialogRows[dialog->kind & 7]);
  if (clicked == 0) {
    dialog->fireFirstHandler();
  } else if (clicked == 1) {
    dialog->fireSecondHandler();
  }
  drawIfOpen(dialog);
}

void showServerPasswordDialog() {
  closeCurrentDialog();
  auto* dialog = new ServerPasswordDialog(kDialogServerPassword, dialogX(), dialogY(), 7, 9, 18, 19,
                                          gServerPasswordEntry, gDialogOkButton, gDialogCancelButton, 0,
                                          gDialogTextList);
  gCurrentDialog = dialog;
  if (gDialogTextList != nullptr) gDialogTextList->Move(-1, static_cast<int16_t>(gScreen.height / 2 - 64));
  // OK (row 0) fires the first handler and cancel (row 1) the third; serverPasswordDialogFrame
  // does not fire the second.
  dialog->setFirstHandler(acceptServerPassword);
  dialog->setThirdHandler(cancelServerPassword);
  dialog->setSecondHandler(serverPasswordNoop);
  // The entry starts from the stored password, so accepting without typing keeps it.
  if (gServerPasswordEntry != nullptr) gServerPasswordEntry->SetText(gGameSettings.server_password);
  if (gDialogTextList != nullptr) {
    // The text list is shared between dialogs, so lines left by an earlier one have to go first.
    gDialogTextList->Clear();
    std::string line = chosenServerName;
    line += " ";
    line += getMenuString("PasswordProtected");
    gDialogTextList->AddString(line.c_str());
  }
}

void acceptServerPassword(AbstractDialog*) {
  if (gServerPasswordEntry != nullptr) {
    // strncpy writes no terminator when the text fills the space it is given, so the last byte is
    // kept back and set to zero below. A longer password is cut.
    std::strncpy(gGameSettings.server_password, gServerPasswordEntry->Text(), sizeof gGameSettings.server_password - 1);
    gGameSettings.server_password[sizeof gGameSettings.server_password - 1] = '\0';
  }
  closeCurrentDialog();
  gGameScreen = 36;
  transitFrameCounter = 0;
}

// The stored password stays as it was, whatever has been typed into the entry.
void cancelServerPassword(AbstractDialog*) {
  closeCurrentDialog();
  RestoreMenuState();
}

void serverPasswordNoop(AbstractDialog*) {}

void resetDialogs() {
  closeCurrentDialog();
  for (int16_t& row : gDialogRows) row = -1;
}
