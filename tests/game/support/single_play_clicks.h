// Clicks of the end-to-end runs through the menu harness: on a control found when the step runs, and
// on a single-play row until it shows a choice.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/single_play_menu.h"
#include "tests/game/support/menu_harness.h"

namespace menu_testing {

// Moves the pointer to a place read when the step runs.
template <typename Where>
void pointTo(MenuScript& s, Where where) {
  s.then([where] {
    const std::pair<int, int> at = where();
    platform::input_testing::pushMouseMotion(at.first - gMenuPointer.x, at.second - gMenuPointer.y);
  }, 1).wait(1);
}

// A click in the middle of a control found when the step runs.
template <typename Find>
void clickOn(MenuScript& s, Find find) {
  pointTo(s, [find] {
    const AbstractControl* c = find();
    if (c == nullptr) {
      ADD_FAILURE() << "no control to click";
      return std::pair{0, 0};
    }
    return std::pair{c->x + c->width / 2, c->y + c->height / 2};
  });
  s.click();
}

// The screen line of a single-play terminal row: rows above it that are hidden take no line.
inline int singlePlayRowLine(int16_t row) {
  ConfigTerminal* t = singlePlayTerminal();
  int line = 0;
  for (int16_t r = t->firstVisible; r < row; ++r) {
    if (t->GetOption(r) != nullptr && t->GetOption(r)->visible) ++line;
  }
  return line;
}

// Clicks on a row of the single-play terminal until it shows the choice (each click steps one on).
inline void chooseSinglePlayRow(MenuScript& s, int16_t row, int16_t choice, int choices) {
  pointTo(s, [row] {
    const ConfigTerminal* t = singlePlayTerminal();
    return std::pair{t->port.screenX + 24, t->port.screenY + 2 + 16 * singlePlayRowLine(row)};
  });
  static bool down = false;
  for (int i = 0; i < choices; ++i) {
    s.then([row, choice] {
      down = singlePlayTerminal()->GetOption(row)->selected != choice;
      if (down) platform::input_testing::pushMouseButton(1, true);
    }, 1);
    s.then([] {
      if (down) platform::input_testing::pushMouseButton(1, false);
    }, 12);  // the terminal takes one step per 300 ms
  }
  s.check([row, choice] { EXPECT_EQ(singlePlayTerminal()->GetOption(row)->selected, choice) << "row " << row; });
}

}  // namespace menu_testing
