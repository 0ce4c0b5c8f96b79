/*
 * Runs one frame of the wait for a running race and lays out the text shown meanwhile. A frame
 * reads the input, polls the network, repeats the join request when it is due, and then moves to
 * the joining screen, moves to the leaving screen or draws. The text comes from the join answer's
 * race values and the last standings, both globals that this code reads but does not write. A
 * change in the server's time left triggers the rebuild, which also brings the played time up to
 * date.
 */
#include "game/net/waiting_room.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/frontend/controls.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/text_controls.h"
#include "game/net/join_page.h"
#include "game/net/join_state.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_server_choice.h"
#include "game/net/session_open.h"
#include "game/net/standings_wire.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/frame_clock.h"

namespace {

constexpr int32_t kTitlePicture = 30;
constexpr int32_t kNameColumn = 24;  // names end here
constexpr int32_t kHeaderIndent = 17;
constexpr int32_t kNameMax = 16;
// -1 means that no row is chosen; the frame stores row + 1 as the sub-page, so that state becomes
// 0.
int16_t gWaitingRoomRow = -1;

void add(const char* line) {
  if (gWaitingRoomList != nullptr) gWaitingRoomList->AddString(line);
}

// "prefix key : value" lines; the key's text comes first from the table (each key has its own buffer).
void addKeyText(const char* prefix, const char* key, const char* value) {
  char line[320];
  std::snprintf(line, sizeof line, "%s%s : %s", prefix, getMenuString(key), value);
  add(line);
}
void addKeyNumber(const char* prefix, const char* key, int32_t value) {
  char line[320];
  std::snprintf(line, sizeof line, "%s%s : %d", prefix, getMenuString(key), static_cast<int>(value));
  add(line);
}
// Both parts have at least two digits: 125 seconds give 02:05.
void addKeyClock(const char* prefix, const char* key, int32_t seconds) {
  char line[320];
  std::snprintf(line, sizeof line, "%s%s : %-2.2d:%-2.2d", prefix, getMenuString(key), static_cast<int>(seconds / 60),
                static_cast<int>(seconds % 60));
  add(line);
}

// The server's time left now: a LAN server's from the join answer, counted down since it came; an
// Internet server's from its list entry.
int32_t serverTimeLeft() {
  if (lanServerPicked != 0) {
    // With 90 seconds left in an answer taken at 100, a clock of 130 gives 60. The cast drops the
    // fraction, so the value changes once a second and not every frame.
    return static_cast<int32_t>(gWaitingRaceInfo.secondsLeft + gWaitingRaceInfo.secondsLeftTakenAt - elapsedSeconds());
  }
  return chosenServer().timeLeft;
}

}  // namespace

void buildWaitingRoomText() {
  if (gWaitingRoomList == nullptr) return;
  gWaitingRoomList->Clear();
  add(getMenuString("ChatMatchInProgress"));
  add("");
  add("");
  add(getMenuString("ChatSlotReserved"));
  for (int i = 0; i < 7; ++i) add("");
  const ReceivedStandings& s = gReceivedStandings;
  // Without standings the notice above stands alone; the circuit's name and the racers' rows would
  // have no source.
  if (s.received == 0) return;

  char header[kHeaderIndent + 1];
  std::memset(header, ' ', kHeaderIndent);
  header[kHeaderIndent] = '\0';
  const WaitingRaceInfo& race = gWaitingRaceInfo;
  const bool stunts = race.style != 0;
  char line[320];
  addKeyText(header, "WaitroomCircuit", s.venue);
  if (stunts) {
    addKeyText(header, "WaitroomGameStyle", getMenuString("WaitroomStunts"));
    // A score limit of 1 or more takes precedence, so a time limit set beside it is not shown.
    if (race.scoreLimit >= 1) {
      addKeyNumber(header, "WaitroomScoreLimit", race.scoreLimit);
    } else if (race.timeLimit != 0) {
      addKeyClock(header, "WaitroomTimeLimit", race.timeLimit);
    } else {
      addKeyText(header, "WaitroomTimeLimit", getMenuString("WaitroomNone"));
    }
  } else {
    addKeyText(header, "WaitroomGameStyle", getMenuString("WaitroomRacing"));
    addKeyNumber(header, "WaitroomLaps", race.laps);
    addKeyNumber(header, "WaitroomCheckpoints", race.checkpoints);
  }
  // The host's race time is carried forward by the time since it arrived: 40 s received at 100
  // reads 52 at a frame time of 112.5. A negative result is shown as 0.
  const int32_t played = static_cast<int32_t>(gFrameTime - s.receivedAt + s.raceTime);
  addKeyClock(header, "WaitroomPlayedTime", played < 0 ? 0 : played);
  add(" ");
  add(" ");
  if (stunts) {
    std::snprintf(line, sizeof line, "%s%s        %s", header, getMenuString("WaitroomName"),
                  getMenuString("WaitroomStuntScore"));
  } else {
    char name[64], lap[64];
    std::snprintf(name, sizeof name, "%s", getMenuString("WaitroomName"));
    std::snprintf(lap, sizeof lap, "%s", getMenuString("WaitroomLap"));
    std::snprintf(line, sizeof line, "%s%s   %s %s", header, name, lap, getMenuString("WaitroomCheckpoint"));
  }
  add(line);
  add(" ");
  for (int32_t i = 0; i < kStandingsRows; ++i) {
    // A negative score marks a row to leave out, in races as well as in stunts.
    if (s.scores[i] < 0) continue;
    // The count stops at 16 because a full-length name may have no terminator. That also keeps the
    // padding between 8 and 24, within the prefix buffer; a name of 4 letters gets 20 spaces and
    // ends at column 24.
    const int32_t nameLength = static_cast<int32_t>(strnlen(s.names[i], kNameMax));
    char prefix[kNameColumn + 1];
    const int32_t pad = kNameColumn - nameLength;
    std::memset(prefix, ' ', static_cast<size_t>(pad));
    prefix[pad] = '\0';
    char name[kNameMax + 1];
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(nameLength), s.names[i]);
    if (stunts) {
      std::snprintf(line, sizeof line, "%s%s : %10d", prefix, name, static_cast<int>(s.scores[i]));
    } else if (s.laps[i] > race.laps) {
      std::snprintf(line, sizeof line, "%s%s : %s", prefix, name, getMenuString("WaitroomFinished"));
    } else {
      std::snprintf(line, sizeof line, "%s%s :  %2d         %2d", prefix, name, static_cast<int>(s.laps[i]),
                    static_cast<int>(s.progress[i]));
    }
    add(line);
  }
}

void WaitingRoomFrame() {
  const OlderPageInput in = runOlderPageInput(gWaitingRoomControls, kWaitingRoomControls, &gWaitingRoomRow, -1, false);
  NetworkFramePoll();
  if (gLobbyTimers.joinResendTime + kWaitingJoinResendSeconds < gFrameTime) {
    gLobbyTimers.joinResendTime = gFrameTime;
    SendServerJoinRequest();
  }
  if (lanServerPicked != 0 || chosenServerIndex != -1) {
    const int32_t timeLeft = serverTimeLeft();
    if (gRejoinNow != 0) {
      // Returns at once, since the rest of the frame would act on and draw a screen that has just
      // been left.
      EnterJoiningScreen();
      return;
    }
    if (timeLeft != gWaitingRoomLastTimeLeft) {
      gWaitingRoomLastTimeLeft = static_cast<int16_t>(timeLeft);
      buildWaitingRoomText();
    }
  }
  gGameSubPage = static_cast<int16_t>(gWaitingRoomRow + 1);
  if ((in.select() && gWaitingRoomRow == 0) || in.escape()) {
    EnterClientLeavingScreen();
    return;
  }
  // The checks above still run without a view; just the drawing is skipped.
  if (isHostWithoutView()) return;
  queueFrontEndPicture(kTitlePicture, gScreen.width / 2 - 128, 73);
  gWaitingRoomShown = 1;
  redrawOlderPage(gWaitingRoomControls, kWaitingRoomControls);
}
