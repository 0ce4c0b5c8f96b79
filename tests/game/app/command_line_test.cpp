/*
 * Runs the command-line parser on literal lines and compares the options it returns, with no
 * program started. Text passes through splitArguments, which cuts it at blanks and honours quotes,
 * then parseCommandLine, which turns the arguments into a CommandLineOptions value. The first
 * tests stop at that value or at the plain string helpers. The last two go on through
 * applyCommandLine, which copies the options into process-wide flags, and relaunchArguments, which
 * builds a restart's arguments from those flags. Those two need the flags put back afterwards.
 */
#include "game/app/command_line.h"

#include <gtest/gtest.h>

#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"

namespace {

struct OptionCase {
  const char* text;
  bool reload;
  bool host;
  bool join;
  bool dedicated;
  bool renderAnyway;
  const char* configFile;
  // Empty unless /dedicatedserver is given, even though configFile then still reads config.cfg.
  const char* configName;
};

// Options match exactly, with case, and in any order, so "/RELOAD" and "/reloaded" set nothing.
// Only /dedicatedserver takes a following argument, and only one that does not begin with '/';
// otherwise the file stays dedicated.cfg.
TEST(CommandLineTest, OptionsAreWholeArguments) {
  const OptionCase cases[] = {
      {"", false, false, false, false, false, "config.cfg", ""},
      {"/reload", true, false, false, false, false, "config.cfg", ""},
      {"/host", false, true, false, false, false, "config.cfg", ""},
      {"/old", false, false, false, false, true, "config.cfg", ""},
      {"/dedicatedserver", false, false, false, true, false, "dedicated.cfg", "dedicated"},
      {"/old /dedicatedserver", false, false, false, true, true, "dedicated.cfg", "dedicated"},
      {"/reload /dedicatedserver /old", true, false, false, true, true, "dedicated.cfg", "dedicated"},
      {"/dedicatedserver race1.cfg /old", false, false, false, true, true, "race1.cfg", "race1"},
      {"/dedicatedserver race1.cfg", false, false, false, true, false, "race1.cfg", "race1"},
      // A following argument that begins with '/' is an option, never the file; a path holding
      // "/host" is no "/host".
      {"/dedicatedserver /srv/host/race.cfg", false, false, false, true, false, "dedicated.cfg", "dedicated"},
      {"/srv/old/x /reloaded /hostname /olde", false, false, false, false, false, "config.cfg", ""},
      {"/dedicatedserver servers/a.b.cfg", false, false, false, true, false, "servers/a.b.cfg", "a"},
      {"/dedicatedserver \"my race.cfg\" /host", false, true, false, true, false, "my race.cfg", "my race"},
      {"  /reload\t  /host  ", true, true, false, false, false, "config.cfg", ""},
      {"/RELOAD /Host", false, false, false, false, false, "config.cfg", ""},
      {"/join10.0.0.2:12400 /host", false, true, true, false, false, "config.cfg", ""},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CommandLineOptions options = parseCommandLine(splitArguments(c.text));
    EXPECT_EQ(options.reload, c.reload);
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.join, c.join);
    EXPECT_EQ(options.dedicated, c.dedicated);
    EXPECT_EQ(options.renderAnyway, c.renderAnyway);
    EXPECT_EQ(options.configFileName, c.configFile);
    EXPECT_EQ(options.configName, c.configName);
  }
}

struct JoinCase {
  const char* argument;
  bool valid;
  // Four address numbers, then the port in element 4. They are signed 16-bit, so a port above
  // 32767 reads back negative: 65535 - 65536 = -1.
  int16_t numbers[5];
  const char* text;
};

TEST(CommandLineTest, JoinAddresses) {
  const JoinCase cases[] = {
      {"/join10.0.0.2:12400", true, {10, 0, 0, 2, 12400}, "10.0.0.2:12400"},
      {"/join192.168.1.20:7000", true, {192, 168, 1, 20, 7000}, "192.168.1.20:7000"},
      {"/join10.0.0.2:", true, {10, 0, 0, 2, 0}, "10.0.0.2:"},       // no port digits: port 0
      {"/join10.0.0.2", false, {10, 0, 0, 2, 0}, "10.0.0.2"},        // no ':'
      {"/join10.0.0:12400", false, {10, 0, 0, 12400, 0}, "10.0.0:12400"},  // a '.' missing
      {"/join", false, {0, 0, 0, 0, 0}, ""},                          // the address was a separate argument
      {"/join..:.:", true, {0, 0, 0, 0, 0}, "..:.:"},                 // no digits: zeros
      {"/join1.2.3.4:65535", true, {1, 2, 3, 4, -1}, "1.2.3.4:65535"},  // a 16-bit store
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.argument);
    const CommandLineOptions options = parseCommandLine({c.argument});
    EXPECT_EQ(options.join, c.valid);
    // The text after "/join" is kept even when the address is refused, so this check runs for the
    // invalid rows too.
    EXPECT_EQ(options.joinAddressText, c.text);
    // The numbers of a refused address are not compared; in those rows they have no effect on the
    // result.
    if (c.valid) {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(options.joinAddress[i], c.numbers[i]) << i;
    }
  }
  // With a blank between "/join" and the address the join is not made.
  EXPECT_FALSE(parseCommandLine(splitArguments("/join 10.0.0.2:12400")).join);
  // A quoted argument keeps its blank; the address ends at it.
  const CommandLineOptions quoted = parseCommandLine(splitArguments("\"/join10.0.0.2:99 x\""));
  EXPECT_TRUE(quoted.join);
  EXPECT_EQ(quoted.joinAddressText, "10.0.0.2:99");
  EXPECT_EQ(quoted.joinAddress[4], 99);
  // At most 99 characters are kept.
  const CommandLineOptions longText = parseCommandLine({"/join1.2.3.4:5" + std::string(200, '0')});
  // The argument carries 9 + 200 = 209 characters after "/join", so the cut to 99 really takes
  // place.
  EXPECT_EQ(longText.joinAddressText.size(), 99u);
}

// A quoted path loses its quotes and may hold blanks; an unquoted one ends at the first blank
// after its first character. The arguments stay one string, without the blank that parted them
// from the path.
TEST(CommandLineTest, SplitsAWholeLineIntoPathAndArguments) {
  struct Case {
    const char* line;
    const char* path;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Program Files\\Game\\racing.exe\" /reload /old", "C:\\Program Files\\Game\\racing.exe", "/reload /old"},
      {"\"C:\\Program Files\\racing.exe\"", "C:\\Program Files\\racing.exe", ""},
      {"\"C:\\Program Files\\racing.exe\" ", "C:\\Program Files\\racing.exe", ""},
      {"racing.exe /dedicatedserver race1.cfg", "racing.exe", "/dedicatedserver race1.cfg"},
      {"racing.exe", "racing.exe", ""},
      {" racing /host", " racing", "/host"},  // the path's first character never ends it
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both start non-empty, so the rows expecting "" prove that the call overwrites its outputs
    // rather than leaving them alone.
    std::string path = "x";
    std::string arguments = "x";
    splitCommandLine(c.line, &path, &arguments);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(arguments, c.arguments);
  }
}

// The folder part goes first, at either kind of slash, and the name then ends at its first dot. In
// the other order "..\\hosts\\race3.cfg" would be cut to nothing at its leading dot.
TEST(CommandLineTest, ConfigNames) {
  EXPECT_EQ(configNameOf("dedicated.cfg"), "dedicated");
  EXPECT_EQ(configNameOf("race1.cfg"), "race1");
  EXPECT_EQ(configNameOf("a.b.cfg"), "a");
  EXPECT_EQ(configNameOf("servers/race2.cfg"), "race2");
  EXPECT_EQ(configNameOf("..\\hosts\\race3.cfg"), "race3");
  EXPECT_EQ(configNameOf("plain"), "plain");
  // Without its folder this is ".hidden", whose first dot is its first character, so no name is
  // left.
  EXPECT_EQ(configNameOf("./.hidden"), "");
}

class AppliedCommandLineTest : public ::testing::Test {
 protected:
  // The flags are globals that outlive a test, so default options are applied here to keep
  // race1.cfg and the like from reaching the next one.
  void TearDown() override {
    resetStartupFlags();
    applyCommandLine(CommandLineOptions{});
    resetStartupFlags();
  }
};

TEST_F(AppliedCommandLineTest, SetsTheFlagsAndTheConfigurationFile) {
  applyCommandLine(parseCommandLine(splitArguments("/reload /join10.0.0.2:12400 /dedicatedserver race1.cfg /old")));
  EXPECT_EQ(gReloadStart, 1);
  EXPECT_EQ(gJoinOnStart, 1);
  EXPECT_STREQ(gJoinAddressText, "10.0.0.2:12400");
  EXPECT_EQ(gJoinAddress[4], 12400);
  EXPECT_EQ(gDedicatedHost, 1);
  // The line has no /host; a dedicated start is expected to set the session-host flag by itself,
  // even beside a /join.
  EXPECT_EQ(gIsSessionHost, 1);
  EXPECT_EQ(gRenderAnyway, 1);
  EXPECT_STREQ(gConfigFileName, "race1.cfg");
  EXPECT_EQ(gConfigName, "race1");
  // False although the host is dedicated, because /old has set gRenderAnyway as well.
  EXPECT_FALSE(isHostWithoutView());
}

// The restart always gets /reload, drops /host and /join, and names the configuration file
// outright for a dedicated host, even the default one.
TEST_F(AppliedCommandLineTest, TheRelaunchPassesTheConfigurationFile) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"/x/racing", "/reload"}},
      {"/host /join1.2.3.4:5", {"/x/racing", "/reload"}},
      {"/dedicatedserver", {"/x/racing", "/reload", "/dedicatedserver", "dedicated.cfg"}},
      {"/reload /dedicatedserver /old", {"/x/racing", "/reload", "/dedicatedserver", "dedicated.cfg", "/old"}},
      {"/dedicatedserver race1.cfg /old", {"/x/racing", "/reload", "/dedicatedserver", "race1.cfg", "/old"}},
      {"/old", {"/x/racing", "/reload", "/old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears what the previous row set; the plain "/old" row, for instance, follows one with
    // /dedicatedserver race1.cfg.
    resetStartupFlags();
    applyCommandLine(parseCommandLine(splitArguments(c.text)));
    // Only the program path is passed in; the mode and file come from the flags applied just
    // above, so the order matters.
    const std::vector<std::string> arguments = relaunchArguments("/x/racing");
    EXPECT_EQ(arguments, c.expected);
    // Read back, the restart keeps the mode and the configuration.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // The program path was skipped because parseCommandLine takes arguments alone.
    const CommandLineOptions again = parseCommandLine(rest);
    EXPECT_TRUE(again.reload);
    // The second parse is not applied, so the globals still describe the first start and serve as
    // the expected values.
    EXPECT_EQ(again.dedicated, gDedicatedHost != 0);
    EXPECT_EQ(again.renderAnyway, gRenderAnyway != 0);
    EXPECT_EQ(again.configFileName, gConfigFileName);
  }
}

}  // namespace
