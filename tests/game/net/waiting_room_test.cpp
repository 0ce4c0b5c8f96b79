// The waiting room's text: the eleven lines before any standings, the racing and stunt layouts (names
// ending at column 24, finished racers, the limits and "None"), the rebuild only when the server's
// time left changes (LAN: counted down from the join answer; Internet: the list entry, or nothing when
// it is gone), and the rejoin when the race is over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/join_state.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/server_list.h"
#include "game/net/session_state.h"
#include "game/net/standings_wire.h"
#include "game/net/waiting_room.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"
#include "tests/game/net/lobby_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Builds the waiting room's controls by hand on top of the lobby fixture and drives its frame
// function with a manual clock. The fixture owns the list; the globals merely borrow it.
class WaitingRoom : public lobby_testing::LobbyFixture {
 protected:
  void SetUp() override {
    LobbyFixture::SetUp();
    // A fatal assertion in the base set-up returns from that function alone, so it has to be
    // checked here before the lobby's controls are used.
    if (HasFatalFailure()) return;
    platform::setManualClock(true);
    platform::resetClock();
    startTimer();
    list_ = new ScrollTextTerminal(24, 110, 592, 288, 1, 1, 0, 0, 0, 0);
    gWaitingRoomList = list_;
    gWaitingRoomControls[0] = gDialogOkButton;
    gWaitingRoomControls[1] = list_;
    gReceivedStandings = ReceivedStandings{};
    gWaitingRaceInfo = WaitingRaceInfo{};
    gRejoinNow = 0;
    // No time left equals -1, so the first frame always sees a change and builds the text.
    gWaitingRoomLastTimeLeft = -1;
    gGameScreen = 30;
    gSessionState = kStateWaitingForMatch;
    at(100.0);
  }
  void TearDown() override {
    // The globals let go of the list before it is deleted, so none of them is left pointing at
    // freed memory.
    gWaitingRoomList = nullptr;
    gWaitingRoomControls[0] = gWaitingRoomControls[1] = nullptr;
    delete list_;
    gReceivedStandings = ReceivedStandings{};
    gWaitingRaceInfo = WaitingRaceInfo{};
    gRejoinNow = 0;
    LobbyFixture::TearDown();
  }
  // Moves the clock forward only; an earlier time leaves it where it is. The frame time is
  // refreshed either way, as the page and the helpers below read it.
  static void at(double seconds) {
    const double now = platform::clockSeconds();
    if (seconds > now) platform::advanceClock(seconds - now);
    gFrameTime = elapsedSeconds();
  }
  Lines shown() const {
    Lines lines;
    for (int16_t i = 0; i < list_->lineCount; ++i) lines.emplace_back(list_->GetLine(i)->text());
    return lines;
  }
  static Lines opening() {
    Lines lines = texts({"ChatMatchInProgress", "", "", "ChatSlotReserved"});
    // Pads the four texts with seven empty lines to the fixed eleven.
    lines.resize(11);
    return lines;
  }
  // "                 <key> : <value>"
  static std::string header(const char* key, const std::string& value) {
    return std::string(17, ' ') + getMenuString(key) + " : " + value;
  }
  static void racer(int row, const char* name, int32_t score, uint8_t lap, uint8_t checkpoint) {
    // Copies no terminator and at most the field's size, so a longer name fills the field
    // completely, as it may in received data.
    std::memcpy(gReceivedStandings.names[row], name, std::min(std::strlen(name), kStandingsNameSize));
    gReceivedStandings.scores[row] = score;
    gReceivedStandings.laps[row] = lap;
    gReceivedStandings.progress[row] = checkpoint;
  }
  // Call this before racer(): it sets all scores to -1, which marks a row as unused, and would
  // wipe a racer entered earlier.
  static void standings(float raceTime) {
    ReceivedStandings& s = gReceivedStandings;
    s.received = 1;
    std::snprintf(s.venue, sizeof s.venue, "%s", "Bear Junction");
    for (int32_t& score : s.scores) score = -1;
    s.raceTime = raceTime;
    // Dated five seconds back, so the played time shown must be raceTime + 5.
    s.receivedAt = gFrameTime - 5.0f;
  }
  // A LAN server with `seconds` left as of now.
  static void lanServer(uint16_t seconds) {
    lanServerPicked = 1;
    gWaitingRaceInfo.secondsLeft = seconds;
    // The time left is counted down from this moment, so both values have to be set together.
    gWaitingRaceInfo.secondsLeftTakenAt = elapsedSeconds();
  }
  ScrollTextTerminal* list_ = nullptr;
};

// The frame goes from -1 to 200 seconds left and builds the text, but with no standings received
// it stops after the opening lines.
TEST_F(WaitingRoom, ElevenLinesUntilTheFirstStandings) {
  lanServer(200);
  WaitingRoomFrame();
  EXPECT_EQ(shown(), opening());
  EXPECT_EQ(gWaitingRoomLastTimeLeft, 200);
  EXPECT_EQ(gGameScreen, 30);
}

TEST_F(WaitingRoom, ARacingRaceWithFinishedRacers) {
  lanServer(200);
  gWaitingRaceInfo.laps = 3;
  gWaitingRaceInfo.checkpoints = 12;
  // 65.4 + 5 = 70.4 seconds, shown as 01:10 with the fraction dropped.
  standings(65.4f);  // 5 s ago: 70 s played
  racer(0, "Ann", 0, 2, 5);
  // Lap 4 of 3 counts as finished, while lap 3 in the next row is still racing. Row 1 keeps its
  // score of -1 and gets no line.
  racer(2, "Bo", 0, 4, 0);                   // past the last lap
  racer(3, "Seventeen_Letters", 0, 3, 11);   // unterminated: 16 shown
  WaitingRoomFrame();
  Lines want = opening();
  const std::string columns = std::string(17, ' ') + getMenuString("WaitroomName") + "   " +
                              getMenuString("WaitroomLap") + " " + getMenuString("WaitroomCheckpoint");
  // Names are right-aligned to end at column 24: 21 spaces + 3 letters, 22 + 2 and 8 + 16.
  const Lines rest = {header("WaitroomCircuit", "Bear Junction"),
                      header("WaitroomGameStyle", getMenuString("WaitroomRacing")),
                      header("WaitroomLaps", "3"),
                      header("WaitroomCheckpoints", "12"),
                      header("WaitroomPlayedTime", "01:10"),
                      " ",
                      " ",
                      columns,
                      " ",
                      std::string(21, ' ') + "Ann :   2          5",
                      std::string(22, ' ') + "Bo : " + getMenuString("WaitroomFinished"),
                      std::string(8, ' ') + "Seventeen_Letter :   3         11"};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(shown(), want);
}

TEST_F(WaitingRoom, AStuntContestsLimits) {
  struct Case {
    int32_t scoreLimit, timeLimit;
    std::string limit;
  };
  // A score limit wins over a time limit when both are set. The time limit shows when the score
  // limit is 0, with 300 seconds as 05:00, and "None" stands for both being 0.
  const Case cases[] = {
      {3, 300, header("WaitroomScoreLimit", "3")},
      {0, 300, header("WaitroomTimeLimit", "05:00")},
      {0, 0, header("WaitroomTimeLimit", getMenuString("WaitroomNone"))},
  };
  lanServer(200);
  for (const Case& c : cases) {
    gWaitingRaceInfo.style = 1;
    gWaitingRaceInfo.scoreLimit = c.scoreLimit;
    gWaitingRaceInfo.timeLimit = c.timeLimit;
    standings(0.0f);
    racer(1, "Cy", 4250, 1, 0);
    // Called directly because the time left stays at 200, so the frame function would not rebuild
    // the text for the second and third case.
    buildWaitingRoomText();
    const Lines lines = shown();
    // Eleven opening lines, four headers, two blanks, the column titles, a blank and one racer
    // make 20. The same count in each round shows that a rebuild replaces the old text.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[12], header("WaitroomGameStyle", getMenuString("WaitroomStunts")));
    EXPECT_EQ(lines[13], c.limit);
    EXPECT_EQ(lines[14], header("WaitroomPlayedTime", "00:05"));
    EXPECT_EQ(lines[17], std::string(17, ' ') + getMenuString("WaitroomName") + "        " +
                             getMenuString("WaitroomStuntScore"));
    EXPECT_EQ(lines[19], std::string(22, ' ') + "Cy :       4250");
  }
}

TEST_F(WaitingRoom, RebuiltOnlyWhenTheTimeLeftChanges) {
  lanServer(200);
  WaitingRoomFrame();
  standings(0.0f);  // arrives, but the time left has not changed
  WaitingRoomFrame();
  EXPECT_EQ(shown().size(), 11u);
  // 200 - 1.05 = 198.95, which is cut to 198. The changed value triggers the rebuild that finally
  // shows the standings received earlier.
  at(101.05);
  WaitingRoomFrame();
  EXPECT_EQ(gWaitingRoomLastTimeLeft, 198) << "counted down in whole seconds";
  EXPECT_GT(shown().size(), 11u);

  // An Internet server: its list entry's time left; an entry no longer listed reads as none.
  lanServerPicked = 0;
  auto* node = new ServerListNode;
  node->sessionState = 7;
  node->setTimeLeft(90);
  gMasterServer.serverList.append(node);
  chosenServerIndex = 0;
  WaitingRoomFrame();
  EXPECT_EQ(gWaitingRoomLastTimeLeft, 90);
  // The chosen index still says 0 but the list is now empty, so the time left must become 0 and
  // not stay at 90.
  gMasterServer.serverList.clear();
  WaitingRoomFrame();
  EXPECT_EQ(gWaitingRoomLastTimeLeft, 0);
  // Neither LAN nor a chosen entry: nothing is read.
  chosenServerIndex = -1;
  // A value that none of the sources above gives, so finding it unchanged shows that the frame
  // left it alone.
  gWaitingRoomLastTimeLeft = 55;
  WaitingRoomFrame();
  EXPECT_EQ(gWaitingRoomLastTimeLeft, 55);
}

TEST_F(WaitingRoom, RejoinsWhenTheRaceIsOver) {
  lanServer(30);
  WaitingRoomFrame();
  // Moves on from 100 so that the join timer checked below must come from the frame that rejoins,
  // not from the first one.
  at(101.0);
  gRejoinNow = 1;
  WaitingRoomFrame();
  // The screen moves from 30 to 31 in the same frame that puts the session back into joining.
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_EQ(gSessionState, kStateJoining);
  EXPECT_FLOAT_EQ(gLobbyTimers.joinStartTime, gFrameTime);
}

}  // namespace
