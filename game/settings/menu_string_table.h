// The localized text table: every text the menus, dialogs, HUD and network pages show, keyed and
// pre-formatted to the field width that the text file gives each key.
//
// File lines read "<key>;<L|C|R><width>;<text>". The key cannot hold ';', the text may. The first
// definition of a key wins. Widths run from 1 to kMenuStringMaxWidth (one less than the output
// buffer); a line with any other width, another alignment letter or no second ';' is refused.
//
// getMenuString formats the entry into its own output buffer and returns that buffer: the pointer
// stays valid for the life of the table (entries never move) and its text is rewritten by the next
// lookup of the same key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

constexpr int kMenuStringEntryCount = 830;   // entry 0 is never filled
constexpr int kMenuStringMaxWidth = 257;
constexpr int kMenuStringOutputSize = 258;
// What getMenuString answers for a key that the table does not hold.
extern const char kMenuStringMissing[];

enum MenuStringAlignment : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

struct MenuStringEntry {
  bool used = false;
  bool hasText = false;
  std::string text;
  std::string key;
  int alignment = kAlignLeft;
  int16_t width = 0;
  char output[kMenuStringOutputSize] = {};

  // Replaces only the text (key, alignment and width stay). Nothing in the game calls it.
  void setText(const char* newText);
};

class MenuStringTable {
 public:
  MenuStringTable();
  ~MenuStringTable();
  MenuStringTable(const MenuStringTable&) = delete;
  MenuStringTable& operator=(const MenuStringTable&) = delete;

  // Stores one file line (a C string without its end-of-line). True when it was stored.
  bool parseLine(const char* line);
  // The formatted text of the key, or kMenuStringMissing.
  const char* getMenuString(const char* key);

  // Index 1..829 of the entry holding the key, or -1. findKeyLinear is the plain scan from entry 1
  // upward that the hashed findKey must agree with (kept for the benchmark and the tests).
  int findKey(const char* key) const;
  int findKeyLinear(const char* key) const;
  // Index of the first free entry from 1 upward, or -1 when all 829 hold texts.
  int firstFree() const;
  int16_t getWidth(int index) const;
  // Sets an entry's alignment and width: index 1..829, width 0..kMenuStringMaxWidth; false otherwise.
  bool setLayout(int index, int alignment, int width);
  const MenuStringEntry& entry(int index) const { return entries_[index]; }
  // The entry at index 1..829 to change, or null.
  MenuStringEntry* entryAt(int index) { return index >= 1 && index < kMenuStringEntryCount ? &entries_[index] : nullptr; }
  int storedCount() const { return storedCount_; }

  // Frees every text and key; every entry is free again (a new language can be loaded).
  void clear();

 private:
  void format(MenuStringEntry& entry);

  MenuStringEntry* entries_;
  int storedCount_ = 0;
  // Key -> entry index. The views point into the entries' own keys, which never move.
  std::unordered_map<std::string_view, int> index_;
};

// The program's table, built before main runs and destroyed at exit.
extern MenuStringTable gMenuStringTable;

// Lays out the entries of our layout table by index through setLayout, whatever the file gave them:
// 1..199 centred in 32 characters, 200..399 right-aligned in 16, 400..599 left-aligned in 64 and
// 600..829 right-aligned in 24; on a dedicated host (gDedicatedHost) the right-aligned rows are
// left-aligned instead. Returns the number of entries laid out. Nothing in the game calls it: the
// widths and alignments come from the file alone.
int setMenuStringLayouts(MenuStringTable& table);

// gMenuStringTable.getMenuString(key).
const char* getMenuString(const char* key);

// Hands a whole text file to the table the way the loader does: lines split at CR and LF (empty
// lines vanish), lines beginning with '#' skipped, every other line to parseLine; the text ends at
// its first zero byte. Returns the number of lines stored. (The file holds no decimal numbers, so
// it is not passed through fixDecimalPoint, which could only change texts.)
int loadMenuStringText(MenuStringTable& table, std::string_view text);
