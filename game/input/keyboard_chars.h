// Keyboard characters and menu keys: the key states of the keyboard turned into one byte per read.
//
// A code is a character of the game's font (ASCII, the national letters at the font's positions,
// Cyrillic letters at their code page 1251 positions in the Russian mode) or a menu key code below.
// The translation follows the keyboard layout gKeyboardLayout. Characters never come from the
// system's text input: only the key states are read.
//
// Three readers share the translation: the menus' (readMenuKeyChar), the open dialog's
// (readDialogKeyChar) and the race chat line's (translateKeyState at each control update, read with
// getPolledTypedChar; readTypedChar for the lobby). Holding F12 switches the Russian mode.
#pragma once

#include <cstdint>

#include "platform/input.h"

constexpr uint8_t kKeyCodeEnter = 160;
constexpr uint8_t kKeyCodeBackspace = 161;
constexpr uint8_t kKeyCodeDelete = 162;
constexpr uint8_t kKeyCodeEscape = 163;
constexpr uint8_t kKeyCodeF1 = 164;
constexpr uint8_t kKeyCodeTab = 165;
constexpr uint8_t kKeyCodeUp = 166;
constexpr uint8_t kKeyCodeDown = 167;
constexpr uint8_t kKeyCodeLeft = 168;
constexpr uint8_t kKeyCodeRight = 169;
constexpr uint8_t kKeyCodeShiftTab = 170;
constexpr uint8_t kKeyCodeNoKey = 171;
constexpr uint8_t kKeyCodeF2 = 172;  // ... kKeyCodeF2 + 8 is F10 (180)

using KeyStates = uint8_t[platform::kKeyStateCount];

// One translation of the key states: the code (0 when the screenshot key took the read), the scan code
// of the key that gave it (0 for no key) and whether the screenshot key was down.
struct KeyTranslation {
  uint8_t code = kKeyCodeNoKey;
  uint8_t key = 0;
  bool screenshot = false;
};

// Translates key states under a layout (first match wins). `shiftTab`: Tab with Shift gives 170
// (the menu and dialog readers) instead of 165 (the chat line). Calls nothing, not even the screenshot.
KeyTranslation translateKeys(const KeyStates keys, int layout, bool shiftTab);

// Whether layout entry `entry` (0 ... 26, 32 ... 35) is typed by these key states.
bool layoutEntryTyped(const KeyStates keys, int layout, int entry);

// The Cyrillic letter (code page 1251) on the key of a code, or the code itself when it has none.
uint8_t russianLetter(uint8_t code);
bool isRussianMode();
void setRussianMode(bool on);

// The menus' reader. False (and no code) on a dedicated host without the race view, while a dialog is
// open, and when the keyboard cannot be read. Otherwise true with the code: a character, a menu key,
// 171 for no key, or 0 while a held key waits for its repeat (or a read is dropped by the Shift guard).
// A held key repeats after 200 ms and then every 200 ms, Backspace every 50 ms; Enter and Escape act
// once per press. Every press counts once, however short: a key pressed and let go between two reads
// gives its code at the next read, and a new press of the key the last read gave counts anew.
bool readMenuKeyChar(uint8_t* code);
// The same for the open dialog: works only while a dialog is open. The menus and the dialog share
// their presses and repeat: a press one of them took is not given to the other.
bool readDialogKeyChar(uint8_t* code);
// Keys pressed until now are taken, and the next read of either reader takes a key still held from
// them as already delivered (a press after this call is delivered as usual).
void ignoreHeldKey();

// True once for each press of Escape since the last call (a press made before restartEscapeReader
// does not count, nor does holding the key).
bool escapePressed();
// Escape presses made so far are taken (the race calls it when it starts).
void restartEscapeReader();

// The chat line's translation of key states, run at every control update: the code is available when
// new, or as a repeat of the same code or key after more than 0.6 s, then every 0.05 s (game clock).
// `freshPress`: the keys are one new press, typed even when it gives the last code again.
void translateKeyState(const KeyStates keys, bool freshPress = false);
// The race chat line's step at a control update, given the controls' key states: while the line is
// open each update types the next key press not yet typed, in the order they were made (so that fast
// typing loses no key however slowly the passes come), and the held keys once none waits; while it is
// closed it translates the given states and drops what was typed meanwhile.
void translateRaceTyping(const KeyStates controlKeys);
// The code of the last translateKeyState when it is available.
bool getPolledTypedChar(uint8_t* code);
// Reads the keyboard, runs translateKeyState and gives its code when available (the lobby's chat):
// the next key press not yet typed, in order, else the keys held.
bool readTypedChar(uint8_t* code);
// The lobby's typing starts from the presses made from now on (entering the chat room).
void restartTyping();

// True when the chat line is closed; while it is open, false when a key that types something is down
// (the arrows and F2 ... F10 type nothing).
bool noTypingKeyDown(const KeyStates keys);

// Back to the start of a run: Russian mode off, no repeat waiting, no key remembered; the readers take
// the presses made since the input layer last cleared its keys.
void resetKeyboardChars();
