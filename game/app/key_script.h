// A test aid beside RACING_QUIT_AFTER_FRAMES, not a game feature: the environment variable
// RACING_KEY_SCRIPT names a text file of "<pass> <key>" lines, and the main loop types those keys into
// the event queue at those passes, so that a headless run of the real program can walk its menus.
// A key goes down after main-loop pass <pass> and up after the next pass. Keys are SDL key names
// ("Return", "Escape", "Tab", "Down", "A") or decimal scan codes; blank lines and text from '#' on are
// ignored; a line that does not read so is skipped and reported once on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptedKey {
  uint32_t pass = 0;
  int scanCode = 0;
};

inline constexpr size_t kKeyScriptMaxBytes = 1 << 20;
inline constexpr size_t kKeyScriptMaxKeys = 10000;

// The keys of a script's text, in file order (at most kKeyScriptMaxKeys); the count of lines skipped.
std::vector<ScriptedKey> parseKeyScript(const std::string& text, int* skippedLines);
// Loads the script the environment names (none when the variable is unset, empty or the file cannot be
// read or is larger than kKeyScriptMaxBytes).
void loadKeyScriptFromEnvironment();
// The main loop's step after pass `pass`: queues the keys that go down or up now.
void stepKeyScript(uint32_t pass);
// The keys loaded (tests).
const std::vector<ScriptedKey>& keyScript();
// No script.
void resetKeyScript();
