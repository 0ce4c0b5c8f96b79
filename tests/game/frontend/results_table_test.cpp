// The results table's lines (finished and unfinished racers of lap races and stunt contests), the
// table filled in race order in the slots' colours, and returnToMenu's three destinations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/menu_widgets.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/racer_pool.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

// Checks the results table's text and colours and the globals returnToMenu leaves behind, using
// racers built by hand instead of a simulated race. Whether a racer has finished comes from a
// rider-state override that looks up the racer's slot in gFinishedSlots, so a test sets those bits
// before it asks for lines. Tests also hand the global text list, racer list and team manager
// pointers to their own local objects, and TearDown clears these globals for the next test.
constexpr float kNone = 99999.9f;
// The state the override reports for a finished racer; the others report 1.
constexpr int32_t kFinished = 10;

// A racer with a rider machine (for its stunt score); finished when its slot is in `finishedSlots`.
struct TestRacer {
  GameObject object;
  RiderData rider;
  std::unique_ptr<FSMRider> machine = std::make_unique<FSMRider>();
  TestRacer(uint8_t slot, const char* name, int16_t laps, float lastGate, float best, int32_t score) {
    // Comes first, so that whatever it sets gives way to the values assigned below.
    initRacerObject(&object);
    object.slot = slot;
    std::snprintf(object.name, sizeof object.name, "%s", name);
    object.laps = laps;
    object.lastGateTime = lastGate;
    object.bestLap = best;
    machine->stuntScore = score;
    // The score is reached from the object through rider to the machine, so all three must live as
    // long as the object is in use.
    rider.stateMachine = machine.get();
    object.rider = &rider;
  }
  // Members are destroyed in reverse order, rider before object; clearing the pointer first keeps
  // object from holding a dead rider.
  ~TestRacer() { object.rider = nullptr; }
};

// Bit n stands for slot n: slots 2 and 5 finished give 4 + 32 = 36. It is a global so that the
// override can read it without a capture.
uint32_t gFinishedSlots = 0;

class ResultsTable : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    gRiderStateOverride = [](const GameObject* r) { return (gFinishedSlots >> r->slot) & 1 ? kFinished : 1; };
    gFinishedSlots = 0;
    gRaceStyle = 0;
    resetResultsTable();
  }
  void TearDown() override {
    gRiderStateOverride = nullptr;
    gRaceStyle = 0;
    // This may still point at a terminal local to the test body, which is gone by now.
    gResultsText = nullptr;
    gRacerList.init();
    deleteTeamManagers();
    resetResultsTable();
    gReplayPlaying = gChampionshipRace = 0;
    gRaceRunning = 0;
    gMenuActive = 0;
    FrontEndFixture::TearDown();
  }
};

TEST_F(ResultsTable, LinesOfFinishedAndUnfinishedRacers) {
  const struct {
    int16_t style;
    bool finished;
    const char* name;
    int16_t laps;
    float lastGate, best;
    int32_t score;
    const char* line;
    float bestAfter;
  } cases[] = {
      // Lap races: race time and best lap; an unfinished racer's best lap stands in the second column.
      {0, true, "Ann", 3, 125.5f, 40.25f, 0, "  1  Ann                3   02'05\"50   00'40\"25       0", 40.25f},
      {0, false, "Ann", 2, 90.0f, 40.25f, 0, "  1  Ann                2          -   00'40\"25       0", 40.25f},
      {0, false, "Ann", 0, 12.0f, kNone, 0, "  1  Ann                0          -          -       0", kNone},
      {0, false, "Ann", 0, 0.0f, 0.0f, 0, "  1  Ann                0          -          -       0", 0.0f},
      {0, true, "A name of twenty ch", 1, 61.0f, kNone, 0,
       "  1  A name of twenty   1   01'01\"00          -       0", kNone},
      // Stunt contests: the finish time in both columns, the score last; an unfinished racer has none.
      {1, true, "Stu", 0, 300.0f, kNone, 12345, "  1  Stu                0   05'00\"00   05'00\"00   12345", 300.0f},
      {1, false, "Stu", 0, 80.0f, kNone, 678, "  1  Stu                0          -          -     678", 0.0f},
  };
  // Times read as minutes, seconds and hundredths: 125.5 s is 2 minutes 5.5 s, shown as 02'05"50.
  // A best lap of either kNone or 0 shows as a dash, and a long name is cut to 16 characters.
  for (const auto& c : cases) {
    gRaceStyle = c.style;
    gFinishedSlots = c.finished ? 1u : 0u;
    TestRacer racer(0, c.name, c.laps, c.lastGate, c.best, c.score);
    EXPECT_EQ(resultsLine(1, &racer.object), c.line) << c.name << " style " << c.style;
    // Checked after the call because resultsLine also writes bestLap in stunt contests: kNone
    // becomes the finish time 300 for a finished racer and 0 for an unfinished one.
    EXPECT_EQ(racer.object.bestLap, c.bestAfter) << c.name << " style " << c.style;
  }
}

TEST_F(ResultsTable, TableListsTheRaceInOrderInTheSlotColours) {
  ScrollTextTerminal list(100, 128, 460, 128, 1, 1, 0, 0, 0, 0);
  gResultsText = &list;
  // The count of three lines below holds only if filling the table first removes this one.
  list.AddString("left over");
  // No racer's slot (2, 5, 0) equals its line index (1, 0, 2), so a colour picked by line instead
  // of slot would fail.
  TestRacer me(2, "Me", 3, 200.0f, 60.0f, 0), first(5, "Fast", 3, 150.0f, 45.0f, 0), last(0, "Slow", 1, 0.0f, kNone, 0);
  gFinishedSlots = (1u << 2) | (1u << 5);
  setupFreeForAll();
  gRacerList.init();
  // The standings order is the race order: first, me, last.
  for (TestRacer* r : {&first, &me, &last}) {
    // The count serves as the index of the new racer and its entry, so it is raised only after
    // both are written.
    gRacerList.racers[gRacerList.racerCount] = &r->object;
    gRacerList.entries[gRacerList.racerCount].racerIndex = gRacerList.racerCount;
    ++gRacerList.racerCount;
    ASSERT_NE(gTeamManager->addSoloMember(&r->object, -1), nullptr);
  }
  // The race end puts the race's team manager aside before the table is shown.
  rebuildTeamsForNextRace();
  // With no members in the current manager, the three lines cannot come from it.
  ASSERT_EQ(gTeamManager->memberCount(), 0);
  fillResultsTable();
  ASSERT_EQ(list.lineCount, 3);
  const TestRacer* order[] = {&first, &me, &last};
  for (int16_t i = 0; i < 3; ++i) {
    const KvString* line = list.GetLine(i);
    ASSERT_NE(line, nullptr);
    // Five characters precede the name: two blanks, the one-digit place and two blanks.
    EXPECT_EQ(std::string(line->text()).substr(0, 5 + std::strlen(order[i]->object.name)),
              "  " + std::to_string(i + 1) + "  " + order[i]->object.name);
    // Compares addresses: the line must point at the slot's own entry in the colour table, not at
    // an equal colour.
    EXPECT_EQ(line->color, &gSlotColours[order[i]->object.slot]) << i;
  }
  EXPECT_EQ(gSlotColours[0].blue, 218);
  EXPECT_EQ(gSlotColours[6].green, 139);
}

TEST_F(ResultsTable, ReturnToMenuGoesWhereTheRaceCameFrom) {
  const struct {
    uint8_t replay, championship;
    int16_t screen, subPage;
  } cases[] = {{0, 0, 28, 1}, {0, 1, 9, 0}, {1, 0, 4, 1}, {1, 1, 4, 1}};
  // A replay takes precedence: with both flags set, the destination is the same as for a replay
  // alone.
  for (const auto& c : cases) {
    gReplayPlaying = c.replay;
    gChampionshipRace = c.championship;
    gRaceRunning = 1;
    gMenuActive = 0;
    // No case expects screen 35 or sub-page 7, so a value left untouched shows up as a failure.
    gGameScreen = 35;
    gGameSubPage = 7;
    setupFreeForAll();
    TestRacer racer(1, "R", 0, 0.0f, 0.0f, 0);
    gTeamManager->addSoloMember(&racer.object, -1);
    returnToMenu();
    EXPECT_EQ(gGameScreen, c.screen);
    EXPECT_EQ(gGameSubPage, c.subPage);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    ASSERT_NE(gTeamManager, nullptr);
    // One member was added before the call, so zero shows that the old membership is gone.
    EXPECT_EQ(gTeamManager->memberCount(), 0) << "a new free-for-all manager";
    EXPECT_TRUE(gTeamManager->isFreeForAll());
  }
}

}  // namespace
