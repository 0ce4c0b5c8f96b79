// The race's message lines and chat input, without text ports (the lines are read from their ring): the
// ring of four, expiry one line a frame, the chat key handler's limits, opening, sending and the
// 1.5-s wait before reopening, the message keys, received chat, the demo replay and the dedicated host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/input/input_hooks.h"
#include "game/input/keyboard_chars.h"
#include "game/input/racer_controls.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/replay_store.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/input.h"

namespace {

std::vector<std::string> gSent;
std::vector<std::string> gHostLines;

class MessageLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessageLines = MessageLines{};
    gChatInput = ChatInput{};
    gReceivedChat = ReceivedChat{};
    gRaceHooks = RaceHooks{};
    gSent.clear();
    gHostLines.clear();
    gRaceHooks.sendChatText = [](const char* text) { gSent.emplace_back(text); };
    gRaceHooks.insertHostListLine = [](int32_t control, const char* text) {
      if (control == 122) gHostLines.emplace_back(text);
    };
    gInputHooks = InputHooks{};
    gInputHooks.frameTime = [] { return gFrameTime; };
    resetKeyboardChars();
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gDemoReplay = 0;
    gDedicatedHost = 0;
    gRenderAnyway = 0;
    gFrameTime = 100.0f;
    gFrameStep = 1.0f / 30.0f;
    initRacerObject(&me);
    gLocalPlayer = &me;
    std::strcpy(gGameSettings.player_name, "Me");
    std::strcpy(gGameSettings.talkMessage[3], "Good race!");
  }
  void TearDown() override {
    // A chat line left open would swallow the keys of the cases after this one.
    gChatInput = ChatInput{};
    gReceivedChat = ReceivedChat{};
    gMessageLines = MessageLines{};
    resetKeyboardChars();
    gRaceHooks = RaceHooks{};
    gInputHooks = InputHooks{};
    gLocalPlayer = nullptr;
    gNetworkGame = 0;
    gDedicatedHost = 0;
    gDemoReplay = 0;
    gReplayPlaying = 0;
  }
  // The lines shown, top row first (the newest first).
  static std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (int k = 0; k < kMessageLines; ++k) {
      const char* line = gMessageLines.lines[(gMessageLines.newest - k + kMessageLines) % kMessageLines];
      if (line[0] != '\0') out.emplace_back(line);
    }
    return out;
  }
  // One race frame in which the key with that scan code went down (0: none); the racer's chat keys
  // are noted as the race frame notes them before it resets the controls.
  void frame(int scanCode = 0) {
    KeyStates keys{};
    if (scanCode != 0) keys[scanCode] = platform::kKeyDown;
    translateKeyState(keys);
    noteChatKeys(me.controls);
    drawMessageLines();
    gFrameTime += gFrameStep;
    KeyStates none{};
    translateKeyState(none);
  }
  GameObject me;
};

TEST_F(MessageLinesTest, AFifthLineReplacesTheOldestAndTheNewestIsOnTop) {
  for (const char* line : {"one\n", "two\n", "three\n", "four\n", "five\n"}) addMessageLine(line);
  EXPECT_EQ(shown(), (std::vector<std::string>{"five\n", "four\n", "three\n", "two\n"}));
  // A line longer than the buffer is cut.
  addMessageLine(std::string(400, 'x').c_str());
  EXPECT_EQ(std::strlen(gMessageLines.lines[gMessageLines.newest]), 254u);
}

TEST_F(MessageLinesTest, LinesExpireSixSecondsAfterTheyCameOneAFrame) {
  addMessageLine("one\n");
  gFrameTime = 101.0f;
  addMessageLine("two\n");
  gFrameTime = 106.5f;  // only the first is over
  drawMessageLines();
  EXPECT_EQ(shown(), std::vector<std::string>{"two\n"});
  addMessageLine("three\n");
  gFrameTime = 120.0f;  // both over: one a frame
  drawMessageLines();
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_TRUE(gMessageLines.changed);
  drawMessageLines();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(gMessageLines.changed);
}

TEST_F(MessageLinesTest, TheKeyHandlerKeepsFortyCharactersAndSkipsOthers) {
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(handleChatKey('a' + i % 26, kChatLineMaxLength).changed);
  EXPECT_FALSE(handleChatKey('b', kChatLineMaxLength).changed);  // a 41st
  EXPECT_EQ(std::strlen(gChatInput.text), 40u);
  EXPECT_TRUE(handleChatKey(162, kChatLineMaxLength).changed);  // clear
  EXPECT_FALSE(handleChatKey(161, kChatLineMaxLength).changed);  // delete on an empty line
  for (int c : {int{'~'}, int{'^'}, 7, 133, 160}) EXPECT_FALSE(handleChatKey(c, kChatLineMaxLength).changed) << c;
  EXPECT_TRUE(handleChatKey(160, kChatLineMaxLength).confirm);
  for (int c : {int{'@'}, int{'\''}, 0xE9, 164, int{' '}}) EXPECT_TRUE(handleChatKey(c, kChatLineMaxLength).changed) << c;
  EXPECT_TRUE(handleChatKey(161, kChatLineMaxLength).changed);
  EXPECT_EQ(std::string(gChatInput.text), "@'\xE9\xA4");
}

TEST_F(MessageLinesTest, TypedLineIsSentAndTheLineReopensOnlyAfterOneAndAHalfSeconds) {
  gNetworkGame = 1;
  gInputHooks.chatLineOpen = chatLineOpen;
  me.controls.actions[kRacerActionTalk] = 1;
  frame();
  ASSERT_TRUE(chatLineOpen());
  me.controls.actions[kRacerActionTalk] = 0;
  frame(30);  // 'a'
  frame(48);  // 'b'
  EXPECT_EQ(std::string(gChatInput.text), "ab");
  frame(platform::scan::kEnter);
  EXPECT_FALSE(chatLineOpen());
  EXPECT_EQ(gSent, std::vector<std::string>{"ab"});
  EXPECT_EQ(shown(), std::vector<std::string>{"Me> ab\n"});
  EXPECT_EQ(std::string(gChatInput.text), "Transmitting...");
  // The chat key held: closed until the timer reaches 1.5 s (45 frames of 1/30 s).
  me.controls.actions[kRacerActionTalk] = 1;
  int frames = 0;
  while (!chatLineOpen() && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 45);
  EXPECT_LE(frames, 47);
  EXPECT_EQ(gChatInput.text[0], '\0');  // cleared when the wait ended
}

TEST_F(MessageLinesTest, AMessageKeyWhileTypingSendsItAndCloses) {
  gNetworkGame = 1;
  me.controls.actions[kRacerActionTalk] = 1;
  frame();
  me.controls.actions[kRacerActionTalk] = 0;
  gChatInput.timer = 2.0f;  // typed nothing for a while
  frame(30);
  ASSERT_TRUE(chatLineOpen());
  gChatInput.timer = 1.5f;
  me.controls.actions[kRacerActionFirstFastChat + 3] = 1;
  frame();
  EXPECT_FALSE(chatLineOpen());
  EXPECT_EQ(gSent, std::vector<std::string>{"Good race!"});
  EXPECT_EQ(shown(), std::vector<std::string>{"Me> Good race!\n"});
}

TEST_F(MessageLinesTest, ReceivedChatIsCutToItsBuffersAndShownOldestLast) {
  gReceivedChat.count = 2;
  std::memset(gReceivedChat.lines[0].senderName, 'N', sizeof gReceivedChat.lines[0].senderName);
  std::memset(gReceivedChat.lines[0].text, 't', sizeof gReceivedChat.lines[0].text);
  std::strcpy(gReceivedChat.lines[1].senderName, "Ola");
  std::strcpy(gReceivedChat.lines[1].text, "hello");
  drawMessageLines();
  EXPECT_EQ(gReceivedChat.count, 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{std::string(16, 'N') + "> " + std::string(63, 't') + "\n", "Ola> hello\n"}));
}

TEST_F(MessageLinesTest, TheDemoReplayShowsOnlyItsOwnTexts) {
  gReplayPlaying = 1;
  gDemoReplay = 1;
  addMessageLine("Ola crashed\n");
  EXPECT_TRUE(shown().empty());
  setMessageLines("The demo shows the track", 4.0f);
  EXPECT_EQ(shown(), std::vector<std::string>{"The demo shows the track"});
  // Without a wrapper hook the text stays one line; the wrapper's pieces read top to bottom.
  gRaceHooks.wrapChatText = [](int32_t, int32_t, char* text, char** starts) {
    starts[0] = text;
    starts[1] = text + 4;
    starts[2] = starts[3] = nullptr;
  };
  setMessageLines("abc def", 4.0f);
  EXPECT_EQ(shown(), (std::vector<std::string>{"abc \n", "def"}));
  gFrameTime += 4.5f;
  drawMessageLines();
  drawMessageLines();
  EXPECT_TRUE(shown().empty());
}

TEST_F(MessageLinesTest, ADedicatedHostWithoutTheRaceViewLogsTheLinesOnly) {
  gDedicatedHost = 1;
  addMessageLine("Ola left the race\r\n");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(gHostLines, std::vector<std::string>{"Ola left the race"});
  gRenderAnyway = 1;
  addMessageLine("Ola is back\n");
  EXPECT_EQ(shown(), std::vector<std::string>{"Ola is back\n"});
  EXPECT_EQ(gHostLines.size(), 1u);
}

}  // namespace
