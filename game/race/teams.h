// The race's teams: every racer belongs to one. A TeamManager holds the teams and their members of the
// current race; each Team keeps its members sorted by score (highest first), and the manager keeps its
// teams and its members sorted the same way. A free-for-all manager gives every racer a team of its
// own; a team manager holds two to four named teams or teams made on demand from team numbers. A
// TeamMember also carries the sled model and skin its racer is drawn with.
//
// The free functions that build gTeamManager (free-for-all, team modes, the rebuilds from the session's
// player table, from a replay and for the next race) are in team_setup.h.
#pragma once

#include <cstdint>

struct GameObject;
struct Team;
struct TeamManager;

inline constexpr int32_t kTeamNameSize = 17;

struct TeamMember {
  // A member of the manager for the racer (which then links back through its teamMember), joining the
  // team when one is given. Score 0, race status 10, sled model 0, skin sets 0, 1, 2, a random skin.
  TeamMember(TeamManager* manager, GameObject* racer, Team* team);
  // Leaves its team and unlinks its racer.
  ~TeamMember();
  TeamMember(const TeamMember&) = delete;
  TeamMember& operator=(const TeamMember&) = delete;

  // Joins the team, leaving the present one first: false when the team is full or the member cannot
  // leave its team; a null team is fatal ("Error boy").
  bool join(Team* team);
  // Leaves its team; false when it is in none (or the team does not hold it).
  bool leave();
  Team* team() const { return memberTeam; }
  GameObject* racer() const { return memberRacer; }
  int32_t score() const { return memberScore; }
  void clearScore() { memberScore = 0; }
  // Clears the old racer's teamMember link and stores the new racer (which links back).
  void setRacer(GameObject* racer);
  void setRaceStatus(int32_t value) { raceStatus = value; }
  // Skin 0-2 at random, or 3-4 while gSledPartSet is 2.
  void randomSkin();
  // The skin from the first half of a name's characters (signed bytes): sum rem 2 + 3 while
  // gSledPartSet is 2, else sum rem 3 (the remainder has the sum's sign); random for no name.
  void skinFromName(const char* name);
  // Puts the member's team look on its racer: suit by team name (team race) or racer name, sled skin.
  void applyLook();
  // Adds points to the member and its team and re-sorts both (called by nothing).
  void addScore(int32_t points);

  GameObject* memberRacer = nullptr;
  Team* memberTeam = nullptr;
  int32_t memberScore = 0;
  TeamManager* manager = nullptr;
  int32_t raceStatus = 10;
  int32_t sledModel = 0;   // 0-2
  int32_t skinSets[3] = {0, 1, 2};  // the skin-set choice kept per sled model
  int32_t skin = 0;
};

struct Team {
  Team(TeamManager* manager, const char* name, int32_t capacity, int32_t number);
  // Its members lose their team.
  ~Team();
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  const char* name() const { return teamName; }
  int32_t count() const { return memberCount; }
  int32_t capacity() const { return memberCapacity; }
  int32_t index() const { return number; }
  // The member at the position; null outside 0..count - 1.
  TeamMember* member(int32_t position) const;
  int32_t getScore() const { return teamScore; }
  void clearScore() { teamScore = 0; }
  // Takes the member out (the following ones move up) and clears its team; false when not held.
  bool remove(TeamMember* member);
  bool removeAt(int32_t position);
  // Adds points and re-sorts the manager's teams (called by nothing).
  void addScore(int32_t points);
  // Moves the member at the position towards the front past every member with a lower score.
  void sortMember(int32_t position);

  char teamName[kTeamNameSize] = {};
  int32_t memberCount = 0;
  int32_t memberCapacity = 0;
  TeamMember** members = nullptr;
  int32_t teamScore = 0;
  int32_t number = 0;
  TeamManager* manager = nullptr;
  char rankingText[21] = {};  // "-" at creation; the team logic does not read it
  uint8_t rankingBytes[34] = {};
};

struct TeamManager {
  // A team manager: teamCapacity teams, memberCapacity members, automatic numbers below indexLimit.
  TeamManager(int32_t teamCapacity, int32_t memberCapacity, int32_t indexLimit);
  // A free-for-all manager: `capacity` teams and members.
  TeamManager(int32_t capacity, int32_t indexLimit);
  // Deletes its teams and members.
  ~TeamManager();
  TeamManager(const TeamManager&) = delete;
  TeamManager& operator=(const TeamManager&) = delete;

  // A new team with the number, or the lowest free number below the index limit when the number is -1
  // or taken; none when the manager is full or no number is free.
  Team* addTeam(const char* name, int32_t capacity, int32_t number);
  // A new member in the given team, or (no team, or that one refuses) in the emptiest team with room;
  // none in a free-for-all manager, at the member capacity, or when no team takes it.
  TeamMember* addMember(GameObject* racer, Team* team);
  // Free-for-all only: a team "dummy" of 1 place with the number (or the next free one) and a member in it.
  TeamMember* addSoloMember(GameObject* racer, int32_t number);
  // Takes the member out and deletes it (in free-for-all its own team first); in a team manager drops
  // its team when empty and dropEmptyTeam, and rebalances when asked. False when not found.
  bool removeMember(TeamMember* member, bool dropEmptyTeam, bool rebalanceTeams);
  // Takes the team out and deletes it; its members lose their team. False when not held.
  bool removeTeam(Team* team);
  // Until nothing moves: a team two or more members ahead of another gives it its best member.
  void rebalance();
  Team* team(int32_t position) const;
  TeamMember* member(int32_t position) const;
  Team* teamByIndex(int32_t number) const;
  Team* teamByName(const char* name) const;
  int32_t teamCount() const { return teamsHeld; }
  int32_t memberCount() const { return membersHeld; }
  int32_t teamCapacity() const { return teamsMax; }
  bool isFreeForAll() const { return freeForAll != 0; }
  // Re-sorts the member, the team, by score in the manager's arrays.
  void sortMember(const TeamMember* member);
  void sortTeam(const Team* team);

  int32_t teamsMax = 0;
  int32_t indexLimit = 0;
  int32_t membersMax = 0;
  int32_t teamsHeld = 0;
  int32_t membersHeld = 0;
  Team** teams = nullptr;
  TeamMember** members = nullptr;
  uint8_t freeForAll = 0;

 private:
  bool numberTaken(int32_t number) const;
};

// The current race's manager, the manager of the race that just ended (for the results posting), and
// the mode of the last setupTeams (0-3).
extern TeamManager* gTeamManager;
extern TeamManager* gPreviousTeamManager;
extern int32_t gTeamMode;

// The team name of a number 0-7 ("Blue Team" ... "Grey Team") into `out` (17 bytes); other numbers
// leave `out` unchanged.
void teamName(int32_t number, char* out);
