/*
 * Lets an operator run the dedicated host from a text console. pollHostConsole reads the typed
 * lines; each is parsed into a command, which runHostConsoleLine carries out on the host window's
 * own controls, and the replies are written back. In the other direction, a list observer writes
 * new log lines and changes of the player list with the time of day. Both directions share one
 * Console object, which exists from startHostConsole to stopHostConsole; outside that span polling
 * and observing do nothing.
 */
#include "game/shell/host_console.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/shell/shell_hooks.h"
#include "platform/child_programs.h"
#include "platform/console_io.h"

namespace {

struct NamedControl {
  int32_t id;
  const char* name;
};

// Read in both directions, name to id and id to name, and its order is the order of the status and
// help output. The names must be lower case, because a typed name is lowered before it is
// compared.
constexpr NamedControl kNames[] = {
    {kHostButtonHost, "host"},          {kHostButtonEditMapcycle, "editmapcycle"},
    {kHostButtonExit, "exit"},          {kHostButtonEndHost, "endhost"},
    {kHostEditHostName, "hostname"},    {kHostListVenue, "venue"},
    {kHostCheckMapcycle, "usemapcycle"}, {kHostListStyle, "style"},
    {kHostListTimeOut, "timeout"},      {kHostListDuration, "laps"},
    {kHostListPlayerLimit, "maxplayers"}, {kHostListPlayers, "players"},
    {kHostListLog, "log"},              {kHostCheckPassword, "usepassword"},
    {kHostCheckPlayerList, "useplayerlist"}, {kHostEditPassword, "password"},
    {kHostButtonEditPlayerList, "editplayerlist"}, {kHostCheckSaveMatch, "savematch"},
    {kHostListWeather, "weather"},      {kHostListStuntMode, "stuntmode"},
    {kHostListTimeLimit, "timelimit"},  {kHostListScoreLimit, "scorelimit"},
    {kHostListMapcycle, "mapcycle"},    {kHostButtonNewMapcycle, "newmapcycle"},
};

struct Console {
  explicit Console(int fd) : reader(fd) {}
  platform::ConsoleReader reader;
  bool inputClosedTold = false;
  // Set by observe, cleared by flushPlayers when it looks at the list.
  bool playersChanged = false;
  // Tells "nothing written yet" from "the last line was empty", so that an empty list still gets
  // its first "(none)" line.
  bool playersWritten = false;         // a players line was written
  std::vector<std::string> playerSet;  // its names, sorted
};

// Holds the one console; a null pointer means that it is not running.
std::unique_ptr<Console>& console() {
  static std::unique_ptr<Console> c;
  return c;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // step through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The first word of `rest` (blanks before it skipped); `rest` keeps what follows, its leading blanks
// skipped.
std::string_view nextWord(std::string_view& rest) {
  size_t begin = 0;
  while (begin < rest.size() && (rest[begin] == ' ' || rest[begin] == '\t')) ++begin;
  size_t end = begin;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  // The word is a view into the caller's line, not a copy, so it is valid as long as that text is.
  const std::string_view word = rest.substr(begin, end - begin);
  size_t after = end;
  while (after < rest.size() && (rest[after] == ' ' || rest[after] == '\t')) ++after;
  // Blanks inside and at the end of the rest survive: after two calls on "set hostname My  Host"
  // the rest is "My  Host".
  rest = rest.substr(after);
  return word;
}

HostConsoleCommand error(std::string text) {
  HostConsoleCommand c;
  c.kind = HostConsoleCommand::Kind::Error;
  c.text = std::move(text);
  return c;
}

HostConsoleCommand press(int32_t id) {
  HostConsoleCommand c;
  c.kind = HostConsoleCommand::Kind::Press;
  c.control = id;
  return c;
}

void writeStamped(std::string_view line) {
  std::string stamped = "[";
  stamped += platform::consoleTimeOfDay();
  stamped += "] ";
  // Names and log text may hold control characters; a line break inside them becomes "?" and
  // cannot start a console line without a stamp.
  stamped += consoleSafeText(line);
  platform::writeConsoleLine(stamped);
}

// The names of the player list, in its order.
std::vector<std::string> playerNames() {
  std::vector<std::string> names;
  for (const std::string& name : hostListBoxLines(kHostListPlayers)) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The player list as one line.
std::string playersLine(const std::vector<std::string>& names) {
  std::string line = "players:";
  for (size_t i = 0; i < names.size(); ++i) line += (i == 0 ? " " : ", ") + names[i];
  if (names.empty()) line += " (none)";
  return line;
}

// The player list once it was refilled, when it holds other names than the last line said (the same
// names in another order are the same players): the session and the race refill it whenever they
// like (a race every second, in race order).
void flushPlayers() {
  Console* c = console().get();
  if (c == nullptr || !c->playersChanged) return;
  c->playersChanged = false;
  const std::vector<std::string> names = playerNames();
  // Sorted for the comparison alone; the line shows the names in list order. Equal names are kept,
  // so a second player of the same name counts as a change.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  if (c->playersWritten && sorted == c->playerSet) return;
  writeStamped(playersLine(names));
  c->playersWritten = true;
  c->playerSet = std::move(sorted);
}

void observe(int32_t id, HostListChange change, const char* text) {
  Console* c = console().get();
  if (c == nullptr) return;
  if (id == kHostListLog && change == HostListChange::Inserted && text != nullptr) {
    // A waiting change of the players is written before the log line, so the output keeps the
    // order of events.
    flushPlayers();
    writeStamped(text);
  } else if (id == kHostListPlayers) {
    // Just a note is made here, since a refill arrives as many separate changes. The next log line
    // or poll writes one line for all of them.
    c->playersChanged = true;
  }
}

std::string describe(const HostControl& c) {
  std::string value;
  switch (c.kind) {
    case HostControlKind::Button: value = "button"; break;
    case HostControlKind::Label: value = trimmedHostText(c.text); break;
    // The console output may be kept or seen by others, so the password itself is not shown, just
    // whether there is one.
    case HostControlKind::PasswordBox: value = c.text.empty() ? "not set" : "set"; break;
    case HostControlKind::EditBox: value = "\"" + c.text + "\""; break;
    case HostControlKind::CheckBox: value = c.checked ? "on" : "off"; break;
    case HostControlKind::DropDown: value = trimmedHostText(hostControlText(c.id)); break;
    case HostControlKind::ListBox: value = std::to_string(c.items.size()) + " lines"; break;
  }
  std::string line = std::string(hostControlName(c.id)) + " (" + std::to_string(c.id) + "): " + value;
  if (!c.visible) line += " [hidden]";
  if (!c.enabled) line += " [disabled]";
  return consoleSafeText(line);
}

std::vector<std::string> statusLines() {
  std::vector<std::string> lines;
  lines.push_back(consoleSafeText(hostTrayTip().empty() ? std::string("Config: -") : hostTrayTip()));
  lines.push_back("requests: host " + std::to_string(gHostWindowHostRequest) + ", end host " +
                  std::to_string(gHostWindowEndHostRequest) + ", exit " + std::to_string(gHostWindowExitRequest));
  lines.push_back(std::string("session: password ") + (gSessionUsePassword != 0 ? "on" : "off") + ", player list " +
                  (gSessionUsePlayerList != 0 ? "on" : "off") + ", map cycle " + (gSessionUseMapcycle != 0 ? "on" : "off"));
  // The hook is optional; without it the status has no such lines.
  if (gShellHooks.sessionStatus != nullptr) {
    for (const std::string& line : gShellHooks.sessionStatus()) lines.push_back(consoleSafeText(line));
  }
  for (const NamedControl& n : kNames) {
    // Names without a control in the window are skipped, so the status can be shorter than the
    // help list.
    if (const HostControl* c = findHostControl(n.id)) lines.push_back(describe(*c));
  }
  return lines;
}

std::vector<std::string> helpLines() {
  std::vector<std::string> lines = {
      "commands: host, endhost, exit, mapcycle new, mapcycle edit, playerlist edit, press <button>,",
      "  set <control> <text>, select <control> <item from 0>, check <check box> on|off,",
      "  password <text>, status, help",
  };
  std::string names = "controls:";
  for (const NamedControl& n : kNames) names += std::string(" ") + n.name + " (" + std::to_string(n.id) + ")";
  lines.push_back(names);
  return lines;
}

// A control that the window would not let the operator use; "" when it is usable.
std::string refusal(const HostControl& c) {
  const std::string name = hostControlName(c.id);
  if (!c.visible) return name + " is hidden";
  if (!c.enabled) return name + " is disabled";
  return {};
}

}  // namespace

// Takes a name in any letter case or a decimal id, and returns 0 for no control. A number counts
// when the window has that control or the table names it.
int32_t hostControlByName(std::string_view name) {
  if (name.empty()) return 0;
  bool digits = true;
  for (char ch : name) digits = digits && ch >= '0' && ch <= '9';
  // Four digits at most keep the sum at 9999 or below, so it cannot overflow. A longer number
  // falls through to the names, matches none and gives 0.
  if (digits && name.size() <= 4) {
    int32_t id = 0;
    for (char ch : name) id = id * 10 + (ch - '0');
    return findHostControl(id) != nullptr || hostControlName(id)[0] != '\0' ? id : 0;
  }
  const std::string wanted = lowered(name);
  for (const NamedControl& n : kNames) {
    if (wanted == n.name) return n.id;
  }
  return 0;
}

const char* hostControlName(int32_t id) {
  for (const NamedControl& n : kNames) {
    if (n.id == id) return n.name;
  }
  // An empty string rather than null, so callers can test the first character or build a string
  // from it directly.
  return "";
}

std::string consoleSafeText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Replaces the control codes 0..31, 127 and 128..159 one for one, so the length stays the
    // same. Escape (27) is among them, which keeps terminal sequences out of the output; bytes
    // from 160 up pass unchanged.
    if (b < 32 || b == 127 || (b >= 128 && b < 160)) c = '?';
  }
  return out;
}

// Turns a line into a command without changing anything. It checks the form and that the control
// is known; whether the control is present, usable and of the right kind is checked when the
// command runs.
HostConsoleCommand parseHostConsoleLine(std::string_view line) {
  std::string_view rest = line;
  const std::string verb = lowered(nextWord(rest));
  HostConsoleCommand c;
  // A blank line keeps the command's default kind and produces no reply.
  if (verb.empty()) return c;
  if (verb == "host") return press(kHostButtonHost);
  if (verb == "endhost") return press(kHostButtonEndHost);
  if (verb == "exit") return press(kHostButtonExit);
  if (verb == "status") {
    c.kind = HostConsoleCommand::Kind::Status;
    return c;
  }
  if (verb == "help") {
    c.kind = HostConsoleCommand::Kind::Help;
    return c;
  }
  if (verb == "mapcycle" || verb == "playerlist") {
    const std::string what = lowered(nextWord(rest));
    if (verb == "mapcycle" && what == "new") return press(kHostButtonNewMapcycle);
    if (verb == "mapcycle" && what == "edit") return press(kHostButtonEditMapcycle);
    if (verb == "playerlist" && what == "edit") return press(kHostButtonEditPlayerList);
    return error("use \"" + verb + (verb == "mapcycle" ? " new\" or \"mapcycle edit\"" : " edit\""));
  }
  if (verb == "password") {
    c.kind = HostConsoleCommand::Kind::Password;
    // The rest is taken as typed, with its letter case and blanks. With nothing after the word the
    // text is empty, which clears the password.
    c.text = std::string(rest);
    return c;
  }
  if (verb == "press" || verb == "set" || verb == "select" || verb == "check") {
    const std::string_view name = nextWord(rest);
    const int32_t id = hostControlByName(name);
    if (id == 0) return error("no control \"" + std::string(name) + "\" (help lists them)");
    if (verb == "press") return press(id);
    c.control = id;
    if (verb == "set") {
      c.kind = HostConsoleCommand::Kind::Set;
      c.text = std::string(rest);
    } else if (verb == "select") {
      const std::string_view number = nextWord(rest);
      const bool digits = std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      // std::all_of is true for an empty range, so the missing number needs its own test. "select
      // venue 3" passes; "select venue 3 x" is refused because something is left over.
      if (number.empty() || number.size() > 4 || !digits || !rest.empty()) {
        return error("select wants an item number from 0");
      }
      int32_t index = 0;
      for (char ch : number) index = index * 10 + (ch - '0');
      c.kind = HostConsoleCommand::Kind::Select;
      c.index = index;
    } else {
      const std::string value = lowered(nextWord(rest));
      if (value != "on" && value != "off") return error("check wants on or off");
      c.kind = HostConsoleCommand::Kind::Check;
      c.on = value == "on";
    }
    return c;
  }
  return error("unknown command \"" + verb + "\" (help lists the commands)");
}

// Commands that touch no control are answered first. The others share one path: find the control,
// refuse it when the operator could not use it in the window, then act by kind. The result is the
// lines to print, none for a blank line.
std::vector<std::string> runHostConsoleLine(std::string_view line) {
  const HostConsoleCommand command = parseHostConsoleLine(line);
  using Kind = HostConsoleCommand::Kind;
  switch (command.kind) {
    case Kind::Empty: return {};
    case Kind::Error: return {consoleSafeText(command.text)};
    case Kind::Status: return statusLines();
    case Kind::Help: return helpLines();
    default: break;
  }
  const int32_t id = command.kind == Kind::Password ? static_cast<int32_t>(kHostEditPassword) : command.control;
  HostControl* c = findHostControl(id);
  // A control without a name in the table is called by its number in the replies.
  const std::string name = hostControlName(id)[0] != '\0' ? hostControlName(id) : std::to_string(id);
  if (c == nullptr) return {"the window has no " + name};
  // Keeps the console to what the window allows at this moment: a hidden or disabled control is
  // refused with the reason.
  if (const std::string no = refusal(*c); !no.empty()) return {no};
  switch (command.kind) {
    case Kind::Press:
      if (c->kind != HostControlKind::Button) return {name + " is no button"};
      pressHostButton(id, HostCommandOrigin::Console);
      return {"pressed " + name};
    case Kind::Password:
      setHostControlText(id, command.text.c_str());
      // Edit and password boxes run no host command as the lists and check boxes do; the change is
      // marked through this flag instead.
      gHostWindowActivity = 1;
      // Judged by the text read back from the control, and the reply does not repeat the password.
      return {hostControlText(id).empty() ? "password cleared" : "password set"};
    case Kind::Set:
      if (c->kind == HostControlKind::PasswordBox) {
        setHostControlText(id, command.text.c_str());
        gHostWindowActivity = 1;
        // "set password" answers like the password command, so the text is not echoed here either.
        return {hostControlText(id).empty() ? "password cleared" : "password set"};
      }
      if (c->kind == HostControlKind::EditBox) {
        setHostControlText(id, command.text.c_str());
        gHostWindowActivity = 1;
        // Shows what the control now holds, read back, rather than what was typed.
        return {consoleSafeText(name + " = \"" + hostControlText(id) + "\"")};
      }
      if (c->kind == HostControlKind::DropDown) {
        // A text that matches no item is answered here, before the host command, so nothing is run
        // for it.
        if (!selectHostItemText(id, command.text)) return {consoleSafeText(name + " has no item \"" + command.text + "\"")};
        runHostCommand(id, HostCommandOrigin::Console);
        return {consoleSafeText(name + " = " + trimmedHostText(hostControlText(id)))};
      }
      return {name + " takes no text"};
    case Kind::Select:
      if (c->kind != HostControlKind::DropDown) return {name + " is no list"};
      // The parser accepts digits alone, so the index cannot be negative and the upper end is
      // enough to test: a list of 3 items takes 0 to 2.
      if (command.index >= static_cast<int32_t>(c->items.size())) return {name + " has no item " + std::to_string(command.index)};
      selectHostItem(id, command.index);
      runHostCommand(id, HostCommandOrigin::Console);
      return {consoleSafeText(name + " = " + trimmedHostText(hostControlText(id)))};
    case Kind::Check:
      if (c->kind != HostControlKind::CheckBox) return {name + " is no check box"};
      checkHostControl(id, command.on);
      // The box is set first, so the command already finds the new state.
      runHostCommand(id, HostCommandOrigin::Console);
      return {name + (command.on ? " on" : " off")};
    default: return {};
  }
}

void startHostConsole(int inputFd) {
  // A second start is ignored: the running console and its input stay.
  if (console()) return;
  // Comes before the first write: on POSIX systems, writing to a pipe whose reader has gone would
  // otherwise end the process by a signal.
  platform::ignoreBrokenPipes();
  console() = std::make_unique<Console>(inputFd);
  setHostListObserver(observe);
  platform::writeConsoleLine("dedicated host console: type help for the commands");
}

// Meant to be called again and again while the host runs. Lines that arrive together with the end
// of the input are still carried out, and after that end the calls go on writing player changes
// and reaping child programs.
void pollHostConsole() {
  Console* c = console().get();
  if (c == nullptr) return;
  std::vector<std::string> lines;
  const bool open = c->reader.poll(lines);
  for (const std::string& line : lines) {
    for (const std::string& reply : runHostConsoleLine(line)) platform::writeConsoleLine(reply);
    // A command may destroy the object that c points to. The comparison does not read through c,
    // and returning at once avoids any later use of it.
    if (console().get() != c) return;  // a command stopped the console
  }
  // The reader reports the closed input again at later polls; the flag keeps this to one message.
  if (!open && !c->inputClosedTold) {
    c->inputClosedTold = true;
    writeStamped("standard input closed: the console only writes from now on");
  }
  // After the commands, so a change of the players that they caused is written in the same poll.
  flushPlayers();
  platform::reapChildPrograms();
}

void stopHostConsole() {
  if (!console()) return;
  // The observer is taken away before the object goes, so list changes no longer reach this code.
  setHostListObserver(nullptr);
  console().reset();
}

bool hostConsoleRunning() { return console() != nullptr; }
