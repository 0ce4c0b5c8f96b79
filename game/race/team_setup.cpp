// The free functions that build and rebuild gTeamManager.
#include "game/race/team_setup.h"

#include <cstring>

#include "game/race/race_hooks.h"
#include "game/race/replay_playback.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

// Builds gTeamManager from the session table, from a replay, for the next race or racer by racer.
// A rebuild first installs a new manager, then asks assignRacerToTeam for one member per player
// and stores that member in the entry it came from. Replacing a manager deletes its teams and
// members too, so member pointers from before a rebuild are dead unless that manager was kept as
// gPreviousTeamManager. gTeamMode and gSledPartSet are shared state that these steps change on the
// way.
constexpr int32_t kIndexLimit = 8;

// The first two fields are the manager's limits. The named pair matters only when setupTeams is
// asked to create named teams.
struct ModeLayout {
  int32_t teams;
  int32_t members;
  int32_t namedTeams;
  int32_t namedCapacity;
};
// In modes 0 to 2 the named teams together hold exactly the member limit: 2 * 4 = 8, 3 * 2 = 6 and
// 4 * 2 = 8. Mode 3 has no named teams, so createNamedTeams changes nothing there.
constexpr ModeLayout kModes[4] = {{2, 8, 2, 4}, {3, 6, 3, 2}, {4, 8, 4, 2}, {8, 8, 0, 8}};

void replaceManager(TeamManager* manager) {
  // Deleting the old manager deletes its members, and each of them clears the racer and session
  // entry that still point at it.
  delete gTeamManager;
  gTeamManager = manager;
}

bool playerInUse(int32_t slot) { return gSessionPlayers[slot].connected != 0; }

// A session player's member for its team number. A team manager puts it into the team of that number,
// made on demand (the rebuilds start from a manager without teams, where the emptiest-team rule would
// find nothing); free-for-all gives it a team of its own.
TeamMember* assignSessionPlayer(int32_t number) {
  const bool teams = gTeamManager != nullptr && !gTeamManager->isFreeForAll();
  // In free-for-all the 0 is only a filler, since assignRacerToTeam returns before it looks at
  // how.
  return assignRacerToTeam(number, teams ? 2 : 0);
}

void takeSledModel(TeamMember* member, int32_t model) {
  member->sledModel = model;
  // Part sets are numbered one above the sled models. The value is global, so after a loop over
  // players it reflects the last one handled.
  gSledPartSet = model + 1;
}

// The member's team (number, both copies, and name) into the session entry.
void copyTeamIntoEntry(SessionPlayer& entry, const TeamMember* member) {
  const Team* team = member != nullptr ? member->team() : nullptr;
  if (team == nullptr) return;
  entry.teamIndex = static_cast<uint8_t>(team->index());
  entry.teamIndexCopy = entry.teamIndex;
  std::memcpy(entry.teamName, team->name(), sizeof entry.teamName);
  entry.teamName[sizeof entry.teamName - 1] = '\0';
}

// Steps 2-5 of the next race's rebuild (the previous manager already put aside).
void rebuildForNextRaceFrom(const TeamManager* previous) {
  // A replay takes the same path as a network game. In the remaining case the new manager stays
  // empty until racers join it.
  if (gNetworkGame == 0 && gReplayPlaying == 0) {
    setupFreeForAll();
    return;
  }
  if (previous == nullptr || previous->isFreeForAll()) {
    setupFreeForAll();
  } else {
    setupTeams(gTeamMode, false);
  }
  for (int32_t s = 0; s < kSessionSlotCount; ++s) {
    if (!playerInUse(s)) continue;
    SessionPlayer& entry = gSessionPlayers[s];
    TeamMember* member = assignSessionPlayer(entry.teamIndex);
    entry.teamMember = member;
    if (member == nullptr) continue;
    // The member may sit in another team than the entry asked for, for example when mode 0 already
    // holds its 2 teams, so the entry takes over the number and name it really got.
    copyTeamIntoEntry(entry, member);
    takeSledModel(member, entry.sledModel);
  }
  if (gSessionRaceParams.teamMode != 2 || gTeamManager->isFreeForAll()) return;
  // Mode 2 races two teams: one at least before the second is added.
  if (gTeamManager->teamCount() == 0) {
    char name[kTeamNameSize] = {};
    teamName(0, name);
    gTeamManager->addTeam(name, 8, 0);
  }
  if (gTeamManager->teamCount() == 1) {
    const int32_t first = gTeamManager->team(0)->index();
    // The second team gets the next number, wrapping at the end: first 2 gives 3, first 7 gives 0.
    const int32_t e = first >= 7 ? 0 : first + 1;
    char name[kTeamNameSize] = {};
    teamName(e, name);
    gTeamManager->addTeam(name, 4, e);
  }
}

}  // namespace

void setupFreeForAll() { replaceManager(new TeamManager(8, kIndexLimit)); }

void setupTeams(int32_t mode, bool createNamedTeams) {
  gTeamMode = mode;
  const ModeLayout& layout = kModes[mode >= 0 && mode <= 3 ? mode : 3];
  auto* manager = new TeamManager(layout.teams, layout.members, kIndexLimit);
  if (createNamedTeams) {
    for (int32_t n = 0; n < layout.namedTeams; ++n) {
      char name[kTeamNameSize] = {};
      teamName(n, name);
      manager->addTeam(name, layout.namedCapacity, n);
    }
  }
  // The manager is filled before it is installed, so gTeamManager never shows a half-built set of
  // named teams.
  replaceManager(manager);
}

// With teams, this only chooses one; addMember makes the final decision. A null or full choice
// sends the member to the emptiest team with room, so even how 1 with a missing number yields a
// member while there is space.
TeamMember* assignRacerToTeam(int32_t number, int32_t how) {
  TeamManager* m = gTeamManager;
  if (m == nullptr) return nullptr;
  if (m->isFreeForAll()) return m->addSoloMember(nullptr, number);
  Team* team = nullptr;
  if (how == 2) {
    team = m->teamByIndex(number);
    if (team == nullptr) {
      char name[kTeamNameSize] = {};
      teamName(number, name);
      team = m->addTeam(name, 8, number);
    }
  } else if (how == 1) {
    team = m->teamByIndex(number);
  } else if (how == 0 && m->teamCount() > 0) {
    for (int32_t i = 0; i < m->teamCount(); ++i) {
      Team* t = m->team(i);
      // Fewest members wins, and on a tie the requested number displaces another one. With teams
      // 0, 1 and 2 holding 2, 1 and 1 members and number 2 requested, team 1 beats team 0, then
      // team 2 takes over on the tie.
      if (team == nullptr || t->count() < team->count() ||
          (t->count() == team->count() && t->index() == number && team->index() != number)) {
        team = t;
      }
    }
    if (team->count() == 0 && team->index() != number && m->teamByIndex(number) == nullptr) {
      // The places are read before the team is deleted. Removal has to precede addTeam, which
      // returns null when the manager is at its team limit.
      const int32_t places = team->capacity();
      m->removeTeam(team);
      char name[kTeamNameSize] = {};
      teamName(number, name);
      team = m->addTeam(name, places, number);
    }
  }
  return m->addMember(nullptr, team);
}

TeamMember* assignRacerToTeamByName(int32_t number, const char* name) {
  TeamManager* m = gTeamManager;
  if (m == nullptr) return nullptr;
  if (m->isFreeForAll()) return m->addSoloMember(nullptr, number);
  Team* team = m->teamByName(name);
  // In the other modes an unknown name leaves team null, and addMember picks the emptiest team
  // with room.
  if (team == nullptr && gTeamMode == 3) team = m->addTeam(name, 8, number);
  return m->addMember(nullptr, team);
}

bool RemoveSessionPlayer(int32_t slot, TeamMember* member) {
  TeamManager* m = gTeamManager;
  const int32_t mode = gSessionRaceParams.teamMode;
  if (mode > 3) return false;
  bool found = false;
  if (m != nullptr) {
    if (mode == 0) {
      found = m->removeMember(member, false, false);
    } else if (mode == 1 || mode == 3) {
      found = m->removeMember(member, true, false);
    } else {
      found = m->removeMember(member, false, true);
      for (int32_t s = 0; s < kSessionSlotCount; ++s) {
        // The leaving player can still count as connected here, because its slot is freed last.
        // Deleting its member cleared the entry's teamMember, so the null test skips it.
        if (playerInUse(s) && gSessionPlayers[s].teamMember != nullptr) {
          copyTeamIntoEntry(gSessionPlayers[s], gSessionPlayers[s].teamMember);
        }
      }
    }
  }
  // The slot is freed even when the member was not found or there is no manager.
  raceNetFreeSessionSlot(slot);
  return found;
}

void rebuildTeamsFromPlayers() {
  if (gSessionRaceParams.teamMode == 0) {
    setupFreeForAll();
  } else {
    // Any nonzero session mode is built with layout 3, and gTeamMode becomes 3 as well.
    setupTeams(3, true);
  }
  for (int32_t s = 0; s < kSessionSlotCount; ++s) {
    if (!playerInUse(s)) continue;
    SessionPlayer& entry = gSessionPlayers[s];
    TeamMember* member = assignSessionPlayer(entry.teamIndex);
    // Null is stored too, so the entry shows when no member could be made.
    entry.teamMember = member;
    if (member != nullptr) takeSledModel(member, entry.sledModel);
  }
}

void rebuildTeamsFromReplay() {
  if (replayIsTeamRace()) {
    setupTeams(3, true);
  } else {
    setupFreeForAll();
  }
  for (int32_t s = 0; s < kSessionSlotCount; ++s) {
    ReplayPlayerRecord* entry = replayTeamEntry(s);
    if (entry == nullptr) continue;
    TeamMember* member = assignSessionPlayer(entry->teamIndex);
    entry->member = member;
    if (member == nullptr) continue;
    takeSledModel(member, entry->sledModel);
    // The recorded skin replaces the random one the member drew when it was constructed.
    member->skin = entry->teamValue;
  }
}

void rebuildTeamsForNextRace() {
  delete gPreviousTeamManager;
  gPreviousTeamManager = gTeamManager;
  // This must be null before the rebuild, because replaceManager would otherwise delete the
  // manager just kept as the previous one.
  gTeamManager = nullptr;
  rebuildForNextRaceFrom(gPreviousTeamManager);
}

bool joinRacerToTeam(GameObject* racer, int32_t number, int32_t sledModel) {
  TeamMember* member = assignRacerToTeam(number, 0);
  if (member == nullptr || racer == nullptr) return false;
  member->setRacer(racer);
  member->sledModel = sledModel;
  // The look comes last because it depends on the team, the racer and the sled model.
  member->applyLook();
  return true;
}

bool attachRacerToSessionMember(GameObject* racer, TeamMember* member, int32_t sledModel, int32_t skinVariant) {
  if (racer == nullptr) return false;
  if (member == nullptr) return joinRacerToTeam(racer, 0, sledModel);
  member->setRacer(racer);
  member->sledModel = sledModel;
  // A negative variant keeps the skin the member already has.
  if (skinVariant >= 0) member->skin = skinVariant;
  member->applyLook();
  return true;
}

void deleteTeamManagers() {
  replaceManager(nullptr);
  delete gPreviousTeamManager;
  gPreviousTeamManager = nullptr;
}

void clearTeamScores() {
  if (gTeamManager == nullptr) return;
  for (int32_t i = 0; i < gTeamManager->teamCount(); ++i) gTeamManager->team(i)->clearScore();
  for (int32_t i = 0; i < gTeamManager->memberCount(); ++i) gTeamManager->member(i)->clearScore();
}

TeamManager* copyTeamManager(const TeamManager& source) {
  auto* copy = source.isFreeForAll() ? new TeamManager(source.teamCapacity(), source.indexLimit)
                                     : new TeamManager(source.teamCapacity(), source.membersMax, source.indexLimit);
  for (int32_t i = 0; i < source.teamCount(); ++i) {
    const Team* t = source.team(i);
    copy->addTeam(t->name(), t->capacity(), t->index());
  }
  for (int32_t i = 0; i < source.memberCount(); ++i) {
    const TeamMember* from = source.member(i);
    // Members find their copied team by number, since pointers into the source would mix the two
    // managers.
    Team* team = from->team() != nullptr ? copy->teamByIndex(from->team()->index()) : nullptr;
    if (team == nullptr || copy->membersHeld >= copy->membersMax) continue;
    // Built by hand because addMember refuses a free-for-all manager, and this loop serves both
    // kinds.
    auto* member = new TeamMember(copy, nullptr, nullptr);
    copy->members[copy->membersHeld++] = member;
    member->join(team);
    member->sledModel = from->sledModel;
    member->skin = from->skin;
    member->raceStatus = from->raceStatus;
    std::memcpy(member->skinSets, from->skinSets, sizeof member->skinSets);
    // This also redirects the racer's teamMember to the copy, while the source member keeps its
    // own pointer to the racer.
    member->setRacer(from->racer());
  }
  for (int32_t i = 0; i < copy->memberCount(); ++i) copy->member(i)->applyLook();
  return copy;
}

// The kept manager is read only for whether it was free-for-all and stays in place; the current
// one is deleted by the setup.
void rebuildTeamsKeepingPrevious() { rebuildForNextRaceFrom(gPreviousTeamManager); }

void reassignTeamsFromPlayers() {
  if (gTeamManager == nullptr || gTeamManager->isFreeForAll()) {
    setupFreeForAll();
    return;
  }
  setupTeams(gTeamMode, true);
  for (int32_t s = 0; s < kSessionSlotCount; ++s) {
    if (playerInUse(s)) assignRacerToTeam(gSessionPlayers[s].teamIndexCopy, 0);
  }
}

void walkTeams() {
  if (gTeamManager == nullptr) return;
  for (int32_t i = 0; i < gTeamManager->teamCount(); ++i) {
    // member() returns null past the last position, which ends the walk.
    for (int32_t j = 0; gTeamManager->team(i)->member(j) != nullptr; ++j) {
    }
  }
  for (int32_t i = 0; gTeamManager->member(i) != nullptr; ++i) {
  }
}

int32_t teamIndexLimit(const TeamManager& manager) { return manager.indexLimit; }
int32_t teamMemberCapacity(const TeamManager& manager) { return manager.membersMax; }
