/*
 * Paints the host's controls in software into an RGB565 buffer and turns mouse and key input into
 * changes of those controls and into host commands. The focus, the open list and the held button
 * sit in one shared View as control ids, looked up again at each use. Input handlers change that
 * state or a control and mark the view dirty; a later updateHostWindowView repaints the whole
 * buffer and presents it. The handlers and the update do nothing until startHostWindowView has
 * succeeded.
 */
#include "game/shell/host_window_view.h"

#include <algorithm>
#include <string>

#include "engine/draw2d/font8x7.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "platform/clock.h"
#include "platform/main_window.h"
#include "platform/message_box.h"

namespace {

// Packs 8-bit channels into 5-6-5 bits by dropping the low bits: rgb(212, 208, 200) becomes 26, 52
// and 25, packed as 0xD699. Arguments must lie in 0 to 255, or they spill into the neighbouring
// channel.
constexpr uint16_t rgb(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint16_t kFace = rgb(212, 208, 200);
constexpr uint16_t kWhite = rgb(255, 255, 255);
constexpr uint16_t kBlack = rgb(0, 0, 0);
constexpr uint16_t kShadow = rgb(128, 128, 128);
constexpr uint16_t kSelected = rgb(10, 36, 106);
constexpr int kItemHeight = 12;
constexpr int kScrollWidth = 12;
constexpr int kCheckSize = 13;
constexpr uint32_t kRedrawTicks = 100;  // the log and the player list change without input

struct View {
  bool active = false;
  bool dirty = true;
  uint32_t lastDraw = 0;
  int32_t focus = 0;
  int32_t openList = 0;
  int32_t pressedButton = 0;
  std::vector<uint16_t> pixels;
};

View& view() {
  static View v;
  return v;
}

// Right and bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14, so touching rectangles
// never both contain a point.
struct Rect {
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class Canvas {
 public:
  explicit Canvas(std::vector<uint16_t>& pixels) : p_(pixels) {
    p_.assign(static_cast<size_t>(kHostViewWidth) * kHostViewHeight, kFace);
  }
  // Clips to the frame first. The inner max keeps the range empty for a rectangle left of the
  // frame: x = -20, w = 10 gives x0 = 0 and x1 = -10, an end before the start.
  void fill(Rect r, uint16_t color) {
    const int x0 = std::max(r.x, 0);
    const int y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, kHostViewWidth);
    const int y1 = std::min(r.y + r.h, kHostViewHeight);
    for (int y = y0; y < y1; ++y) {
      std::fill(p_.begin() + y * kHostViewWidth + x0, p_.begin() + y * kHostViewWidth + std::max(x0, x1), color);
    }
  }
  void frame(Rect r, uint16_t topLeft, uint16_t bottomRight) {
    fill({r.x, r.y, r.w, 1}, topLeft);
    fill({r.x, r.y, 1, r.h}, topLeft);
    fill({r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
    fill({r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
  }
  void pixel(int x, int y, uint16_t color) {
    if (x >= 0 && y >= 0 && x < kHostViewWidth && y < kHostViewHeight) p_[static_cast<size_t>(y) * kHostViewWidth + x] = color;
  }
  // Text from (x, y) (the glyphs' top), cut at `right`.
  void text(int x, int y, const std::string& s, uint16_t color, int right) {
    for (unsigned char c : s) {
      if (x + qvu_kFontGlyphWidth > right) return;
      if (const uint8_t* glyph = qvu_GetFontGlyph(c)) {
        for (int row = 0; row < qvu_kFontGlyphHeight; ++row) {
          for (int col = 0; col < qvu_kFontGlyphWidth; ++col) {
            if (glyph[qvu_FontPixelOffset(col, row)] != 0) pixel(x + col, y + row, color);
          }
        }
      }
      // A character without a glyph still takes its cell, so widths computed elsewhere from a
      // string's size stay right.
      x += qvu_kFontGlyphWidth;
    }
  }
  // Text centred vertically in the rectangle, from its left plus `inset`.
  void textIn(Rect r, const std::string& s, uint16_t color, int inset = 3) {
    text(r.x + inset, r.y + (r.h - qvu_kFontGlyphHeight) / 2, s, color, r.x + r.w - 1);
  }

 private:
  std::vector<uint16_t>& p_;
};

Rect rectOf(const HostControl& c) { return {c.x, c.y, c.width, c.height}; }

// The opened list of a drop-down: below its field, as many rows as fit its drop height and the window.
Rect openListRect(const HostControl& c) {
  // An empty list still gets one blank row; the 2 is the frame. Five items want 62 pixels, and a
  // drop height of 40 cuts that to 40, where drawOpenList fits three whole rows. A drop height of
  // 0 sets no limit.
  const int wanted = std::max<int>(1, static_cast<int>(c.items.size())) * kItemHeight + 2;
  const int room = kHostViewHeight - (c.y + c.height);
  return {c.x, c.y + c.height, c.width, std::min({wanted, c.dropHeight > 0 ? c.dropHeight : wanted, room})};
}

int visibleRows(const HostControl& c) { return std::max(1, (c.height - 4) / kItemHeight); }

// Keeps the top line between 0 and the last position that still fills the box: 20 lines with 8
// rows stop at 12. A list that fits whole stays at 0.
void scrollBy(HostControl& c, int lines) {
  const int most = std::max(0, static_cast<int>(c.items.size()) - visibleRows(c));
  c.topItem = std::clamp(c.topItem + lines, 0, most);
}

void drawArrowBox(Canvas& g, Rect r, bool up) {
  g.fill(r, kFace);
  g.frame(r, kWhite, kShadow);
  const int cx = r.x + r.w / 2;
  const int cy = r.y + r.h / 2;
  for (int i = 0; i < 3; ++i) {
    const int y = up ? cy - 1 + i : cy + 1 - i;
    g.fill({cx - i, y, 2 * i + 1, 1}, kBlack);
  }
}

void drawControl(Canvas& g, const HostControl& c, const View& v) {
  const Rect r = rectOf(c);
  const uint16_t ink = c.enabled ? kBlack : kShadow;
  switch (c.kind) {
    case HostControlKind::Label:
      g.fill(r, kWhite);
      g.textIn(r, trimmedHostText(c.text), ink, 0);
      break;
    case HostControlKind::Button: {
      const bool pressed = v.pressedButton == c.id;
      g.fill(r, kFace);
      g.frame(r, pressed ? kShadow : kWhite, pressed ? kWhite : kBlack);
      const std::string label = trimmedHostText(c.text);
      const int textWidth = static_cast<int>(label.size()) * qvu_kFontGlyphWidth;
      g.textIn(r, label, ink, std::max(3, (r.w - textWidth) / 2));
      break;
    }
    case HostControlKind::CheckBox: {
      g.fill(r, kWhite);
      const Rect box{r.x, r.y + (r.h - kCheckSize) / 2, kCheckSize, kCheckSize};
      g.frame(box, kBlack, kBlack);
      if (c.checked) {
        for (int i = 3; i < kCheckSize - 3; ++i) {
          g.pixel(box.x + i, box.y + i, ink);
          g.pixel(box.x + kCheckSize - 1 - i, box.y + i, ink);
        }
      }
      g.textIn({r.x + kCheckSize + 5, r.y, r.w - kCheckSize - 5, r.h}, trimmedHostText(c.text), ink, 0);
      break;
    }
    case HostControlKind::EditBox:
    case HostControlKind::PasswordBox: {
      g.fill(r, c.enabled ? kWhite : kFace);
      g.frame(r, kShadow, kWhite);
      const std::string shown =
          c.kind == HostControlKind::PasswordBox ? std::string(c.text.size(), '*') : c.text;
      g.textIn(r, shown, ink);
      if (v.focus == c.id) {
        // The caret follows the last character, but stays inside the frame when the text is wider
        // than the box.
        const int caretX = r.x + 3 + static_cast<int>(shown.size()) * qvu_kFontGlyphWidth;
        g.fill({std::min(caretX, r.x + r.w - 3), r.y + 3, 1, r.h - 6}, kBlack);
      }
      break;
    }
    case HostControlKind::DropDown: {
      g.fill(r, c.enabled ? kWhite : kFace);
      g.frame(r, kShadow, kWhite);
      const Rect arrow{r.x + r.w - r.h, r.y + 1, r.h - 1, r.h - 2};
      g.textIn({r.x, r.y, r.w - r.h, r.h}, trimmedHostText(hostControlText(c.id)), ink);
      drawArrowBox(g, arrow, false);
      break;
    }
    case HostControlKind::ListBox: {
      g.fill(r, kWhite);
      g.frame(r, kShadow, kWhite);
      const int rows = visibleRows(c);
      const Rect lines{r.x + 2, r.y + 2, r.w - 4 - kScrollWidth, r.h - 4};
      for (int i = 0; i < rows; ++i) {
        const size_t item = static_cast<size_t>(c.topItem + i);
        if (item >= c.items.size()) break;
        const Rect row{lines.x, lines.y + i * kItemHeight, lines.w, kItemHeight};
        const bool selected = static_cast<int32_t>(item) == c.selection;
        if (selected) g.fill(row, kSelected);
        g.textIn(row, c.items[item], selected ? kWhite : kBlack, 2);
      }
      const Rect bar{r.x + r.w - 2 - kScrollWidth, r.y + 2, kScrollWidth, r.h - 4};
      g.fill(bar, kFace);
      drawArrowBox(g, {bar.x, bar.y, kScrollWidth, kScrollWidth}, true);
      drawArrowBox(g, {bar.x, bar.y + bar.h - kScrollWidth, kScrollWidth, kScrollWidth}, false);
      const int track = bar.h - 2 * kScrollWidth;
      // At least rows, hence never 0 as a divisor, and the thumb fills the track when the lines
      // all fit.
      const int total = std::max<int>(static_cast<int>(c.items.size()), rows);
      const int thumb = std::max(6, track * rows / total);
      const int at = total > rows ? (track - thumb) * c.topItem / (total - rows) : 0;
      const Rect thumbRect{bar.x, bar.y + kScrollWidth + at, kScrollWidth, thumb};
      g.fill(thumbRect, kFace);
      g.frame(thumbRect, kWhite, kShadow);
      break;
    }
  }
}

void drawOpenList(Canvas& g, const HostControl& c) {
  const Rect r = openListRect(c);
  g.fill(r, kWhite);
  g.frame(r, kBlack, kBlack);
  for (size_t i = 0; i < c.items.size(); ++i) {
    const Rect row{r.x + 1, r.y + 1 + static_cast<int>(i) * kItemHeight, r.w - 2, kItemHeight};
    if (row.y + row.h > r.y + r.h) break;
    const bool selected = static_cast<int32_t>(i) == c.selection;
    if (selected) g.fill(row, kSelected);
    g.textIn(row, trimmedHostText(c.items[i]), selected ? kWhite : kBlack);
  }
}

bool usable(const HostControl* c) { return c != nullptr && c->visible && c->enabled; }

// The shown control under the point, the last made first (it is drawn on top).
HostControl* controlAt(int x, int y) {
  const std::vector<HostControl>& all = hostControls();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // Disabled controls are found too, and so shield what lies under them; callers that need a
    // working control ask usable. The second lookup gives a pointer that can be written through.
    if (it->visible && rectOf(*it).contains(x, y)) return findHostControl(it->id);
  }
  return nullptr;
}

// Gives 0 for a key that types nothing here, punctuation keys included. Letter keys carry the
// capital's code, so they are lowered without shift; shifted digits follow the US layout, 2 giving
// '@'.
char typedChar(uint8_t key, bool shift) {
  if (key >= 'A' && key <= 'Z') return shift ? static_cast<char>(key) : static_cast<char>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') {
    static const char kShifted[] = ")!@#$%^&*(";
    return shift ? kShifted[key - '0'] : static_cast<char>(key);
  }
  if (key >= 96 && key <= 105) return static_cast<char>('0' + key - 96);  // the keypad's digits
  if (key == 32) return ' ';
  return 0;
}

// For operator input: the activity flag makes rereadHostWindowSettings read the controls again
// between races. invalidateHostWindowView leaves the flag alone, since a mere repaint changes no
// setting.
void changed() {
  view().dirty = true;
  gHostWindowActivity = 1;
}

}  // namespace

void drawHostWindow(std::vector<uint16_t>& pixels) {
  Canvas g(pixels);
  const View& v = view();
  for (const HostControl& c : hostControls()) {
    if (c.visible) drawControl(g, c, v);
  }
  // Drawn after the controls, because it covers those below its field.
  if (const HostControl* open = findHostControl(v.openList); open != nullptr && open->visible) drawOpenList(g, *open);
}

bool startHostWindowView(bool evenHeadless) {
  View& v = view();
  if (v.active) return true;
  if (!evenHeadless && platform::isHeadless()) return false;
  // Comes before the view is made active, so on failure it stays inactive and the handlers keep
  // ignoring input.
  if (!platform::prepareMainMemoryFrames()) return false;
  v = View{};
  v.active = true;
  updateHostWindowView();
  return true;
}

bool hostWindowViewActive() { return view().active; }

void updateHostWindowView() {
  View& v = view();
  if (!v.active) return;
  const uint32_t now = platform::clockTicks();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ticks. A dirty view does not wait for the interval.
  if (!v.dirty && now - v.lastDraw < kRedrawTicks) return;
  drawHostWindow(v.pixels);
  platform::MemoryFrame frame;
  frame.pixels = reinterpret_cast<const uint8_t*>(v.pixels.data());
  frame.width = kHostViewWidth;
  frame.height = kHostViewHeight;
  frame.rowBytes = kHostViewWidth * 2;
  frame.format = platform::MemoryFrameFormat::Rgb565;
  platform::presentMainMemoryFrame(frame);
  v.dirty = false;
  v.lastDraw = now;
}

void invalidateHostWindowView() { view().dirty = true; }

void stopHostWindowView() {
  if (!view().active) return;
  platform::releaseMainMemoryFrames();
  view() = View{};
}

void hostWindowMouseButton(int x, int y, int button, bool down) {
  View& v = view();
  if (!v.active || button != 1) return;
  if (!down) {
    // A button acts when the press that began on it ends on it.
    const int32_t pressed = v.pressedButton;
    v.pressedButton = 0;
    HostControl* c = findHostControl(pressed);
    if (c != nullptr && rectOf(*c).contains(x, y)) pressHostButton(pressed, HostCommandOrigin::Window);
    changed();
    return;
  }
  // An open list takes the click first; anywhere else the click closes it.
  if (HostControl* open = findHostControl(v.openList)) {
    // Closed before the hit test, so a choice and a click elsewhere both close it; the latter goes
    // on to the control under the pointer.
    v.openList = 0;
    const Rect list = openListRect(*open);
    if (list.contains(x, y)) {
      // The 1 skips the frame, so 30 pixels below the top is 29 / 12 = 2, the third item. On the
      // frame line itself -1 / 12 truncates to 0, the first item.
      const int item = (y - list.y - 1) / kItemHeight;
      if (selectHostItem(open->id, item)) runHostCommand(open->id, HostCommandOrigin::Window);
      changed();
      return;
    }
  }
  HostControl* c = controlAt(x, y);
  v.focus = 0;
  // Called before the usable test, so that the loss of focus is redrawn even when the click hit
  // nothing.
  changed();
  if (!usable(c)) return;
  switch (c->kind) {
    case HostControlKind::Button: v.pressedButton = c->id; break;
    case HostControlKind::CheckBox:
      // Toggled first, so the command finds the new value.
      c->checked = !c->checked;
      runHostCommand(c->id, HostCommandOrigin::Window);
      break;
    case HostControlKind::EditBox:
    case HostControlKind::PasswordBox: v.focus = c->id; break;
    case HostControlKind::DropDown: v.openList = c->id; break;
    case HostControlKind::ListBox: {
      const Rect r = rectOf(*c);
      const int barX = r.x + r.w - 2 - kScrollWidth;
      if (x >= barX) {
        scrollBy(*c, y < r.y + r.h / 2 ? -1 : 1);
      } else {
        const int item = c->topItem + (y - r.y - 2) / kItemHeight;
        if (item >= 0 && item < static_cast<int>(c->items.size())) c->selection = item;
      }
      break;
    }
    case HostControlKind::Label: break;
  }
}

void hostWindowWheel(int x, int y, int notches) {
  if (!view().active) return;
  HostControl* c = controlAt(x, y);
  if (c == nullptr || c->kind != HostControlKind::ListBox) return;
  scrollBy(*c, -3 * notches);
  changed();
}

void hostWindowKey(uint8_t virtualKey, bool shift) {
  View& v = view();
  if (!v.active) return;
  // Tested before the focus, because the click that opened the list cleared it and the usable test
  // below would return first.
  if (virtualKey == 27 && v.openList != 0) {
    v.openList = 0;
    changed();
    return;
  }
  HostControl* c = findHostControl(v.focus);
  // Covers a box that was disabled or hidden while it had the keys: the next key drops the focus
  // and types nothing.
  if (!usable(c)) {
    v.focus = 0;
    return;
  }
  if (virtualKey == 13 || virtualKey == 9 || virtualKey == 27) {
    v.focus = 0;
  } else if (virtualKey == 8) {
    if (!c->text.empty()) c->text.pop_back();
  } else if (const char typed = typedChar(virtualKey, shift); typed != 0) {
    if (c->maxChars <= 0 || static_cast<int>(c->text.size()) < c->maxChars) c->text.push_back(typed);
  }
  changed();
}

int32_t hostWindowFocus() { return view().focus; }
int32_t hostWindowOpenList() { return view().openList; }
