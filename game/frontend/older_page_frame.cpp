// See older_page_frame.h.
#include "game/frontend/older_page_frame.h"

#include "game/frontend/controls.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/input/keyboard_chars.h"

// Runs one frame of input over an array of controls whose highlighted row is kept by the caller.
// The key is read first because it sets the input mode that the row search then uses. The row
// found is offered the key and then the mouse, and a mouse answer overwrites the key in the
// result, so that the caller has only one thing to test.
OlderPageInput runOlderPageInput(AbstractControl* const* controls, int16_t count, int16_t* row, int16_t forcedRow,
                                 bool keysToControl, bool tabSteps) {
  OlderPageInput in;
  const uint32_t now = menuMilliseconds();
  in.pressed = menuKeyRead(&in.key);
  setMenuInputMode(in.pressed);
  if (!in.pressed) in.key = 0;
  const bool next = tabSteps && in.pressed && in.key == kKeyCodeTab;
  const int16_t before = *row;
  handleMenuItems(controls, count, gMenuPointer.x, gMenuPointer.y, now, gMenuKeyboardMode, next, false, forcedRow,
                  row, tabSteps && gMenuKeyboardMode != 0);
  // A change to -1, when no row is highlighted any more, makes no sound.
  if (*row != before && *row >= 0) playMenuSound(5);
  if (*row >= 0 && *row < count && controls[*row] != nullptr) {
    AbstractControl* control = controls[*row];
    // A Tab that has just stepped the row is withheld, or the newly highlighted control would
    // receive it as well.
    if (keysToControl && in.pressed && !next) {
      uint8_t typing = 0, change = 0;
      control->HandleKey(in.key, 16, typing, now, change);
    }
    uint8_t changeA = 0, changeB = 0;
    if (control->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                             gMenuKeyboardMode) != 0) {
      in.pressed = true;
      in.key = kKeyCodeEnter;
    }
  }
  return in;
}

void leaveOlderPage(AbstractControl* const* controls, int16_t count, int16_t* row) {
  *row = -1;
  for (int16_t i = 0; i < count; ++i) {
    if (controls[i] != nullptr) controls[i]->highlight = 0;
  }
}

void redrawOlderPage(AbstractControl* const* controls, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    if (controls[i] != nullptr) controls[i]->Redraw();
  }
}
