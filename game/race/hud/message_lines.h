// The race's message lines and chat input: the last four messages (event announcements, chat lines of
// all players, the demo replay's texts) in a text port at the lower middle of the race screen, each
// shown for 6 seconds, newest on top; in network races a one-line chat input above them, opened with
// the chat key, sent with the confirm key, or one of ten prepared messages sent with a message key. On
// a dedicated host without the race view the lines go to the host window's log instead.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

struct RacerControls;

// The chat lines received from the other players since the last race frame: the network session
// fills the queue, the race frame's message lines (or the chat room) empty it.
struct ReceivedChatLine {
  char senderName[17] = {};
  char text[64] = {};
  int16_t senderSlot = -1;
};
inline constexpr int32_t kReceivedChatCapacity = 5;
struct ReceivedChat {
  ReceivedChatLine lines[kReceivedChatCapacity];
  int32_t count = 0;
};
extern ReceivedChat gReceivedChat;

inline constexpr int32_t kMessageLines = 4;
inline constexpr int32_t kMessageLineSize = 255;
inline constexpr float kMessageLineSeconds = 6.0f;
inline constexpr int32_t kChatLineMaxLength = 40;
inline constexpr float kChatReopenSeconds = 1.5f;

struct MessageLines {
  char lines[kMessageLines][kMessageLineSize] = {};  // a ring
  int32_t newest = 0;
  float expiry[kMessageLines] = {};  // gFrameTime's clock
  bool changed = false;              // lines are shown
};
struct ChatInput {
  char text[256] = {};
  bool open = false;
  float timer = kChatReopenSeconds;  // seconds since the line last changed or closed
  float lastToggle = 0.0f;           // the cursor's last blink
  bool cursorVisible = false;
};
extern MessageLines gMessageLines;
extern ChatInput gChatInput;
extern qv_TextPort gMessagePort;  // 7 rows
extern qv_TextPort gChatPort;     // 1 row, above the messages

// Race set-up on a machine that draws: lines and chat input cleared, both ports created (failures end
// the program).
void initMessageLines();
// World teardown: the chat line closed, the ports released.
void freeMessageLines();
// Adds a line (its own line break included, if any); nothing while the demo replay plays.
void addMessageLine(const char* text);
// Replaces every line by the text wrapped into at most 4 lines of 50 characters, shown top to bottom
// for `seconds` (the demo replay's texts).
void setMessageLines(const char* text, float seconds);
// The local racer's chat key and ten message keys as this frame's control update set them. The race
// frame notes them before it sets the controls back to neutral (which happens before the HUD is
// drawn); the frame's drawMessageLines acts on the keys noted since the last one and forgets them.
void noteChatKeys(const RacerControls& controls);
// One race frame of the message lines and the chat input.
void drawMessageLines();
// The chat line is open (the keyboard then types into it).
bool chatLineOpen();

// What the chat key handler did with a character.
struct ChatKeyResult {
  bool confirm = false;
  bool changed = false;
};
// Appends an accepted character while the line is shorter than `maxLength`; 161 deletes the last
// character, 162 empties the line, 160 is the confirm key.
ChatKeyResult handleChatKey(int32_t character, int32_t maxLength);
