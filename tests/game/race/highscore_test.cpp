// The record tables (keys, limits, the better-record rule) and the highscore files (merge, top lists,
// lines, the check value and bounded reading), in a scratch game root with listed venues.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/race/highscore_files.h"
#include "game/race/highscore_store.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

constexpr const char* kVenue = "Bear Junction";

class Highscores : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = platform::gameRoot();
    // A root of its own for each run of a case in this process: a damaged file is logged once per
    // path and program run, and a second run of a case must not find its path already logged.
    static int runs = 0;
    const std::string root = testing_support::freshScratchFolder() + "/run" + std::to_string(++runs);
    std::filesystem::create_directories(root);
    platform::setGameRoot(root);
    std::memcpy(oldLevels_, gLevelNames, sizeof oldLevels_);
    std::strcpy(gLevelNames[0], kVenue);
    std::strcpy(gLevelNames[1], "Frost Hollow");
  }
  void TearDown() override {
    std::memcpy(gLevelNames, oldLevels_, sizeof oldLevels_);
    platform::setGameRoot(oldRoot_);
  }
  static std::vector<HighscoreEntry> entries(const char* venue = kVenue) {
    HighscoreFile file;
    loadHighscoreFile(venue, &file);
    std::vector<HighscoreEntry> out;
    for (const HighscoreFile::Slot& s : file.slots) out.push_back(s.entry);
    return out;
  }
  static void race(const char* rider, int32_t laps, float time, float lap, int32_t model = 1) {
    InsertHighscore(rider, kVenue, 0, laps, 0, 0, time, lap, 0, model);
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  std::string oldRoot_;
  char oldLevels_[kMaxExtLevels][kLevelNameSize] = {};
};

TEST(HighscoreText, TimesPrintMinutesSecondsAndTruncatedHundredths) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{83.456f, "01'23\"45"}, {600.0f, "10'00\"00"}, {59.999f, "00'59\"99"}, {0.0f, "00'00\"00"},
               {-4.0f, "00'00\"00"},
               // Race times are whole hundredths, which floats hold a hair below: the hundredth they are.
               {58.01f, "00'58\"01"}, {0.29f, "00'00\"29"}, {3599.99f, "59'59\"99"}};
  for (const auto& c : cases) {
    char out[16];
    FormatHighscoreTime(c.seconds, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.seconds;
  }
}

TEST(HighscoreText, ListLinesKeepTheirColumns) {
  HighscoreEntry e;
  std::strcpy(e.name, "Kari");
  e.raceTime = 83.456f;
  e.bestLap = 25.5f;
  e.raceDate.year = 126, e.raceDate.month = 2, e.raceDate.day = 7;
  e.lapDate.year = 125, e.lapDate.month = 11, e.lapDate.day = 31;
  e.raceModel = 7;  // no model text
  e.lapModel = 7;
  const std::string race = FormatHighscoreLine(e, 3, false);
  EXPECT_EQ(race, " 3. Kari             -         2026-03-07  01'23\"45\n");
  ASSERT_EQ(race.size(), kHighscoreLineLength);
  const std::string lap = FormatHighscoreLine(e, 0, true);
  EXPECT_EQ(lap.substr(0, 8), "    Kari");
  EXPECT_EQ(lap.substr(31), "2025-12-31  00'25\"50\n");
  // A 19-character name runs into the model column; the line keeps its length.
  std::strcpy(e.name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(FormatHighscoreLine(e, 12, false).size(), kHighscoreLineLength);
  e.stuntScore = 4321;
  e.scoreDate = e.raceDate;
  const std::string score = FormatHighscoreScoreLine(e, 1);
  EXPECT_EQ(score.substr(32), "2026-03-07 000004321\n");
}

TEST(HighscoreText, DatesCompareFromTheYearDown) {
  HighscoreDate a, b;
  a.year = b.year = 126;
  EXPECT_EQ(CompareHighscoreDates(a, b), 0);
  b.second = 1;
  EXPECT_EQ(CompareHighscoreDates(a, b), -1);
  a.month = 1;  // a later month outweighs the seconds
  EXPECT_EQ(CompareHighscoreDates(a, b), 1);
}

TEST_F(Highscores, RecordKeysAndLimits) {
  HighScoreStore store(".\\Records\\Here");
  EXPECT_TRUE(platform::folderExists("Records\\Here"));
  PersonalRecordTable& t = store.personal;
  // 120.0 and 120.5 s share a time-limit key, 121 does not.
  t.setStuntScoreForTimeLimit("V", 120.0f, 50, "A", 0, "SE", "");
  EXPECT_EQ(t.getStuntScoreForTimeLimit("V", 120.5f)->score, 50);
  EXPECT_EQ(t.getStuntScoreForTimeLimit("V", 121.0f)->score, -1);
  // Keys fill up: 5 time limits (120 and 121 taken), 5 lap counts, 6 score limits; the next is refused.
  for (float limit : {200.0f, 300.0f, 400.0f}) EXPECT_NE(t.setStuntScoreForTimeLimit("V", limit, 1, "A", 0, "", ""), nullptr);
  EXPECT_EQ(t.setStuntScoreForTimeLimit("V", 500.0f, 1, "A", 0, "", ""), nullptr);
  EXPECT_EQ(t.getStuntScoreForTimeLimit("V", 500.0f), nullptr);
  for (int32_t laps : {1, 2, 3, 4, 5}) EXPECT_NE(t.setRaceTimeForLaps("V", laps, 60.0f, "A", 0, "", ""), nullptr);
  EXPECT_EQ(t.setRaceTimeForLaps("V", 6, 60.0f, "A", 0, "", ""), nullptr);
  EXPECT_EQ(t.getRaceTimeForLaps("V", 6), nullptr);
  for (int32_t limit = 1; limit <= 6; ++limit) EXPECT_NE(t.getStuntTimeForScoreLimit("V", limit * 100), nullptr);
  EXPECT_EQ(t.setStuntTimeForScoreLimit("V", 700, 9.0f, "A", 0, "", ""), nullptr);
  // 40 circuits (V and 39 more); the 41st is neither stored nor found, in either table.
  for (int i = 1; i < kRecordCircuits; ++i) {
    EXPECT_NE(t.getBestLapTime(("C" + std::to_string(i)).c_str()), nullptr);
  }
  EXPECT_EQ(t.setBestLapTime("C41", 20.0f, "A", 0, "", ""), nullptr);
  EXPECT_EQ(store.world.getBestLapTime("C41"), nullptr);
  // The keys are shared: the world table finds the personal table's lap counts.
  EXPECT_NE(store.world.getRaceTimeForLaps("V", 5), nullptr);
}

TEST_F(Highscores, ABetterRecordReplacesTheHolderAWorseOneDoesNot) {
  HighScoreStore store(".\\HighScores");
  WorldRecordTable& t = store.world;
  const struct {
    float time;
    const char* name;
    float storedTime;
    const char* storedName;
  } times[] = {{-1.0f, "none", -1.0f, ""}, {80.0f, "Ann", 80.0f, "Ann"}, {81.0f, "Bo", 80.0f, "Ann"},
               {79.5f, "Cy", 79.5f, "Cy"}, {0.0f, "Di", 0.0f, "Di"}};
  for (const auto& c : times) {
    const StoredRecord* r = t.setBestLapTime("V", c.time, c.name, 2, "FIN", "online-user-name-long");
    EXPECT_EQ(r->time, c.storedTime) << c.name;
    EXPECT_STREQ(r->racerName, c.storedName) << c.name;
  }
  EXPECT_STREQ(t.getBestLapTime("V")->country, "FIN");
  EXPECT_STREQ(t.getBestLapTime("V")->onlineUser, "online-user-name");  // cut to 16
  const struct {
    int32_t score;
    int32_t stored;
  } scores[] = {{-1, -1}, {0, 0}, {40, 40}, {39, 40}, {41, 41}};
  for (const auto& c : scores) EXPECT_EQ(t.setBestStuntScore("V", c.score, "A", 0, "", "")->score, c.stored);
  t.setStuntHangTime("V", 3.5f, "A", 0, "", "");
  EXPECT_EQ(t.getStuntHangTime("V")->time, 3.5f);
  t.clear();
  EXPECT_EQ(t.getBestLapTime("V")->time, -1.0f);
  EXPECT_EQ(t.getBestStuntScore("V")->score, -1);
}

TEST_F(Highscores, RacesMergeIntoTheVenuesFile) {
  race("Kari", 3, 90.0f, 29.0f);
  std::vector<HighscoreEntry> e = entries();
  ASSERT_EQ(e.size(), 2u);  // the race entry and the best-lap entry
  EXPECT_EQ(e[0].laps, 3);
  EXPECT_EQ(e[1].laps, 0);
  EXPECT_EQ(e[1].bestLap, 29.0f);
  // Only a better best lap: the best-lap entry changes in place, the race entry keeps its time.
  race("Kari", 3, 95.0f, 28.0f, 2);
  e = entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].raceTime, 90.0f);
  EXPECT_EQ(e[1].bestLap, 28.0f);
  EXPECT_EQ(e[1].lapModel, 2);
  EXPECT_EQ(e[1].raceModel, 1);
  // A new lap count adds its race entry only; a second rider adds two entries.
  race("Kari", 5, 150.0f, 30.0f);
  race("Ola", 3, 91.0f, 28.0f);
  e = entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[2].laps, 5);
  EXPECT_STREQ(e[3].name, "Ola");
  EXPECT_STREQ(e[4].name, "Ola");
  // Nothing is written for a venue the level table does not list, nor a name that is no venue name.
  InsertHighscore("Kari", "Elsewhere", 0, 3, 0, 0, 90.0f, 29.0f, 0, 1);
  InsertHighscore("Kari", "..\\Bear Junction", 0, 3, 0, 0, 90.0f, 29.0f, 0, 1);
  std::vector<platform::FolderEntry> files;
  ASSERT_TRUE(platform::listFolder("HighScores", files));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, kVenue);
}

TEST_F(Highscores, TopListsRankByTimeInFileOrderAndShowTheRidersOwnLine) {
  race("Ann", 3, 100.0f, 30.0f);
  race("Bo", 3, 95.0f, 30.0f);  // equal best lap: after Ann
  race("Cy", 3, 97.0f, 31.0f);
  race("Cy", 1, 35.0f, 27.0f);
  std::string text, own;
  ASSERT_EQ(ReadTopLapTimesList("Bo", kVenue, 50, &text, &own), 3);
  std::vector<std::string> l = lines(text);
  EXPECT_EQ(l[0].substr(0, 8), " 1. Cy  ");
  EXPECT_EQ(l[1].substr(0, 9), " 2. Ann  ");
  EXPECT_EQ(l[2].substr(0, 8), " 3. Bo  ");
  EXPECT_EQ(own.substr(0, 8), "    Bo  ");
  EXPECT_EQ(own.size(), kHighscoreLineLength - 1);
  // Race times of one lap count only; the list is cut to n.
  ASSERT_EQ(ReadTopRaceTimesList("Ann", kVenue, 3, 2, &text, &own), 2);
  l = lines(text);
  EXPECT_EQ(l[0].substr(0, 7), " 1. Bo ");
  EXPECT_EQ(l[1].substr(0, 7), " 2. Cy ");
  EXPECT_EQ(own.substr(43), "01'40\"00");
  // A venue without records, or a rider without an entry: no lines and a blank own line.
  EXPECT_EQ(ReadTopLapTimesList("Ann", "Frost Hollow", 50, &text, &own), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(own, std::string(kHighscoreBlankLine, ' '));
  ReadTopRaceTimesList("Nobody", kVenue, 3, 50, &text, &own);
  EXPECT_EQ(own, std::string(kHighscoreBlankLine, ' '));
}

TEST_F(Highscores, AHandEditedEntryIsSkippedAndKeptTheRestStillCount) {
  race("Ann", 3, 100.0f, 30.0f);
  race("Bo", 3, 95.0f, 29.0f);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile("HighScores\\Bear Junction", bytes));
  // Ann's race time made faster by hand (the whole-seconds part changes).
  bytes[kHighscoreHeaderSize + 36 + 2] ^= 0x40;
  ASSERT_TRUE(platform::writeWholeFile("HighScores\\Bear Junction", bytes.data(), bytes.size()));
  testing::internal::CaptureStderr();
  std::string text, own;
  EXPECT_EQ(ReadTopRaceTimesList("Ann", kVenue, 3, 50, &text, &own), 1);
  ReadTopRaceTimesList("Ann", kVenue, 3, 50, &text, &own);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(log).size(), 1u) << log;  // one line for the file, however often it is read
  EXPECT_EQ(own, std::string(kHighscoreBlankLine, ' '));
  // An insertion keeps the skipped entry's bytes as they were.
  race("Bo", 3, 90.0f, 29.0f);
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::readWholeFile("HighScores\\Bear Junction", after));
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.begin() + 8 + 168, after.begin() + 8));
}

TEST_F(Highscores, ReadingIsBoundedByTheFilesSize) {
  race("Ann", 3, 100.0f, 30.0f);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile("HighScores\\Bear Junction", bytes));
  const struct {
    uint32_t count;
    size_t cut;  // bytes removed from the end
    size_t entries;
  } cases[] = {{2, 0, 2}, {1000000, 0, 2}, {2, 1, 1}, {0x80000000u, 0, 0}, {2, 2 * 168, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> b(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(c.cut));
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(c.count >> (8 * i));
    ASSERT_TRUE(platform::writeWholeFile("HighScores\\Bear Junction", b.data(), b.size()));
    EXPECT_EQ(entries().size(), c.entries) << c.count << " " << c.cut;
  }
}

}  // namespace
