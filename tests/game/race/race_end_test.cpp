// The race end: the bookkeeping of a single-play race and of a network race through the network seam,
// the personal records of a network race, and the dedicated host's score log and result lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_end.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_records.h"
#include "game/race/run_recorder.h"
#include "game/race/race_score_log.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/highscore_files.h"
#include "game/race/highscore_store.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"
#include "platform/clock.h"

namespace {

// Checks what the end of a race leaves in files, records, menu state and the network session. The
// fixture builds a race with one local racer and a short recorded run inside a scratch folder, and
// a test then sets the outcome and calls the bookkeeping, or calls the record and score log
// routines directly. For a network race the session hooks are replaced by lambdas that write into
// one global recorder, so a test can compare the calls and their order. Most of the state is
// global, which is why it is set before each test and put back after it.
struct NetCalls {
  bool host = false;
  bool internet = true;
  std::vector<std::string> calls;
  std::vector<int32_t> matchOver;
  std::vector<int32_t> scheduled;
};
NetCalls gNet;

class RaceEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is global and outlives a test, so it starts empty here or the calls of an
    // earlier test would be counted again.
    gNet = NetCalls{};
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gChampionshipRace = 0;
    gCheatFlyHigh = gCheatSuperboost = gCheatGravity = 0;
    gDedicatedHost = 0;
    gRecordAiLaps = 0;
    gRace = RaceContext{};
    gRaceRunning = 1;
    gMenuActive = 0;
    // Both screen numbers that the tests expect, 13 and 20, differ from this start value, so a
    // missing screen change is noticed.
    gGameScreen = gGameSubPage = gGameRow = 1;
    gRaceLapCount = 3;
    // The personal records live in a store shared by the whole process; a faster time left by
    // another test would keep a new one from being stored.
    highScoreStore().personal.clear();
    gRecordValues = RecordValues{};
    initRacerObject(&me);
    me.kind = kRacerLocal;
    // The racer only points at the fixture's recorder, so the samples recorded further down belong
    // to this racer's run.
    me.runRecorder = &recorder;
    std::strcpy(me.name, "Kari");
    gPlayerList = nullptr;
    insertRacer(&gPlayerList, &me);
    gLocalPlayer = &me;
    // The slot table is built from the player list, so the racer has to be inserted first.
    indexRacersBySlot();
    resetRaceLimitState();
    // A best race is written for a listed venue into the scratch root; the run has three samples.
    oldRoot_ = platform::gameRoot();
    char cwd[4096];
    // The old folder is kept so that TearDown can go back to it; without it the following tests
    // would run inside the scratch folder.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    const std::string root = testing_support::freshScratchFolder();
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Both the working folder and the game root point at the scratch folder, so the relative names
    // used by the tests end up there.
    platform::setGameRoot(root);
    std::memcpy(oldVenue_, gGameSettings.training_venue, sizeof oldVenue_);
    std::memcpy(oldLevel_, gLevelNames[0], sizeof oldLevel_);
    // The first catalogue entry is overwritten to make the venue a listed one; its old name was
    // copied just above for TearDown.
    std::strcpy(gLevelNames[0], "Bear Junction");
    std::strcpy(gGameSettings.training_venue, "Bear Junction");
    std::strcpy(gTrainingRaceParams.venue, "Bear Junction");
    recorder.restart(0.125f);
    for (int i = 0; i < 3; ++i) {
      // The frame time moves on by one second a sample, 100, 101 and 102.
      gFrameTime = 100.0f + static_cast<float>(i);
      recorder.recordSample(Vector3{}, OrientedObject{});
    }
  }
  // The entries of the venue's highscore file.
  static std::vector<HighscoreEntry> highscores() {
    HighscoreFile file;
    // The entries are read back through the file loader, so a test sees what the bookkeeping has
    // written.
    loadHighscoreFile("Bear Junction", &file);
    std::vector<HighscoreEntry> entries;
    for (const HighscoreFile::Slot& slot : file.slots) entries.push_back(slot.entry);
    return entries;
  }
  bool bestRaceSaved() const { return platform::fileExists("Best Races\\Bear Junction\\2.best_races.dat"); }
  void TearDown() override {
    platform::setGameRoot(oldRoot_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    std::memcpy(gLevelNames[0], oldLevel_, sizeof oldLevel_);
    std::memcpy(gGameSettings.training_venue, oldVenue_, sizeof oldVenue_);
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gDedicatedHost = 0;
    // The list, the local player and the slot table point into this fixture object, which is
    // destroyed after the test, so they are all cleared.
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
    std::strcpy(gRaceDemographic, "");
    gSessionRaceParams = RaceParams{};
  }
  // A network race through a recording double of the session.
  static void networkRace(bool host) {
    gNetworkGame = 1;
    gNet.host = host;
    RaceHooks& h = gRaceHooks;
    // The lambdas read the recorder when they are called, so a test can still change host or
    // internet after this set-up.
    h.isHost = [] { return gNet.host; };
    h.internetGame = [] { return gNet.internet; };
    // Slots 0, 1 and 2 count as in use, which gives the three scheduled sends that the host test
    // expects.
    h.slotInUse = [](int32_t slot) { return slot < 3; };
    h.masterServerRegistered = [] { return true; };
    h.endCUSession = [] { gNet.calls.push_back("EndCUSession"); };
    h.endLanSession = [] { gNet.calls.push_back("EndLanSession"); };
    h.gatherRaceResults = [] { gNet.calls.push_back("gatherRaceResults"); };
    h.fillScoreboard = [] { gNet.calls.push_back("fillScoreboard"); };
    // Slots are kept in lists of their own, so the order between these sends and the named calls
    // is not checked.
    h.sendMatchOver = [](int32_t slot) { gNet.matchOver.push_back(slot); };
    h.scheduleSessionInfoSend = [](int32_t slot) { gNet.scheduled.push_back(slot); };
    h.setWaitingRoomEntryMode = [](int32_t mode) { gNet.calls.push_back("entry " + std::to_string(mode)); };
    h.setSessionState = [](int32_t state) { gNet.calls.push_back("state " + std::to_string(state)); };
    h.enterChatRoom = [] { gNet.calls.push_back("EnterChatRoom"); };
    h.selectLobbyPage = [](int32_t page, bool chat) {
      gNet.calls.push_back("lobby " + std::to_string(page) + (chat ? " chat" : ""));
    };
  }
  GameObject me;
  RunRecorder recorder;
  std::string oldRoot_, oldCwd_;
  char oldLevel_[kLevelNameSize] = {};
  char oldVenue_[sizeof gGameSettings.training_venue] = {};
};

TEST_F(RaceEnd, SinglePlayRaceSavesTheRunInsertsTheHighscoreAndReturnsToTheResults) {
  me.finished = 1;
  me.laps = 3;
  me.lastGateTime = 61.25f;
  me.bestLap = 19.5f;
  raceEndBookkeeping();
  EXPECT_TRUE(bestRaceSaved());
  // The race entry and the rider's best-lap entry.
  const std::vector<HighscoreEntry> h = highscores();
  ASSERT_EQ(h.size(), 2u);
  // The entry carries the player name from the settings, not the racer's own name "Kari".
  EXPECT_STREQ(h[0].name, gGameSettings.player_name);
  EXPECT_EQ(h[0].raceTime, 61.25f);
  EXPECT_EQ(h[0].bestLap, 19.5f);
  EXPECT_EQ(h[0].laps, 3);
  EXPECT_EQ(h[0].stuntScore, 0);
  // A lap count of 0 tells the best-lap entry from the race entry, which has 3.
  EXPECT_EQ(h[1].laps, 0);
  EXPECT_EQ(gGameScreen, 13);
  EXPECT_EQ(gGameSubPage, 1);
  EXPECT_EQ(gMenuActive, 1);
  EXPECT_EQ(gRaceRunning, 0);
  EXPECT_EQ(gRace.standingsShown, 1);
}

TEST_F(RaceEnd, AnUnfinishedRunIsNotABestRaceAndCheatsKeepTheHighscoresClean) {
  gCheatSuperboost = 1;
  // The racer is left as SetUp made it, with no finish set, and a cheat is on. The race must still
  // be closed even though nothing is saved.
  raceEndBookkeeping();
  EXPECT_FALSE(bestRaceSaved());
  EXPECT_TRUE(highscores().empty());
  EXPECT_EQ(gRaceRunning, 0);
}

TEST_F(RaceEnd, ANetworkHostEndsTheSessionSendsMatchOverAndReturnsToTheChatRoom) {
  networkRace(true);
  gRaceHooks.masterServerRegistered = nullptr;  // not registered with the master server
  gRace.notRacing = 1;                          // set since the race was over
  platform::setManualClock(true);
  // Read after the switch to the manual clock, so that both readings come from the same clock.
  const double before = platform::clockSeconds();
  raceEndBookkeeping();
  EXPECT_GE(platform::clockSeconds() - before, 0.75);  // the wait runs on the clock service
  platform::setManualClock(false);
  // The game is an internet one but the registration hook is empty, and neither EndCUSession nor
  // EndLanSession is expected.
  const std::vector<std::string> expected = {"entry 5", "gatherRaceResults", "fillScoreboard", "state 5",
                                             "EnterChatRoom", "lobby 3 chat"};
  EXPECT_EQ(gNet.calls, expected);
  EXPECT_EQ(gNet.matchOver, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));  // the session picks the waiting ones
  // Unlike the match-over message, which is offered to all eight slots, the session info goes only
  // to the slots in use.
  EXPECT_EQ(gNet.scheduled, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(gRace.notRacing, 0) << "back in the chat room the session answers joins again";
  EXPECT_EQ(gGameScreen, 20);
  EXPECT_EQ(gGameSubPage, 1);
  EXPECT_EQ(gRaceRunning, 0);
  EXPECT_TRUE(highscores().empty());
}

TEST_F(RaceEnd, ADedicatedHostLogsTheScoresAndShowsThemInItsWindow) {
  networkRace(true);
  // A game off the internet ends with EndLanSession and returns to lobby page 1 without chat,
  // where the internet host goes to page 3 with chat.
  gNet.internet = false;
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  gConfigName = "race_end_host";
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  // Static so that the captureless lambda can reach it, and cleared because it would keep its
  // lines if the test ran again in the same process.
  static std::vector<std::string> box;
  box.clear();
  gRaceHooks.insertHostListLine = [](int32_t control, const char* text) {
    // Each line goes in at the top, as in the window's list, so the line inserted last ends up at
    // index 0.
    if (control == 122) box.insert(box.begin(), text);
  };
  gRaceHooks.rankingRows = [](char (*rows)[81], int32_t capacity) {
    EXPECT_GE(capacity, 2);
    std::snprintf(rows[0], 81, "1 Kari");
    std::snprintf(rows[1], 81, "2 Ola");
    // The hook returns the number of rows it filled, and each row holds 80 characters and the
    // terminator.
    return 2;
  };
  const std::string file = "race_end_host-scores.txt";
  // The log is appended to, so a leftover file would put old blocks before this one.
  std::remove(file.c_str());
  platform::setManualClock(true);
  raceEndBookkeeping();
  platform::setManualClock(false);
  EXPECT_FALSE(bestRaceSaved());  // a dedicated host keeps no best race
  EXPECT_EQ(gNet.calls[0], "EndLanSession");
  EXPECT_EQ(gNet.calls.back(), "lobby 1");
  // Two rows give eight lines: a blank, the venue, a rule, the header, a rule, the rows at 5 and
  // 6, and a blank.
  ASSERT_EQ(box.size(), 8u);
  EXPECT_EQ(box[1], "Bear Junction");
  EXPECT_EQ(box[5], "1 Kari");
  EXPECT_EQ(box[6], "2 Ola");
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  std::remove(file.c_str());
  // The log lists the rows in reverse, last place first. "2 Ola" and "1 Kari" with their line ends
  // are 6 + 7 = 13 characters.
  EXPECT_EQ(text.substr(text.size() - 13), "2 Ola\n1 Kari\n");
  // The block opens with 74 dashes and a line end, so the timestamp starts at offset 75.
  EXPECT_EQ(text.find("Timestamp: "), 75u);
  // TearDown does not reset the configuration name, so the test does it.
  gConfigName.clear();
}

TEST_F(RaceEnd, ANetworkClientStoresItsRecordWithTheLoginsCountry) {
  networkRace(false);
  // The country is picked out of this text: COUNTRY=FI gives the record "FI".
  std::strcpy(gRaceDemographic, "AGE=30 SEX=1 COUNTRY=FI");
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  gSessionRaceParams.laps = 3;
  me.finished = 1;
  me.laps = 3;
  me.lastGateTime = 75.0f;
  me.bestLap = 24.0f;
  raceEndBookkeeping();
  const StoredRecord* race = highScoreStore().personal.getRaceTimeForLaps("Bear Junction", 3);
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->time, 75.0f);
  EXPECT_STREQ(race->country, "FI");
  EXPECT_STREQ(race->racerName, "Kari");
  EXPECT_EQ(gRecordValues.raceTime, 75.0f);
  // A client enters the waiting room with mode 1, the host with mode 5.
  EXPECT_EQ(gNet.calls.front(), "entry 1");
}

TEST_F(RaceEnd, PersonalLapRecords) {
  std::strcpy(gSessionRaceParams.venue, "V");
  gSessionRaceParams.laps = 3;
  struct Case {
    int32_t racerLaps;
    float time;
    float bestLap;
    float storedTime;  // -1: none stored
    float storedLap;
  };
  const Case cases[] = {
      {3, 80.0f, 25.0f, 80.0f, 25.0f},  // the first records
      {3, 82.0f, 24.0f, 80.0f, 24.0f},  // slower race, faster lap
      {2, 60.0f, 23.0f, 80.0f, 23.0f},  // an unfinished race still gives its best lap
      {0, 10.0f, 5.0f, 80.0f, 23.0f},   // no lap completed: nothing
  };
  // The store is not cleared between the rows, so their order matters: each expected value
  // includes what the rows before it stored. In the third row 60 s beats 80 s but covers only 2 of
  // 3 laps, so just the lap of 23 s is taken.
  for (const Case& c : cases) {
    updateRaceRecords("Kari", "V", 3, 0, 0, c.racerLaps, c.time, c.bestLap, 0, 0.0f, 1, "SE", "");
    EXPECT_EQ(highScoreStore().personal.getRaceTimeForLaps("V", 3)->time, c.storedTime) << c.time;
    EXPECT_EQ(highScoreStore().personal.getBestLapTime("V")->time, c.storedLap) << c.time;
  }
  // A stored time below 1 s counts as none for the bookkeeping, but the table keeps the faster time.
  highScoreStore().personal.setBestLapTime("V", 0.5f, "x", 0, "", "");
  // One lap of three leaves the race time alone, and the new lap of 30 s is slower than the stored
  // 0.5 s.
  updateRaceRecords("Kari", "V", 3, 0, 0, 1, 90.0f, 30.0f, 0, 0.0f, 1, "SE", "");
  EXPECT_EQ(highScoreStore().personal.getBestLapTime("V")->time, 0.5f);
}

TEST_F(RaceEnd, ScoreLogBlockByteForByte) {
  const ScoreLogTime t{2026, 3, 7, 9, 5, 4, 7};
  const std::string block = scoreLogBlock(t, {"1 Kari  row", "2 Ola  row"});
  // The hour is written without a leading zero, minutes and seconds with two digits and the last
  // field with three, so 9, 5, 4, 7 becomes 9.05.04:007.
  const std::string expected = std::string(74, '-') + "\n" + "Timestamp: 2026-03-07    9.05.04:007\n" +
                               std::string(93, '-') + "\n" +
                               "# Name             Model   Lap      Race    Lap  CP  Stunts Race Status   \n" +
                               std::string(93, '-') + "\n" + "2 Ola  row\n1 Kari  row\n";
  EXPECT_EQ(block, expected);
}

TEST_F(RaceEnd, ScoreLogFileIsNamedWithoutFoldersAndAppendedBlockByBlock) {
  EXPECT_EQ(scoreLogFileName("race1"), "race1-scores.txt");
  // Only the part after the last slash or backslash is kept, so the log stays in the working
  // folder whatever the configuration name holds. An empty name falls back to "dedicated".
  EXPECT_EQ(scoreLogFileName("../../etc/evil"), "evil-scores.txt");
  EXPECT_EQ(scoreLogFileName("a\\b"), "b-scores.txt");
  EXPECT_EQ(scoreLogFileName(""), "dedicated-scores.txt");
  const std::string name = "race_end_test-scores.txt";
  std::remove(name.c_str());
  ASSERT_TRUE(appendScoreLog(name, "one\n"));
  ASSERT_TRUE(appendScoreLog(name, "two\n"));
  std::FILE* f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char text[16] = {};
  // Two blocks of 4 bytes make 8, which shows that the second call added to the file. The zeroed
  // buffer of 16 leaves the text terminated.
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 8u);
  std::fclose(f);
  EXPECT_STREQ(text, "one\ntwo\n");
  std::remove(name.c_str());
  // A missing folder is not created; the append reports failure.
  EXPECT_FALSE(appendScoreLog("no-such-folder/x-scores.txt", "x"));
}

TEST_F(RaceEnd, HostWindowShowsTheResultFromTheTop) {
  // Each line is inserted at the top of the list box.
  std::vector<std::string> box;
  // The lines come bottom line first, because inserting each at the top turns them round. "row 1"
  // therefore ends up above "row 2".
  for (const std::string& line : hostResultLines("Bear Junction", {"row 1", "row 2"})) box.insert(box.begin(), line);
  const std::vector<std::string> expected = {
      "", "Bear Junction", std::string(99, '-'),
      "# Name             Model       Lap         Race   Lap  CP   Stunts RaceStatus   ", std::string(99, '-'),
      "row 1", "row 2", ""};
  EXPECT_EQ(box, expected);
}

}  // namespace
