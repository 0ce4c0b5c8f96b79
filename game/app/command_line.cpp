/*
 * Turns a command line into start-up settings in separate steps. splitCommandLine takes off the
 * program path, splitArguments cuts up the rest, parseCommandLine fills an options record without
 * touching any global, and applyCommandLine writes that record to the start-up flags.
 * relaunchArguments goes the other way and rebuilds arguments from those flags, so it reflects the
 * options only after applyCommandLine has run.
 */
#include "game/app/command_line.h"

#include <cstring>

#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"

namespace {

constexpr size_t kJoinTextMax = 99;

// The decimal number at `text[pos]` (0 when no digit stands there); moves `pos` past its digits. Kept
// to the low 16 bits, as a 16-bit store of the number would.
int16_t readJoinNumber(std::string_view text, size_t& pos) {
  uint32_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Masking after each digit keeps the sum from overflowing however long the number is: 70000
    // becomes 4464. Values above 32767 come back negative with the same 16 bits, so port 40000 is
    // returned as -25536.
    value = (value * 10 + static_cast<uint32_t>(text[pos] - '0')) & 0xFFFFu;
    ++pos;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Owns the text that gConfigFileName points to, so the pointer stays good after the options record
// is gone.
std::string& configFileStorage() {
  static std::string storage = "config.cfg";
  return storage;
}

}  // namespace

void splitCommandLine(std::string_view line, std::string* programPath, std::string* argumentText) {
  std::string path;
  std::string arguments;
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos) {
      // Without a closing quote the whole rest of the line is the path and there are no arguments.
      path = std::string(line.substr(1));
    } else {
      path = std::string(line.substr(1, close - 1));
      // In the line "a b" /host the closing quote is at index 4, the blank at 5, and the arguments
      // start at 6. The length test keeps substr within the line when nothing follows.
      if (close + 2 < line.size()) arguments = std::string(line.substr(close + 2));
    }
  } else {
    // Searching from index 1 keeps a leading blank as part of the path.
    const size_t blank = line.size() > 1 ? line.find(' ', 1) : std::string_view::npos;
    if (blank == std::string_view::npos) {
      path = std::string(line);
    } else {
      path = std::string(line.substr(0, blank));
      arguments = std::string(line.substr(blank + 1));
    }
  }
  if (programPath) *programPath = path;
  if (argumentText) *argumentText = arguments;
}

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts an argument, so an empty pair of quotes yields an empty argument.
      // Quotes may also stand in the middle: a"b c"d gives the single argument ab cd.
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  // Stores the last argument, which no blank has ended; one with an unclosed quote ends here too.
  if (inArgument) arguments.push_back(current);
  return arguments;
}

bool parseJoinAddress(std::string_view text, int16_t numbers[5]) {
  size_t pos = 0;
  bool valid = true;
  // All five numbers are written even after a failure. For "1.2.3" the third search finds no '.',
  // so the result is 1, 2, 3, 0, 0 and false.
  for (int i = 0; i < 5; ++i) {
    numbers[i] = valid ? readJoinNumber(text, pos) : 0;
    if (i == 4 || !valid) continue;
    const char separator = i < 3 ? '.' : ':';
    // The search passes over anything between the digits and the separator, so "1x.2.3.4:5" still
    // reads as 1, 2, 3, 4, 5.
    const size_t found = text.find(separator, pos);
    if (found == std::string_view::npos) {
      valid = false;
    } else {
      pos = found + 1;
    }
  }
  return valid;
}

std::string configNameOf(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.find('.');
  return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

CommandLineOptions parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLineOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "/reload") {
      options.reload = true;
    } else if (argument == "/host") {
      options.host = true;
    } else if (argument == "/old") {
      options.renderAnyway = true;
    } else if (argument == "/dedicatedserver") {
      options.dedicated = true;
      options.configFileName = "dedicated.cfg";
      if (i + 1 < arguments.size() && !arguments[i + 1].empty() && arguments[i + 1][0] != '/') {
        // Advancing i consumes the file name, so the loop does not look at it as an option.
        options.configFileName = arguments[++i];
      }
      options.configName = configNameOf(options.configFileName);
    } else if (argument.rfind("/join", 0) == 0) {
      // 5 is the length of "/join". A quoted argument can contain blanks, which is why the text is
      // cut at the first one.
      std::string text = argument.substr(5);
      const size_t blank = text.find(' ');
      if (blank != std::string::npos) text.resize(blank);
      // Cut before parsing, so digits past the limit do not reach the numbers.
      if (text.size() > kJoinTextMax) text.resize(kJoinTextMax);
      options.joinAddressText = text;
      options.join = parseJoinAddress(text, options.joinAddress);
    }
  }
  return options;
}

void applyCommandLine(const CommandLineOptions& options) {
  gReloadStart = options.reload ? 1 : 0;
  gHostOnStart = options.host ? 1 : 0;
  gHostFromCommandLine = gHostOnStart;
  gJoinOnStart = options.join ? 1 : 0;
  // Clearing first ends the text with a zero, since the copy below leaves at least the last byte
  // alone.
  std::memset(gJoinAddressText, 0, sizeof gJoinAddressText);
  std::memcpy(gJoinAddressText, options.joinAddressText.data(),
              std::min(options.joinAddressText.size(), sizeof gJoinAddressText - 1));
  std::memcpy(gJoinAddress, options.joinAddress, sizeof gJoinAddress);
  gRenderAnyway = options.renderAnyway ? 1 : 0;
  gDedicatedHost = options.dedicated ? 1 : 0;
  // Set here but not cleared: options without the dedicated flag leave gIsSessionHost as it was.
  if (options.dedicated) gIsSessionHost = 1;
  configFileStorage() = options.configFileName;
  // Taken after the assignment, which may move the string's buffer and leave an earlier pointer
  // dangling.
  gConfigFileName = configFileStorage().c_str();
  gConfigName = options.configName;
}

std::vector<std::string> relaunchArguments(const std::string& programPath) {
  // Host and join requests are not carried over to the restart.
  std::vector<std::string> arguments{programPath, "/reload"};
  if (gDedicatedHost) {
    arguments.push_back("/dedicatedserver");
    arguments.push_back(gConfigFileName ? gConfigFileName : "dedicated.cfg");
  }
  if (gRenderAnyway) arguments.push_back("/old");
  return arguments;
}
