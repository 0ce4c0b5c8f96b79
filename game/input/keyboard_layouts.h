// The keyboard layouts the character translation knows, and their tables of keys.
//
// Each layout has 46 entries, one per character or key role: {key scan code, modifier A, modifier B},
// 0 meaning none. Entries 0 ... 26 and 32 ... 34 are punctuation and symbols typed with a modifier
// (Shift is either Shift key, AltGr the right Alt key, Alt/AltGr either Alt key), entry 35 the
// screenshot key, entries 27 ... 31 and 36 ... 45 the national letters (only their key counts).
#pragma once

#include <cstdint>
#include <functional>

// gKeyboardLayout values.
enum KeyboardLayout : int32_t {
  kLayoutSwedish = 0,
  kLayoutGerman = 1,
  kLayoutOther = 2,
  kLayoutSpanish = 3,
  kLayoutFrench = 4,
  kLayoutItalian = 5,
};
constexpr int kKeyboardLayoutCount = 6;
constexpr int kLayoutEntryCount = 46;

struct LayoutEntry {
  uint8_t key;
  uint8_t modifierA;
  uint8_t modifierB;
};

// The table of a layout (a layout number out of range gives the "other" table).
const LayoutEntry* keyboardLayoutTable(int layout);

// The character each of the entries 0 ... 26 and 32 ... 34 types (0 for the others).
uint8_t layoutEntryCharacter(int entry);

// Recognises the layout from the keyboard map: `keyCharacter` tells which character (Unicode) a key
// of a scan code types without modifiers. The national letters and the moved letters give the
// layout away; a map that matches none of the five gives kLayoutOther.
int detectKeyboardLayout(const std::function<uint32_t(int scanCode)>& keyCharacter);
