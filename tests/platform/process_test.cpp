/*
 * Covers quit signals, the program's own path and replacing the running process. A successful
 * replacement does not return, so that test runs it in a forked child and the parent judges the
 * exit status. The failure and hook cases return a string and run in the test process itself.
 */
#include "platform/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

namespace {

TEST(ProcessTest, QuitSignalsSetTheFlagOnce) {
  platform::installQuitSignalHandlers();
  EXPECT_FALSE(platform::takeQuitSignal());
  std::raise(SIGTERM);
  EXPECT_TRUE(platform::takeQuitSignal());
  EXPECT_STREQ(platform::takenQuitSignalName(), "SIGTERM");
  // Taking the flag clears it, so one signal is reported once.
  EXPECT_FALSE(platform::takeQuitSignal());
  std::raise(SIGINT);
  EXPECT_TRUE(platform::takeQuitSignal());
  EXPECT_STREQ(platform::takenQuitSignalName(), "SIGINT");
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

TEST(ProcessTest, TheProgramFileIsThisTest) {
  const std::string path = platform::programFilePath();
  EXPECT_NE(path.find("test_platform"), std::string::npos) << path;
}

TEST(ProcessTest, ReplacingRunsTheFileWithTheArgumentsAndNoShell) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // "; exit 3" would end a shell with 3; without a shell /bin/sh gets it as the script name.
    platform::replaceProcess("/bin/true", {"true", "; exit 3"});
    // Reached if the replacement returned: 99 makes the parent's check fail, and _exit ends the
    // child before it can go on to the remaining tests.
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessTest, AFailedReplaceReturnsTheReason) {
  const std::string reason = platform::replaceProcess("/no/such/program", {"x"});
  EXPECT_FALSE(reason.empty());
}

TEST(ProcessTest, TheSeamSeesWhatWouldRun) {
  std::string seenPath;
  std::vector<std::string> seenArgs;
  platform::setReplaceProcessForTesting([&](const std::string& path, const std::vector<std::string>& args) {
    seenPath = path;
    seenArgs = args;
    return std::string("not run");
  });
  EXPECT_EQ(platform::replaceProcess("/x/racing", {"racing", "/reload"}), "not run");
  // The hook holds references to this test's locals, so it is removed before they go away.
  platform::setReplaceProcessForTesting(nullptr);
  EXPECT_EQ(seenPath, "/x/racing");
  EXPECT_EQ(seenArgs, (std::vector<std::string>{"racing", "/reload"}));
}

}  // namespace
