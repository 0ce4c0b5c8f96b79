/*
 * Shows pages of named game values in a text port and lets the local racer's controls change the
 * editable ones. Pages are built in order: addPage, then its variables, each followed by
 * setLimits, and finishPages at the end; update then runs once per frame. Variables hold pointers
 * to the live values, so those must outlive the pages. selectedPage serves both as the page that
 * receives new variables and as the page on display, and a value equal to pageCount means none. A
 * separate routine runs the sled tuning through its option combinations.
 */
#include "game/sim/debug_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "game/input/debug_keys.h"
#include "game/racer/game_object.h"
#include "game/settings/sled_tuning.h"
#include "game/shell/display_modes.h"

DebugPages* gDebugPages = nullptr;

namespace {

// These values index both controls and lastControls, so the two arrays must have room for each.
enum Control { kNextPage, kPreviousPage, kNextVariable, kPreviousVariable, kDecrease, kIncrease };

// Taking the array by reference keeps sizeof at the full buffer size; longer names are cut and
// still terminated, and null becomes an empty name.
void copyName(char (&to)[kDebugNameSize], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

void printText(const char* text) { qvu_LLTPrintString(text); }

}  // namespace

DebugPages::DebugPages() {
  qvu_LLTInitTextPort(&port);
  if (gErrorCode != 0) FatalClientError("qvu_LLTInitTextPort error");
  // The target and rectangle go in between initialising the port and creating it.
  port.vram = &gScreen;
  port.screenX = kDebugPortX;
  port.screenY = kDebugPortY;
  port.width = kDebugPortWidth;
  port.height = kDebugPortHeight;
  qvu_LLTNewTextPort(&port);
  if (gErrorCode != 0) FatalClientError("qvu_LLTNewTextPort error");
}

DebugPages::~DebugPages() {
  // A port that never reached the created state is not released.
  if (port.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&port);
}

// The new page becomes the one that append fills. When the table is full, nothing changes and
// false is returned.
bool DebugPages::addPage(const char* name) {
  if (pageCount >= kDebugPageLimit) return false;
  DebugPage& page = pages[pageCount];
  copyName(page.name, name);
  selectedPage = pageCount++;
  return true;
}

// Returns null when no page is selected, as right after finishPages, or when the page is full. The
// slot is reset first, so the caller sets just the one pointer that matches the value's type.
DebugVariable* DebugPages::append(const char* name, uint8_t editable) {
  if (selectedPage < 0 || selectedPage >= pageCount) return nullptr;
  DebugPage& page = pages[selectedPage];
  if (page.count >= kDebugVariableLimit) return nullptr;
  DebugVariable& v = page.variables[page.count++];
  v = DebugVariable{};
  copyName(v.name, name);
  v.editable = editable;
  if (editable != 0) page.hasEditable = 1;
  lastAdded_ = &v;
  return &v;
}

// Which pointer is set tells edit and print how to treat the variable. The scale affects the
// printed number, not the stored one or its limits.
bool DebugPages::addFloatVariable(const char* name, float* value, uint8_t editable, float scale) {
  DebugVariable* v = append(name, editable);
  if (v == nullptr) return false;
  v->floatValue = value;
  v->scale = scale;
  return true;
}

bool DebugPages::addIntVariable(const char* name, int32_t* value, uint8_t editable, float scale) {
  DebugVariable* v = append(name, editable);
  if (v == nullptr) return false;
  v->intValue = value;
  // The float shadow starts from the current value and collects fractions that an integer could
  // not hold.
  v->shadow = value != nullptr ? static_cast<float>(*value) : 0.0f;
  v->scale = scale;
  return true;
}

bool DebugPages::addFlagVariable(const char* name, uint8_t* value, uint8_t editable) {
  DebugVariable* v = append(name, editable);
  if (v == nullptr) return false;
  v->flagValue = value;
  return true;
}

// Applies to the variable appended last, so call it before adding another. The minimum must not
// exceed the maximum, because std::clamp requires that.
void DebugPages::setLimits(float step, float minimum, float maximum) {
  if (lastAdded_ == nullptr) return;
  lastAdded_->step = step;
  lastAdded_->minimum = minimum;
  lastAdded_->maximum = maximum;
}

void DebugPages::finishPages() {
  for (int32_t p = 0; p < pageCount; ++p) {
    DebugPage& page = pages[p];
    page.selected = 0;
    for (int32_t i = 0; i < page.count; ++i) {
      if (page.variables[i].editable != 0) {
        page.selected = i;
        break;
      }
    }
  }
  // Leaves no page on display until the paging keys choose one.
  selectedPage = pageCount;
}

void DebugPages::moveSelection(DebugPage& page, int32_t direction) {
  for (int32_t tries = 0; tries < page.count; ++tries) {
    // Adding the count keeps the remainder from going negative: with 5 variables, stepping back
    // from 0 gives 4. The loop is bounded by the count, so it also ends when nothing is editable.
    page.selected = (page.selected + direction + page.count) % page.count;
    if (page.variables[page.selected].editable != 0) return;
  }
}

void DebugPages::edit(DebugVariable& v, float dt) {
  const bool down = controls[kDecrease] != 0;
  const bool up = controls[kIncrease] != 0;
  if (!down && !up) return;
  // The step is a rate per unit of dt, so the speed of change does not depend on the frame rate.
  // If both controls are held, increase wins.
  const float change = (up ? dt : -dt) * v.step;
  if (v.flagValue != nullptr) {
    *v.flagValue = up ? 1 : 0;
  } else if (v.floatValue != nullptr) {
    *v.floatValue = std::clamp(*v.floatValue + change, v.minimum, v.maximum);
  } else if (v.intValue != nullptr) {
    // With a step of 10 and dt of 0.025 each frame adds 0.25, so the integer moves about every
    // fourth frame; adding to the integer directly would lose each fraction.
    v.shadow = std::clamp(v.shadow + change, v.minimum, v.maximum);
    *v.intValue = static_cast<int32_t>(v.shadow);
  }
}

void DebugPages::print(const DebugPage& page) {
  char line[160];
  std::snprintf(line, sizeof line, " %d:%s\n\n", selectedPage + 1, page.name);
  printText(line);
  for (int32_t i = 0; i < page.count; ++i) {
    const DebugVariable& v = page.variables[i];
    const char mark = page.hasEditable != 0 && i == page.selected ? '>' : ' ';
    if (v.flagValue != nullptr) {
      std::snprintf(line, sizeof line, *v.flagValue != 0 ? "%c%s true\n" : "%c%s false\n", mark, v.name);
    } else if (v.floatValue != nullptr) {
      std::snprintf(line, sizeof line, "%c%s %f\n", mark, v.name, static_cast<double>(*v.floatValue * v.scale));
    } else if (v.intValue != nullptr) {
      // The scaled value is cut toward zero: 7 at scale 0.5 prints 3.
      std::snprintf(line, sizeof line, "%c%s %d\n", mark, v.name,
                    static_cast<int32_t>(static_cast<float>(*v.intValue) * v.scale));
    } else {
      std::snprintf(line, sizeof line, "%c%s\n", mark, v.name);
    }
    printText(line);
  }
}

void DebugPages::update(float dt) {
  const GameObject* racer = gLocalPlayer;
  if (racer == nullptr) return;
  // 1. The controls of this frame.
  std::copy(std::begin(controls), std::end(controls), lastControls);
  const RacerControls& c = racer->controls;
  controls[kNextPage] = gDebugKeys.nextPage;
  controls[kPreviousPage] = gDebugKeys.previousPage;
  // Pitch from 50 to 200 is a neutral band that selects neither direction.
  controls[kNextVariable] = c.pitch < 50 ? 1 : 0;
  controls[kPreviousVariable] = c.pitch > 200 ? 1 : 0;
  controls[kDecrease] = c.trick;
  controls[kIncrease] = c.trick2;
  // True only on the frame a control goes down, so holding it moves one page or variable. edit
  // reads controls directly and therefore keeps changing the value while held.
  auto pressed = [this](int k) { return controls[k] != 0 && lastControls[k] == 0; };

  // 2. Paging; past either end no page is shown, then the first.
  if (pressed(kNextPage)) ++selectedPage;
  if (pressed(kPreviousPage)) --selectedPage;
  // Selection cycles through pageCount + 1 positions: with 3 pages, forward runs 0, 1, 2, 3
  // (blank), 0, and back from 0 gives 3.
  if (selectedPage < 0) selectedPage = pageCount;
  if (selectedPage > pageCount) selectedPage = 0;
  // On the blank position nothing is drawn and no value can be edited.
  if (selectedPage == pageCount) return;

  // 3.
  qvu_LLTSetCurrentTextPort(&port);
  if (gErrorCode != 0) FatalClientError("qvu_LLTSetCurrentTextPort error");
  qvu_LLTClearTextPort();
  qvu_LLTSetCursorPos(0, 0);

  // 4, 5.
  DebugPage& page = pages[selectedPage];
  if (page.hasEditable != 0 && page.count > 0) {
    if (pressed(kNextVariable)) moveSelection(page, 1);
    if (pressed(kPreviousVariable)) moveSelection(page, -1);
    DebugVariable& v = page.variables[page.selected];
    // Edits come before printing, so the page shows the new value in the same frame.
    if (v.editable != 0) edit(v, dt);
  }

  // 6, 7.
  print(page);
  qvu_LLTRedrawTextPort();
  if (gErrorCode != 0) FatalClientError("qvu_LLTRedrawTextPort error");
}

// Creates the pages, and with them the text port, on first use.
DebugPages* debugPages() {
  if (gDebugPages == nullptr) gDebugPages = new DebugPages;
  return gDebugPages;
}

void releaseDebugPages() {
  delete gDebugPages;
  // Clearing the pointer lets debugPages build a new set later; pointers obtained earlier are no
  // longer valid.
  gDebugPages = nullptr;
}

// Works on the shared gSledTuning and leaves it at the last index of each option, so a caller that
// needs the previous tuning must set it again.
void sweepTuningCombinations() {
  float lowest[6], highest[6];
  // Starting from the largest finite floats of either sign makes the first combination replace
  // both bounds.
  std::fill(std::begin(lowest), std::end(lowest), 3.4028235e38f);
  std::fill(std::begin(highest), std::end(highest), -3.4028235e38f);
  SledTuning& t = gSledTuning;
  for (int32_t model = 0; model < SledTuning::kModelCount; ++model) {
    for (int32_t lug = 0; lug < SledTuning::kLugHeightCount; ++lug) {
      for (int32_t studs = 0; studs < SledTuning::kStudsCount; ++studs) {
        for (int32_t couple = 0; couple < SledTuning::kFrontCoupleCount; ++couple) {
          for (int32_t stiffness = 0; stiffness < SledTuning::kStabilizerStiffnessCount; ++stiffness) {
            for (int32_t clutch = 0; clutch < SledTuning::kClutchCount; ++clutch) {
              t.setModel(model);
              t.setLugHeight(lug);
              t.setStuds(studs);
              t.setFrontCouple(couple);
              t.setStabilizerStiffness(stiffness);
              t.setClutch(clutch);
              // The factors must be recomputed after all six setters and before the getters are
              // read.
              t.computeFactors();
              const float factors[6] = {t.getAcceleration(), t.getTopSpeed(), t.getTraction(),
                                        t.getSteering(),     t.getSnowLift(), t.getStability()};
              for (int k = 0; k < 6; ++k) {
                lowest[k] = std::min(lowest[k], factors[k]);
                highest[k] = std::max(highest[k], factors[k]);
              }
            }
          }
        }
      }
    }
  }
  (void)lowest;
  (void)highest;
}
