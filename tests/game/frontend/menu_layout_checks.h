// The layout checks the menus' layout tests share: the boxes of the controls a screen shows, and the
// rule that they lie on the screen and no two of them overlap; a result list's rows whole and apart; an
// option terminal's last row whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"

namespace menu_layout {

struct Box {
  std::string name;
  int x, y, width, height;
  bool overlaps(const Box& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

inline std::string describe(const Box& b) {
  return b.name + " (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") " + std::to_string(b.width) + " x " +
         std::to_string(b.height);
}

inline void addShown(std::vector<Box>& boxes, const std::string& name, const AbstractControl* c) {
  if (c != nullptr && c->visible) boxes.push_back({name, c->x, c->y, c->width, c->height});
}

// The shown controls of a menu's page (the menu's title plate above them is not one: its fixed place
// touches the single-play page's option rows by a pixel).
inline std::vector<Box> pageBoxes(const Menu* menu, int16_t tab) {
  std::vector<Box> boxes;
  const MenuPage* page = menu->findPage(tab);
  for (int16_t i = 0; page != nullptr && i < page->capacity; ++i) {
    addShown(boxes, "control key " + std::to_string(page->entries[i].key), page->controls[i]);
  }
  return boxes;
}

// The shown controls of an older page, and the two decoration pictures of the join page (at their
// fixed places, of the size given) with them.
inline std::vector<Box> joinPageBoxes(AbstractControl* const* controls, int count, int screenWidth,
                                      int decorationWidth, int decorationHeight) {
  std::vector<Box> boxes;
  for (int i = 0; i < count; ++i) addShown(boxes, "control " + std::to_string(i), controls[i]);
  boxes.push_back({"left decoration", screenWidth / 2 - 238, 148, decorationWidth, decorationHeight});
  boxes.push_back({"right decoration", screenWidth / 2 + 18, 148, decorationWidth, decorationHeight});
  // The two pictures caption the list's columns: nothing stands in their row between them.
  const int gapLeft = screenWidth / 2 - 238 + decorationWidth;
  boxes.push_back({"between the captions", gapLeft, 148, screenWidth / 2 + 18 - gapLeft, decorationHeight});
  return boxes;
}

inline void expectLaidOut(const std::string& screen, const std::vector<Box>& boxes, int width, int height) {
  SCOPED_TRACE(screen + " at " + std::to_string(width) + " x " + std::to_string(height));
  EXPECT_GT(boxes.size(), 2u);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height) << describe(a);
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(a.overlaps(boxes[j])) << describe(a) << " overlaps " << describe(boxes[j]);
    }
  }
}

// A result row of the longest shape the results, race-result and standings lists hold (55 columns:
// position, name, columns, times and a seven-digit score).
inline std::string longestResultRow(int position) {
  char line[96];
  std::snprintf(line, sizeof line, "  %d  %-16.16s %d     %8.8s   %8.8s %7d", position, "Wolverine Walsh", 1,
                "01'23\"45", "00'41\"07", 1234567);
  return line;
}

// A list of result rows filled with `rows` rows of the longest shape: every row in sight at once (the
// last one reachable without scrolling), rows apart (a pixel row or more between one row's glyphs and
// the next's), each row whole, and its last column at least four pixels clear of the scroll arrows'
// column or the list's right frame.
inline void expectResultRowsWholeAndApart(ScrollTextTerminal* list, int rows, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_NE(list, nullptr);
  list->Clear();
  for (int i = 1; i <= rows; ++i) list->AddString(longestResultRow(i).c_str());
  EXPECT_GE(list->visibleCount, rows) << "rows in sight";
  EXPECT_EQ(list->firstVisible, 0);
  const int pitch = list->doubleSpacing ? 16 : 8;
  EXPECT_GE(pitch, 7 + 2) << "a row's glyphs are 7 pixels high";
  const std::string row = longestResultRow(rows);
  const int16_t lastPortRow = static_cast<int16_t>((rows - 1) * (list->doubleSpacing ? 2 : 1));
  EXPECT_EQ(list->shownText(row.c_str(), lastPortRow), row) << "the last row, whole";
  const int textEnd = list->port.screenX + 8 * static_cast<int>(row.size());
  const int rightLimit = list->hasArrows ? list->upArrowX - 3 : list->x + list->width - 2;
  EXPECT_LE(textEnd + 4, rightLimit) << "the row's last column against the list's right side";
  EXPECT_LE(list->port.screenY + pitch * (rows - 1) + 7, list->y + list->height - 3) << "the last row inside the box";
}

// A terminal of option rows shows its last row whole: two pixels or more between that row's text and
// the box's bottom frame line.
inline void expectLastOptionRowWhole(const ConfigTerminal* t, const std::string& name) {
  const int lastTextBottom = t->port.screenY + 16 * (t->visibleCount - 1) + 8;
  EXPECT_LE(lastTextBottom + 2, t->y + t->height - 2) << name << ": the last row against the box's bottom line";
}

}  // namespace menu_layout
