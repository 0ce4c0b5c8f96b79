// A test aid beside RACING_QUIT_AFTER_FRAMES, not a game feature: the environment variable
// RACING_KEY_SCRIPT names a text file of lines, and the main loop types keys, moves the pointer and
// clicks at the passes they name, so that a headless run of the real program can walk its menus.
//
//   <pass> <key>            the key goes down after main-loop pass <pass> and up after the next pass.
//                           Keys are SDL key names ("Return", "Escape", "Tab", "Down", "A") or decimal
//                           scan codes.
//   <pass> click <x> <y>    after pass <pass> the menu pointer moves to (x, y) on the game's screen
//                           (menu pixels, 0..width - 8 and 0..height - 8) and the left button goes down
//                           and up at once; the click is over once the menu has polled the mouse. A
//                           click due while another is not over waits for it.
//                           Where the pointer already stands on (x, y) it first steps one pixel aside,
//                           so that the menu takes the mouse as its input again.
//   screen <n>              a wait: the lines after it (up to the next wait) count their passes from the
//                           first pass after which the menu shows screen n.
//   file <path>             a wait likewise, until the file exists (a test tells the run to go on).
//
// Waits are met in file order, each only after the one before it. When one is met, the lines before
// it that are still due are dropped (a click in progress and a key that is down still end), so a
// block can repeat a click until the next screen shows. Each wait met is reported on standard error
// as "key script: screen <n> at pass <p>" or "key script: file <path> at pass <p>". Blank lines and
// text from '#' on are ignored; a line that does not read so is skipped and reported once on standard
// error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptStep {
  enum class Kind : uint8_t { Key, Click, WaitScreen, WaitFile };
  Kind kind = Kind::Key;
  uint32_t pass = 0;     // Key, Click: passes after the start of its block
  int scanCode = 0;      // Key
  int16_t x = 0;         // Click
  int16_t y = 0;         // Click
  int16_t screen = 0;    // WaitScreen
  std::string path;      // WaitFile
};

inline constexpr size_t kKeyScriptMaxBytes = 1 << 20;
inline constexpr size_t kKeyScriptMaxSteps = 10000;

// The steps of a script's text, in file order (at most kKeyScriptMaxSteps); the count of lines skipped.
std::vector<ScriptStep> parseKeyScript(const std::string& text, int* skippedLines);
// Loads the script the environment names (none when the variable is unset, empty or the file cannot be
// read or is larger than kKeyScriptMaxBytes).
void loadKeyScriptFromEnvironment();
// The main loop's step after pass `pass`: meets the waits that hold now and queues the keys, pointer
// moves and button changes that are due.
void stepKeyScript(uint32_t pass);
// The steps loaded (tests).
const std::vector<ScriptStep>& keyScript();
// No script.
void resetKeyScript();
