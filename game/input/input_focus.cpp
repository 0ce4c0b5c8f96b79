#include "game/input/input_focus.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/input/input_devices.h"
#include "game/input/input_hooks.h"
#include "game/input/keyboard_chars.h"

namespace {

namespace scan = platform::scan;

// The keys whose state an ordered press keeps beside its own key.
constexpr uint8_t kModifierKeys[] = {scan::kLeftControl, scan::kLeftShift, scan::kRightShift,
                                     scan::kLeftAlt,     scan::kRightControl, scan::kRightAlt};

constexpr int kRoutedPressLength = 64;

struct RoutedPress {
  uint8_t key = 0;
  uint8_t modifiers = 0;  // bit i: kModifierKeys[i] was held
  InputReader owner = InputReader::kNone;
};

struct Routing {
  // The reader each key's last press was marked with.
  InputReader owner[platform::kKeyStateCount] = {};
  InputReader focus = InputReader::kNone;
  bool started = false;
  // The router's own holds on the platform's presses.
  platform::KeyPressReader keyPresses;
  platform::KeyPressQueueReader orderedPresses;
  // The ordered presses: press n at n % kRoutedPressLength; presses below `dropped` were spent by a
  // change of focus.
  RoutedPress presses[kRoutedPressLength];
  uint64_t count = 0;
  uint64_t dropped = 0;
  // The last press a reader took from the ordered presses (its number, and the reader), so that the
  // presses after one that moved the focus go where the focus went.
  uint64_t lastTaken = 0;
  InputReader lastTakenBy = InputReader::kNone;
  // The input layer's clears seen (platform::keyboardClearCount).
  uint32_t clears = 0;
};

Routing& routing() {
  static Routing r;
  return r;
}

// The reader a press is marked with under a focus.
InputReader markFor(InputReader focus, int key) {
  if (focus == InputReader::kChatLine && !typesOnChatLine(key)) return InputReader::kRace;
  return focus;
}

// The reader whose marks `reader` reads: the race beneath its chat line reads its own.
bool visibleTo(InputReader reader, InputReader owner) { return owner == reader && readerHasFocus(reader); }

void noteFocus(Routing& r, const uint8_t held[platform::kKeyStateCount]) {
  const InputReader focus = inputFocus();
  if (r.started && focus == r.focus) return;
  // A new focus: the presses no reader took are spent, and a key let go is nobody's; a key still held
  // stays with the reader it went down for.
  const InputReader before = r.focus;
  r.focus = focus;
  const bool wasStarted = r.started;
  r.started = true;
  for (int key = 0; key < platform::kKeyStateCount; ++key) {
    if (!(held[key] & platform::kKeyDown)) r.owner[key] = InputReader::kNone;
  }
  // Unless the reader that lost the focus gave it up on a press of its own (Escape answering a
  // question): the presses that came after that one were made for what it uncovered, and act there in
  // their order (Escape, Enter typed at once answer no and then take the menu's row).
  if (!wasStarted || r.lastTakenBy != before || r.lastTaken < r.dropped || r.lastTaken >= r.count) {
    r.dropped = r.count;
    return;
  }
  r.dropped = r.lastTaken + 1;
  for (uint64_t n = r.dropped; n < r.count; ++n) {
    RoutedPress& entry = r.presses[n % kRoutedPressLength];
    if (entry.owner != before) continue;
    entry.owner = markFor(focus, entry.key);
    if (entry.key != 0) r.owner[entry.key] = entry.owner;
  }
}

// After the input layer forgot its keys, the presses marked before are forgotten too.
void followKeyboardClear(Routing& r) {
  const uint32_t clears = platform::keyboardClearCount();
  if (clears == r.clears) return;
  r.clears = clears;
  r.dropped = r.count;
  r.lastTakenBy = InputReader::kNone;
  for (InputReader& owner : r.owner) owner = InputReader::kNone;
}

}  // namespace

InputReader inputFocus() {
  if (inputDialogOpen()) return InputReader::kDialog;
  if (inputMenuActive()) return InputReader::kMenu;
  if (inputChatLineOpen()) return InputReader::kChatLine;
  return InputReader::kRace;
}

bool readerHasFocus(InputReader reader) {
  const InputReader focus = inputFocus();
  return reader == focus || (reader == InputReader::kRace && focus == InputReader::kChatLine);
}

bool typesOnChatLine(int scanCode) {
  if (scanCode <= 0 || scanCode >= platform::kKeyStateCount) return false;
  uint8_t keys[platform::kKeyStateCount] = {};
  keys[scanCode] = platform::kKeyDown;
  // Typed alone: Shift, AltGr and the like type nothing by themselves.
  const KeyTranslation t = translateKeys(keys, gKeyboardLayout, false);
  if (t.screenshot || t.code == kKeyCodeNoKey) return false;
  if (t.code >= kKeyCodeUp && t.code <= kKeyCodeRight) return false;
  if (t.code >= kKeyCodeF2 && t.code <= kKeyCodeF2 + 8) return false;
  return true;
}

void routeKeyPresses() {
  Routing& r = routing();
  uint8_t held[platform::kKeyStateCount];
  uint8_t pressed[platform::kKeyStateCount];
  if (!gKeyboardDevice || !platform::readKeyboardState(held, r.keyPresses, pressed)) return;
  // readKeyboardState gives a key pressed since the last route as down: the held states are the ones now.
  platform::readKeyboardState(held);
  followKeyboardClear(r);
  noteFocus(r, held);
  for (int key = 0; key < platform::kKeyStateCount; ++key) {
    if (pressed[key]) r.owner[key] = markFor(r.focus, key);
  }
  uint8_t press[platform::kKeyStateCount];
  while (platform::takeNextKeyPress(r.orderedPresses, press)) {
    RoutedPress entry;
    for (int key = 0; key < platform::kKeyStateCount; ++key) {
      if (!(press[key] & platform::kKeyDown)) continue;
      const uint8_t* modifier = std::find(std::begin(kModifierKeys), std::end(kModifierKeys), key);
      if (modifier != std::end(kModifierKeys)) {
        entry.modifiers |= static_cast<uint8_t>(1u << (modifier - std::begin(kModifierKeys)));
      } else {
        entry.key = static_cast<uint8_t>(key);
      }
    }
    entry.owner = markFor(r.focus, entry.key);
    r.presses[r.count % kRoutedPressLength] = entry;
    ++r.count;
  }
}

bool readKeysAs(InputReader reader, uint8_t keys[platform::kKeyStateCount], platform::KeyPressReader& taken,
                uint8_t* pressed) {
  routeKeyPresses();
  if (!readKeyboardDevice(keys, taken, pressed)) return false;
  const Routing& r = routing();
  for (int key = 0; key < platform::kKeyStateCount; ++key) {
    if (visibleTo(reader, r.owner[key])) continue;
    keys[key] = 0;
    if (pressed) pressed[key] = 0;
  }
  return true;
}

bool readKeyAs(InputReader reader, int scanCode, platform::KeyPressReader& taken, bool* pressed) {
  routeKeyPresses();
  bool fresh = false;
  const bool down = readKeyboardKey(scanCode, taken, &fresh);
  const bool visible = scanCode > 0 && scanCode < platform::kKeyStateCount &&
                       visibleTo(reader, routing().owner[scanCode]);
  if (pressed) *pressed = visible && fresh;
  return visible && down;
}

bool readHeldKeysAs(InputReader reader, uint8_t keys[platform::kKeyStateCount]) {
  routeKeyPresses();
  if (!readKeyboardHeld(keys)) return false;
  const Routing& r = routing();
  for (int key = 0; key < platform::kKeyStateCount; ++key) {
    if (!visibleTo(reader, r.owner[key])) keys[key] = 0;
  }
  return true;
}

bool takePressAs(InputReader reader, RoutedPressCursor& cursor, uint8_t keys[platform::kKeyStateCount]) {
  routeKeyPresses();
  std::memset(keys, 0, platform::kKeyStateCount);
  Routing& r = routing();
  const uint64_t oldestKept = r.count > kRoutedPressLength ? r.count - kRoutedPressLength : 0;
  cursor.next = std::max({cursor.next, r.dropped, oldestKept});
  if (!readerHasFocus(reader)) return false;
  while (cursor.next < r.count) {
    const RoutedPress& entry = r.presses[cursor.next % kRoutedPressLength];
    ++cursor.next;
    if (entry.owner != reader) continue;
    r.lastTaken = cursor.next - 1;
    r.lastTakenBy = reader;
    if (entry.key != 0) keys[entry.key] = platform::kKeyDown;
    for (size_t i = 0; i < std::size(kModifierKeys); ++i) {
      if (entry.modifiers & (1u << i)) keys[kModifierKeys[i]] = platform::kKeyDown;
    }
    return true;
  }
  return false;
}

void restartPressCursor(RoutedPressCursor& cursor) {
  routeKeyPresses();
  cursor.next = routing().count;
}

// The router's holds start afresh too: they take the presses made since the input layer last cleared
// its keys, as every reader does.
void resetKeyRouting() { routing() = Routing{}; }
