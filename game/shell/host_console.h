// The dedicated host's console: the window's controls and commands on standard input and output, for
// every host without the race view (with or without a display).
//
// Input lines are read without blocking, polled from the message pump; when standard input ends or is
// absent the console only writes, and the host goes on. Commands (a control by its name or number):
//   host, endhost, exit, mapcycle new, mapcycle edit, playerlist edit, press <button>
//   set <control> <text>      an edit box's text, or the list item with that text
//   select <control> <n>      list item n (from 0)
//   check <check box> on|off
//   password <text>           the password box (never written out; an empty text clears it)
//   status                    the tray tip, the requests, the session with its race and players (as
//                             the network session tells them), then every control
//   help
// Controls that are hidden or disabled in the window refuse as they would there. Every line put into
// the log list (122) and every refill of the player list (120) is written with the time of day.
// Whatever a player or the files control is written with its control bytes replaced by '?', and the
// password only ever as "set" or "not set".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HostConsoleCommand {
  enum class Kind : uint8_t { Empty, Press, Set, Select, Check, Password, Status, Help, Error };
  Kind kind = Kind::Empty;
  int32_t control = 0;  // Press, Set, Select, Check
  std::string text;     // Set, Password: the value; Error: what is wrong
  int32_t index = -1;   // Select
  bool on = false;      // Check
};

// Reads one line into a command; no control is touched.
HostConsoleCommand parseHostConsoleLine(std::string_view line);
// Runs one line as a console command; the lines it answers (the log's and the player list's lines
// go out through the observer as usual).
std::vector<std::string> runHostConsoleLine(std::string_view line);

// The control of a console name or number ("venue", "107"); 0 when none.
int32_t hostControlByName(std::string_view name);
// The console name of a control number, "" when it has none.
const char* hostControlName(int32_t id);

// The text with control bytes (below 32, 127, and 128 to 159) replaced by '?'.
std::string consoleSafeText(std::string_view text);

// Starts the console on standard input (or the descriptor given) and standard output; again: nothing.
void startHostConsole(int inputFd = 0);
// Reads and runs the lines that arrived, writes a pending refill of the player list and collects
// ended editor programs. Nothing before startHostConsole.
void pollHostConsole();
// Stops reading and writing.
void stopHostConsole();
bool hostConsoleRunning();
