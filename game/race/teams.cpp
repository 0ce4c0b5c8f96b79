// The team records: members, teams and the manager, with their insertion-step ordering by score.
#include "game/race/teams.h"

#include <cstring>

#include "engine/base/game_hooks.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_skin.h"
#include "platform/random.h"

// Holds the race's teams and members and moves them up as they score. A TeamManager owns its Team
// and TeamMember objects, while a Team only lists members, so deleting a team leaves its members
// alive. Members, teams and racers point at each other, and leaving, removing or deleting clears
// both sides. Points raise a member's and its team's totals, after which the changed entries step
// forward in their lists. The manager lists a new member before it joins a team and deletes it
// again if no team takes it.
TeamManager* gTeamManager = nullptr;
TeamManager* gPreviousTeamManager = nullptr;
// setupTeams sets this and setupFreeForAll leaves it alone, so it can hold a team mode while the
// current manager is free-for-all.
int32_t gTeamMode = 0;

namespace {

const char* const kTeamNames[8] = {"Blue Team",  "Red Team",    "Yellow Team",    "Green Team",
                                   "Orange Team", "Purple Team", "Turquoise Team", "Grey Team"};

// Moves entry `position` towards the front past every entry with a lower score.
template <typename T, typename Score>
void bubbleUp(T** entries, int32_t position, Score score) {
  // Only strictly lower scores are passed, so on equal scores the earlier entry stays ahead. If
  // the last of 9, 5, 5 rises to 7, the list becomes 9, 7, 5. Entries move forward only; a lowered
  // score does not move its entry back.
  while (position > 0 && score(entries[position - 1]) < score(entries[position])) {
    T* moved = entries[position];
    entries[position] = entries[position - 1];
    entries[position - 1] = moved;
    --position;
  }
}

// Takes entry `position` out of an array of `count` entries; the later ones move up.
template <typename T>
void eraseAt(T** entries, int32_t& count, int32_t position) {
  // The position must be one that exists in the array, as neither the shift nor the count is
  // checked here.
  for (int32_t i = position; i + 1 < count; ++i) entries[i] = entries[i + 1];
  --count;
  entries[count] = nullptr;
}

template <typename T>
int32_t positionOf(T* const* entries, int32_t count, const T* entry) {
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i] == entry) return i;
  }
  return -1;
}

int32_t memberScore(const TeamMember* m) { return m->memberScore; }
int32_t teamScore(const Team* t) { return t->teamScore; }

}  // namespace

void teamName(int32_t number, char* out) {
  // A number outside 0 to 7 leaves the buffer as it was, which is why callers zero it first.
  if (number < 0 || number > 7 || out == nullptr) return;
  std::strncpy(out, kTeamNames[number], kTeamNameSize - 1);
  // strncpy writes no terminator when the name fills the space it is given.
  out[kTeamNameSize - 1] = '\0';
}

// ---- TeamMember ----

TeamMember::TeamMember(TeamManager* owner, GameObject* racer, Team* team) : manager(owner) {
  randomSkin();
  setRacer(racer);
  if (team != nullptr) join(team);
}

TeamMember::~TeamMember() {
  // The member lets go of its team and racer first, so neither keeps a pointer to it.
  leave();
  setRacer(nullptr);
  // A session entry never keeps a deleted member.
  for (SessionPlayer& p : gSessionPlayers) {
    if (p.teamMember == this) p.teamMember = nullptr;
  }
}

bool TeamMember::join(Team* team) {
  if (team == nullptr) FatalClientError("Error boy");
  // Room is checked before the old team is left, so a full team's refusal leaves the member where
  // it was.
  if (team->memberCount >= team->memberCapacity) return false;
  if (memberTeam != nullptr && !memberTeam->remove(this)) return false;
  team->members[team->memberCount++] = this;
  memberTeam = team;
  // The newcomer is appended at the end and then moves ahead of lower scorers.
  team->sortMember(team->memberCount - 1);
  if (manager != nullptr) manager->sortMember(this);
  return true;
}

bool TeamMember::leave() { return memberTeam != nullptr && memberTeam->remove(this); }

void TeamMember::setRacer(GameObject* racer) {
  // The racer is cleared only if it still points here, since another member may have taken it
  // over, as happens in copyTeamManager.
  if (memberRacer != nullptr && memberRacer->teamMember == this) memberRacer->teamMember = nullptr;
  memberRacer = racer;
  if (racer != nullptr) racer->teamMember = this;
}

void TeamMember::randomSkin() {
  // Part set 2 uses skins 3 and 4, the others 0 to 2. A random 7 gives 3 + 1 = 4 for part set 2
  // and 1 otherwise.
  skin = gSledPartSet == 2 ? 3 + platform::gameRandom() % 2 : platform::gameRandom() % 3;
}

void TeamMember::skinFromName(const char* name) {
  if (name == nullptr) {
    randomSkin();
    return;
  }
  // Only the first half of the name counts, rounded down. For "abcd" the sum is 97 + 98 = 195,
  // giving skin 1 + 3 = 4 with part set 2 and 0 otherwise.
  const int32_t half = static_cast<int32_t>(std::strlen(name)) / 2;
  int32_t sum = 0;
  for (int32_t i = 0; i < half; ++i) sum += static_cast<int8_t>(name[i]);
  skin = gSledPartSet == 2 ? sum % 2 + 3 : sum % 3;
}

void TeamMember::applyLook() {
  if (sledModel < 0 || sledModel > 2) return;  // a model outside the three has no skin-set entry
  gSledPartSet = sledModel + 1;
  // The choice is remembered per sled model: applySledSkin receives the stored one and its answer
  // is written back. Without a team or racer the same value is stored again.
  int32_t choice = skinSets[sledModel];
  if (memberTeam != nullptr && memberRacer != nullptr) {
    const char* riderName;
    int32_t alpha = 255;
    // In a team race all teammates pass the team's name for the rider skin; otherwise each racer
    // passes its own.
    if (manager != nullptr && !manager->isFreeForAll()) {
      riderName = memberTeam->name();
    } else {
      riderName = memberRacer->name;
      // Ghost mode lowers alpha for computer racers only on this branch, so in team races they
      // keep 255.
      if (memberRacer->kind == kRacerComputer && gGameSettings.ghost_mode != 0) alpha = 64;
    }
    applyRiderSkin(memberRacer, riderName, memberTeam->index(), alpha);
    choice = applySledSkin(memberRacer, skin, choice, alpha);
    // The racer's skin field takes the team number, not this member's skin.
    memberRacer->skin = static_cast<int16_t>(memberTeam->index());
  }
  skinSets[sledModel] = choice;
}

void TeamMember::addScore(int32_t points) {
  memberScore += points;
  if (memberTeam != nullptr) {
    // The points count for the member and for its team. Both totals must be in place before the
    // sorts below, which compare them.
    memberTeam->teamScore += points;
    memberTeam->sortMember(positionOf(memberTeam->members, memberTeam->memberCount, this));
  }
  if (manager != nullptr) {
    manager->sortMember(this);
    if (memberTeam != nullptr) manager->sortTeam(memberTeam);
  }
}

// ---- Team ----

Team::Team(TeamManager* owner, const char* name, int32_t capacity, int32_t index)
    : memberCapacity(capacity > 0 ? capacity : 0), number(index), manager(owner) {
  // At most kTeamNameSize - 1 characters; the rest of teamName stays zero.
  if (name != nullptr) std::memcpy(teamName, name, strnlen(name, kTeamNameSize - 1));
  // One zeroed place beyond the capacity means the list ends in a null pointer even when the team
  // is full.
  members = new TeamMember*[static_cast<size_t>(memberCapacity) + 1]();
  rankingText[0] = '-';
}

Team::~Team() {
  // The members belong to the manager and can outlive the team, so their link is cleared to keep a
  // later leave() off a deleted team.
  for (int32_t i = 0; i < memberCount; ++i) members[i]->memberTeam = nullptr;
  delete[] members;
}

TeamMember* Team::member(int32_t position) const {
  return position >= 0 && position < memberCount ? members[position] : nullptr;
}

bool Team::remove(TeamMember* member) {
  const int32_t at = positionOf(members, memberCount, member);
  // A member of another team is refused untouched, so its link to its real team stays intact.
  if (at < 0) return false;
  eraseAt(members, memberCount, at);
  member->memberTeam = nullptr;
  return true;
}

bool Team::removeAt(int32_t position) {
  TeamMember* m = member(position);
  return m != nullptr && remove(m);
}

// Credits the team alone, so its total can differ from the sum of its members' scores.
void Team::addScore(int32_t points) {
  teamScore += points;
  if (manager != nullptr) manager->sortTeam(this);
}

void Team::sortMember(int32_t position) {
  // Positions outside the list are ignored, including the -1 that positionOf gives for a missing
  // member.
  if (position >= 0 && position < memberCount) bubbleUp(members, position, memberScore);
}

// ---- TeamManager ----

TeamManager::TeamManager(int32_t teamCapacity, int32_t memberCapacity, int32_t limit)
    : teamsMax(teamCapacity > 0 ? teamCapacity : 0), indexLimit(limit),
      membersMax(memberCapacity > 0 ? memberCapacity : 0) {
  teams = new Team*[static_cast<size_t>(teamsMax) + 1]();
  members = new TeamMember*[static_cast<size_t>(membersMax) + 1]();
}

// Each solo member needs a team of its own, so one capacity serves both lists.
TeamManager::TeamManager(int32_t capacity, int32_t limit) : TeamManager(capacity, capacity, limit) {
  freeForAll = 1;
}

TeamManager::~TeamManager() {
  // Members go before teams, because each one removes itself from its team while being deleted.
  while (membersHeld > 0) {
    TeamMember* m = members[membersHeld - 1];
    members[--membersHeld] = nullptr;
    delete m;
  }
  while (teamsHeld > 0) {
    Team* t = teams[teamsHeld - 1];
    teams[--teamsHeld] = nullptr;
    delete t;
  }
  delete[] members;
  delete[] teams;
}

bool TeamManager::numberTaken(int32_t number) const { return teamByIndex(number) != nullptr; }

Team* TeamManager::addTeam(const char* name, int32_t capacity, int32_t number) {
  if (teamsHeld >= teamsMax) return nullptr;
  int32_t chosen = number;
  // With 0 and 2 taken, asking for 2 or -1 gives 1. indexLimit bounds only this automatic search;
  // a free number asked for directly is used as it is. When every number below the limit is taken,
  // no team is made.
  if (number == -1 || numberTaken(number)) {
    chosen = -1;
    for (int32_t n = 0; n < indexLimit; ++n) {
      if (!numberTaken(n)) {
        chosen = n;
        break;
      }
    }
    if (chosen < 0) return nullptr;
  }
  Team* team = new Team(this, name, capacity, chosen);
  teams[teamsHeld++] = team;
  return team;
}

namespace {

// The team a member goes to when no team is given or the given one refuses: the one with the fewest
// members among those with room (ties keep the earlier team); none when every team is full.
Team* emptiestTeamWithRoom(const TeamManager& manager) {
  Team* best = nullptr;
  for (int32_t i = 0; i < manager.teamCount(); ++i) {
    Team* t = manager.team(i);
    if (t->count() >= t->capacity()) continue;
    if (best == nullptr || t->count() < best->count()) best = t;
  }
  return best;
}

}  // namespace

TeamMember* TeamManager::addMember(GameObject* racer, Team* team) {
  if (freeForAll != 0 || membersHeld >= membersMax) return nullptr;
  // Constructed without a team so that it is already in the manager's list when join sorts it
  // there.
  TeamMember* member = new TeamMember(this, racer, nullptr);
  members[membersHeld++] = member;
  bool joined = team != nullptr && member->join(team);
  if (!joined) {
    Team* other = emptiestTeamWithRoom(*this);
    joined = other != nullptr && member->join(other);
  }
  if (!joined) {
    // The destructor does not touch the manager's list, so the entry has to be removed before the
    // delete.
    eraseAt(members, membersHeld, positionOf(members, membersHeld, member));
    delete member;
    return nullptr;
  }
  return member;
}

TeamMember* TeamManager::addSoloMember(GameObject* racer, int32_t number) {
  if (freeForAll == 0 || membersHeld >= membersMax) return nullptr;
  // The team is made first, so a failure to find a number leaves no member to undo. Solo teams all
  // share this name and differ only by number.
  Team* team = addTeam("dummy", 1, number);
  if (team == nullptr) return nullptr;
  TeamMember* member = new TeamMember(this, racer, nullptr);
  members[membersHeld++] = member;
  if (!member->join(team)) {
    eraseAt(members, membersHeld, positionOf(members, membersHeld, member));
    delete member;
    removeTeam(team);
    return nullptr;
  }
  return member;
}

bool TeamManager::removeMember(TeamMember* member, bool dropEmptyTeam, bool rebalanceTeams) {
  const int32_t at = positionOf(members, membersHeld, member);
  if (at < 0) return false;
  // The solo team goes with its member. Its destructor clears the member's link, so team() below
  // returns null and leave() does nothing.
  if (freeForAll != 0 && member->team() != nullptr) removeTeam(member->team());
  eraseAt(members, membersHeld, at);
  // Fetched before leave(), which clears the link that the empty-team check still needs.
  Team* team = member->team();
  member->leave();
  delete member;
  if (freeForAll == 0) {
    if (dropEmptyTeam && team != nullptr && team->count() == 0) removeTeam(team);
    if (rebalanceTeams) rebalance();
  }
  return true;
}

bool TeamManager::removeTeam(Team* team) {
  const int32_t at = positionOf(teams, teamsHeld, team);
  if (at < 0) return false;
  eraseAt(teams, teamsHeld, at);
  delete team;
  return true;
}

void TeamManager::rebalance() {
  bool moved = true;
  while (moved) {
    moved = false;
    for (int32_t i = 0; i < teamsHeld; ++i) {
      for (int32_t j = 0; j < teamsHeld; ++j) {
        // A move needs a gap of two: 4 and 2 become 3 and 3, but 3 and 2 stay, since moving one
        // would only swap the sizes and the loop would never end.
        if (i == j || teams[i]->count() < teams[j]->count() + 2) continue;
        // The gap guarantees that the larger team has a front member. A full target refuses it and
        // leaves moved unchanged, so the loop still ends.
        if (teams[i]->member(0)->join(teams[j])) moved = true;
      }
    }
  }
}

Team* TeamManager::team(int32_t position) const {
  return position >= 0 && position < teamsHeld ? teams[position] : nullptr;
}

TeamMember* TeamManager::member(int32_t position) const {
  return position >= 0 && position < membersHeld ? members[position] : nullptr;
}

Team* TeamManager::teamByIndex(int32_t number) const {
  for (int32_t i = 0; i < teamsHeld; ++i) {
    if (teams[i]->index() == number) return teams[i];
  }
  return nullptr;
}

Team* TeamManager::teamByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int32_t i = 0; i < teamsHeld; ++i) {
    // Stored names are cut to this length, so a longer search name still matches its shortened
    // form.
    if (std::strncmp(teams[i]->name(), name, kTeamNameSize - 1) == 0) return teams[i];
  }
  return nullptr;
}

void TeamManager::sortMember(const TeamMember* member) {
  const int32_t at = positionOf(members, membersHeld, member);
  // A member not yet in the list, as when the constructor joins it to a team, is skipped.
  if (at >= 0) bubbleUp(members, at, memberScore);
}

// Sorting changes team positions during a race, so a position is no lasting handle; teamByIndex
// finds a team wherever it has moved.
void TeamManager::sortTeam(const Team* team) {
  const int32_t at = positionOf(teams, teamsHeld, team);
  if (at >= 0) bubbleUp(teams, at, teamScore);
}
