/*
 * Keeps the controls in one vector in drawing order and finds them by number with a linear search,
 * so the window, the console and the session code work on the same state. Reads and writes go
 * through findHostControl and skip an unknown number, while the list-box writers go through
 * listBox, which makes the box first. Those writers change the lines and then tell the one
 * observer, so it sees the box already updated.
 */
#include "game/shell/host_controls.h"

#include <cctype>

namespace {

std::vector<HostControl>& controls() {
  static std::vector<HostControl> all;
  return all;
}

HostListObserver gObserver = nullptr;

bool isList(const HostControl& c) { return c.kind == HostControlKind::DropDown || c.kind == HostControlKind::ListBox; }
bool isEdit(const HostControl& c) { return c.kind == HostControlKind::EditBox || c.kind == HostControlKind::PasswordBox; }

// The list box of that number, made bare when missing.
HostControl& listBox(int32_t id) {
  if (HostControl* c = findHostControl(id)) return *c;
  HostControl bare;
  bare.id = id;
  bare.kind = HostControlKind::ListBox;
  // Hidden, since it has no place or size yet; a later addHostControl of this number overwrites it
  // whole, its lines included.
  bare.visible = false;
  controls().push_back(bare);
  // The reference lasts only until the next push_back, which may move the whole vector.
  return controls().back();
}

// A text passed on points into the stored line, so an observer that needs it after the call must
// copy it: the next change may move or free it.
void tell(int32_t id, HostListChange change, const char* text) {
  if (gObserver != nullptr) gObserver(id, change, text);
}

}  // namespace

const std::vector<HostControl>& hostControls() { return controls(); }

void clearHostControls() { controls().clear(); }

void addHostControl(const HostControl& control) {
  if (HostControl* existing = findHostControl(control.id)) {
    *existing = control;
  } else {
    controls().push_back(control);
  }
}

HostControl* findHostControl(int32_t id) {
  for (HostControl& c : controls()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

std::string hostControlText(int32_t id) {
  const HostControl* c = findHostControl(id);
  if (c == nullptr) return {};
  if (isList(*c)) {
    if (c->selection < 0 || c->selection >= static_cast<int32_t>(c->items.size())) return {};
    return c->items[static_cast<size_t>(c->selection)];
  }
  return c->text;
}

// A null text counts as empty. On a list, a text that matches no item leaves the selection as it
// was. The edit limit counts bytes: with maxChars 16, a 20-byte text keeps its first 16.
void setHostControlText(int32_t id, const char* text) {
  HostControl* c = findHostControl(id);
  if (c == nullptr) return;
  const std::string value = text != nullptr ? text : "";
  if (isList(*c)) {
    selectHostItemText(id, value);
  } else if (isEdit(*c) && c->maxChars > 0 && value.size() > static_cast<size_t>(c->maxChars)) {
    c->text = value.substr(0, static_cast<size_t>(c->maxChars));
  } else {
    c->text = value;
  }
}

bool selectHostItem(int32_t id, int32_t index) {
  HostControl* c = findHostControl(id);
  if (c == nullptr || !isList(*c)) return false;
  if (index < 0 || index >= static_cast<int32_t>(c->items.size())) {
    c->selection = -1;
    return false;
  }
  c->selection = index;
  return true;
}

bool selectHostItemText(int32_t id, std::string_view text) {
  HostControl* c = findHostControl(id);
  if (c == nullptr || !isList(*c)) return false;
  // An exact match anywhere wins over a looser one earlier: with items "egypt" and "Egypt", the
  // text "Egypt" selects item 1, which the second loop alone would miss by stopping at item 0.
  for (size_t i = 0; i < c->items.size(); ++i) {
    if (c->items[i] == text) {
      c->selection = static_cast<int32_t>(i);
      return true;
    }
  }
  for (size_t i = 0; i < c->items.size(); ++i) {
    if (sameHostText(c->items[i], text)) {
      c->selection = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

int32_t hostSelection(int32_t id) {
  const HostControl* c = findHostControl(id);
  return c != nullptr && isList(*c) ? c->selection : -1;
}

void addHostItem(int32_t id, const char* text) {
  HostControl* c = findHostControl(id);
  if (c != nullptr && isList(*c)) c->items.emplace_back(text != nullptr ? text : "");
}

void checkHostControl(int32_t id, bool checked) {
  if (HostControl* c = findHostControl(id)) c->checked = checked;
}
bool hostControlChecked(int32_t id) {
  const HostControl* c = findHostControl(id);
  return c != nullptr && c->checked;
}
void showHostControl(int32_t id, bool shown) {
  if (HostControl* c = findHostControl(id)) c->visible = shown;
}
bool hostControlShown(int32_t id) {
  const HostControl* c = findHostControl(id);
  return c != nullptr && c->visible;
}
void enableHostControl(int32_t id, bool enabled) {
  if (HostControl* c = findHostControl(id)) c->enabled = enabled;
}
bool hostControlEnabled(int32_t id) {
  const HostControl* c = findHostControl(id);
  return c != nullptr && c->enabled;
}

void clearHostListBox(int32_t id) {
  HostControl& box = listBox(id);
  box.items.clear();
  box.selection = -1;
  box.topItem = 0;
  tell(id, HostListChange::Cleared, nullptr);
}

void addHostListBoxLine(int32_t id, const char* text) {
  HostControl& box = listBox(id);
  box.items.emplace_back(text != nullptr ? text : "");
  tell(id, HostListChange::Added, box.items.back().c_str());
}

void insertHostListBoxLine(int32_t id, const char* text) {
  HostControl& box = listBox(id);
  box.items.insert(box.items.begin(), std::string(text != nullptr ? text : ""));
  // The old lines moved down by one, so a selection of 2 becomes 3 and stays on its line; -1 still
  // means none.
  if (box.selection >= 0) ++box.selection;
  tell(id, HostListChange::Inserted, box.items.front().c_str());
}

int32_t hostListBoxCount(int32_t id) {
  const HostControl* c = findHostControl(id);
  return c != nullptr ? static_cast<int32_t>(c->items.size()) : 0;
}

// The shared empty vector lets an unknown number answer by reference too; the reference to a real
// box is good only until its control is replaced, moved or removed.
const std::vector<std::string>& hostListBoxLines(int32_t id) {
  static const std::vector<std::string> none;
  const HostControl* c = findHostControl(id);
  return c != nullptr ? c->items : none;
}

void setHostListObserver(HostListObserver observer) { gObserver = observer; }

std::string trimmedHostText(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(begin, end - begin));
}

bool sameHostText(std::string_view a, std::string_view b) {
  const std::string x = trimmedHostText(a);
  const std::string y = trimmedHostText(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // std::tolower needs a value that fits unsigned char; a plain char may be negative for bytes
    // above 127.
    if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
  }
  return true;
}
