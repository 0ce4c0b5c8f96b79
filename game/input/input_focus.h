// Where every key press goes: the one rule of the game's keyboard readers.
//
//   The reader that has the focus takes a key press, and nobody else sees it. The focus is, from the
//   top: the open question (dialog), the menu on show (front-end page, in-race menu, chat room), the
//   race's chat line, the race. Each press is marked, when it comes in, with the reader that has the
//   focus then; a key reads down for a reader only while that reader has the focus and only when the
//   key's last press was marked with it. So a key or click that opens or closes a reader is spent by
//   that act (the reader it opened or uncovered never sees it go down), keys still held when a reader
//   opens do not type into it or ride the sled, and presses a reader had not taken when it lost the
//   focus are dropped. Presses are kept in the order they came, and a reader that reads them in that
//   order (the menus, the questions, the chat lines) gets every one of them, however many fall between
//   two of its reads.
//
// The race's chat line types text only: a press of a key that types nothing there (the arrows, F2 to
// F10, the modifier keys) is marked for the race, which rides on while the player chats. The race's
// own readers (its controls, its Escape, its frame keys) also read while the chat line is open.
//
// Clicks follow the same rule in the front end: a click belongs to the page on which its button went
// down (see menu_input.h), and one control takes it.
#pragma once

#include <cstdint>

#include "platform/input.h"

enum class InputReader : uint8_t { kNone, kRace, kChatLine, kMenu, kDialog };

// The reader that has the focus now (from the open dialog, the menu and the chat line's flags).
InputReader inputFocus();
// Whether `reader` reads now: it has the focus, or it is the race beneath its open chat line.
bool readerHasFocus(InputReader reader);

// Marks the presses that came since the last call with the reader that has the focus now, after
// dropping what a reader that lost the focus since then had not taken. Every read below calls it
// first; the main loop's pump calls it too, so that a press is marked in the pass it came.
void routeKeyPresses();

// The 256 key states as `reader` sees them (the platform's per-reader hold `taken` takes every press):
// a key reads down while `reader` has the focus and the key's last press was marked with it, when it
// is held now or was pressed since `taken` last read it. `pressed` (optional) marks the keys whose
// press since then was `reader`'s. False (all up) without a keyboard.
bool readKeysAs(InputReader reader, uint8_t keys[platform::kKeyStateCount], platform::KeyPressReader& taken,
                uint8_t* pressed = nullptr);
// One key likewise.
bool readKeyAs(InputReader reader, int scanCode, platform::KeyPressReader& taken, bool* pressed = nullptr);
// The keys held now whose last press was `reader`'s (no press taken). False (all up) without a keyboard.
bool readHeldKeysAs(InputReader reader, uint8_t keys[platform::kKeyStateCount]);

// A reader's place in the ordered presses.
struct RoutedPressCursor {
  uint64_t next = 0;
};
// The oldest press marked with `reader` that this cursor has not taken, while `reader` has the focus:
// its key down with the modifier keys held at that press, every other key 0. False (all up) when none.
bool takePressAs(InputReader reader, RoutedPressCursor& cursor, uint8_t keys[platform::kKeyStateCount]);
// The cursor takes every press made so far.
void restartPressCursor(RoutedPressCursor& cursor);

// Whether a key types something on the race's chat line (its press is the chat line's while it is open).
bool typesOnChatLine(int scanCode);

// Every mark forgotten: no key belongs to any reader; the presses made since the input layer last
// cleared its keys are marked anew at the next read (the start of a run, tests).
void resetKeyRouting();
