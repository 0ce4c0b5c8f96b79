// The scroller's paged message panel: pages of a title and lines in groups, drawn plainly or with a
// letter-by-letter reveal.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/draw2d/text_port.h"
#include "game/frontend/controls.h"
#include "game/frontend/text_scroller.h"
#include "game/shell/display_modes.h"

namespace {

constexpr int32_t kPanelLineLimit = kPanelTextSize - 1;  // 51 characters
constexpr float kFirstHalfStart = 58.0f;  // columns right of the final place at the start of a reveal
constexpr float kSecondHalfStart = 29.0f;
constexpr float kFadeCentre = 15.5f;

uint8_t clampAlpha(float alpha) {
  return static_cast<uint8_t>(alpha <= 0.0f ? 0.0f : alpha >= 255.0f ? 255.0f : alpha);
}

// The panel's port sits at screen width / 2 - 128.
int16_t panelX() { return static_cast<int16_t>(gScreen.width / 2 - 128); }

void printOn(qv_TextPort* port, int16_t column, int16_t row, const char* text, uint8_t alpha) {
  if (row < 0 || row >= port->rows || column < 0 || column >= port->columns) return;
  port->foreColor[3] = alpha;
  setControlPortCurrent(port);
  qvu_LLTSetCursorPos(column, row);
  qvu_LLTPrintString(text);
  redrawControlPort(port);
}

// One string whose letters slide from the right to their columns as `t` goes from 0 to 1: the first
// half's letters start further out than the second half's; a letter's alpha is full within 14
// columns of column 15.5 and fades out over the next column.
void revealLetters(qv_TextPort* port, const char* text, int16_t row, int16_t column, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const int16_t baseX = port->screenX;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  for (int32_t i = 0; i < length; ++i) {
    const float start = i < length / 2 ? kFirstHalfStart : kSecondHalfStart;
    const float place = static_cast<float>(column + i) + start * (1.0f - t);
    const float whole = std::floor(place);
    const int16_t eighths = static_cast<int16_t>((place - whole) * 8.0f);
    const float distance = std::fabs(place - kFadeCentre);
    const uint8_t alpha = distance <= 14.0f ? 255 : clampAlpha((15.0f - distance) * 255.0f);
    if (alpha == 0) continue;
    const char letter[2] = {text[i], 0};
    port->screenX = static_cast<int16_t>(baseX + eighths);
    printOn(port, static_cast<int16_t>(whole), row, letter, alpha);
  }
  port->screenX = baseX;
}

}  // namespace

void TextScroller::newPanelGroup() { ++groupCounter; }

void TextScroller::addPanelPage(const char* text) {
  if (text == nullptr || pageCount >= kPanelPagesUsed) return;
  const char* first = std::strchr(text, ';');
  if (first == nullptr) return;
  const char* second = std::strchr(first + 1, ';');
  if (second == nullptr) return;
  PanelPage& page = pages[pageCount];
  page = PanelPage{};
  const size_t length = static_cast<size_t>(first - text);
  const size_t kept = length < kPanelLineLimit ? length : kPanelLineLimit;
  for (size_t i = 0; i < kept; ++i) {
    page.title[i] = static_cast<char>(qvu_LLTTranslateChar(static_cast<uint8_t>(text[i])));
  }
  page.row = static_cast<int16_t>(std::atoi(first + 1));
  page.column = static_cast<int16_t>(std::atoi(second + 1));
  page.group = groupCounter;
  ++pageCount;
}

void TextScroller::addPanelLine(const char* text) {
  if (text == nullptr || pageCount == 0) return;
  PanelPage& page = pages[pageCount - 1];
  if (page.lineCount >= kPanelPageLines) return;
  std::strncpy(page.lines[page.lineCount], text, kPanelLineLimit);
  page.lines[page.lineCount][kPanelLineLimit] = 0;
  ++page.lineCount;
}

void TextScroller::stepPanelGroup(int16_t limit) {
  ++currentPage;
  if (currentPage > limit) currentPage = 0;
}

void TextScroller::drawPanel(qv_TextPort* port, uint8_t alpha, bool opaque) {
  port->screenX = panelX();
  const uint8_t shown = opaque ? 255 : alpha;
  for (int16_t p = 0; p < pageCount; ++p) {
    const PanelPage& page = pages[p];
    if (page.group != currentPage) continue;
    printOn(port, page.column, page.row, page.title, shown);
    for (int16_t j = 0; j < page.lineCount; ++j) {
      printOn(port, page.column, static_cast<int16_t>(page.row + 1 + j), page.lines[j], shown);
    }
  }
}

void TextScroller::drawPanelReveal(qv_TextPort* port, float now, float start) {
  port->screenX = panelX();
  const float t = durations[0] > 0.0f ? (now - start) / durations[0] : 1.0f;
  for (int16_t p = 0; p < pageCount; ++p) {
    const PanelPage& page = pages[p];
    if (page.group != currentPage) continue;
    revealLetters(port, page.title, page.row, page.column, t);
    for (int16_t j = 0; j < page.lineCount; ++j) {
      revealLetters(port, page.lines[j], static_cast<int16_t>(page.row + 1 + j), page.column, t);
    }
  }
}

bool TextScroller::revealLine(qv_TextPort* port, const char* text, int16_t row, float now, float start,
                              float duration) {
  const float t = duration > 0.0f ? (now - start) / duration : 1.0f;
  revealLetters(port, text, row, 0, t);
  return now - start >= duration;
}

bool TextScroller::revealLineOut(qv_TextPort* port, const char* text, int16_t row, float now, float start,
                                 float duration) {
  const float t = duration > 0.0f ? (now - start) / duration : 1.0f;
  revealLetters(port, text, row, 0, 1.0f - t);
  return now - start >= duration;
}
