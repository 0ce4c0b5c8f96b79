/*
 * Maps six keyboard layouts to the keys and modifiers that give each of 46 entries, and picks a
 * layout from what its keys type. The number detectKeyboardLayout returns selects a row through
 * keyboardLayoutTable, and a position in that row goes to layoutEntryCharacter for its character.
 * Rows and character table share this numbering, so their order must change together. The data is
 * constant and no call leaves state behind.
 */
#include "game/input/keyboard_layouts.h"

namespace {

// Modifier pairs.
#define SH 42, 54   // either Shift key
// The pair fills the last two fields of an entry, so {9, AG} becomes {9, 184, 0}; the 0 marks the
// unused second place.
#define AG 184, 0   // AltGr (the right Alt key)
#define AA 56, 184  // either Alt key
#define RS 54, 0    // the right Shift key only
#define NO 0, 0     // no modifier
#define NONE {0, 0, 0}

// Columns: Swedish, German, other, Spanish, French, Italian.
constexpr LayoutEntry kLayouts[kKeyboardLayoutCount][kLayoutEntryCount] = {
    // Swedish
    {
        {52, SH}, {51, SH}, {51, NO}, {9, SH}, {10, SH}, {52, NO}, {53, NO}, {53, SH}, {2, SH},
        {3, SH}, {4, SH}, {5, SH}, {5, AG}, {6, SH}, {7, SH}, {43, NO}, {12, SH}, {12, NO},
        {9, AG}, {10, AG}, {8, AG}, {11, AG}, {3, AG}, {8, SH}, {12, AG}, {11, SH}, {43, SH},
        /* 27 */ {26, NO}, {40, NO}, {39, NO}, NONE, NONE,
        /* 32 */ {86, SH}, {86, NO}, {86, AG}, {70, NO},
        /* 36 */ NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,
    },
    // German
    {
        {52, SH}, {51, SH}, {51, NO}, {9, SH}, {10, SH}, {52, NO}, {53, NO}, {53, SH}, {2, SH},
        {3, SH}, {43, NO}, {5, AA}, {5, SH}, {6, SH}, {7, SH}, {43, SH}, {12, SH}, {27, NO},
        {9, AG}, {10, AG}, {8, AG}, {11, AG}, {16, AA}, {8, SH}, {12, AA}, {11, SH}, {27, SH},
        /* 27 */ NONE, {40, NO}, {39, NO}, {26, NO}, {12, NO},
        /* 32 */ {86, SH}, {86, NO}, {86, AG}, {70, NO},
        /* 36 */ NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,
    },
    // other languages
    {
        {39, SH}, {39, NO}, {51, NO}, {10, SH}, {11, SH}, {52, NO}, {12, NO}, {12, SH}, {2, SH},
        {40, SH}, {4, SH}, {5, AG}, {5, SH}, {6, SH}, {8, SH}, {40, NO}, {53, SH}, {13, SH},
        {26, NO}, {27, NO}, {26, SH}, {27, SH}, {3, SH}, {53, NO}, {86, NO}, {13, NO}, {9, SH},
        /* 27 */ NONE, NONE, NONE, NONE, NONE,
        /* 32 */ {52, SH}, {51, SH}, {86, RS}, {70, NO},
        /* 36 */ NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,
    },
    // Spanish
    {
        {52, SH}, {51, SH}, {51, NO}, {9, SH}, {10, SH}, {52, NO}, {53, NO}, {53, SH}, {2, SH},
        {3, SH}, {4, AA}, NONE, {5, SH}, {6, SH}, {7, SH}, {12, NO}, {12, SH}, {27, NO},
        {26, AG}, {27, AG}, {43, AG}, {40, AG}, {3, AG}, {8, SH}, {41, AA}, {11, SH}, {27, SH},
        /* 27 */ NONE, NONE, NONE, NONE, NONE,
        /* 32 */ {86, SH}, {86, NO}, {2, AG}, {70, NO},
        /* 36 */ NONE, NONE, NONE, NONE, NONE, NONE, {40, NO}, {39, NO}, {13, NO}, {13, NO},
    },
    // French
    {
        {52, NO}, {51, NO}, {50, NO}, {6, NO}, {12, NO}, {51, SH}, {7, NO}, {9, NO}, {53, NO},
        {4, NO}, {4, AA}, {27, AA}, {27, NO}, {40, SH}, {2, NO}, {5, NO}, {50, SH}, {13, SH},
        {6, AG}, {12, AG}, {5, AG}, {13, AG}, {11, AG}, {52, SH}, {9, AG}, {13, NO}, {43, NO},
        /* 27 */ NONE, NONE, NONE, NONE, NONE,
        /* 32 */ {86, SH}, {86, NO}, {7, AG}, {70, NO},
        /* 36 */ {8, NO}, {3, NO}, {11, NO}, NONE, {40, NO}, NONE, {10, NO}, NONE, NONE, NONE,
    },
    // Italian
    {
        {52, SH}, {51, SH}, {51, NO}, {9, SH}, {10, SH}, {52, NO}, {53, NO}, {53, SH}, {2, SH},
        {3, SH}, {4, SH}, {5, SH}, {5, AG}, {6, SH}, {7, SH}, {12, NO}, {12, SH}, {27, NO},
        {9, AG}, {10, AG}, {8, AG}, {11, AG}, {3, AG}, {8, SH}, {41, NO}, {11, SH}, {27, SH},
        /* 27 */ NONE, NONE, NONE, NONE, NONE,
        /* 32 */ {86, SH}, {86, NO}, {41, SH}, {70, NO},
        /* 36 */ {26, NO}, NONE, {40, NO}, {39, NO}, {43, NO}, {13, NO}, NONE, NONE, NONE, NONE,
    },
};

#undef SH
#undef AG
#undef AA
#undef RS
#undef NO
#undef NONE

// Indexed like the rows of kLayouts: entry 0 is ':', and the Swedish row starts with {52, SH}, so
// Shift with scan code 52 gives ':'. A 0 marks an entry with no character of its own.
constexpr uint8_t kEntryCharacters[kLayoutEntryCount] = {
    ':', ';', ',', '(', ')', '.', '-', '_', '!', '"', '#', 164, '$', '%', '&', '\'', '?', '+',
    '[', ']', '{', '}', '@', '/', '\\', '=', '*', 0, 0, 0, 0, 0, '>', '<', '|', 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

}  // namespace

// The result points at kLayoutEntryCount constant entries that live as long as the program, so the
// caller neither frees it nor reads past that count.
const LayoutEntry* keyboardLayoutTable(int layout) {
  if (layout < 0 || layout >= kKeyboardLayoutCount) layout = kLayoutOther;
  return kLayouts[layout];
}

uint8_t layoutEntryCharacter(int entry) {
  // An entry out of range gives the same 0 as a national letter or the screenshot key, so callers
  // cannot tell these apart.
  if (entry < 0 || entry >= kLayoutEntryCount) return 0;
  return kEntryCharacters[entry];
}

// The tests run from top to bottom and the first match wins, so their order matters.
int detectKeyboardLayout(const std::function<uint32_t(int scanCode)>& keyCharacter) {
  // Compares exactly, so the lookup has to answer with lower-case letters: 'A' on key 16 would not
  // count as French.
  auto types = [&](int scanCode, uint32_t character) { return keyCharacter(scanCode) == character; };
  // Scan codes of the QWERTY positions: q 16, w 17, y 21, [ 26, a 30, ; 39, ' 40, z 44.
  if (types(16, 'a') && types(30, 'q')) return kLayoutFrench;           // AZERTY
  // Swapped y and z are not enough; one of the two umlauts must be there too, or the later tests
  // decide.
  if (types(21, 'z') && types(44, 'y') && (types(39, 0xF6) || types(40, 0xE4))) {
    return kLayoutGerman;                                               // QWERTZ with o- and a-umlaut
  }
  // German maps can have the same two umlauts on keys 39 and 40, so the a-ring on key 26 is what
  // tells Swedish apart.
  if (types(26, 0xE5) && types(39, 0xF6) && types(40, 0xE4)) return kLayoutSwedish;  // a-ring, o-, a-umlaut
  if (types(39, 0xF1)) return kLayoutSpanish;                           // n-tilde
  if (types(39, 0xF2) && types(40, 0xE0)) return kLayoutItalian;        // o-grave, a-grave
  // Also the answer when the lookup gives 0 for every key.
  return kLayoutOther;
}
