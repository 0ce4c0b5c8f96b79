// The command line: the options "/reload", "/join<a.b.c.d:port>", "/host", "/dedicatedserver [file]"
// and "/old".
//
// Options are whole arguments (a path that contains "/host" or "/old" is no option). The address
// follows "/join" directly in the same argument. "/dedicatedserver" takes the next argument as the
// configuration file unless there is none or it begins with '/' (then it is an option and
// "dedicated.cfg" applies); the configuration name is the file's base name cut at its first '.'.
// Other arguments are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CommandLineOptions {
  bool reload = false;
  bool host = false;
  bool join = false;                 // "/join" with a valid address
  std::string joinAddressText;       // what followed "/join", at most 99 characters, up to a blank
  int16_t joinAddress[5] = {};       // four numbers and the port
  bool dedicated = false;
  bool renderAnyway = false;
  std::string configFileName = "config.cfg";
  std::string configName;            // empty without "/dedicatedserver"
};

// Splits a whole command line of the Windows form into the program path and the argument text: a
// path in double quotes ends at the next quote (the quote and one blank after it are skipped);
// otherwise the path ends at the first blank at or after its second character.
void splitCommandLine(std::string_view line, std::string* programPath, std::string* argumentText);

// Splits an argument text into arguments: blanks separate them, and a double-quoted part keeps its
// blanks (the quotes themselves are dropped).
std::vector<std::string> splitArguments(std::string_view argumentText);

// Reads the options from the arguments (without the program path).
CommandLineOptions parseCommandLine(const std::vector<std::string>& arguments);

// The address text after "/join": four numbers each followed by '.', '.', '.' and ':', then the port.
// False when a separator is missing; numbers without digits are 0.
bool parseJoinAddress(std::string_view text, int16_t numbers[5]);

// "race1.cfg" -> "race1", "/srv/x/a.b.cfg" -> "a".
std::string configNameOf(std::string_view configFileName);

// Stores the options into the start-up flags (startup_flags.h) and gConfigFileName.
void applyCommandLine(const CommandLineOptions& options);

// The arguments of the restart: the program path, "/reload", then "/dedicatedserver <file>" when
// running as a dedicated host, then "/old" when gRenderAnyway is set.
std::vector<std::string> relaunchArguments(const std::string& programPath);
