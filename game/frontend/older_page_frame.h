// One frame of an older page's input: the key read (the input mode follows it), the highlighted row
// over the page's controls, the highlighted control's mouse handling (a non-zero answer counts as the
// select key) and, when asked, its key handling. Row changes play sound 5.
#pragma once

#include <cstdint>

class AbstractControl;

struct OlderPageInput {
  bool pressed = false;
  uint8_t key = 0;
  bool select() const { return pressed && key == 160; }
  bool escape() const { return pressed && key == 163; }
};

// `forcedRow` (not -1) is taken as the highlighted row; `row` is the page's remembered row. With
// `tabSteps` Tab steps to the next control (it is not passed to the control) and, in keyboard mode, the
// row is kept when nothing is under the pointer.
OlderPageInput runOlderPageInput(AbstractControl* const* controls, int16_t count, int16_t* row, int16_t forcedRow,
                                 bool keysToControl, bool tabSteps = false);
// Clears the highlight of the controls and forgets the row.
void leaveOlderPage(AbstractControl* const* controls, int16_t count, int16_t* row);
// Redraws the controls that exist.
void redrawOlderPage(AbstractControl* const* controls, int16_t count);
