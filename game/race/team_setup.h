// Building the race's teams on gTeamManager: free-for-all, the team modes, putting a player into a
// team, a player leaving the session, and the rebuilds from the session's player table, from a replay
// and for the next race. The manager is replaced, never edited in place.
#pragma once

#include <cstdint>

struct GameObject;
struct TeamManager;
struct TeamMember;

// gTeamManager becomes a new free-for-all manager (8 teams, 8 members, numbers below 8).
void setupFreeForAll();
// gTeamMode := mode; gTeamManager becomes the mode's manager: 0 two teams of 4, 1 three teams of 2
// (6 members), 2 four teams of 2, 3 eight teams made on demand of 8 places. The named teams ("Blue
// Team" number 0, "Red Team" 1, ...) only when createNamedTeams. A mode outside 0-3 counts as 3.
void setupTeams(int32_t mode, bool createNamedTeams);
// A new member without racer (the caller attaches it) in gTeamManager, or none: free-for-all gives it
// a team of its own numbered `number` (or the lowest free number); how 2 the team with the number,
// made with 8 places when missing; how 1 that team only when it exists; how 0 the emptiest team, the
// requested number breaking ties, where an empty picked team that lacks the number is replaced by the
// numbered one (same places) when no team has the number.
TeamMember* assignRacerToTeam(int32_t number, int32_t how);
// The same by team name: free-for-all a team of its own; otherwise the named team, created with 8
// places and the number when missing in mode 3 (called by nothing).
TeamMember* assignRacerToTeamByName(int32_t number, const char* name);
// A player leaves the session: the member is removed by the session's team mode (0 plainly, 1 and 3
// dropping an empty team, 2 rebalancing and copying every remaining player's team into its entry),
// then the slot is freed. Whether the member was found; nothing for a mode outside 0-3.
bool RemoveSessionPlayer(int32_t slot, TeamMember* member);
// From the session's player table (slots 0-7 in use): free-for-all for team mode 0, else teams made on
// demand from the players' team numbers; each entry keeps its member, which takes the entry's sled model.
void rebuildTeamsFromPlayers();
// From the loaded replay's header: teams on demand for a team race, else free-for-all; each present
// slot's member takes the slot's sled model and skin.
void rebuildTeamsFromReplay();
// At a race's end: the current manager becomes gPreviousTeamManager; outside network games
// free-for-all, otherwise a new manager of the same kind with each player in use in the team of its
// number (made on demand), its entry updated (team number, name, member, sled model); a mode-2 session
// left with one team gets a second one of 4 places.
void rebuildTeamsForNextRace();

// The race start's team step for one racer: a member for the number (how 0) with the racer attached
// and the sled model, its look applied; false when no member could be made.
bool joinRacerToTeam(GameObject* racer, int32_t number, int32_t sledModel);
// The network race's: the racer takes over the member its session entry holds (none: a member as
// joinRacerToTeam makes), with the sled model and skin variant.
bool attachRacerToSessionMember(GameObject* racer, TeamMember* member, int32_t sledModel, int32_t skinVariant);
// Game end: gTeamManager and gPreviousTeamManager deleted.
void deleteTeamManagers();
// Every team's and member's score cleared (the race and run resets).
void clearTeamScores();

// Routines no path of the game calls.
// A new manager of the same kind with the same teams (name, places, number) and the same members in
// the same teams, each member's look applied.
TeamManager* copyTeamManager(const TeamManager& source);
// rebuildTeamsForNextRace without its first step (the current manager is not kept as the previous).
void rebuildTeamsKeepingPrevious();
// Free-for-all becomes a new empty free-for-all; otherwise setupTeams(gTeamMode, with named teams) and
// every session player in use assigned (how 0, by its second team byte), the members not stored.
void reassignTeamsFromPlayers();
// Walks every team and member, doing nothing with them.
void walkTeams();
// The manager's automatic number limit and its member capacity.
int32_t teamIndexLimit(const TeamManager& manager);
int32_t teamMemberCapacity(const TeamManager& manager);
