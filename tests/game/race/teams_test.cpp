// Teams: joining by number in the team modes, full teams, free-for-all teams of one, rebalancing when
// a player leaves, the ordering by score, team names and skins, and the rebuilds for the next race.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/quit.h"
#include "game/app/fatal_exit.h"
#include "game/race/race_hooks.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

std::vector<int32_t> gFreedSlots;

class Teams : public ::testing::Test {
 protected:
  void SetUp() override {
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gSessionRaceParams = RaceParams{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gRaceHooks = RaceHooks{};
    gRaceHooks.freeSessionSlot = [](int32_t slot) { gFreedSlots.push_back(slot); };
    gFreedSlots.clear();
    partSet = gSledPartSet;
    gSledPartSet = 1;
  }
  void TearDown() override {
    deleteTeamManagers();
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gNetworkGame = 0;
    gRaceHooks = RaceHooks{};
    gSledPartSet = partSet;
    // A fatal path's exit run leaves the engine's error (it finds the engine not started) for the next test.
    qv_ClearError();
  }
  static std::string teamOf(const TeamMember* m) {
    return m != nullptr && m->team() != nullptr ? m->team()->name() : "(none)";
  }
  // Session players in use with the team numbers.
  static void players(const std::vector<int>& numbers) {
    for (size_t s = 0; s < numbers.size(); ++s) {
      gSessionPlayers[s].connected = 1;
      gSessionPlayers[s].teamIndex = static_cast<uint8_t>(numbers[s]);
      gSessionPlayers[s].sledModel = static_cast<uint8_t>(s % 3);
    }
  }
  int32_t partSet = 1;
};

TEST_F(Teams, HowZeroPutsTheRacerInTheEmptierTeamAndTheNumberOnlyBreaksTies) {
  setupTeams(0, true);
  EXPECT_EQ(teamOf(assignRacerToTeam(0, 0)), "Blue Team");
  EXPECT_EQ(teamOf(assignRacerToTeam(0, 0)), "Red Team");
  EXPECT_EQ(teamOf(assignRacerToTeam(1, 0)), "Red Team");  // tie: the requested number wins
  // An empty picked team without the number is replaced by the numbered one with the same places.
  setupTeams(0, true);
  TeamMember* m = assignRacerToTeam(5, 0);
  EXPECT_EQ(teamOf(m), "Purple Team");
  EXPECT_EQ(m->team()->index(), 5);
  EXPECT_EQ(m->team()->capacity(), 4);
  EXPECT_EQ(gTeamManager->teamByIndex(0), nullptr);
  EXPECT_NE(gTeamManager->teamByIndex(1), nullptr);
}

TEST_F(Teams, AFullTeamSendsTheMemberToTheEmptiestTeamWithRoomAndAllFullMakesNone) {
  setupTeams(0, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(teamOf(assignRacerToTeam(0, 2)), "Blue Team");
  EXPECT_EQ(teamOf(assignRacerToTeam(0, 2)), "Red Team");
  EXPECT_EQ(teamOf(assignRacerToTeam(7, 1)), "Red Team");  // how 1 without such a team: no team given
  // Two teams of one place each, room for ten members: the third member finds no team.
  TeamManager manager(2, 10, 8);
  Team* a = manager.addTeam("A", 1, -1);
  Team* b = manager.addTeam("B", 1, -1);
  EXPECT_EQ(a->index(), 0);
  EXPECT_EQ(b->index(), 1);
  EXPECT_NE(manager.addMember(nullptr, a), nullptr);
  EXPECT_EQ(manager.addMember(nullptr, a)->team(), b);
  EXPECT_EQ(manager.addMember(nullptr, nullptr), nullptr);
  EXPECT_EQ(manager.memberCount(), 2);
  // A team with a place more than the first, full, team: the member is not refused.
  TeamManager uneven(2, 10, 8);
  Team* full = uneven.addTeam("Full", 1, -1);
  Team* roomy = uneven.addTeam("Roomy", 3, -1);
  uneven.addMember(nullptr, full);
  uneven.addMember(nullptr, roomy);
  EXPECT_EQ(uneven.addMember(nullptr, full)->team(), roomy);
  EXPECT_EQ(manager.addTeam("C", 1, -1), nullptr);  // at its team capacity
}

TEST_F(Teams, FreeForAllGivesEveryRacerADummyTeamNumberedByItsRequest) {
  setupFreeForAll();
  ASSERT_TRUE(gTeamManager->isFreeForAll());
  EXPECT_EQ(gTeamManager->addMember(nullptr, nullptr), nullptr);  // no shared teams here
  const struct {
    int requested;
    int number;
  } cases[] = {{3, 3}, {3, 0}, {0, 1}, {7, 7}, {-1, 2}};
  for (const auto& c : cases) {
    TeamMember* m = assignRacerToTeam(c.requested, 0);
    ASSERT_NE(m, nullptr) << c.requested;
    EXPECT_STREQ(m->team()->name(), "dummy");
    EXPECT_EQ(m->team()->capacity(), 1);
    EXPECT_EQ(m->team()->index(), c.number) << c.requested;
  }
  // Removing a member takes its own team with it.
  TeamMember* first = gTeamManager->member(0);
  EXPECT_TRUE(gTeamManager->removeMember(first, false, false));
  EXPECT_EQ(gTeamManager->teamCount(), 4);
  EXPECT_EQ(gTeamManager->teamByIndex(3), nullptr);
  EXPECT_FALSE(gTeamManager->removeMember(first, false, false));
}

TEST_F(Teams, APlayerLeavingAModeTwoRaceRebalancesAndUpdatesTheEntries) {
  gSessionRaceParams.teamMode = 2;
  setupTeams(2, true);  // four teams of two
  TeamMember* members[6];
  const int numbers[6] = {0, 0, 1, 2, 3, 3};
  for (int s = 0; s < 6; ++s) {
    members[s] = assignRacerToTeam(numbers[s], 2);
    gSessionPlayers[s].connected = 1;
    gSessionPlayers[s].teamMember = members[s];
  }
  members[1]->addScore(5);  // Blue's best
  EXPECT_EQ(members[1]->team()->member(0), members[1]);
  EXPECT_EQ(gTeamManager->member(0), members[1]);
  // Red's only player leaves: Blue is two ahead and gives its best member.
  EXPECT_TRUE(RemoveSessionPlayer(2, members[2]));
  EXPECT_EQ(gFreedSlots, std::vector<int32_t>{2});
  EXPECT_EQ(teamOf(members[1]), "Red Team");
  EXPECT_EQ(teamOf(members[0]), "Blue Team");
  EXPECT_EQ(gSessionPlayers[1].teamIndex, 1);
  EXPECT_EQ(gSessionPlayers[1].teamIndexCopy, 1);
  EXPECT_STREQ(gSessionPlayers[1].teamName, "Red Team");
  EXPECT_EQ(gSessionPlayers[2].teamMember, nullptr);  // a deleted member is never kept
  EXPECT_EQ(gTeamManager->teamCount(), 4);
  // Modes 1 and 3 drop the team a leaving player empties; mode 0 keeps it.
  gSessionRaceParams.teamMode = 3;
  EXPECT_TRUE(RemoveSessionPlayer(3, members[3]));
  EXPECT_EQ(gTeamManager->teamByIndex(2), nullptr);
  gSessionRaceParams.teamMode = 9;
  EXPECT_FALSE(RemoveSessionPlayer(4, members[4]));
  EXPECT_EQ(gFreedSlots.size(), 2u);
}

TEST_F(Teams, ScoresSortMembersAndTeamsHighestFirstAndEqualScoresKeepTheirOrder) {
  setupTeams(3, false);
  TeamMember* a = assignRacerToTeam(0, 2);
  TeamMember* b = assignRacerToTeam(0, 2);
  TeamMember* c = assignRacerToTeam(1, 2);
  Team* blue = a->team();
  Team* red = c->team();
  EXPECT_EQ(blue->member(0), a);
  b->addScore(3);
  EXPECT_EQ(blue->member(0), b);
  EXPECT_EQ(blue->getScore(), 3);
  a->addScore(3);  // equal to b: stays behind it
  EXPECT_EQ(blue->member(0), b);
  EXPECT_EQ(blue->member(1), a);
  EXPECT_EQ(blue->member(2), nullptr);
  c->addScore(10);
  EXPECT_EQ(gTeamManager->team(0), red);
  EXPECT_EQ(gTeamManager->member(0), c);
  EXPECT_EQ(gTeamManager->team(-1), nullptr);
  clearTeamScores();
  EXPECT_EQ(blue->getScore(), 0);
  EXPECT_EQ(c->score(), 0);
}

TEST_F(Teams, TeamNamesSkinsAndTheNullTeam) {
  char name[kTeamNameSize] = "unchanged";
  teamName(8, name);
  EXPECT_STREQ(name, "unchanged");
  teamName(6, name);
  EXPECT_STREQ(name, "Turquoise Team");
  TeamManager manager(8, 8);
  for (int partSet : {1, 2, 3}) {
    gSledPartSet = partSet;
    for (int i = 0; i < 20; ++i) {
      TeamMember m(&manager, nullptr, nullptr);
      if (partSet == 2) {
        EXPECT_TRUE(m.skin == 3 || m.skin == 4) << m.skin;
      } else {
        EXPECT_TRUE(m.skin >= 0 && m.skin <= 2) << m.skin;
      }
    }
  }
  const struct {
    const char* name;
    int partSet;
    int skin;
  } cases[] = {{"abcd", 1, 0}, {"abcd", 2, 4}, {"abcde", 1, 0}, {"\xff\xff", 1, -1}, {"\xff\xff", 2, 2},
               {"\xfe\xff", 1, -2}, {"z", 1, 0}};
  for (const auto& c : cases) {
    gSledPartSet = c.partSet;
    TeamMember m(&manager, nullptr, nullptr);
    m.skinFromName(c.name);
    EXPECT_EQ(m.skin, c.skin) << c.name << " " << c.partSet;
  }
  // A member made for a racer links the racer back, and forgets it when deleted.
  GameObject racer;
  {
    TeamMember m(&manager, &racer, nullptr);
    EXPECT_EQ(racer.teamMember, &m);
    TeamMember other(&manager, nullptr, nullptr);
    other.setRacer(&racer);
    EXPECT_EQ(racer.teamMember, &other);
  }
  EXPECT_EQ(racer.teamMember, nullptr);
  // The look: the part set of the member's sled model and the team number on the racer (no models
  // here, so the skin set stays).
  setupTeams(0, true);
  TeamMember* red = assignRacerToTeam(1, 2);
  red->setRacer(&racer);
  red->sledModel = 2;
  red->applyLook();
  EXPECT_EQ(gSledPartSet, 3);
  EXPECT_EQ(racer.skin, 1);
  EXPECT_EQ(red->skinSets[2], 2);
  red->setRacer(nullptr);
  TeamMember m(&manager, nullptr, nullptr);
  try {
    m.join(nullptr);
    ADD_FAILURE() << "joining no team returned";
  } catch (const QuitProgram& quit) {
    EXPECT_EQ(quit.exitCode(), 1);
  }
  resetFatalExitState();
}

TEST_F(Teams, TheNextRaceInATeamModeGivesEveryPlayerTheTeamOfItsNumber) {
  gNetworkGame = 1;
  const struct {
    int sessionMode;
    int setupMode;
    std::vector<int> numbers;
    std::vector<int> teams;  // the numbers of the teams afterwards, in order
  } cases[] = {
      {2, 0, {0, 1, 0}, {0, 1}},
      {2, 0, {3, 3}, {3, 4}},     // one team only: a second one of four places
      {2, 0, {7}, {7, 0}},        // after 7 comes 0
      {2, 0, {}, {0, 1}},         // nobody: a team all the same, then its partner
      {1, 3, {0, 2, 5, 2}, {0, 2, 5}},
      {3, 3, {4, 4, 4, 4, 4, 4, 4, 4}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sessionMode);
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gSessionRaceParams.teamMode = static_cast<uint8_t>(c.sessionMode);
    setupTeams(c.setupMode, true);
    TeamManager* finished = gTeamManager;
    players(c.numbers);
    rebuildTeamsForNextRace();
    EXPECT_EQ(gPreviousTeamManager, finished);
    ASSERT_NE(gTeamManager, nullptr);
    EXPECT_FALSE(gTeamManager->isFreeForAll());
    for (size_t s = 0; s < c.numbers.size(); ++s) {
      const TeamMember* m = gSessionPlayers[s].teamMember;
      ASSERT_NE(m, nullptr) << s;
      ASSERT_NE(m->team(), nullptr) << s;
      EXPECT_EQ(m->team()->index(), c.numbers[s]);
      EXPECT_EQ(gSessionPlayers[s].teamIndexCopy, c.numbers[s]);
      EXPECT_STREQ(gSessionPlayers[s].teamName, m->team()->name());
      EXPECT_EQ(m->sledModel, static_cast<int>(s % 3));
    }
    std::vector<int> teams;
    for (int i = 0; i < gTeamManager->teamCount(); ++i) teams.push_back(gTeamManager->team(i)->index());
    EXPECT_EQ(teams, c.teams);
    if (c.sessionMode == 2 && c.numbers.size() == 2) {
      EXPECT_EQ(gTeamManager->team(1)->capacity(), 4);
    }
  }
}

TEST_F(Teams, OtherRebuildsKeepPlayersInTheirTeams) {
  // Outside network games the next race is free-for-all; the finished manager is kept.
  setupTeams(0, true);
  TeamManager* finished = gTeamManager;
  rebuildTeamsForNextRace();
  EXPECT_EQ(gPreviousTeamManager, finished);
  EXPECT_TRUE(gTeamManager->isFreeForAll());
  // A network free-for-all stays one, each player in a team of its own.
  gNetworkGame = 1;
  players({2, 2});
  rebuildTeamsForNextRace();
  EXPECT_TRUE(gTeamManager->isFreeForAll());
  EXPECT_EQ(gSessionPlayers[0].teamIndex, 2);
  EXPECT_EQ(gSessionPlayers[1].teamIndex, 0);
  // The session's player table in a team mode: teams of the players' numbers.
  gSessionRaceParams.teamMode = 1;
  players({5, 1, 5});
  rebuildTeamsFromPlayers();
  EXPECT_EQ(gTeamMode, 3);
  EXPECT_EQ(teamOf(gSessionPlayers[0].teamMember), "Purple Team");
  EXPECT_EQ(teamOf(gSessionPlayers[1].teamMember), "Red Team");
  EXPECT_EQ(teamOf(gSessionPlayers[2].teamMember), "Purple Team");
  EXPECT_EQ(gSledPartSet, 3);  // the last player's sled model 2, plus one
  // A copy holds the same teams and members; the by-name assignment finds or makes its team.
  TeamManager* copy = copyTeamManager(*gTeamManager);
  EXPECT_EQ(copy->teamCount(), gTeamManager->teamCount());
  EXPECT_EQ(copy->memberCount(), 3);
  EXPECT_STREQ(copy->member(0)->team()->name(), gTeamManager->member(0)->team()->name());
  delete copy;
  EXPECT_EQ(teamOf(assignRacerToTeamByName(6, "Red Team")), "Red Team");
  EXPECT_EQ(teamOf(assignRacerToTeamByName(6, "Squad")), "Squad");
}

}  // namespace
