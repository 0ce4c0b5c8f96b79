// The player's championship record: standings order, season flow and unlocks, the overrides, and the
// user file (round trip, refused files, integrity, safe names, a failed write).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/championship.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "tests/support/test_paths.h"

namespace {

// Runs the player's championship record through whole seasons and through its file on disk. The
// season builder makes definition text, the fixture turns it into a championship set that owns one
// user record, and the tests drive that record: start a season, record results, complete the race,
// then save, load or encode. Each test gets a scratch game root with a Users folder, so files from
// one test do not reach another. The unlock overrides and the log sink are globals, reset around
// each test. The record's current season and its saved slots are separate, and several tests
// depend on that difference.
std::string season(int races, int riders, int savePointRace = -1) {
  std::string text = "number_of_riders " + std::to_string(riders) + "\n";
  for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) text += std::string("ai_name ") + name + "\n";
  for (int i = 0; i < races; ++i) {
    // The save point line has to come before its race's race_end, which closes the entry. The
    // default of -1 matches no race.
    if (i == savePointRace) text += "race_save_point 1\n";
    // With at most four named riders and the user, place 8 is out of reach, so these races do not
    // fail anyone.
    text += "race_qualify_position 8\nrace_end\n";
  }
  return text;
}

class ChampionshipProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setGameRoot(testing_support::freshScratchFolder());
    ASSERT_TRUE(platform::createFolder(".\\Users"));
    set_ = makeSet({"Easy", "Medium", "Hard"});
    logged_.clear();
    setChampionshipLogSink([this](const char* line) { logged_.emplace_back(line); });
    gUnlockAllVenues = gUnlockAllSleds = gUnlockTuning = 0;
  }
  void TearDown() override {
    // The sink captures this fixture by pointer, so it has to be removed before the fixture is
    // destroyed.
    setChampionshipLogSink(nullptr);
    gUnlockAllVenues = gUnlockAllSleds = gUnlockTuning = 0;
  }

  static std::unique_ptr<ChampionshipSet> makeSet(const std::vector<std::string>& names) {
    auto set = std::make_unique<ChampionshipSet>();
    // Twelve races, three computer riders and a save point at race index 1. The tests count on
    // these numbers, for example four standings rows with the user's own.
    for (const std::string& name : names) set->addDefinition(season(12, 3, 1).c_str(), name.c_str(), 0);
    return set;
  }
  UserChampionshipProgress& user() { return *set_->getUserProgress(); }

  // Every row's result of one race, the user finishing at `userPlace`.
  void raceAll(UserChampionshipProgress& p, int userPlace) {
    ChampionshipStandings* s = p.getCurrentChampionship()->getStandings();
    // The names are copied out first because recording a result can reorder the rows, which would
    // make a loop over live rows skip or repeat riders.
    std::vector<std::string> others;
    for (int n = 1; n <= s->count(); ++n) {
      if (std::strcmp(s->row(n)->name, p.userName) != 0) others.emplace_back(s->row(n)->name);
    }
    int place = 1;
    for (const std::string& name : others) {
      // Skips the user's place. With userPlace 2, the first other rider gets 1 and the next gets
      // 3.
      if (place == userPlace) ++place;
      p.recordRaceResult(name.c_str(), place++, 60.0f);
    }
    p.recordRaceResult(p.userName, userPlace, 55.0f);
  }

  std::unique_ptr<ChampionshipSet> set_;
  std::vector<std::string> logged_;
};

TEST_F(ChampionshipProgressTest, StandingsOrderByPointsThenTime) {
  ChampionshipStandings s;
  s.addRow("Ann", nullptr, 1);
  s.addRow("Bob", nullptr, 2);
  s.addRow("Cid", nullptr, 3);
  s.addResult("Ann", 6, 70.0f);
  s.addResult("Bob", 6, 65.0f);
  s.addResult("Cid", 10, 90.0f);
  // There is no row of this name, so the 40 points must be dropped and not create a row that would
  // lead the table.
  s.addResult("Nobody", 40, 1.0f);
  EXPECT_STREQ(s.row(1)->name, "Cid");
  EXPECT_STREQ(s.row(2)->name, "Bob") << "a tie on points goes to the smaller time";
  EXPECT_STREQ(s.row(3)->name, "Ann");
  EXPECT_EQ(s.findRowIndex("Nobody"), -1);
  EXPECT_STREQ(s.findRider(9)->name, "Cid") << "an unknown key gives the first row";
  // Three rows plus seven make ten, but the table stops at eight and ignores the rest.
  for (int i = 0; i < 7; ++i) s.addRow("More", nullptr, 4);
  EXPECT_EQ(s.count(), 8);
}

TEST_F(ChampionshipProgressTest, StartGivesEveryRiderARowAndTheUserTheLast) {
  std::strcpy(user().userName, "Pat");
  platform::gameSeedRandom(3);
  user().startChampionship(1);
  const ChampionshipProgress* c = user().getCurrentChampionship();
  EXPECT_EQ(c->getChampionshipIndex(), 1);
  EXPECT_EQ(c->getRaceIndex(), 0);
  ASSERT_EQ(c->getStandings()->count(), 4);
  EXPECT_STREQ(c->getStandings()->row(4)->name, "Pat");
  EXPECT_EQ(c->getStandings()->row(4)->key, 0);
  // Comparing the key matters because an unknown key falls back to the first row, so a non-null
  // result would prove nothing.
  for (int key = 1; key <= 3; ++key) EXPECT_EQ(c->getStandings()->findRider(key)->key, key);
}

TEST_F(ChampionshipProgressTest, UnlocksOfTheBuiltInSeasonsRaces) {
  struct Case {
    int season, race;
    std::vector<int> venues;
    int sled;
    bool tuning;
  };
  // A sled of -1 means no sled is won. The last two rows are races that unlock nothing, so an
  // unlock on the wrong race would show up.
  const Case cases[] = {
      {0, 1, {9}, -1, false},  {0, 3, {5}, -1, false},  {0, 5, {4}, 0, false},
      {1, 2, {15}, -1, false}, {1, 5, {11}, -1, false}, {1, 8, {12}, 2, true},
      {2, 3, {6}, -1, false},  {2, 7, {2}, -1, false},  {2, 11, {17, 18, 7, 0, 16}, -1, false},
      {0, 2, {}, -1, false},   {1, 1, {}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.season) + "/" + std::to_string(c.race));
    UserChampionshipProgress& p = user();
    p.setDefaults();
    p.startChampionship(c.season);
    p.getCurrentChampionship()->setRaceIndex(c.race);
    p.completeRace(false);
    int changedVenues = 0;
    for (int v = 0; v < kProgressVenues; ++v) {
      const bool wanted = std::find(c.venues.begin(), c.venues.end(), v) != c.venues.end();
      if (wanted) {
        EXPECT_TRUE(p.isVenueUnlocked(v, false)) << v;
      }
      // Venues 1, 3, 8, 10, 13, 14 and those from 19 up are open by default and are left out of
      // the count. What remains must equal the list, so for season 2, race 11 the count is exactly
      // 5.
      changedVenues += (p.isVenueUnlocked(v, false) && !(v == 1 || v == 3 || v == 8 || v == 10 || v == 13 || v == 14 || v >= 19));
    }
    EXPECT_EQ(changedVenues, static_cast<int>(c.venues.size()));
    // Sled 1 is open from the start; another sled may open only if the case names it.
    for (int m = 0; m < 3; ++m) EXPECT_EQ(p.isSledUnlocked(m, false), m == 1 || m == c.sled) << m;
    EXPECT_EQ(p.isTuningUnlocked(false), c.tuning);
  }
}

TEST_F(ChampionshipProgressTest, TheLastRaceEndsTheSeasonAndNothingAdvancesAfterIt) {
  user().startChampionship(0);
  // Race indexes 0 to 10 return false; completing index 11, the twelfth race, returns true and
  // leaves the index at 12, one past the last.
  for (int race = 0; race < 11; ++race) EXPECT_FALSE(user().completeRace(false)) << race;
  EXPECT_TRUE(user().completeRace(false));
  EXPECT_EQ(user().getCurrentChampionship()->getRaceIndex(), 12);
  EXPECT_TRUE(user().completeRace(false));
  EXPECT_EQ(user().getCurrentChampionship()->getRaceIndex(), 12);
}

TEST_F(ChampionshipProgressTest, QualificationAndSavePoints) {
  // Replacing the set also replaces the user record, since user() looks it up in set_ on each
  // call. The name therefore has to be set again below.
  set_ = std::make_unique<ChampionshipSet>();
  set_->addDefinition("ai_name Ann\nai_name Bob\nnumber_of_riders 2\nrace_qualify_position 1\nrace_save_point 1\n"
                      "race_end\nrace_end\n",
                      "Two", 0);
  std::strcpy(user().userName, "Pat");
  user().startChampionship(0);
  raceAll(user(), 2);
  EXPECT_FALSE(user().isQualified());
  // raceAll records results without completing the race, so all three calls apply to race index 0,
  // where only first place qualifies.
  raceAll(user(), 1);
  raceAll(user(), 1);
  EXPECT_TRUE(user().isQualified());
  EXPECT_TRUE(user().isSavePointRace());
  EXPECT_FALSE(user().hasSavedSlot(0));
  // Passing true at a save point race stores the season in its slot after the index has moved on,
  // which is why the restored index below is 1.
  user().completeRace(true);
  ASSERT_TRUE(user().hasSavedSlot(0));
  EXPECT_FALSE(user().isSavePointRace());
  // The saved copy comes back after the current season moved on.
  user().completeRace(false);
  user().continueSaved(0);
  EXPECT_EQ(user().getCurrentChampionship()->getRaceIndex(), 1);
  EXPECT_EQ(user().getCurrentChampionship()->getStandings()->findRowIndex("Pat"), 1);
}

TEST_F(ChampionshipProgressTest, OverridesAreHonouredOnlyWhenAsked) {
  EXPECT_FALSE(user().isVenueUnlocked(4, true));
  unlockAllVenues();
  unlockAllSleds();
  unlockTuning();
  EXPECT_TRUE(user().isVenueUnlocked(4, true));
  EXPECT_FALSE(user().isVenueUnlocked(4, false)) << "the stored flag";
  EXPECT_TRUE(user().isVenueUnlocked(3, false));
  EXPECT_TRUE(user().isSledUnlocked(2, true));
  EXPECT_FALSE(user().isSledUnlocked(2, false));
  EXPECT_TRUE(user().isTuningUnlocked(true));
  EXPECT_FALSE(user().isTuningUnlocked(false));
  // Index 50 is outside the venue range, and the override must not turn it into an open venue.
  EXPECT_FALSE(user().isVenueUnlocked(50, true));
}

// A user with two saved seasons and some unlocks, written to their file.
void saveTwoSeasons(UserChampionshipProgress& p) {
  // Loading comes first because it gives the record its name, and the user's standings row is then
  // found under "Pat".
  p.LoadUserProgress("Pat");
  for (int index : {0, 2}) {
    // Starting season 2 replaces the current season but must leave the copy in slot 0 alone. Slot
    // 1 is never filled, so the tests can check for an empty one.
    p.startChampionship(index);
    p.recordRaceResult("Pat", 1, 61.25f);
    p.completeRace(false);
    p.completeRace(true);  // race 1 is the save point
  }
  ASSERT_TRUE(p.SaveUserProgress());
}

TEST_F(ChampionshipProgressTest, SavedSeasonsAndFlagsSurviveAFreshStart) {
  saveTwoSeasons(user());
  const std::vector<uint8_t> written = encodeUserProgress(user());
  // A second set with its own user record, so whatever is found after loading came from the file
  // and not from memory.
  auto fresh = makeSet({"Easy", "Medium", "Hard"});
  UserChampionshipProgress& p = *fresh->getUserProgress();
  p.LoadUserProgress("Pat");
  EXPECT_TRUE(p.hasSavedSlot(0));
  EXPECT_FALSE(p.hasSavedSlot(1));
  ASSERT_TRUE(p.hasSavedSlot(2));
  EXPECT_TRUE(p.isVenueUnlocked(9, false));
  p.continueSaved(2);
  EXPECT_EQ(p.getCurrentChampionship()->getChampionshipIndex(), 2);
  EXPECT_EQ(p.getCurrentChampionship()->getRaceIndex(), 2);
  const ChampionshipStandings* s = p.getCurrentChampionship()->getStandings();
  ASSERT_EQ(s->count(), 4);
  EXPECT_STREQ(s->row(1)->name, "Pat");
  // One win is worth 10 points, and 61.25 has an exact binary form, so the time is not blurred by
  // rounding.
  EXPECT_EQ(s->row(1)->points, 10);
  EXPECT_FLOAT_EQ(s->row(1)->totalTime, 61.25f);
  EXPECT_EQ(encodeUserProgress(p), written) << "read and written again, the file is the same";
  // The first load of Pat happened before a file existed, so this also shows that a missing file
  // is not logged as an error.
  EXPECT_TRUE(logged_.empty());
}

TEST_F(ChampionshipProgressTest, ASeasonOfARemovedChampionshipIsSkippedAndTheNextLoads) {
  saveTwoSeasons(user());
  // Without "Easy" the other two move down one index. Saved seasons must therefore be matched by
  // championship name, not by their old position.
  auto fewer = makeSet({"Medium", "Hard"});
  UserChampionshipProgress& p = *fewer->getUserProgress();
  p.LoadUserProgress("Pat");
  EXPECT_FALSE(p.hasSavedSlot(0));
  EXPECT_TRUE(p.hasSavedSlot(1)) << "\"Hard\" now at index 1";
}

TEST_F(ChampionshipProgressTest, DamagedFilesAreRefusedWholeOrLoseTheirSeasons) {
  saveTwoSeasons(user());
  const std::vector<uint8_t> good = encodeUserProgress(user());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool refused;  // defaults apply, logged
  };
  // Changes one byte in a copy, so the good file stays intact for the next case.
  auto edited = [&good](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
  std::vector<uint8_t> longFile = good;
  longFile.push_back(0);
  // The first season follows the 12-byte header, and its row count sits 68 bytes into it. A row
  // starts with the rider's name, and the points come right after.
  const size_t firstRowCount = 12 + 64 + 4;
  const size_t firstRowPoints = firstRowCount + 4 + kRiderNameSize;
  // Byte 4 is the low byte of the season count, so 65 passes the limit of 64; 0x80 in byte 7 sets
  // its sign bit. Nine rows are one more than a table holds. Changed points leave the layout
  // valid, so the file is read, but both seasons are dropped.
  const Case cases[] = {
      {"short", shortFile, true},
      {"overlong", longFile, true},
      {"only a header", std::vector<uint8_t>(good.begin(), good.begin() + 12), true},
      {"65 seasons", edited(4, 65), true},
      {"negative seasons", edited(7, 0x80), true},
      {"nine rows", edited(firstRowCount, 9), true},
      {"points changed", edited(firstRowPoints, 99), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logged_.clear();
    UserChampionshipProgress& p = user();
    p.setDefaults();
    // Opens every venue and fills a slot beforehand, so the checks below fail if decoding leaves
    // old state in place. Venue 4 must end up closed whether the file is read or refused.
    std::memset(p.venueUnlocked, 1, sizeof p.venueUnlocked);
    p.saveToSlot();
    const bool read = decodeUserProgress(p, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(read, !c.refused);
    EXPECT_FALSE(p.hasSavedSlot(0));
    EXPECT_FALSE(p.hasSavedSlot(2));
    EXPECT_EQ(p.isVenueUnlocked(9, false), !c.refused) << "the flags of a whole file stay";
    EXPECT_FALSE(p.isVenueUnlocked(4, false));
    EXPECT_EQ(logged_.size(), c.refused ? 1u : 0u);
  }
}

TEST_F(ChampionshipProgressTest, FileNamesStayInsideUsersAndRoundTrip) {
  struct Case {
    const char* name;
    const char* file;
  };
  // Dots, slashes, backslashes and percent signs become % and two hex digits. Escaping the percent
  // sign itself keeps a name that contains such a sequence from sharing a file with the name it
  // would decode to.
  const Case cases[] = {
      {"Pat Smith", "Users\\Pat Smith.dat"}, {"../x", "Users\\%2E%2E%2Fx.dat"}, {"a\\b", "Users\\a%5Cb.dat"},
      {".", "Users\\%2E.dat"},               {"..", "Users\\%2E%2E.dat"},       {"%", "Users\\%25.dat"},
      {"J\xE4rvi_-1", "Users\\J\xE4rvi_-1.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(userProgressFileName(c.name), c.file);
    UserChampionshipProgress& p = user();
    p.LoadUserProgress(c.name);
    p.startChampionship(0);
    // Fills slot 0 directly, without racing to a save point, so the reload has something to find.
    p.saveToSlot();
    ASSERT_TRUE(p.SaveUserProgress());
    EXPECT_TRUE(platform::fileExists(c.file));
    std::vector<platform::FolderEntry> root;
    ASSERT_TRUE(platform::listFolder(".", root));
    // The message reads root[0] only when the check fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(root.empty()) << "nothing written beside Users: " << root[0].name;
    p.LoadUserProgress(c.name);
    EXPECT_TRUE(p.hasSavedSlot(0));
    EXPECT_STREQ(p.userName, c.name);
  }
}

TEST_F(ChampionshipProgressTest, AFailedWriteKeepsTheOldFile) {
  saveTwoSeasons(user());
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::readWholeFile("Users\\Pat.dat", before));
  ASSERT_TRUE(platform::createFolder("Users\\Pat.dat.tmp"));  // the temporary file cannot be made
  // Changes what would be written, so a write straight into the old file would show up in the
  // comparison.
  user().clearSaved();
  EXPECT_FALSE(user().SaveUserProgress());
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::readWholeFile("Users\\Pat.dat", after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(logged_.size(), 1u);
}

}  // namespace
