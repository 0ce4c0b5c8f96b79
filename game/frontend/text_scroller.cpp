// The credits scroller: the object, its text loading and restart.
#include "game/frontend/text_scroller.h"

#include "engine/base/game_clock.h"

ScrollerState gScrollerState;
TextScroller* gTextScroller = nullptr;

TextScroller::TextScroller() : startTime(gGameClock) {}

void TextScroller::restart() {
  restartFlag = 1;
  currentPage = 0;
}
