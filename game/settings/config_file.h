// The configuration file: reading it once at start-up into gGameSettings (and the sled tuning,
// presets, lap count and sled model number), and writing it whole whenever a setting changed.
//
// File format: one "<key> <value>" line per setting, in the order of the key table (config_keys.h).
// - The key is the line's first token (blanks and tabs end it). Keys compare exactly; unknown keys
//   are ignored; a key given twice takes its last value.
// - A key's row decides how its value is read, not the value's first character: a numeric key reads
//   a number ('.' or ',' as its decimal point, whatever the process locale; "80abc" reads 80) and
//   ignores anything else; a text key takes everything after the blank that follows the key, as it
//   stands ("player_name 2Fast", "network_proxy 10.0.0.1:8080"), cut to its member. A text key
//   followed by no blank has no value and is ignored. "network_port" is read as a number and kept
//   as its decimal text.
// - Integers are truncated toward zero, then keep their low 8, 16 or 32 bits ("switch_res 300"
//   stores 44); numbers beyond 64 bits, or beyond a float for float keys, are ignored.
// - Lines are read whole, up to kConfigLineCap bytes; a longer line is skipped, never split.
// - "tuning_config dummy<name>\xA3<model> <lug> <studs> <couple> <stiffness> <clutch>" stores a
//   tuning preset; a line with fewer than six numbers is refused.
// - Action names take an input name (key_bindings.h).
// - Passwords are stored sealed (secret_store.h). A plain value is accepted and the file is
//   rewritten at once with it sealed; a sealed value that cannot be opened gives an empty password
//   and a log line (never the value).
//
// Writing: the keys marked written in the key table, and every other key (or action name) that
// the file read since the last SetConfigDefaults gave a value, with its value: a line a user added
// by hand stays in the file. Numbers with six decimals and '.' ("1024.000000"), texts as they stand (a line break in a
// text is written as a blank, so a value can never make a line of its own). The file is written to
// an owner-only temporary file in the same folder, every write, the flush to disk and the close are
// checked, and only then is it renamed over the old file; on any failure the temporary file is
// removed and the old file stays as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/settings/secret_store.h"

constexpr size_t kConfigLineCap = 64 * 1024;

// Start-up: the action names, the defaults, then the file named by gConfigFileName; when it cannot
// be opened, it is created with the defaults.
void readConfigFile();

// Every setting to its default (localized defaults from the text table), the default bindings, the
// preset store emptied and given the three factory presets, then the dedicated-host rule. The sled
// tuning keeps its own values.
void SetConfigDefaults();

// Reads the file into the settings; when it cannot be opened, only SetConfigDefaults runs and the
// result is false. `plainPasswordSeen` tells whether a password was read in the clear.
bool ParseConfigFile(bool* plainPasswordSeen = nullptr);

// One numeric line's key and number, and one text line's key and value.
void ParseConfigNumber(const char* key, double number);
void ParseConfigString(const char* key, const char* value);

// Rewrites the whole file (see above). True when the new file is in place.
bool writeConfigFile();

// A dedicated host without the race view always plays under the name "DedicatedServer".
void applyDedicatedHostRule();

// ---- Lower level: the same reading and writing over memory (tests, fuzzing) ----------------------

struct ConfigParseState {
  std::string keyFolder;  // host folder of "config.key"; empty: sealed values cannot be opened
  bool keyTried = false;
  SecretKey key;
  bool plainPasswordSeen = false;
};

// One line without its end-of-line.
void parseConfigLine(std::string_view line, ConfigParseState& state);
// Every line of a stream (LF or CR LF ends a line; lines past kConfigLineCap are skipped).
void parseConfigStream(FILE* stream, ConfigParseState& state);

// The file's whole text for the current settings. Passwords are sealed under the key of
// `keyFolder` ("config.key" is created there when needed); empty folder: passwords are written empty.
std::string buildConfigText(const std::string& keyFolder);

// Writes bytes to a host path through an owner-only temporary file in the same folder, checked and
// renamed into place (see above). False, with the old file untouched, on any failure.
bool writeFileAtomically(const std::string& hostPath, std::string_view bytes);
