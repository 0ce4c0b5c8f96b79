// The race's message lines and chat input: see message_lines.h.
#include "game/race/hud/message_lines.h"

#include <cstdio>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/audio/sound.h"
#include "game/input/keyboard_chars.h"
#include "game/input/racer_controls.h"
#include "game/race/race_hooks.h"
#include "game/race/replay_store.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

// Keeps the race's recent messages in a ring of lines and runs the chat input line, each drawn
// through its own text port. noteChatKeys records the local racer's keys, and drawMessageLines
// uses them once per call: it edits, sends or closes the chat line, takes in received chat, then
// expires and redraws messages. Other code adds text through addMessageLine or replaces it all
// with setMessageLines. initMessageLines has to come first, as it creates the ports and resets the
// shared state; freeMessageLines releases the ports.
ReceivedChat gReceivedChat;
MessageLines gMessageLines;
ChatInput gChatInput;
qv_TextPort gMessagePort{};
qv_TextPort gChatPort{};

namespace {

constexpr int32_t kHostLogList = 122;
constexpr int32_t kWrapLines = 4;
constexpr int32_t kWrapWidth = 50;
constexpr float kChatIdleSeconds = 10.0f;
constexpr float kCursorBlinkSeconds = 0.3f;
// These four codes fall in the gap that acceptedCharacter leaves between 159 and 164, so a command
// key is not typed as a letter. handleChatKey acts on the first three; the last is tested in
// drawMessageLines.
constexpr int32_t kKeyConfirm = 160;
constexpr int32_t kKeyDelete = 161;
constexpr int32_t kKeyClear = 162;
constexpr int32_t kKeyBack = 163;
constexpr char kTransmitting[] = "Transmitting...";

// The chat keys noted from the local racer's controls for the next drawMessageLines.
struct NotedChatKeys {
  bool talk = false;
  bool message[kTalkMessageCount] = {};
};
NotedChatKeys gNotedChatKeys;

bool created(const qv_TextPort& port) { return port.state == qvu_kTextPortCreated; }

void selectAndClear(qv_TextPort* port) {
  // The calls below name no port and work on the current one, so the selection comes first. The
  // port stays current for the caller's printing.
  qvu_LLTSetCurrentTextPort(port);
  fatalOnEngineError("qvu_LLTSetCurrentTextPort error");
  qvu_LLTClearTextPort();
  fatalOnEngineError("qvu_LLTClearTextPort error");
  qvu_LLTSetCursorPos(0, 0);
  fatalOnEngineError("qvu_LLTSetCursorPos error");
}

// The four lines from the newest back, so the newest is on the first row.
void redrawMessagePort() {
  if (gDedicatedHost != 0 || !created(gMessagePort)) return;
  selectAndClear(&gMessagePort);
  for (int32_t k = 0; k < kMessageLines; ++k) {
    // Adding kMessageLines keeps the index from going negative: with four lines and the newest at
    // 0, k = 1 gives 3. An emptied line prints nothing.
    qvu_LLTPrintString(gMessageLines.lines[(gMessageLines.newest - k + kMessageLines) % kMessageLines]);
  }
  qvu_LLTRedrawTextPort();
}

// Empties the first shown line, from the newest back, whose time is over (one a frame); the lines stop
// being shown once none is left.
void expireOneLine() {
  for (int32_t k = 0; k < kMessageLines; ++k) {
    const int32_t i = (gMessageLines.newest - k + kMessageLines) % kMessageLines;
    if (gMessageLines.lines[i][0] == '\0' || gMessageLines.expiry[i] >= gFrameTime) continue;
    gMessageLines.lines[i][0] = '\0';
    redrawMessagePort();
    break;
  }
  bool any = false;
  for (const char* line : gMessageLines.lines) any = any || line[0] != '\0';
  // Stops drawMessageLines from expiring and redrawing until a new message sets the flag again.
  if (!any) gMessageLines.changed = false;
}

void storeLine(int32_t index, const char* text, size_t length, float expiry) {
  // Leaves one byte for the terminator. The length is passed in, so the text itself need not end
  // there.
  if (length > kMessageLineSize - 1) length = kMessageLineSize - 1;
  std::memcpy(gMessageLines.lines[index], text, length);
  gMessageLines.lines[index][length] = '\0';
  gMessageLines.expiry[index] = expiry;
}

bool acceptedCharacter(int32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 192 && c <= 255)) return true;
  // The test for c > 0 matters because strchr also finds the terminator, which would make 0 an
  // accepted character.
  if (c > 0 && c < 128 && std::strchr(" :,;().-_!?+/\\=*[]\"#%&{}$<>|'@", c) != nullptr) return true;
  static const int32_t kNational[] = {128, 129, 130, 131, 132, 134, 138, 139, 141, 142, 143, 148, 149, 151, 153, 154, 159, 164};
  for (int32_t n : kNational) {
    if (c == n) return true;
  }
  return false;
}

void printChatLine() {
  if (!created(gChatPort)) return;
  // Only prints into the port; drawChatLine does the redraw. Printing also moves the port's cursor
  // to the end of the text, which the delete key in handleChatKey relies on.
  selectAndClear(&gChatPort);
  qvu_LLTPrintString(gChatInput.text);
}

void startCursorBlink() {
  gChatInput.lastToggle = gFrameTime;
  gChatInput.cursorVisible = true;
}

void drawCursor() {
  const float since = gFrameTime - gChatInput.lastToggle;
  // The negative limit covers a frame clock that was set back; without it the cursor would stand
  // still until the clock caught up with the old toggle time.
  if (since > kCursorBlinkSeconds || since < -5.0f) {
    gChatInput.cursorVisible = !gChatInput.cursorVisible;
    gChatInput.lastToggle = gFrameTime;
  }
  if (!gChatInput.cursorVisible || gChatPort.columns <= 0) return;
  const int32_t n = static_cast<int32_t>(std::strlen(gChatInput.text));
  const int32_t k = gChatPort.columns;
  // Cells are 8 x 8 pixels. Example: 40 characters in 38 columns put the cursor 16 pixels right
  // and 8 down from the port's corner.
  const int32_t x = gChatPort.screenX + (n % k) * 8;
  const int32_t y = gChatPort.screenY + (n / k) * 8;
  // The rectangle goes straight into the screen's memory, so the whole cell must lie on the
  // screen.
  if (x < 0 || y < 0 || x + 8 > gScreen.width || y + 8 > gScreen.height) return;
  qv_DrawRect(x, y + 6, 8, 2, gChatPort.foreColor[0], gChatPort.foreColor[1], gChatPort.foreColor[2],
              gScreen.baseAddress, gScreen.rowBytes, 2);
}

void drawChatLine(bool withCursor) {
  if (!created(gChatPort)) return;
  printChatLine();
  qvu_LLTRedrawTextPort();
  // Drawn after the port's redraw, so that the redraw does not paint over it.
  if (withCursor) drawCursor();
}

// Leaves the text alone; the callers decide whether it is emptied or replaced by the transmitting
// notice.
void closeChatLine() { gChatInput.open = false; }

void addChatMessageLine(const char* name, const char* text) {
  char line[kMessageLineSize];
  // A line longer than the buffer is cut (its end is lost).
  if (std::snprintf(line, sizeof line, "%s> %s\n", name, text) < 0) return;
  addMessageLine(line);
}

// The first message key held, 0 to 9; -1 when none.
int32_t messageKey() {
  // Until the timer reaches the limit no message key counts. A held key therefore sends again only
  // after that wait, and keys pressed while typing do not fire messages.
  if (gChatInput.timer < kChatReopenSeconds || gLocalPlayer == nullptr) return -1;
  for (int32_t m = 0; m < kTalkMessageCount; ++m) {
    if (gNotedChatKeys.message[m]) return m;
  }
  return -1;
}

void createPort(qv_TextPort* port, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The port's fields are filled between the initialising call and the creating call, so that the
  // first does not wipe them and the second sees them.
  qvu_LLTInitTextPort(port);
  fatalOnEngineError("qvu_LLTInitTextPort error");
  port->vram = &gScreen;
  port->textMode = 0;
  port->width = static_cast<int16_t>(width);
  port->height = static_cast<int16_t>(height);
  port->screenX = static_cast<int16_t>(x);
  port->screenY = static_cast<int16_t>(y);
  // White letters in a black edge (the text ports draw their letters' edge in the background colour):
  // the lines read over bright snow and over the dark sky and trees alike.
  for (int32_t i = 0; i < 3; ++i) {
    port->foreColor[i] = 255;
    port->backColor[i] = 0;
  }
  qvu_LLTNewTextPort(port);
  fatalOnEngineError("qvu_LLTNewTextPort error");
}

void receiveChat() {
  if (gReceivedChat.count <= 0) return;
  if (gGameSettings.sound_in_game_terminal_click_on != 0) playSound(98, false, 0.7f, 0);
  const int32_t count = gReceivedChat.count < kReceivedChatCapacity ? gReceivedChat.count : kReceivedChatCapacity;
  // Walks from the last entry to the first, so entry 0 is added last and becomes the newest line
  // shown.
  for (int32_t i = count - 1; i >= 0; --i) {
    ReceivedChatLine& line = gReceivedChat.lines[i];
    // The network fills these buffers: a missing terminator is put in place before printing.
    line.senderName[sizeof line.senderName - 1] = '\0';
    line.text[sizeof line.text - 1] = '\0';
    addChatMessageLine(line.senderName, line.text);
    // The slot number is checked against the range before it indexes the racer table; a line from
    // an unknown or empty slot is shown but not recorded.
    if (gReplayRecording != 0 && line.senderSlot >= 0 && line.senderSlot < kRacerSlotCount &&
        gRacersBySlot[line.senderSlot] != nullptr) {
      RecordReplayChat(gRacersBySlot[line.senderSlot], line.text);
    }
  }
  gReceivedChat.count = 0;
}

}  // namespace

void initMessageLines() {
  gMessageLines = MessageLines{};
  gNotedChatKeys = NotedChatKeys{};
  gChatInput = ChatInput{};
  // Starts at the limit, so the talk and message keys work at once.
  gChatInput.timer = kChatReopenSeconds;
  const int32_t c = gGameViewPort.x + gGameViewPort.width / 2;
  const int32_t screenH = gGameViewPort.height;
  createPort(&gMessagePort, c - 154, screenH - 78, c + 154, 56);
  // The chat port ends where the message port begins: in a view 480 high it covers rows 388 to
  // 401, and the messages start at 402.
  createPort(&gChatPort, c - 154, screenH - 92, c + 154, 14);
}

void freeMessageLines() {
  closeChatLine();
  if (created(gMessagePort)) qvu_LLTReleaseTextPort(&gMessagePort);
  if (created(gChatPort)) qvu_LLTReleaseTextPort(&gChatPort);
}

void addMessageLine(const char* text) {
  if (text == nullptr) return;
  if (gReplayPlaying != 0 && gDemoReplay != 0) return;
  if (isHostWithoutView()) {
    char line[kMessageLineSize];
    std::snprintf(line, sizeof line, "%s", text);
    // Strips line ends and other trailing control characters for the host's list. The unsigned
    // cast keeps accented letters, which are negative where char is signed, from being stripped
    // too.
    for (size_t n = std::strlen(line); n > 0 && static_cast<uint8_t>(line[n - 1]) < 32; --n) line[n - 1] = '\0';
    if (gRaceHooks.insertHostListLine != nullptr) gRaceHooks.insertHostListLine(kHostLogList, line);
    return;
  }
  // Moves on in the ring and overwrites the oldest line, even if its time is not over.
  gMessageLines.newest = (gMessageLines.newest + 1) % kMessageLines;
  storeLine(gMessageLines.newest, text, std::strlen(text), gFrameTime + kMessageLineSeconds);
  gMessageLines.changed = true;
  redrawMessagePort();
}

void setMessageLines(const char* text, float seconds) {
  gMessageLines = MessageLines{};
  char copy[kMessageLineSize * kMessageLines] = {};
  // The wrapping hook gets a writable copy, and the line starts it returns are measured against
  // this same buffer.
  std::snprintf(copy, sizeof copy, "%s", text != nullptr ? text : "");
  char* starts[kWrapLines] = {};
  if (gRaceHooks.wrapChatText != nullptr) {
    gRaceHooks.wrapChatText(kWrapLines, kWrapWidth, copy, starts);
  } else {
    starts[0] = copy;
  }
  const char* end = copy + std::strlen(copy);
  for (int32_t i = 0; i < kWrapLines && starts[i] != nullptr; ++i) {
    const bool more = i + 1 < kWrapLines && starts[i + 1] != nullptr;
    const char* stop = more ? starts[i + 1] : end;
    char piece[kMessageLineSize];
    // The cut at kMessageLineSize - 2 leaves room for the newline and the terminator.
    std::snprintf(piece, sizeof piece, "%.*s%s", static_cast<int>(stop - starts[i]) > kMessageLineSize - 2
                                                     ? kMessageLineSize - 2
                                                     : static_cast<int>(stop - starts[i]),
                  starts[i], more ? "\n" : "");
    // Stored from the top index down, because drawing runs from the newest back. With four lines,
    // pieces one and two go to 3 and 2; newest becomes 3, so piece one is on the first row.
    storeLine(kMessageLines - 1 - i, piece, std::strlen(piece), gFrameTime + seconds);
  }
  gMessageLines.newest = kMessageLines - 1;
  gMessageLines.changed = true;
  redrawMessagePort();
}

ChatKeyResult handleChatKey(int32_t character, int32_t maxLength) {
  ChatKeyResult result;
  const int32_t length = static_cast<int32_t>(std::strlen(gChatInput.text));
  if (character == kKeyConfirm) {
    result.confirm = true;
  } else if (character == kKeyDelete) {
    // The cursor's place is counted in characters: row 1, column 2 with 38 columns is 40. It only
    // decides whether deleting is allowed; the character removed is the last one of the text.
    const int32_t cursor = created(gChatPort) ? gChatPort.cursorCol + gChatPort.cursorRow * gChatPort.columns : length;
    if (cursor > 0 && cursor < maxLength + 2 && length > 0) {
      gChatInput.text[length - 1] = '\0';
      result.changed = true;
    }
  } else if (character == kKeyClear) {
    gChatInput.text[0] = '\0';
    result.changed = true;
  } else if (acceptedCharacter(character) && length < maxLength && length < 255) {
    // The length test keeps the terminator at index 255 at the latest, whatever maximum the caller
    // passes.
    gChatInput.text[length] = static_cast<char>(character);
    gChatInput.text[length + 1] = '\0';
    result.changed = true;
  }
  if (result.changed) printChatLine();
  return result;
}

void noteChatKeys(const RacerControls& controls) {
  // Overwrites the earlier note, so the last call before a draw is the one that counts. The
  // message actions must be numbered consecutively from kRacerActionFirstFastChat.
  gNotedChatKeys.talk = controls.actions[kRacerActionTalk] != 0;
  for (int32_t m = 0; m < kTalkMessageCount; ++m) {
    gNotedChatKeys.message[m] = controls.actions[kRacerActionFirstFastChat + m] != 0;
  }
}

void drawMessageLines() {
  // Must run before the notes are cleared below, since it reads them directly. The clearing
  // happens outside network games too, so an old press does not linger.
  const int32_t m = messageKey();
  const NotedChatKeys keys = gNotedChatKeys;
  gNotedChatKeys = NotedChatKeys{};
  if (gNetworkGame != 0) {
    const char* playerName = gGameSettings.player_name;
    if (gChatInput.open && m < 0) {
      uint8_t c = 0;
      const bool typed = getPolledTypedChar(&c);
      const ChatKeyResult key = typed ? handleChatKey(c, kChatLineMaxLength) : ChatKeyResult{};
      if (key.changed) {
        // One timer serves two purposes: with the line open it counts seconds since the last edit,
        // with the line closed the seconds since it was closed.
        gChatInput.timer = 0.0f;
      } else {
        gChatInput.timer += gFrameStep;
      }
      if (key.confirm) {
        // Confirming an empty line just closes it: nothing is sent, shown or recorded.
        const bool sent = gChatInput.text[0] != '\0';
        if (sent) {
          if (gRaceHooks.sendChatText != nullptr) gRaceHooks.sendChatText(gChatInput.text);
          addChatMessageLine(playerName, gChatInput.text);
          if (gReplayRecording != 0) RecordReplayChat(gLocalPlayer, gChatInput.text);
        }
        gChatInput.timer = 0.0f;
        closeChatLine();
        if (sent) std::snprintf(gChatInput.text, sizeof gChatInput.text, "%s", kTransmitting);
      }
      if (gChatInput.timer > kChatIdleSeconds || (typed && c == kKeyBack)) {
        // Starts the closed line's wait at 2.5 rather than at the 0 a confirmed line gets, so the
        // line can be opened again sooner.
        gChatInput.timer = 2.5f;
        closeChatLine();
        gChatInput.text[0] = '\0';
      }
      drawChatLine(true);
    } else if (m < 0) {
      if (gChatInput.timer >= kChatReopenSeconds) {
        if (gLocalPlayer != nullptr && keys.talk) {
          // The text is already empty here, because each way of closing the line clears it at once
          // or when the wait ends.
          gChatInput.open = true;
          gChatInput.timer = 0.0f;
          startCursorBlink();
        }
      } else {
        gChatInput.timer += gFrameStep;
        // Removes the transmitting notice once the wait is over; from then on the closed line is
        // no longer drawn.
        if (gChatInput.timer >= kChatReopenSeconds) gChatInput.text[0] = '\0';
        drawChatLine(false);
      }
    } else {
      // A message key wins over an open chat line: the line closes and whatever was typed is
      // replaced by the notice, unsent.
      const char* message = gGameSettings.talkMessage[m];
      if (gRaceHooks.sendChatText != nullptr) gRaceHooks.sendChatText(message);
      addChatMessageLine(playerName, message);
      gChatInput.timer = 0.0f;
      closeChatLine();
      std::snprintf(gChatInput.text, sizeof gChatInput.text, "%s", kTransmitting);
      drawChatLine(true);
    }
  }
  receiveChat();
  // Redrawn on every call while any line is shown, because the view beneath is drawn anew each
  // frame.
  if (gMessageLines.changed) {
    expireOneLine();
    redrawMessagePort();
  }
}

bool chatLineOpen() { return gChatInput.open; }
