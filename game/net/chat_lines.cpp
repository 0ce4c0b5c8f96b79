/*
 * Turns typed and received chat text into lines of the chat terminal and supplies the shared text
 * wrappers. Both directions meet in addChatLines, which wraps with WrapChatText and puts the name
 * before each piece. WrapChatText marks line starts inside the caller's buffer and overwrites line
 * feeds there, so callers hand it a writable copy that outlives the starts.
 */
#include "game/net/chat_lines.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_wire.h"
#include "game/net/lobby_flags.h"
#include "game/race/hud/message_lines.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/shell/frame_clock.h"

namespace {

constexpr int32_t kChatPieces = 5;

// Null for a slot without a colour; the result goes to AddString as it is.
const ControlColor* slotColour(int32_t slot) {
  if (slot < 0 || slot >= kSlotColourCount) return nullptr;
  return &gSlotColours[slot];
}

// Adds " name> piece" lines for the wrapped text to the chat terminal.
void addChatLines(const char* name, int32_t nameLength, char* text, const ControlColor* colour) {
  char* starts[kChatPieces];
  // The name's length comes off the width: a name of 6 characters leaves 40 for each piece.
  WrapChatText(kChatPieces, kChatLineWidth - nameLength, text, starts);
  for (int32_t i = 0; i < kChatPieces && starts[i] != nullptr; ++i) {
    // The starts are not terminated pieces: each one runs up to the next start, the last to the
    // end of the text.
    const char* end = (i + 1 < kChatPieces && starts[i + 1] != nullptr) ? starts[i + 1] : starts[i] + std::strlen(starts[i]);
    char line[160];
    std::snprintf(line, sizeof line, " %.*s> %.*s", static_cast<int>(nameLength), name,
                  static_cast<int>(end - starts[i]), starts[i]);
    if (gLobbyChatList != nullptr) gLobbyChatList->AddString(line, colour);
  }
}

}  // namespace

// Reads no further than the 16th character, so a name field without a terminator is fine. Null
// counts as 0.
int32_t chatNameLength(const char* name) {
  if (name == nullptr) return 0;
  int32_t n = 0;
  while (n < kChatNameMax && name[n] != '\0') ++n;
  return n;
}

void SendTypedChatLine() {
  if (gLobbyChatEntry == nullptr) return;
  char text[kTypedChatMax + 1];
  copyCut(text, sizeof text, gLobbyChatEntry->Text());
  char* begin = text;
  while (*begin == ' ') ++begin;
  size_t length = std::strlen(begin);
  while (length > 0 && begin[length - 1] == ' ') begin[--length] = '\0';
  if (length == 0) {
    gLobbyChatEntry->ClearText();
    return;
  }
  // Tested after the empty line, so blanks can be cleared at any time. A line sent at 12.0 blocks
  // the next until 13.0.
  if (gLobbyTimers.chatFloodGuard > gFrameTime) return;
  gLobbyTimers.chatFloodGuard = gFrameTime + 1.0f;

  // The echo gets its own copy because wrapping replaces line feeds, while the other players must
  // receive the text unchanged.
  char wrapped[kTypedChatMax + 1];
  std::memcpy(wrapped, begin, length + 1);
  const char* name = gGameSettings.player_name;
  addChatLines(name, chatNameLength(name), wrapped, slotColour(gOwnSessionSlot));
  SendChatText(begin);
  gLobbyChatEntry->ClearText();
}

void ShowReceivedChatLines() {
  // The count may exceed the stored lines, so it is bounded before the array is read.
  const int32_t count = gReceivedChat.count < kReceivedChatCapacity ? gReceivedChat.count : kReceivedChatCapacity;
  for (int32_t i = 0; i < count; ++i) {
    ReceivedChatLine& line = gReceivedChat.lines[i];
    const int32_t slot = line.senderSlot;
    if (slot < 0 || slot >= kSessionSlots || gSessionPlayers[slot].connected == 0) continue;
    char text[sizeof line.text];
    std::memcpy(text, line.text, sizeof text);
    // Forces an end on text from the network before it is measured and wrapped.
    text[sizeof text - 1] = '\0';
    addChatLines(line.senderName, chatNameLength(line.senderName), text, slotColour(slot));
  }
  gReceivedChat.count = 0;
}

void WrapChatText(int32_t lines, int32_t width, char* text, char** starts) {
  for (int32_t i = 0; i < lines; ++i) starts[i] = nullptr;
  if (text == nullptr) return;
  if (width < 1) width = 1;
  char* p = text;
  for (int32_t i = 0; i < lines; ++i) {
    const size_t rest = std::strlen(p);
    const size_t span = rest < static_cast<size_t>(width) ? rest : static_cast<size_t>(width);
    // Looked for before the length test below, so a short text with a line feed still breaks into
    // two lines.
    char* lineFeed = static_cast<char*>(std::memchr(p, '\n', span));
    starts[i] = p;
    if (lineFeed != nullptr) {
      *lineFeed = ' ';
      p = lineFeed + 1;
      continue;
    }
    if (rest <= static_cast<size_t>(width)) return;
    char* blank = nullptr;
    // A blank at the very start is no break, as it would give a line of one blank. The blank used
    // stays at the end of the upper line and counts in its width.
    for (char* q = p + width - 1; q > p; --q) {
      if (*q == ' ') {
        blank = q;
        break;
      }
    }
    p = blank != nullptr ? blank + 1 : p + width;
  }
}

void SplitChatTextTwoLines(const char* text, const char* name, char* first, char* second) {
  first[0] = second[0] = '\0';
  if (text == nullptr) return;
  char copy[kTypedChatMax + 1];
  std::snprintf(copy, sizeof copy, "%s", text);
  int32_t width = kChatLineWidth - chatNameLength(name);
  if (width < 1) width = 1;
  const int32_t length = static_cast<int32_t>(std::strlen(copy));
  if (length <= width) {
    std::memcpy(first, copy, static_cast<size_t>(length) + 1);
    return;
  }
  // Holds when no blank is found: the word is cut at the width.
  int32_t cut = width;
  for (int32_t i = width - 1; i > 0; --i) {
    if (copy[i] == ' ') {
      cut = i + 1;
      break;
    }
  }
  std::memcpy(first, copy, static_cast<size_t>(cut));
  first[cut] = '\0';
  int32_t rest = length - cut;
  // What does not fit the second line is dropped: with width 40 and 85 characters cut at 40, the
  // last 5 are lost.
  if (rest > width) rest = width;
  std::memcpy(second, copy + cut, static_cast<size_t>(rest));
  second[rest] = '\0';
}

int32_t WrapChatTextTest(char pieces[4][33]) {
  char sample[33];
  std::snprintf(sample, sizeof sample, "%s", "Fresh snow on the northern loop");
  char* starts[4];
  // Gives "Fresh ", "snow on ", "the " and "northern loop": the fourth start is the last allowed,
  // so it keeps the remainder although that is longer than 9.
  WrapChatText(4, 9, sample, starts);
  int32_t n = 0;
  for (int32_t i = 0; i < 4; ++i) {
    pieces[i][0] = '\0';
    if (starts[i] == nullptr) continue;
    const char* end = (i + 1 < 4 && starts[i + 1] != nullptr) ? starts[i + 1] : starts[i] + std::strlen(starts[i]);
    std::snprintf(pieces[i], 33, "%.*s", static_cast<int>(end - starts[i]), starts[i]);
    ++n;
  }
  return n;
}

void ReplaceUnprintableChars(char* text) {
  if (text == nullptr) return;
  // Read as unsigned, else letters above 127 could be negative and fall under the test for values
  // below 32.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    const unsigned char c = *p;
    if (c == '\n' || c == 220 || c == 223 || c == 252) continue;
    if (c < 32 || c > 128) *p = ' ';
  }
}
