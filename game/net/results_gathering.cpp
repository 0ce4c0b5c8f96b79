/*
 * Copies the state of a race into flat tables of at most kResultRows rows. Both gather functions
 * walk gRaceOrder, so row 0 is the first racer in that order, and join each racer with its session
 * player through the slot number. countRacers supplies the row counts under the same cap, which
 * keeps them in step with the rows written. The two functions do not depend on each other, but
 * within gatherStandings the team table takes its status values from the player table, which must
 * be filled first.
 */
#include "game/net/results_gathering.h"

#include <cstdint>

#include "game/frontend/option_rows.h"
#include "game/net/lobby_kind.h"
#include "game/net/online_login.h"
#include "game/net/online_result_posting.h"
#include "game/net/race_results.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/menu_string_table.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_state.h"

namespace {

const SessionPlayer& playerOf(const GameObject* racer) {
  // A default-constructed player stands in for a racer whose slot has no table entry, so callers
  // can read its fields without a check.
  static const SessionPlayer kNobody;
  return racer->slot < kSessionSlots ? gSessionPlayers[racer->slot] : kNobody;
}

// The racers of the race order and the connected players among them, each held to kResultRows.
struct RacerCounts {
  uint8_t racers = 0;
  uint8_t connected = 0;
};

RacerCounts countRacers() {
  int racers = 0, connected = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    ++racers;
    connected += playerOf(r).connected != 0 ? 1 : 0;
  }
  // Counted as int and capped before narrowing, so a long list cannot wrap the byte; with a cap of
  // 8, ten racers give 8.
  return {static_cast<uint8_t>(racers < kResultRows ? racers : kResultRows),
          static_cast<uint8_t>(connected < kResultRows ? connected : kResultRows)};
}

}  // namespace

void gatherRaceResults() {
  RaceResultsTable& t = gRaceResults;
  const RacerCounts counts = countRacers();
  t.racerCount = counts.racers;
  t.connectedCount = counts.connected;
  t.onlineResultsStatus = static_cast<uint8_t>(gOnlineResultsStatus);
  const RaceParams& p = gSessionRaceParams;
  // Style 0 passes through; any other style becomes 2 when a score limit is chosen and 1 when not.
  // A raceStyle of 3 with scoreLimitChoice 5 gives 2, with 0 it gives 1.
  t.raceStyle = p.raceStyle == 0 ? 0 : p.scoreLimitChoice > 0 ? 2 : 1;

  int k = 0;
  // Rows past the last racer keep their earlier contents, so racerCount decides how many are
  // current.
  for (const GameObject* r = gRaceOrder; r != nullptr && k < kResultRows; r = r->orderNext, ++k) {
    RaceResultEntry& row = t.rows[k];
    const SessionPlayer& s = playerOf(r);
    const FSMRider* rider = riderMachine(r);
    copyCut(row.name, sizeof row.name, r->name);
    row.slot = r->slot;
    row.bestLapTime = r->bestLap;
    row.raceTime = r->lastGateTime;
    // limitTime and stuntScore change meaning with the style. In style 1 the time is the limit
    // shared by all racers and the score is the racer's own; in style 2 the score is the shared
    // choice and the time is the racer's contestEndTime. Style 0 takes both from the racer.
    if (t.raceStyle == 1) {
      row.limitTime = static_cast<float>(p.timeLimit);
      row.stuntScore = riderStuntScore(r);
    } else if (t.raceStyle == 2) {
      row.stuntScore = p.scoreLimitChoice;
      row.limitTime = r->contestEndTime;
    } else {
      row.limitTime = r->contestEndTime;
      row.stuntScore = riderStuntScore(r);
    }
    // A racer without a rider state machine gets zeros here, which look the same as a rider with
    // no combo.
    row.bestComboScore = rider != nullptr ? rider->getBestComboScore() : 0;
    row.bestComboTime = rider != nullptr ? rider->getBestComboTime() : 0.0f;
    row.lapsCompleted = static_cast<uint8_t>(r->laps);
    row.nextCheckpoint = static_cast<uint8_t>(r->nextGate);
    row.sledModel = s.sledModel;
    row.sessionPlayerLoggedIn = s.sessionPlayerLoggedIn;
    row.connected = s.connected;
    row.status = s.status;
    row.resultFlag = s.resultFlag;
    if (IsInternetGame() && s.sessionPlayerLoggedIn == 0) {
      copyCut(row.rankText, sizeof row.rankText, getMenuString("dbInvalidLogin"));
    }
  }
}

void gatherStandings() {
  PlayerStandingsTable& players = gPlayerStandings;
  const RacerCounts counts = countRacers();
  players.resultsStatus = static_cast<uint8_t>(gOnlineResultsStatus);
  players.secondStatus = static_cast<uint8_t>(gResultsSecondStatus);
  players.rowCount = counts.racers;
  players.connectedCount = counts.connected;
  int i = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr && i < kResultRows; r = r->orderNext, ++i) {
    PlayerStandingsRow& row = players.rows[i];
    const SessionPlayer& s = playerOf(r);
    row.points = r->points;
    row.experience = s.experience;
    row.accumulatedExperience = s.scoreboardValues[0];
    row.wp = s.resultPointValues[0];
    row.cp = s.resultPointValues[1];
    row.ap = s.resultPointValues[2];
    copyCut(row.name, sizeof row.name, r->name);
    copyCut(row.title, sizeof row.title, s.title);
    row.slot = r->slot;
    row.sessionPlayerLoggedIn = s.sessionPlayerLoggedIn;
    row.connected = s.connected;
    row.status = s.status;
    row.resultFlag = s.resultFlag;
    row.rank = static_cast<uint8_t>(s.rank);
    row.rankRaised = s.rankRaised;
    row.scoreboardValue = s.resultPoints;
    const TeamMember* member = r->teamMember;
    // Index 0 also stands for a racer without a team, so it does not prove membership of team 0.
    row.teamIndex = member != nullptr && member->team() != nullptr ? static_cast<uint8_t>(member->team()->index()) : 0;
  }

  const TeamManager* manager = gTeamManager;
  // Without team play gTeamStandings is left untouched and may still hold the rows of an earlier
  // call.
  if (manager == nullptr || manager->isFreeForAll()) return;
  TeamStandingsTable& teams = gTeamStandings;
  teams.resultsStatus = players.resultsStatus;
  teams.secondStatus = players.secondStatus;
  const int count = manager->teamCount() < kResultRows ? manager->teamCount() : kResultRows;
  teams.rowCount = static_cast<uint8_t>(count);
  for (int t = 0; t < count; ++t) {
    const Team* team = manager->team(t);
    TeamStandingsRow& row = teams.rows[t];
    // Reset before the null test, so a missing team leaves a blank row rather than old data, and
    // row t still corresponds to team t.
    row = TeamStandingsRow{};
    if (team == nullptr) continue;
    // The team record keeps no statistics or byte values of its own: they go out as zeros.
    row.score = team->getScore();
    copyCut(row.name, sizeof row.name, team->name());
    copyCut(row.secondText, sizeof row.secondText, team->rankingText);
    row.index = static_cast<uint8_t>(team->index());
  }
}
