// The dedicated host's map cycles: reading the files, making new ones, and choosing the next venue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/settings/game_settings.h"
#include "game/shell/map_cycle.h"
#include "tests/game/shell/host_window_fixture.h"

namespace {

using host_window_test::HostWindowTest;

// Follows a map cycle from its text to the choice of the next venue. The parsing tests pass
// strings straight to parseMapcycleText; the others keep real files in the fixture's scratch
// folder, named after the configuration and a number. createDedicatedHostControls fills the
// map-cycle list from those files, making file 0 if there is none, and loading or editing then
// works on the selected file. Tests that need a particular file state therefore arrange it before
// or after that call with care.
std::vector<MapcycleEntry> parse(const std::string& text) {
  return parseMapcycleText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(MapcycleText, LinesGiveVenuesAndLaps) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, int32_t>> entries;
  };
  // A missing comma and missing laps are different cases: "Bear Junction" alone gives 3 laps, but
  // "B," gives 0. That is also why "#y", read as an entry, comes out with 3.
  const Case cases[] = {
      {"plain lines, CR LF and a last line without end", "A,1\r\nB,3\nC,5", {{"A", 1}, {"B", 3}, {"C", 5}}},
      {"every comment before the first entry is skipped", "#one\n#two\nA,2\n", {{"A", 2}}},
      {"one comment between entries is skipped, a second is read as an entry", "A,1\n#x\n#y\nB,2\n",
       {{"A", 1}, {"#y", 3}, {"B", 2}}},
      {"no comma: the whole line, 3 laps", "Bear Junction\n", {{"Bear Junction", 3}}},
      {"only four characters of laps are read", "A,123456\n", {{"A", 1234}}},
      {"digits end at the first other character", "A,12x4\nB,\n", {{"A", 12}, {"B", 0}}},
      {"empty lines are no entries", "\n\nA,1\n\n", {{"A", 1}}},
      {"a comma in the laps is not a venue's", "A,1,2\n", {{"A", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MapcycleEntry> got = parse(c.text);
    // Fatal, because the loop indexes the expected entries by the parsed count.
    ASSERT_EQ(got.size(), c.entries.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].venue, c.entries[i].first);
      EXPECT_EQ(got[i].laps, c.entries[i].second);
    }
  }
  // An over-long line is cut, never overflowed.
  const std::vector<MapcycleEntry> longLine = parse(std::string(5000, 'V') + ",2\nB,1\n");
  ASSERT_EQ(longLine.size(), 2u);
  // The rest of the long line is dropped rather than read as another entry, so B is still the
  // second one.
  EXPECT_EQ(longLine[0].venue.size(), kMapcycleLineCap);
  EXPECT_EQ(longLine[1].venue, "B");
}

TEST_F(HostWindowTest, NewMapcycleMakesTheFirstMissingFileAndOpensIt) {
  createDedicatedHostControls();  // makes file 0
  writeNamed("race1-mapcycle 1.txt", "Lumber Run,1\n");
  clearHostListBox(kHostListLog);
  gGameSettings.host_laplimit = 5;
  // Item 2 is the one that 5 laps select. It has to agree with the setting because newMapcycleFile
  // reads the controls back before it writes the venues.
  selectHostItem(kHostListDuration, 2);
  // The result is the number of the file made: 0 came from the build and 1 was written above, so 2
  // is the first one missing.
  EXPECT_EQ(newMapcycleFile(), 2);
  EXPECT_EQ(hostControlText(kHostListMapcycle), "race1-mapcycle 2.txt");
  // Every available venue, by venue id, with the lap limit; it reads back as written.
  EXPECT_EQ(readNamed("race1-mapcycle 2.txt"), "Bear Junction,5\nLumber Run,5\n");
  const std::vector<MapcycleEntry> back = parse(readNamed("race1-mapcycle 2.txt"));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].venue, "Lumber Run");
  EXPECT_EQ(back[1].laps, 5);
  // Without a display the editor is the operator's: the log names the file.
  ASSERT_FALSE(hostListBoxLines(kHostListLog).empty());
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Edit " + folder + "/race1-mapcycle 2.txt");
  // The settings were read from the controls and written.
  EXPECT_EQ(writtenValue("host_laplimit"), "5.000000");

  // A gap is filled first, and the new name is selected wherever it stands in the list.
  std::remove((folder + "/race1-mapcycle 1.txt").c_str());
  EXPECT_EQ(newMapcycleFile(), 1);
  EXPECT_EQ(hostControlText(kHostListMapcycle), "race1-mapcycle 1.txt");
}

// A start that finds no map cycle of its configuration makes file 0 and opens it for editing (without a
// display: the log names it); a start that finds one makes and opens nothing.
TEST_F(HostWindowTest, OnlyAStartWithoutAnyMapCycleMakesOneAndOpensIt) {
  // The line under test is logged while the controls are being built, so the log has to be emptied
  // before the build, not after it.
  clearHostListBox(kHostListLog);
  createDedicatedHostControls();
  EXPECT_TRUE(exists("race1-mapcycle 0.txt"));
  EXPECT_EQ(hostListBoxLines(kHostListLog), std::vector<std::string>{"Edit " + folder + "/race1-mapcycle 0.txt"});
  clearHostListBox(kHostListLog);
  createDedicatedHostControls();
  // File 0 now exists, so the second build has nothing to make and logs nothing.
  EXPECT_TRUE(hostListBoxLines(kHostListLog).empty());
  EXPECT_FALSE(exists("race1-mapcycle 1.txt"));
}

TEST_F(HostWindowTest, NewMapcycleWithTenFilesMakesNothing) {
  for (int n = 0; n < 10; ++n) writeNamed(mapcycleFileName(n), "Cedar Pass,1\n");
  createDedicatedHostControls();
  EXPECT_EQ(hostListBoxCount(kHostListMapcycle), 10);
  clearHostListBox(kHostListLog);
  // Numbers run from 0 to 9. With all of them taken the answer is 10, which names no file, and the
  // existing files, the list and the log stay as they were.
  EXPECT_EQ(newMapcycleFile(), 10);
  EXPECT_EQ(hostListBoxCount(kHostListMapcycle), 10);
  EXPECT_TRUE(hostListBoxLines(kHostListLog).empty());
  EXPECT_EQ(readNamed("race1-mapcycle 9.txt"), "Cedar Pass,1\n");
}

TEST_F(HostWindowTest, TheCycleGoesToTheNextKnownVenue) {
  struct Case {
    const char* what;
    std::string file;
    const char* current;
    const char* venue;
    int16_t laps;
  };
  // The entry after the current venue is taken, wrapping to the first. In "Atlantis, Cedar Pass"
  // with Cedar Pass current, the wrap lands on the unknown Atlantis and the search ends there, so
  // venue and laps stay. Cedar Pass counts as known without a venue table entry, so a level name
  // is enough.
  const Case cases[] = {
      {"B gives C", "Bear Junction,1\nCedar Pass,3\nLumber Run,5\n", "Cedar Pass", "Lumber Run", 5},
      {"C starts again at A", "Bear Junction,1\nCedar Pass,3\nLumber Run,5\n", "Lumber Run", "Bear Junction", 1},
      {"a venue not in the file gives A", "Bear Junction,1\nCedar Pass,3\nLumber Run,5\n", "Nowhere", "Bear Junction", 1},
      {"the current venue's case does not matter", "Bear Junction,1\nCedar Pass,3\n", "bear junction", "Cedar Pass", 3},
      {"an unknown venue is skipped", "Bear Junction,1\nAtlantis,3\nLumber Run,9\n", "Bear Junction", "Lumber Run", 9},
      {"the table's spelling is taken", "Bear Junction,1\nLUMBER RUN,3\n", "Bear Junction", "Lumber Run", 3},
      {"an unknown first entry keeps the current venue", "Atlantis,1\nCedar Pass,3\n", "Cedar Pass", "Cedar Pass", 7},
      {"an empty file keeps the current venue", "", "Lumber Run", "Lumber Run", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeNamed("race1-mapcycle 0.txt", c.file);
    // Run again for every row so that the lists and the selected file belong to the text just
    // written.
    createDedicatedHostControls();
    // Set after the build: loadMapcycle goes by this setting, not by the venue list, which could
    // not hold "Nowhere" anyway.
    std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "%s", c.current);
    // No file in the table uses 7 laps, so a 7 afterwards means that the cycle left the lap limit
    // alone.
    gGameSettings.host_laplimit = 7;
    loadMapcycle();
    EXPECT_STREQ(gGameSettings.host_venue, c.venue);
    EXPECT_STREQ(gSessionRaceParams.venue, c.venue);
    // The lap list shows the laps (item 2 for other counts), and starting read it back.
    const int32_t item = c.laps == 1 ? 0 : c.laps == 3 ? 1 : c.laps == 9 ? 3 : 2;
    EXPECT_EQ(hostSelection(kHostListDuration), item);
    EXPECT_EQ(writtenValue("host_venue"), c.venue);
  }
}

// The file is removed after the controls are built, since the build would make it anew.
// loadMapcycle then writes the available venues with the current 3 laps and goes on at once from
// Bear Junction to Lumber Run.
TEST_F(HostWindowTest, AMissingCycleFileIsMadeFromTheVenues) {
  createDedicatedHostControls();
  std::remove((folder + "/race1-mapcycle 0.txt").c_str());
  std::strcpy(gGameSettings.host_venue, "Bear Junction");
  gGameSettings.host_laplimit = 3;
  loadMapcycle();
  EXPECT_EQ(readNamed("race1-mapcycle 0.txt"), "Bear Junction,3\nLumber Run,3\n");
  EXPECT_STREQ(gGameSettings.host_venue, "Lumber Run");
}

TEST_F(HostWindowTest, EditingFillsAnEmptyCycleAndMakesThePlayerList) {
  createDedicatedHostControls();
  // Emptied after the build, so the edit command itself has to fill it, taking the 9 laps from the
  // setting below.
  writeNamed("race1-mapcycle 0.txt", "");
  gGameSettings.host_laplimit = 9;
  clearHostListBox(kHostListLog);
  runHostCommand(kHostButtonEditMapcycle, HostCommandOrigin::Console);
  EXPECT_EQ(readNamed("race1-mapcycle 0.txt"), "Bear Junction,9\nLumber Run,9\n");
  // A file with lines is left as it is.
  writeNamed("race1-mapcycle 0.txt", "Cedar Pass,1\n");
  runHostCommand(kHostButtonEditMapcycle, HostCommandOrigin::Console);
  EXPECT_EQ(readNamed("race1-mapcycle 0.txt"), "Cedar Pass,1\n");
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Edit " + folder + "/race1-mapcycle 0.txt");

  EXPECT_FALSE(exists("race1-playerlist.txt"));
  runHostCommand(kHostButtonEditPlayerList, HostCommandOrigin::Console);
  EXPECT_TRUE(exists("race1-playerlist.txt"));
  // Unlike a map cycle, a new player list is left empty, as there are no names to fill it with.
  EXPECT_EQ(readNamed("race1-playerlist.txt"), "");
  writeNamed("race1-playerlist.txt", "SnowRider\n");
  runHostCommand(kHostButtonEditPlayerList, HostCommandOrigin::Console);
  // Opening the list a second time must not create it afresh, or the operator's names would be
  // lost.
  EXPECT_EQ(readNamed("race1-playerlist.txt"), "SnowRider\n");
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Edit " + folder + "/race1-playerlist.txt");
}

}  // namespace
