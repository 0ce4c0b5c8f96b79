// Championship definitions: the parser's limits and defaults, the folders' load order and limit, the
// riders drawn for a season and the checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/frontend/championship.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "tests/game/support/world_fixture.h"
#include "tools/mrg/merged_archive_writer.h"

namespace {

// Checks how championship text becomes a definition and how definitions are gathered into the
// global set. The parsing tests feed short texts through one helper and look at the resulting
// fields, with two named venues placed in the level catalogue so that circuit names can be
// resolved. Later tests draw riders from a parsed definition, compare checksums, and load a full
// set from an archive and a disk folder. The venue table, the random generator and the
// championship set are shared globals, so the tests seed, reset or clear them around their work.
class ChampionshipParse : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLevelCatalogue();
    std::strcpy(gVenueTable[1].name, "Bear Junction");
    std::strcpy(gVenueTable[9].name, "Lumber Run");
  }
  void TearDown() override { resetLevelCatalogue(); }

  ChampionshipDefinition parse(const std::string& text) {
    ChampionshipDefinition d;
    // The championship's name comes from an argument and not from the text. The last argument
    // marks a user-made definition, 0 meaning built in.
    ParseChampionshipDefinition(&d, text.c_str(), "Test", 0);
    return d;
  }
};

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST_F(ChampionshipParse, LimitsAndDefaultsOfEachKey) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const ChampionshipDefinition&)> check;
  };
  // Values out of range are treated in two ways. Most are pulled to the nearest limit, as qualify
  // 12 becomes 8 and riders 9 becomes 7. Laps are not: 4 falls back to the default 1 while 9 is
  // kept. Unreadable rider counts give the default 3.
  const Case cases[] = {
      {"no race_end", "race_laps 3\r\nrace_circuit_name Lumber Run\r\n",
       [](const auto& d) { EXPECT_EQ(d.raceCount(), 0); }},
      {"laps 4", "race_laps 4\r\nrace_end\r\n", [](const auto& d) { EXPECT_EQ(d.race(0)->laps, 1); }},
      {"laps 9", "race_laps 9\r\nrace_end\r\n", [](const auto& d) { EXPECT_EQ(d.race(0)->laps, 9); }},
      {"qualify 0", "race_qualify_position 0\nrace_end\n",
       [](const auto& d) { EXPECT_EQ(d.race(0)->qualifyPosition, 1); }},
      {"qualify 12", "race_qualify_position 12\nrace_end\n",
       [](const auto& d) { EXPECT_EQ(d.race(0)->qualifyPosition, 8); }},
      {"riders 0", "number_of_riders 0\n", [](const auto& d) { EXPECT_EQ(d.riderCount(), 1); }},
      {"riders 9", "number_of_riders 9\n", [](const auto& d) { EXPECT_EQ(d.riderCount(), 7); }},
      {"riders unreadable", "number_of_riders many\n", [](const auto& d) { EXPECT_EQ(d.riderCount(), 3); }},
      {"points 3 55", "position_points 3 55\n", [](const auto& d) {
         // The 55 is cut to 40, and position 1 keeps its default 10, so one line changes one
         // position only.
         EXPECT_EQ(d.positionPoints(3), 40);
         EXPECT_EQ(d.positionPoints(1), 10);
       }},
      {"points for position 9", "position_points 9 5\n", [](const auto& d) { EXPECT_EQ(d.positionPoints(8), 0); }},
      {"known circuit", "race_circuit_name Lumber Run  \nrace_end\n", [](const auto& d) {
         // Index 9 is where SetUp put the name, and it is found despite the blanks after it in the
         // text.
         EXPECT_EQ(d.race(0)->circuit, 9);
         EXPECT_FALSE(d.hasUnknownCircuit());
       }},
      {"circuits compare case", "race_circuit_name lumber run\nrace_end\n", [](const auto& d) {
         // An unmatched name falls back to circuit 1, a valid index too, so the separate flag is
         // what tells the two apart.
         EXPECT_EQ(d.race(0)->circuit, 1);
         EXPECT_TRUE(d.hasUnknownCircuit());
       }},
      {"a free entry names no venue", "race_circuit_name empty\nrace_end\n",
       [](const auto& d) { EXPECT_TRUE(d.hasUnknownCircuit()); }},
      {"save point and ranges", "race_save_point 2\nrace_sled 5\nrace_conditions -1\nrace_difficulty 8\nrace_end\n",
       [](const auto& d) {
         // Each value is limited on its own: 2 to 1, 5 to 2, -1 to 0 and 8 to 6.
         EXPECT_EQ(d.race(0)->savePoint, 1);
         EXPECT_EQ(d.race(0)->sled, 2);
         EXPECT_EQ(d.race(0)->conditions, 0);
         EXPECT_EQ(d.race(0)->difficulty, 6);
       }},
      {"a race after race_end starts from its defaults",
       "race_laps 5\nrace_save_point 1\nrace_description_text a\nrace_end\nrace_end\n", [](const auto& d) {
         // The second race_end follows with no keys between, yet still adds a race, and nothing
         // from the first race may carry over to it.
         EXPECT_EQ(d.raceCount(), 2);
         EXPECT_EQ(d.race(1)->laps, 1);
         EXPECT_EQ(d.race(1)->savePoint, 0);
         EXPECT_EQ(d.race(1)->qualifyPosition, 3);
         EXPECT_EQ(d.race(1)->textCount, 0);
       }},
      {"rider difficulty: own or the race's",
       "ai_name Ann\nai_name Bob\nrace_difficulty 4\nrace_ai_difficulty 1 2\nrace_end\nrace_difficulty 5\nrace_end\n",
       [](const auto& d) {
         // The first index is the rider and the second the race. The line "1 2" gives rider 1
         // difficulty 2 in that race only; Ann takes the race's 4, and Bob is back at the race's 5
         // in the next one.
         EXPECT_EQ(d.aiDifficulty[0][0], 4);
         EXPECT_EQ(d.aiDifficulty[1][0], 2);
         EXPECT_EQ(d.aiDifficulty[1][1], 5);
         EXPECT_EQ(d.aiDifficulty[0][5], 0) << "races not defined keep the default difficulty";
       }},
      {"26th season line", repeated("season_description_text line\n", 25) + "season_description_text extra\n",
       [](const auto& d) {
         EXPECT_EQ(d.seasonLineCount(), 25);
         EXPECT_STREQ(d.seasonLine(24), "line");
       }},
      {"33rd race", repeated("race_laps 3\nrace_end\n", 32) + "race_laps 9\nrace_end\n", [](const auto& d) {
         // The 33rd race asks for 9 laps, so a 3 in the last entry shows it was not overwritten.
         EXPECT_EQ(d.raceCount(), 32);
         EXPECT_EQ(d.race(31)->laps, 3);
       }},
      {"text without a blank", "season_description_text\nai_name\n", [](const auto& d) {
         // A key with no text after it adds no entry, not even a blank one.
         EXPECT_EQ(d.seasonLineCount(), 0);
         EXPECT_EQ(d.aiNameCount, 0);
       }},
      {"comments and unknown keys", "# race_end\nnot_a_key 5\n", [](const auto& d) { EXPECT_EQ(d.raceCount(), 0); }},
      {"decimal points stay", "season_description_text 2.5 km of 1.0 snow\n",
       [](const auto& d) { EXPECT_STREQ(d.seasonLine(0), "2.5 km of 1.0 snow"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(parse(c.text));
  }
}

TEST_F(ChampionshipParse, OverlongTextsAreCutAndTerminated) {
  const std::string longText(80, 'x');
  // The 80 characters are longer than each field allows: 53 remain of a text line and 16 of a
  // rider's name. Comparing whole strings also catches a missing terminator.
  const ChampionshipDefinition d = parse("season_description_text " + longText + "\nai_name " + longText +
                                         "\nrace_description_text " + longText + "\nrace_end\n");
  EXPECT_EQ(std::string(d.seasonLine(0)), std::string(53, 'x'));
  EXPECT_EQ(std::string(d.aiNames[0]), std::string(16, 'x'));
  EXPECT_EQ(std::string(d.race(0)->text[0]), std::string(53, 'x'));
  ChampionshipDefinition named;
  ParseChampionshipDefinition(&named, "", std::string(100, 'n').c_str(), 1);
  EXPECT_EQ(std::string(named.name()), std::string(63, 'n'));
  EXPECT_TRUE(named.isUserMade());
}

TEST(ChampionshipRiders, EachSeasonRowGetsItsOwnRiderAndTheDrawRepeatsWithTheSeed) {
  ChampionshipDefinition d;
  ParseChampionshipDefinition(&d, "ai_name Ann\nai_name Bob\nrace_difficulty 3\nrace_end\n", "Few", 0);
  auto draw = [&d](uint32_t seed) {
    platform::gameSeedRandom(seed);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
      char name[kRiderNameSize];
      int32_t difficulties[kChampionshipRaces];
      // True on the first call starts a new draw; the following calls must remember who was
      // already picked, or a name could come twice.
      d.pickAiRider(i == 0, name, difficulties);
      names.emplace_back(name);
      // Only Ann and Bob are defined, so riders from the third on are fill-ins without
      // difficulties of their own.
      if (i >= 2) {
        EXPECT_EQ(difficulties[0], 3) << name << " drives at the race's difficulty";
      }
    }
    return names;
  };
  const std::vector<std::string> first = draw(7);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 5u) << "no two riders share a name";
  // The order of the two is left open because the draw is random. The extra parentheses keep the
  // preprocessor from splitting the macro's arguments at the comma inside the braces.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.begin() + 2), (std::set<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(first[2], "No Name");
  EXPECT_EQ(first[3], "No Name 2");
  EXPECT_EQ(draw(7), first);

  // With no names defined, the very first pick already has to be a fill-in.
  ChampionshipDefinition unnamed;
  ParseChampionshipDefinition(&unnamed, "race_difficulty 2\nrace_end\n", "None", 0);
  char name[kRiderNameSize];
  int32_t difficulties[kChampionshipRaces];
  unnamed.pickAiRider(true, name, difficulties);
  EXPECT_STREQ(name, "No Name");
  EXPECT_EQ(difficulties[0], 2);
}

TEST(ChampionshipChecksum, FollowsTheRacesAndRidersButNotTheTexts) {
  // The first two differ only in name and description text, the third only in laps, so each
  // comparison tests one side of the rule.
  ChampionshipDefinition a, b, c;
  ParseChampionshipDefinition(&a, "ai_name Ann\nrace_laps 3\nrace_end\n", "A", 0);
  ParseChampionshipDefinition(&b, "ai_name Ann\nrace_laps 3\nrace_description_text other\nrace_end\n", "B", 0);
  ParseChampionshipDefinition(&c, "ai_name Ann\nrace_laps 5\nrace_end\n", "C", 0);
  EXPECT_EQ(a.checksum(), b.checksum());
  EXPECT_NE(a.checksum(), c.checksum());
}

// The folders as the start-up reads them: an archive folder and the user's disk folder.
class ChampionshipFolders : public world_testing::WorldFixture {
 protected:
  void TearDown() override {
    // The set is global and would otherwise carry its 64 definitions into the next test.
    gChampionshipSet.clear();
    WorldFixture::TearDown();
  }
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(ChampionshipFolders, LoadOrderSameNamesAndTheLimitOf64) {
  const std::string root = useScratchRoot();
  tools::MergedArchiveWriter archive;
  archive.addFile("championship_1", "Alpine.txt", bytesOf("number_of_riders 2\r\nrace_end\r\n"));
  // Together with Alpine from the archive these make 63 definitions, which leaves exactly one
  // place for the disk folder.
  for (int i = 0; i < 62; ++i) {
    archive.addFile("championship_extra", "Extra" + std::to_string(100 + i) + ".txt", bytesOf("race_end\n"));
  }
  ASSERT_GE(mountArchive(archive), 0);
  ASSERT_TRUE(platform::createFolder(".\\Championships\\Nested"));
  // Takes the last place, index 63, under a name already loaded. It names no rider count, so it
  // would have the default 3, unlike the archive's 2. The length 18 is two lines of 9 bytes.
  ASSERT_TRUE(platform::writeWholeFile(".\\Championships\\Alpine.txt", "race_end\nrace_end\n", 18));
  // Comes after Alpine and would be the 65th definition, so it has to be left out.
  ASSERT_TRUE(platform::writeWholeFile(".\\Championships\\Beyond.txt", "race_end\n", 9));
  ASSERT_TRUE(platform::writeWholeFile(".\\Championships\\Nested\\Deep.txt", "race_end\n", 9));
  ASSERT_GE(qvu_AddMergedFile(qvu_kExtStreamOSFolders, ".\\Championships"), 0);
  // Drops any error left by the setup, so the check at the end sees only what loading itself
  // caused.
  qv_ClearError();

  gChampionshipSet.clear();
  LoadChampionshipSets();
  ASSERT_EQ(gChampionshipSet.count(), 64) << "a 65th definition is not read";
  EXPECT_STREQ(gChampionshipSet.definition(0)->name(), "Alpine");
  EXPECT_FALSE(gChampionshipSet.definition(0)->isUserMade());
  EXPECT_STREQ(gChampionshipSet.definition(63)->name(), "Alpine");
  EXPECT_TRUE(gChampionshipSet.definition(63)->isUserMade());
  EXPECT_EQ(gChampionshipSet.findByName("Alpine"), 0) << "the first of two same names";
  // The archive's rider count is still there, so the later file of the same name was added beside
  // the first and did not replace it.
  EXPECT_EQ(gChampionshipSet.definition(0)->riderCount(), 2);
  EXPECT_EQ(gChampionshipSet.findByName("Beyond"), -1);
  EXPECT_EQ(gChampionshipSet.findByName("Deep"), -1) << "sub-folders are not read";
  EXPECT_EQ(gErrorCode, 0) << "missing folders add nothing and leave no error";
}

}  // namespace
