// The dedicated host's console: its command parser, the commands on the window's controls, what it
// writes (time-stamped log and player lines, control bytes replaced, the password never), and the
// editor started without a shell.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/shell/host_console.h"
#include "game/shell/map_cycle.h"
#include "platform/child_programs.h"
#include "tests/game/shell/host_window_fixture.h"

namespace {

using host_window_test::HostWindowTest;
using Kind = HostConsoleCommand::Kind;

TEST(HostConsoleParser, LinesBecomeCommands) {
  struct Case {
    const char* line;
    Kind kind;
    int32_t control;
    const char* text;
    int32_t index;
    bool on;
  };
  const Case cases[] = {
      {"", Kind::Empty, 0, "", -1, false},
      {"   ", Kind::Empty, 0, "", -1, false},
      {"host", Kind::Press, 100, "", -1, false},
      {"  EndHost ", Kind::Press, 103, "", -1, false},
      {"exit", Kind::Press, 102, "", -1, false},
      {"mapcycle new", Kind::Press, 145, "", -1, false},
      {"mapcycle edit", Kind::Press, 101, "", -1, false},
      {"playerlist edit", Kind::Press, 127, "", -1, false},
      {"press 127", Kind::Press, 127, "", -1, false},
      {"set venue Bear Junction", Kind::Set, 107, "Bear Junction", -1, false},
      {"set 105 My  Host ", Kind::Set, 105, "My  Host ", -1, false},
      {"select maxplayers 3", Kind::Select, 118, "", 3, false},
      {"check usepassword on", Kind::Check, 123, "", -1, true},
      {"check 124 OFF", Kind::Check, 124, "", -1, false},
      {"password open sesame", Kind::Password, 0, "open sesame", -1, false},
      {"password", Kind::Password, 0, "", -1, false},
      {"status", Kind::Status, 0, "", -1, false},
      {"help", Kind::Help, 0, "", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HostConsoleCommand got = parseHostConsoleLine(c.line);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.control, c.control);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.index, c.index);
    EXPECT_EQ(got.on, c.on);
  }
  for (const char* wrong : {"fly", "set nothing x", "set", "select venue", "select venue -1", "select venue 2 3",
                            "select maxplayers 10000", "select maxplayers 99999999999", "select venue 1x",
                            "check usepassword maybe", "mapcycle", "playerlist new", "press 99999"}) {
    EXPECT_EQ(parseHostConsoleLine(wrong).kind, Kind::Error) << wrong;
  }
}

TEST(HostConsoleText, ControlBytesAreReplaced) {
  EXPECT_EQ(consoleSafeText("a\x1b[2Jb\x07\x7f\x9b\tc"), "a?[2Jb????c");
  EXPECT_EQ(consoleSafeText("Gr\xe9gory"), "Gr\xe9gory");
}

std::vector<std::string> run(const std::string& line) { return runHostConsoleLine(line); }

TEST_F(HostWindowTest, ConsoleCommandsWorkTheControlsAsTheWindowDoes) {
  createDedicatedHostControls();
  EXPECT_EQ(run("set venue cedar pass"), std::vector<std::string>{"venue = Cedar Pass"});
  EXPECT_EQ(hostControlText(kHostListVenue), "Cedar Pass");
  EXPECT_EQ(run("set venue Atlantis").front(), "venue has no item \"Atlantis\"");
  // A style change runs the window's style command.
  run("set style Stunts");
  EXPECT_FALSE(hostControlShown(kHostListDuration));
  EXPECT_TRUE(hostControlShown(kHostListStuntMode));
  run("select style 0");
  EXPECT_TRUE(hostControlShown(kHostListDuration));
  // Hidden controls refuse as the window would.
  EXPECT_EQ(run("select timelimit 1"), std::vector<std::string>{"timelimit is hidden"});
  run("set hostname Night Rally Host Number 9");
  EXPECT_EQ(hostControlText(kHostEditHostName), "Night Rally Host");
  run("check usepassword on");
  EXPECT_TRUE(hostControlChecked(kHostCheckPassword));
  EXPECT_EQ(run("password Sesame"), std::vector<std::string>{"password set"});
  EXPECT_EQ(hostControlText(kHostEditPassword), "Sesame");
  EXPECT_EQ(run("check venue on"), std::vector<std::string>{"venue is no check box"});
  EXPECT_EQ(run("press venue"), std::vector<std::string>{"venue is no button"});

  // Host once; the second press finds the button disabled.
  EXPECT_EQ(run("host"), std::vector<std::string>{"pressed host"});
  EXPECT_EQ(gHostWindowHostRequest, 1);
  EXPECT_EQ(run("host"), std::vector<std::string>{"host is disabled"});
  EXPECT_EQ(run("endhost"), std::vector<std::string>{"endhost is hidden"});

  // Status shows the values, and the password only as set.
  const std::vector<std::string> status = run("status");
  auto has = [&status](const std::string& line) {
    for (const std::string& s : status) {
      if (s == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("venue (107): Cedar Pass"));
  EXPECT_TRUE(has("hostname (105): \"Night Rally Host\""));
  EXPECT_TRUE(has("usepassword (123): on"));
  EXPECT_TRUE(has("password (126): set"));
  EXPECT_TRUE(has("host (100): button [disabled]"));
  EXPECT_TRUE(has("endhost (103): button [hidden]"));
  EXPECT_TRUE(has("requests: host 1, end host 0, exit 0"));
  for (const std::string& s : status) EXPECT_EQ(s.find("Sesame"), std::string::npos) << s;
  run("password");
  EXPECT_EQ(hostControlText(kHostEditPassword), "");
  EXPECT_FALSE(run("help").empty());
}

// The status's line of a control, "" when it has none.
std::string statusOf(const std::vector<std::string>& status, const std::string& control) {
  for (const std::string& s : status) {
    if (s.rfind(control + " (", 0) == 0) return s;
  }
  return "";
}

bool hidden(const std::string& line) {
  return line.size() > 9 && line.compare(line.size() - 9, 9, " [hidden]") == 0;
}

// A host that hosted a stunt contest and is started again shows the contest's rows (hosting writes
// host_matchtype 0 whatever the style), and what the operator changes while it hosts is read between
// races, once for each change, and only where the window exists.
TEST_F(HostWindowTest, AHostRestartedWithStuntsShowsItsRowsAndReadsTheWindowBetweenRaces) {
  createDedicatedHostControls();
  run("set style Stunts");
  run("set stuntmode Time limit");
  run("set timelimit 5 min");
  startDedicatedHost();
  ASSERT_EQ(gGameSettings.host_style, 1);
  ASSERT_EQ(gGameSettings.host_matchtype, 0);

  // The restart: the settings from the file the first run wrote, the window built from them.
  clearHostControls();
  gGameSettings = GameSettings{};
  readConfigFile();
  createDedicatedHostControls();
  std::vector<std::string> status = run("status");
  EXPECT_EQ(statusOf(status, "style"), "style (110): Stunts");
  EXPECT_TRUE(hidden(statusOf(status, "laps"))) << statusOf(status, "laps");
  EXPECT_TRUE(hidden(statusOf(status, "timeout"))) << statusOf(status, "timeout");
  EXPECT_EQ(statusOf(status, "stuntmode"), "stuntmode (138): Time limit");
  EXPECT_EQ(statusOf(status, "timelimit"), "timelimit (140): 5 min");
  EXPECT_EQ(statusOf(status, "scorelimit"), "scorelimit (142): No score limit [hidden]");

  // Hosting took the settings; a change made while it hosts waits for the next pause between races.
  run("host");
  startDedicatedHost();
  disableHostSettings();
  gHostWindowActivity = 0;
  EXPECT_FALSE(rereadHostWindowSettings()) << "nothing touched";
  EXPECT_EQ(run("set timelimit 15 min"), std::vector<std::string>{"timelimit = 15 min"});
  EXPECT_EQ(gGameSettings.host_timelimit, 5);
  EXPECT_TRUE(rereadHostWindowSettings());
  EXPECT_EQ(gGameSettings.host_timelimit, 15);
  EXPECT_EQ(gSessionRaceParams.timeLimit, 900);
  EXPECT_EQ(gSessionRaceParams.raceStyle, 1);
  EXPECT_EQ(gHostWindowActivity, 0);
  EXPECT_FALSE(rereadHostWindowSettings()) << "read once";
  status = run("status");
  EXPECT_EQ(statusOf(status, "timelimit"), "timelimit (140): 15 min");
  EXPECT_TRUE(hidden(statusOf(status, "laps"))) << statusOf(status, "laps");

  // With the race view there is no window: its keys raise the flag, and nothing is read.
  gRenderAnyway = 1;
  run("set timelimit 3 min");
  EXPECT_FALSE(rereadHostWindowSettings());
  EXPECT_EQ(gHostWindowActivity, 0);
  EXPECT_EQ(gGameSettings.host_timelimit, 15);
  gRenderAnyway = 0;
}

// Standard output redirected into a file while the object lives.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& path) : path_(path) {
    std::fflush(stdout);
    saved_ = dup(1);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
  }
  ~CapturedOutput() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST_F(HostWindowTest, TheConsoleReadsItsInputAndWritesTheLogAndThePlayers) {
  createDedicatedHostControls();
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  CapturedOutput out(folder + "/stdout.txt");
  startHostConsole(input[0]);
  const std::string commands = "set venue Lumber Run\ncheck useplayerlist on\npassword Sesame\nhost\n";
  ASSERT_EQ(write(input[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
  pollHostConsole();
  EXPECT_EQ(gHostWindowHostRequest, 1);
  EXPECT_TRUE(hostControlChecked(kHostCheckPlayerList));
  EXPECT_EQ(hostControlText(kHostListVenue), "Lumber Run");
  // What players control comes out with its control bytes replaced.
  insertHostListBoxLine(kHostListLog, "SnowRider\x1b[31m joined");
  clearHostListBox(kHostListPlayers);
  addHostListBoxLine(kHostListPlayers, "SnowRider\x1b]0;x\x07");
  addHostListBoxLine(kHostListPlayers, "Ace");
  close(input[1]);
  pollHostConsole();
  pollHostConsole();
  EXPECT_TRUE(hostConsoleRunning());
  stopHostConsole();
  close(input[0]);
  const std::string text = out.text();
  EXPECT_NE(text.find("] Host\n"), std::string::npos) << text;
  EXPECT_NE(text.find("] SnowRider?[31m joined\n"), std::string::npos) << text;
  EXPECT_NE(text.find("] players: SnowRider?]0;x?, Ace\n"), std::string::npos) << text;
  EXPECT_NE(text.find("standard input closed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sesame"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // Once: the closed input is told once.
  EXPECT_EQ(text.find("standard input closed"), text.rfind("standard input closed"));
}

// The race refills the player list every second (in race order) and the session at each join and
// leave: the console writes a players line only when the names differ from its last one, not when the
// same names come in another order.
TEST_F(HostWindowTest, TheConsoleWritesThePlayersOnlyWhenTheyChange) {
  createDedicatedHostControls();
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  CapturedOutput out(folder + "/stdout.txt");
  startHostConsole(input[0]);
  const auto refill = [](std::initializer_list<const char*> names, bool trailingEmptyLine) {
    clearHostListBox(kHostListPlayers);
    for (const char* name : names) addHostListBoxLine(kHostListPlayers, name);
    if (trailingEmptyLine) addHostListBoxLine(kHostListPlayers, "");
    pollHostConsole();
  };
  refill({"Ann", "Bo"}, true);
  for (int second = 0; second < 5; ++second) refill({"Ann", "Bo"}, false);
  refill({"Bo", "Ann"}, false);
  refill({"Ann", "Bo"}, false);
  refill({"Ann"}, false);
  refill({"Ann"}, true);
  refill({"Ann", "Bo"}, false);
  refill({}, false);
  refill({}, false);
  stopHostConsole();
  close(input[1]);
  close(input[0]);
  const std::string text = out.text();
  std::vector<std::string> lines;
  for (size_t at = text.find("] players:"); at != std::string::npos; at = text.find("] players:", at + 1)) {
    lines.push_back(text.substr(at + 2, text.find('\n', at) - at - 2));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"players: Ann, Bo", "players: Ann", "players: Ann, Bo", "players: (none)"}))
      << text;
}

// With a display, the window's edit button opens the file with xdg-open: found on PATH, started without
// a shell, the file's path its one argument whatever the configuration name holds.
TEST_F(HostWindowTest, TheEditorGetsTheFileAsItsOneArgument) {
  namespace fs = std::filesystem;
  const std::string bin = folder + "/bin";
  fs::create_directories(bin);
  const std::string record = folder + "/arguments.txt";
  {
    std::ofstream stub(bin + "/xdg-open");
    stub << "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" << record << ".part'\n"
         << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << ".part'; done\n"
         << "mv '" << record << ".part' '" << record << "'\n";
  }
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const std::string oldDriver = std::getenv("SDL_VIDEODRIVER") != nullptr ? std::getenv("SDL_VIDEODRIVER") : "";
  const char* oldDisplay = std::getenv("DISPLAY");
  const std::string savedDisplay = oldDisplay != nullptr ? oldDisplay : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":97", 1);

  gConfigName = "my race; $(touch pwned) `touch pwned2` 'q\" & |";
  createDedicatedHostControls();  // makes file 0 and opens it
  for (int i = 0; i < 200 && platform::reapChildPrograms() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  fs::remove(record);
  clearHostListBox(kHostListLog);
  EXPECT_TRUE(pressHostButton(kHostButtonEditMapcycle));
  int running = 1;
  for (int i = 0; i < 400 && running > 0; ++i) {
    running = platform::reapChildPrograms();
    if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  setenv("PATH", oldPath.c_str(), 1);
  setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
  if (oldDisplay != nullptr) {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }

  EXPECT_EQ(running, 0);
  std::ifstream in(record);
  std::string count, argument;
  std::getline(in, count);
  std::getline(in, argument);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, folder + "/" + mapcycleFileName(0));
  EXPECT_TRUE(hostListBoxLines(kHostListLog).empty());  // the editor took the file
  EXPECT_FALSE(fs::exists(folder + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  // From the console the path goes to the log instead.
  run("mapcycle edit");
  ASSERT_FALSE(hostListBoxLines(kHostListLog).empty());
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Edit " + folder + "/" + mapcycleFileName(0));
}

}  // namespace
