// The chat line of a network race through the real program and its keyboard: a client's race set up
// as a joined LAN game, keys arriving as SDL events between two main-loop passes. The talk key
// (Enter) opens the line, typed letters show in it, Enter sends it, F1 sends the first prepared
// message; each both with taps (down and up between two passes) and with keys held until the line
// shows what they did.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/settings/game_settings.h"
#include "platform/input.h"
#include "game/shell/frame_clock.h"
#include "tests/game/net/client_race_fixture.h"

namespace {

using race_testing::gScript;
using race_testing::tap;
namespace scan = platform::scan;

constexpr int kH = 35, kI = 23;

std::vector<std::string> gSentChat;

class RaceChatKeys : public client_race_testing::ClientRaceProgram {
 protected:
  void TearDown() override {
    gSentChat.clear();
    ClientRaceProgram::TearDown();
  }
};

// Joined a LAN host (slot 0) in slot 1 and started the race; chat sent is recorded.
bool startRecordedClientRace() {
  const bool started = client_race_testing::startClientRace();
  gRaceHooks.sendChatText = [](const char* text) { gSentChat.emplace_back(text); };
  // The host's start time: the race starts at once.
  gRaceHooks.hasRaceStartTime = [](float* start) {
    *start = gFrameTime;
    return true;
  };
  return started;
}

bool shownLine(const char* text) {
  for (const auto& line : gMessageLines.lines) {
    if (std::strstr(line, text) != nullptr) return true;
  }
  return false;
}

struct Step {
  int key;
  bool (*done)();
  const char* what;
};

const Step kSteps[] = {
    {scan::kEnter, [] { return chatLineOpen(); }, "the talk key opens the line"},
    {kH, [] { return std::strcmp(gChatInput.text, "h") == 0; }, "h shows"},
    {kI, [] { return std::strcmp(gChatInput.text, "hi") == 0; }, "hi shows"},
    {scan::kEnter,
     [] { return !chatLineOpen() && gSentChat.size() == 1 && gSentChat[0] == "hi" && shownLine("hi"); },
     "Enter sends the line"},
    {scan::kF1,
     [] { return gSentChat.size() == 2 && gSentChat[1] == gGameSettings.talkMessage[0] && shownLine(gGameSettings.talkMessage[0]); },
     "F1 sends the first prepared message"},
};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

TEST_F(RaceChatKeys, TalkKeyOpensTheLineLettersShowEnterAndF1SendWithTapsAndHeldKeys) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held keys" : "taps");
    bool started = false;
    int step = 0;
    int keyDown = 0;
    int failedAt = -1;
    uint32_t stepPass = 0;
    gScript = [&](uint32_t pass) {
      platform::advanceClock(race_testing::kPass);
      if (pass == 1) {
        started = startRecordedClientRace();
        if (!started) gQuitGame = 1;
        return;
      }
      if (step == kStepCount) {
        gQuitGame = 1;
        return;
      }
      if ((stepPass != 0 && pass - stepPass > 300) || pass > 5000) {  // a hang guard, far beyond any wait
        failedAt = step;
        if (keyDown != 0) tap(keyDown, false);
        gQuitGame = 1;
        return;
      }
      if (stepPass != 0) {  // the step's key was given
        if (!kSteps[step].done()) return;
        if (keyDown != 0) tap(keyDown, false);
        keyDown = 0;
        stepPass = 0;
        ++step;
        return;
      }
      if (gRace.preStart != 0) return;  // the chat line is drawn in the race, not while waiting for its start
      // A new line or a message key is taken 1.5 s after the last line closed.
      if (!chatLineOpen() && gChatInput.timer < kChatReopenSeconds) return;
      tap(kSteps[step].key, true);
      if (held) {
        keyDown = kSteps[step].key;
      } else {
        tap(kSteps[step].key, false);
      }
      stepPass = pass;
    };
    EXPECT_EQ(runRace(0), 0);
    ASSERT_TRUE(started);
    EXPECT_EQ(failedAt, -1) << (failedAt >= 0 ? kSteps[failedAt].what : "") << "; line \"" << gChatInput.text
                            << "\", open " << chatLineOpen();
    EXPECT_EQ(step, kStepCount);
    gSentChat.clear();
  }
}

}  // namespace
