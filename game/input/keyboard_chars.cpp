#include "game/input/keyboard_chars.h"

#include <cstring>

#include "game/input/input_devices.h"
#include "game/input/input_focus.h"
#include "game/input/input_hooks.h"
#include "game/input/keyboard_layouts.h"
#include "platform/clock.h"

namespace {

namespace scan = platform::scan;

bool isDown(const KeyStates keys, int code) {
  return code > 0 && code < platform::kKeyStateCount && (keys[code] & platform::kKeyDown) != 0;
}

bool shiftDown(const KeyStates keys) { return isDown(keys, scan::kLeftShift) || isDown(keys, scan::kRightShift); }

// The order in which the symbol entries are tried.
constexpr int kEntryOrder[] = {0, 1, 2, 3, 4, 20, 21, 18, 19, 5, 7, 6, 8, 14, 11,
                               12, 9, 26, 15, 10, 13, 16, 22, 23, 24, 17, 25, 34, 32, 33};

// Entries that are typed only with one of their modifiers down.
bool needsModifier(int entry) {
  return entry == 0 || entry == 9 || entry == 20 || entry == 21 || entry == 22 || entry == 26;
}

// Letters in alphabetical order, by the keys of their QWERTY positions.
constexpr uint8_t kLetterKeys[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int letterKey(int letter, int layout) {
  char c = static_cast<char>('a' + letter);
  if (layout == kLayoutFrench) {
    if (c == 'a') return 16;
    if (c == 'q') return 30;
    if (c == 'z') return 17;
    if (c == 'w') return 44;
  } else if (layout == kLayoutGerman) {
    if (c == 'y') return 44;
    if (c == 'z') return 21;
  }
  return kLetterKeys[letter];
}

// National letters in the order they are tried: layout entry, the layout it belongs to (-1: any
// layout whose table has the entry), the code without and with Shift.
struct NationalLetter {
  int entry;
  int layout;
  uint8_t lower;
  uint8_t upper;
};
constexpr NationalLetter kNationalLetters[] = {
    {27, -1, 134, 143}, {28, -1, 132, 142}, {29, -1, 148, 153}, {30, -1, 129, 154},
    {31, -1, 's', 0},  // only when neither Shift key is down
    {42, kLayoutSpanish, 128, 128}, {43, -1, 164, 165}, {45, -1, 161, 161},
    {44, -1, 0, 160},  // with Shift only
    {36, kLayoutItalian, 130, 139}, {36, kLayoutFrench, 130, 130}, {38, -1, 131, 131},
    {39, -1, 149, 128}, {40, -1, 151, 151}, {41, -1, 141, 141}, {37, -1, 130, 130},
    {42, kLayoutFrench, 128, 128},
};

// Digits "0" ... "9": main row key, numpad key.
constexpr uint8_t kDigitKeys[10][2] = {{11, 82}, {2, 79}, {3, 80}, {4, 81}, {5, 75},
                                       {6, 76}, {7, 77}, {8, 71}, {9, 72}, {10, 73}};

// Cyrillic letters of code page 1251 on the keys of the Russian keyboard.
struct RussianPair {
  uint8_t from;
  uint8_t to;
};
constexpr RussianPair kRussian[] = {
    {'q', 0xE9}, {'w', 0xF6}, {'e', 0xF3}, {'r', 0xEA}, {'t', 0xE5}, {'y', 0xED}, {'u', 0xE3},
    {'i', 0xF8}, {'o', 0xF9}, {'p', 0xE7}, {134, 0xF5}, {'a', 0xF4}, {'s', 0xFB}, {'d', 0xE2},
    {'f', 0xE0}, {'g', 0xEF}, {'h', 0xF0}, {'j', 0xEE}, {'k', 0xEB}, {'l', 0xE4}, {148, 0xE6},
    {132, 0xFD}, {'z', 0xFF}, {'x', 0xF7}, {'c', 0xF1}, {'v', 0xEC}, {'b', 0xE8}, {'n', 0xF2},
    {'m', 0xFC}, {',', 0xE1}, {'.', 0xFE},
    {'Q', 0xC9}, {'W', 0xD6}, {'E', 0xD3}, {'R', 0xCA}, {'T', 0xC5}, {'Y', 0xCD}, {'U', 0xC3},
    {'I', 0xD8}, {'O', 0xD9}, {'P', 0xC7}, {143, 0xD5}, {'A', 0xD4}, {'S', 0xDB}, {'D', 0xC2},
    {'F', 0xC0}, {'G', 0xCF}, {'H', 0xD0}, {'J', 0xCE}, {'K', 0xCB}, {'L', 0xC4}, {153, 0xC6},
    {142, 0xDD}, {'Z', 0xDF}, {'X', 0xD7}, {'C', 0xD1}, {'V', 0xCC}, {'B', 0xC8}, {'N', 0xD2},
    {'M', 0xDC}, {';', 0xC1}, {':', 0xDE}, {'^', 0xDC},
};

constexpr int kRussianToggleReads = 20;  // the count must exceed this
constexpr uint32_t kRepeatDelayMs = 200;
constexpr uint32_t kBackspaceRepeatMs = 50;
constexpr uint32_t kShiftGuardMs = 200;
constexpr float kChatFirstRepeat = 0.6f;
constexpr float kChatLaterRepeat = 0.05f;

enum Reader { kMenuReader, kDialogReader, kChatReader, kReaderCount };

struct MenuRepeat {
  uint8_t lastCode = 0;
  bool never = false;  // the last code does not repeat (Enter, Escape)
  uint32_t nextRepeat = 0;
  bool ignoreHeld = false;
  bool shiftGuard = false;
  uint32_t shiftGuardEnd = 0;
};

struct ChatRepeat {
  uint8_t lastCode = 0;
  uint8_t lastKey = 0;
  float lastTime = 0.0f;
  int repeats = 0;
  bool started = false;
  uint8_t code = 0;       // of the last translation
  bool available = false;
};

struct CharState {
  bool russian = false;
  int toggleCount[kReaderCount] = {};
  MenuRepeat menu;
  ChatRepeat chat;
  // The readers' places in the ordered presses: the menus and dialogs share one (what one of them
  // takes, the other does not take again), the typed text has its own (the lobby's chat and the race
  // chat line). The race's Escape takes the presses of its one key.
  RoutedPressCursor menuPresses;
  RoutedPressCursor typedPresses;
  platform::KeyPressReader escapeKeys;
};

CharState& chars() {
  static CharState state;
  return state;
}

// Counts a read of one reader and flips the Russian mode when F12 has been held long enough.
void countRussianToggle(Reader reader, const KeyStates keys) {
  CharState& s = chars();
  ++s.toggleCount[reader];
  if (isDown(keys, scan::kF12) && s.toggleCount[reader] > kRussianToggleReads) {
    s.russian = !s.russian;
    s.toggleCount[reader] = 0;
  }
}

// The translation a reader delivers: the screenshot taken, the Russian letters put in.
KeyTranslation readerTranslation(Reader reader, const KeyStates keys, bool shiftTab) {
  countRussianToggle(reader, keys);
  KeyTranslation t = translateKeys(keys, gKeyboardLayout, shiftTab);
  if (t.screenshot) inputTakeScreenshot();
  if (chars().russian) t.code = russianLetter(t.code);
  return t;
}

bool noRepeatCode(uint8_t code) { return code == kKeyCodeEnter || code == kKeyCodeEscape; }

void armRepeat(MenuRepeat& r, uint8_t code, uint32_t now, uint32_t delay) {
  r.never = noRepeatCode(code);
  r.nextRepeat = now + delay;
}

// The repeat rules and the Shift guard shared by the menu and dialog readers. `fresh`: the code is a
// new press, delivered even when the last read gave the same code (two quick taps) or a held key is
// being ignored. A code that is not a new press only repeats the last one delivered.
uint8_t applyMenuRepeat(uint8_t code, bool shift, bool fresh) {
  MenuRepeat& r = chars().menu;
  // The keys read are the ones as of the time their events were taken in: a held key repeats by that
  // time, so that a key let go while a slow pass ran does not repeat for the time the pass took.
  const uint32_t now = platform::inputSeenTicks();
  uint8_t delivered;
  const bool ignore = r.ignoreHeld;
  r.ignoreHeld = false;
  // A held key that gives a code other than the last one delivered is no press (a key held from before
  // the menu or question took the focus, or one left held under a key let go): it only repeats.
  const bool heldOnly = !fresh && code != r.lastCode && code != kKeyCodeNoKey && code != 0;
  if ((ignore && !fresh) || heldOnly) {
    r.lastCode = code;
    armRepeat(r, code, now, kRepeatDelayMs);
    delivered = 0;
  } else if (code == r.lastCode && !fresh) {
    if (r.never || static_cast<int32_t>(now - r.nextRepeat) < 0) {
      delivered = 0;
    } else {
      delivered = code;
      armRepeat(r, code, now, code == kKeyCodeBackspace ? kBackspaceRepeatMs : kRepeatDelayMs);
    }
  } else {
    r.lastCode = code;
    armRepeat(r, code, now, kRepeatDelayMs);
    delivered = code;
  }
  if (shift) {
    r.shiftGuard = true;
    r.shiftGuardEnd = now + kShiftGuardMs;
  } else if (r.shiftGuard) {
    r.shiftGuard = false;
    if (static_cast<int32_t>(now - r.shiftGuardEnd) < 0) delivered = 0;
  }
  return delivered;
}

// The menu and dialog readers: the next press made for this reader, in the order they came (so that
// two taps within one read both act, one read after the other); when none waits, the keys it holds,
// for their repeat.
bool readMenuOrDialog(Reader reader, InputReader as, uint8_t* code) {
  KeyStates keys;
  const bool fresh = takePressAs(as, chars().menuPresses, keys);
  if (!fresh && !readHeldKeysAs(as, keys)) return false;
  KeyTranslation t = readerTranslation(reader, keys, true);
  *code = applyMenuRepeat(t.screenshot ? 0 : t.code, shiftDown(keys), fresh && t.key != 0);
  return true;
}

}  // namespace

bool layoutEntryTyped(const KeyStates keys, int layout, int entry) {
  if (entry < 0 || entry >= kLayoutEntryCount) return false;
  const LayoutEntry& e = keyboardLayoutTable(layout)[entry];
  if (e.key == 0 || !isDown(keys, e.key)) return false;
  if (entry == 2) return true;
  if (e.modifierA == 0 && e.modifierB == 0) return !needsModifier(entry);
  // An entry with modifiers needs one of them (AltGr alone, Shift either Shift key ...).
  return isDown(keys, e.modifierA) || isDown(keys, e.modifierB);
}

KeyTranslation translateKeys(const KeyStates keys, int layout, bool shiftTab) {
  if (layout < 0 || layout >= kKeyboardLayoutCount) layout = kLayoutOther;
  const LayoutEntry* table = keyboardLayoutTable(layout);
  bool shift = shiftDown(keys);
  auto result = [](uint8_t code, int key) {
    KeyTranslation t;
    t.code = code;
    t.key = static_cast<uint8_t>(key);
    return t;
  };

  for (int entry : kEntryOrder) {
    if (layoutEntryTyped(keys, layout, entry)) return result(layoutEntryCharacter(entry), table[entry].key);
  }
  if (isDown(keys, table[35].key)) {
    KeyTranslation t = result(0, table[35].key);
    t.screenshot = true;
    return t;
  }

  if (isDown(keys, scan::kEnter)) return result(kKeyCodeEnter, scan::kEnter);
  if (isDown(keys, scan::kNumpadEnter)) return result(kKeyCodeEnter, scan::kNumpadEnter);
  if (isDown(keys, scan::kEscape)) return result(kKeyCodeEscape, scan::kEscape);
  if (isDown(keys, scan::kBackspace)) return result(kKeyCodeBackspace, scan::kBackspace);
  if (isDown(keys, scan::kDelete)) return result(kKeyCodeDelete, scan::kDelete);
  if (isDown(keys, scan::kTab)) return result(shift && shiftTab ? kKeyCodeShiftTab : kKeyCodeTab, scan::kTab);
  if (isDown(keys, scan::kF1)) return result(kKeyCodeF1, scan::kF1);
  for (int f = 0; f < 9; ++f) {
    if (isDown(keys, scan::kF1 + 1 + f)) return result(static_cast<uint8_t>(kKeyCodeF2 + f), scan::kF1 + 1 + f);
  }

  for (int letter = 0; letter < 26; ++letter) {
    int key = letterKey(letter, layout);
    if (isDown(keys, key)) return result(static_cast<uint8_t>((shift ? 'A' : 'a') + letter), key);
  }

  for (const NationalLetter& n : kNationalLetters) {
    if (n.layout >= 0 && n.layout != layout) continue;
    int key = table[n.entry].key;
    if (!isDown(keys, key)) continue;
    if (n.entry == 31) {
      if (shift) continue;
      return result(n.lower, key);
    }
    if (n.entry == 44) {
      if (!shift) continue;
      return result(n.upper, key);
    }
    return result(shift ? n.upper : n.lower, key);
  }

  for (int digit = 0; digit < 10; ++digit) {
    for (int key : kDigitKeys[digit]) {
      if (isDown(keys, key)) return result(static_cast<uint8_t>('0' + digit), key);
    }
  }
  if (isDown(keys, scan::kSpace)) return result(' ', scan::kSpace);
  if (isDown(keys, scan::kUp)) return result(kKeyCodeUp, scan::kUp);
  if (isDown(keys, scan::kDown)) return result(kKeyCodeDown, scan::kDown);
  if (isDown(keys, scan::kLeft)) return result(kKeyCodeLeft, scan::kLeft);
  if (isDown(keys, scan::kRight)) return result(kKeyCodeRight, scan::kRight);
  return result(kKeyCodeNoKey, 0);
}

uint8_t russianLetter(uint8_t code) {
  for (const RussianPair& pair : kRussian) {
    if (pair.from == code) return pair.to;
  }
  return code;
}

bool isRussianMode() { return chars().russian; }
void setRussianMode(bool on) { chars().russian = on; }

bool readMenuKeyChar(uint8_t* code) {
  if (inputNoRaceView() || !gKeyboardDevice) return false;
  // The menus' reader also serves the race (its cameras): it reads for the menu or the race, whichever
  // has the focus, and gives no key under the chat line.
  const InputReader focus = inputFocus();
  if (focus == InputReader::kDialog) return false;
  if (focus == InputReader::kChatLine) {
    *code = kKeyCodeNoKey;
    return true;
  }
  return readMenuOrDialog(kMenuReader, focus, code);
}

bool readDialogKeyChar(uint8_t* code) {
  if (inputNoRaceView() || !inputDialogOpen() || !gKeyboardDevice) return false;
  return readMenuOrDialog(kDialogReader, InputReader::kDialog, code);
}

void ignoreHeldKey() {
  chars().menu.ignoreHeld = true;
  restartPressCursor(chars().menuPresses);
}

bool escapePressed() {
  if (inputNoRaceView()) return false;
  bool pressed = false;
  readKeyAs(InputReader::kRace, scan::kEscape, chars().escapeKeys, &pressed);
  return pressed;
}

void restartEscapeReader() { platform::restartKeyReader(chars().escapeKeys); }

void translateKeyState(const KeyStates keys, bool freshPress) {
  KeyTranslation t = readerTranslation(kChatReader, keys, false);
  ChatRepeat& c = chars().chat;
  c.available = false;
  if (t.screenshot || t.code == 0) return;
  float now = inputFrameTime();
  bool same = !freshPress && c.started && (t.code == c.lastCode || (t.key != 0 && t.key == c.lastKey));
  if (same) {
    float interval = c.repeats == 0 ? kChatFirstRepeat : kChatLaterRepeat;
    // A clock that went back (a new race restarts it) does not hold a key back.
    if (now >= c.lastTime && now - c.lastTime <= interval) return;
    ++c.repeats;
  } else {
    c.repeats = 0;
  }
  c.started = true;
  c.lastCode = t.code;
  c.lastKey = t.key;
  c.lastTime = now;
  c.code = t.code;
  c.available = true;
}

bool getPolledTypedChar(uint8_t* code) {
  const ChatRepeat& c = chars().chat;
  if (!c.available) return false;
  *code = c.code;
  return true;
}

void translateRaceTyping(const KeyStates controlKeys) {
  RoutedPressCursor& presses = chars().typedPresses;
  if (!inputChatLineOpen()) {
    restartPressCursor(presses);
    translateKeyState(controlKeys);
    return;
  }
  // The line types only what was pressed for it: not the key that opened it, nor keys held from the race.
  KeyStates keys;
  if (takePressAs(InputReader::kChatLine, presses, keys)) {
    translateKeyState(keys, true);
  } else {
    readHeldKeysAs(InputReader::kChatLine, keys);
    translateKeyState(keys);
  }
}

bool readTypedChar(uint8_t* code) {
  if (inputNoRaceView()) return false;
  KeyStates keys;
  if (takePressAs(InputReader::kMenu, chars().typedPresses, keys)) {
    translateKeyState(keys, true);
  } else {
    if (!readHeldKeysAs(InputReader::kMenu, keys)) return false;
    translateKeyState(keys);
  }
  return getPolledTypedChar(code);
}

void restartTyping() { restartPressCursor(chars().typedPresses); }

bool noTypingKeyDown(const KeyStates keys) {
  if (!inputChatLineOpen()) return true;
  for (int entry = 0; entry <= 35; ++entry) {
    if (entry == 2 || (entry > 26 && entry < 32)) continue;
    if (layoutEntryTyped(keys, gKeyboardLayout, entry)) return false;
  }
  static constexpr int kTypingKeys[] = {scan::kEnter, scan::kNumpadEnter, scan::kEscape, scan::kBackspace,
                                        scan::kDelete, scan::kTab, scan::kF1, scan::kSpace};
  for (int key : kTypingKeys) {
    if (isDown(keys, key)) return false;
  }
  for (uint8_t key : kLetterKeys) {
    if (isDown(keys, key)) return false;
  }
  // National letters count on the layouts that have them, except French.
  if (gKeyboardLayout != kLayoutFrench) {
    const LayoutEntry* table = keyboardLayoutTable(gKeyboardLayout);
    for (int entry = 27; entry < kLayoutEntryCount; ++entry) {
      if (entry >= 32 && entry < 36) continue;
      if (isDown(keys, table[entry].key)) return false;
    }
  }
  for (const auto& digit : kDigitKeys) {
    if (isDown(keys, digit[0]) || isDown(keys, digit[1])) return false;
  }
  return true;
}

void resetKeyboardChars() {
  chars() = CharState{};
  resetKeyRouting();
}
