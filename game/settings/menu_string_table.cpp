/*
 * Keeps localized texts as keyed entries and cuts, pads and aligns each one when it is looked up.
 * The loader splits a file into lines; parseLine puts each accepted line into the first free entry
 * and adds its key to a hash index. A lookup goes through that index to the entry and formats it
 * afresh into the entry's own buffer. The entry array, the index and the stored count have to
 * change together, because the index holds views into key strings owned by the array.
 */
#include "game/settings/menu_string_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/settings/startup_flags.h"

const char kMenuStringMissing[] = "Localization file Err";

MenuStringTable gMenuStringTable;

MenuStringTable::MenuStringTable() : entries_(new MenuStringEntry[kMenuStringEntryCount]) {
  // Room for the keys is made up front, so loading up to 829 of them causes no rehash.
  index_.reserve(kMenuStringEntryCount);
}

MenuStringTable::~MenuStringTable() { delete[] entries_; }

void MenuStringTable::clear() {
  // The index goes first, since its views point into key strings that the loop below replaces.
  index_.clear();
  for (int i = 0; i < kMenuStringEntryCount; ++i) entries_[i] = MenuStringEntry{};
  storedCount_ = 0;
}

namespace {

// The width as a decimal-to-integer conversion reads it (blanks, sign, digits up to the first other
// character), saturated to the range of long so that no width can wrap into a small one.
long readWidth(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    int digit = *p++ - '0';
    if (value > (std::numeric_limits<long>::max() - digit) / 10) {
      value = std::numeric_limits<long>::max();
      while (*p >= '0' && *p <= '9') ++p;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

bool MenuStringTable::parseLine(const char* line) {
  if (!line) return false;
  const int slot = firstFree();
  if (slot < 0) return false;
  const char* firstSemicolon = std::strchr(line, ';');
  if (!firstSemicolon) return false;
  std::string key(line, static_cast<size_t>(firstSemicolon - line));
  if (findKey(key.c_str()) >= 0) return false;  // the first definition wins
  const char* secondSemicolon = std::strchr(firstSemicolon + 1, ';');
  if (!secondSemicolon) return false;

  const char letter = firstSemicolon[1];
  int alignment;
  // Refusing a ';' here also guarantees that the second semicolon lies at least two characters
  // after the first, so the length of the width text below cannot go negative.
  switch (letter) {
    case 'L': alignment = kAlignLeft; break;
    case 'C': alignment = kAlignCentre; break;
    case 'R': alignment = kAlignRight; break;
    default: return false;  // also the second ';' right after the first: no letter
  }
  // The width text ends at the second ';'.
  std::string widthText(firstSemicolon + 2, static_cast<size_t>(secondSemicolon - (firstSemicolon + 2)));
  const long width = readWidth(widthText.c_str());
  // Checked on the whole number, before it is kept in 16 bits.
  if (width < 1 || width > kMenuStringMaxWidth) return false;

  // Nothing is written before this point, so a refused line leaves the table unchanged and its
  // slot free.
  MenuStringEntry& entry = entries_[slot];
  entry.text.assign(secondSemicolon + 1);
  entry.hasText = true;
  entry.key = std::move(key);
  entry.alignment = alignment;
  entry.width = static_cast<int16_t>(width);
  entry.output[0] = '\0';
  entry.used = true;
  // The view has to come from entry.key, after the move: the local key is gone once this method
  // returns.
  index_.emplace(std::string_view(entry.key), slot);
  ++storedCount_;
  return true;
}

void MenuStringTable::format(MenuStringEntry& entry) {
  if (!entry.hasText) {
    std::strcpy(entry.output, "<NULL>");
    return;
  }
  const int width = entry.width < 0 ? 0 : (entry.width > kMenuStringMaxWidth ? kMenuStringMaxWidth : entry.width);
  // The cut shortens the stored text itself, so a larger width set later does not bring the lost
  // characters back.
  if (entry.text.size() > static_cast<size_t>(width)) entry.text.resize(static_cast<size_t>(width));
  const int length = static_cast<int>(entry.text.size());
  switch (entry.alignment) {
    case kAlignLeft:
      std::memcpy(entry.output, entry.text.data(), static_cast<size_t>(length));
      entry.output[length] = '\0';
      break;
    case kAlignCentre: {
      std::memset(entry.output, ' ', static_cast<size_t>(width));
      // Both halves round down: width 10 and length 3 give 5 - 1 = 4, so four blanks come before
      // the text and three after it. As length never exceeds width here, the text stays inside the
      // field.
      const int start = width / 2 - length / 2;
      std::memcpy(entry.output + start, entry.text.data(), static_cast<size_t>(length));
      entry.output[width] = '\0';
      break;
    }
    case kAlignRight:
      std::memset(entry.output, ' ', static_cast<size_t>(width));
      std::memcpy(entry.output + (width - length), entry.text.data(), static_cast<size_t>(length));
      entry.output[width] = '\0';
      break;
    default:
      std::strcpy(entry.output, "Unknown");
      break;
  }
}

const char* MenuStringTable::getMenuString(const char* key) {
  const int slot = findKey(key);
  if (slot < 0) return kMenuStringMissing;
  // Formatting at each lookup, not at loading, lets a change made through setText or setLayout
  // show at the next call.
  format(entries_[slot]);
  return entries_[slot].output;
}

int MenuStringTable::findKey(const char* key) const {
  if (!key) return -1;
  auto found = index_.find(std::string_view(key));
  return found == index_.end() ? -1 : found->second;
}

int MenuStringTable::findKeyLinear(const char* key) const {
  if (!key) return -1;
  for (int i = 1; i < kMenuStringEntryCount; ++i) {
    if (entries_[i].used && entries_[i].key == key) return i;
  }
  return -1;
}

int MenuStringTable::firstFree() const {
  if (storedCount_ >= kMenuStringEntryCount - 1) return -1;
  for (int i = 1; i < kMenuStringEntryCount; ++i) {
    if (!entries_[i].used) return i;
  }
  return -1;
}

int16_t MenuStringTable::getWidth(int index) const {
  if (index < 0 || index >= kMenuStringEntryCount) return 0;
  return entries_[index].width;
}

bool MenuStringTable::setLayout(int index, int alignment, int width) {
  if (index < 1 || index >= kMenuStringEntryCount) return false;
  if (width < 0 || width > kMenuStringMaxWidth) return false;
  entries_[index].alignment = alignment;
  entries_[index].width = static_cast<int16_t>(width);
  return true;
}

const char* getMenuString(const char* key) { return gMenuStringTable.getMenuString(key); }

int loadMenuStringText(MenuStringTable& table, std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  int stored = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos && text[pos] != '#') {
      // The copy supplies the terminator that a piece of a string_view lacks; parseLine searches
      // with strchr and needs it.
      std::string line(text.substr(pos, end - pos));
      if (table.parseLine(line.c_str())) ++stored;
    }
    // Steps over a single break character. After CR LF the next round starts on the LF, finds an
    // empty piece and moves on.
    pos = end + 1;
  }
  return stored;
}

void MenuStringEntry::setText(const char* newText) {
  text = newText != nullptr ? newText : "";
  hasText = newText != nullptr;
}

namespace {

struct MenuStringLayoutRow {
  int first;
  int last;
  int alignment;
  int width;
  bool leftOnHost;  // left-aligned instead on a dedicated host
};

constexpr MenuStringLayoutRow kMenuStringLayouts[] = {
    {1, 199, kAlignCentre, 32, false},
    {200, 399, kAlignRight, 16, true},
    {400, 599, kAlignLeft, 64, false},
    {600, kMenuStringEntryCount - 1, kAlignRight, 24, true},
};

}  // namespace

// Entries without a text are laid out too, but parseLine overwrites both values, so the layout
// lasts only for lines loaded before this call. The rows cover 199 + 200 + 200 + 230 = 829
// entries.
int setMenuStringLayouts(MenuStringTable& table) {
  int laidOut = 0;
  for (const MenuStringLayoutRow& row : kMenuStringLayouts) {
    const int alignment = row.leftOnHost && gDedicatedHost != 0 ? kAlignLeft : row.alignment;
    for (int index = row.first; index <= row.last; ++index) {
      if (table.setLayout(index, alignment, row.width)) ++laidOut;
    }
  }
  return laidOut;
}
