// The older validation and result posting.
#include "game/net/online_result_posting.h"

#include <cstdio>
#include <string>

#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/online_request.h"
#include "game/net/online_session_requests.h"
#include "game/net/session_players.h"
#include "game/race/race_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/startup_flags.h"

// Builds two queries of the older service from the race order and writes the numbered reply values
// back to the players. Both requests walk gRaceOrder once to number the racers in the query and
// again to match the reply, so the two walks must skip the same racers and the list must not
// change in between. The players array is indexed by the racer's slot, while the numbers sent are
// a running count. The calls block until the transport returns.
int32_t gResultsSecondStatus = 0;

namespace {

int32_t racerCount() {
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) n += racerInSession(r) ? 1 : 0;
  return n;
}

// The player's own team member comes first and the racer's is the fallback. Both can be none, so
// the caller has to check for null.
const TeamMember* memberOf(const SessionPlayer& player, const GameObject* racer) {
  return player.teamMember != nullptr ? player.teamMember : racer->teamMember;
}

}  // namespace

int32_t validateUsers(SessionPlayer* players) {
  std::string q = "/cgi-bin/validateusers.cgi?" + olderVersionFields();
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    // A racer without a connection gets no number here, unlike in postRaceResults. With slots 0, 1
    // and 2 in order and slot 1 gone, slot 2 is sent as cid1 and read back from valid1.
    if (!racerInSession(r) || players[r->slot].connected == 0) continue;
    q += field("cid", n, players[r->slot].onlineUserId);
    q += field("key", n, urlEncode(players[r->slot].onlineUserKey));
    ++n;
  }
  q += "count=" + std::to_string(n) + "&a=b";

  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(postOnlineRequest(q.c_str()), false, 0, &fields);
  if (result == kOnlineResultDone) {
    n = 0;
    for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
      if (!racerInSession(r) || players[r->slot].connected == 0) continue;
      storeValidation(players[r->slot], r->slot, replyIndexedIntValue(fields, "valid", n, 0));
      ++n;
    }
  }
  freeReplyFields(fields);
  return result;
}

int32_t postRaceResults(SessionPlayer* players) {
  // Clearing before anything is sent keeps the last race's point values and rank rise from
  // surviving a failed posting.
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    SessionPlayer& s = players[slot];
    s.resultPoints = 0;
    s.resultPlace = 0;
    s.resultActivity = 0;
    for (int32_t& v : s.resultPointValues) v = 0;
    s.rankRaised = 0;
  }
  const RaceParams& p = gSessionRaceParams;
  const bool teams = p.teamMode != 0;
  const int32_t racers = racerCount();
  const int32_t teamCount = teams && gTeamManager != nullptr ? gTeamManager->teamCount() : 0;
  char head[320];
  std::snprintf(head, sizeof head,
                "count=%d&nplayers=%d&nteams=%d&world=%s&gametype=%d&style=%d&limit=%d&gametime=%d&pt=%d&"
                "limused=%d&limtrig=%d&",
                racers, racers, teamCount, urlEncode(p.venue).c_str(), p.teamMode, p.raceStyle, gScoreLimit,
                p.timeLimit, racePlayedSeconds(), gScoreLimitOn, gScoreLimitReached);
  std::string q = "/cgi-bin/registergame.cgi?" + olderVersionFields() + head;
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    SessionPlayer& s = players[r->slot];
    const TeamMember* member = memberOf(s, r);
    const int32_t memberTotal = member != nullptr ? member->score() : 0;
    q += field("cid", n, s.onlineUserId);
    q += field("key", n, urlEncode(s.onlineUserKey));
    q += field("ranking", n, 1);
    if (s.connected != 0) {
      // The place is the position in the race order, counted from 1. Racers who have left take a
      // number too, so those listed behind them do not move up.
      s.resultPlace = static_cast<int16_t>(n + 1);
      s.resultPoints = r->points;
      s.resultActivity = r->activity;
      if (teams) {
        q += field("team", n, s.teamIndex + 1);
        q += field("points", n, memberTotal);
      } else {
        q += field("place", n, s.resultPlace);
        q += field("points", n, s.resultPoints);
      }
      q += field("act", n, s.resultActivity);
    } else {
      // A racer who has left is placed behind the whole field: with 5 racers the place is 6,
      // wherever the racer stands in the list.
      s.resultPlace = static_cast<int16_t>(racers + 1);
      q += field("place", n, s.resultPlace);
      q += field("points", n, teams ? memberTotal : 0);
      q += field("act", n, r->activity);
      q += field("lostconnectstat", n, s.resultFlag);
      q += field("dnftime", n, s.resultValue);
      q += field("team", n, s.teamIndex + 1);
      q += field("validinstartofmatch", n, s.validationCopy);
      s.resultValue = 0;
    }
    ++n;
  }
  q += "a=b";

  OnlineReplyField* fields = nullptr;
  const int32_t result = postResultsRequest(q, &fields);
  // On a failure postResultsRequest has already freed the fields and set the status, so nothing is
  // left to release.
  if (result != kOnlineResultDone) return result;
  gResultsSecondStatus = replyIntValue(fields, "tf", 0);
  n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    SessionPlayer& s = players[r->slot];
    if (s.connected != 0) {
      s.sessionPlayerLoggedIn = static_cast<uint8_t>(replyIndexedIntValue(fields, "valid", n, 0));
      if (s.sessionPlayerLoggedIn == 1) {
        s.experience = replyIndexedIntValue(fields, "exp", n, 0);
        const int32_t rank = replyIndexedIntValue(fields, "rank", n, 0);
        // The comparison has to come before the new rank is stored, or a rise would never be seen.
        if (rank > s.rank) s.rankRaised = 1;
        s.rank = rank;
        std::snprintf(s.title, sizeof s.title, "%.19s", replyIndexedText(fields, "title", n, ""));
      }
      // These totals and point values are taken for a connected player even when the validation is
      // not 1; experience, rank and title are not.
      s.scoreboardValues[0] = replyIndexedIntValue(fields, "accexp", n, 0);
      s.resultPointValues[0] = replyIndexedIntValue(fields, "wp", n, 0);
      s.resultPointValues[1] = replyIndexedIntValue(fields, "cp", n, 0);
      s.resultPointValues[2] = replyIndexedIntValue(fields, "ap", n, 0);
      applyValidationToLogin(r->slot, s.sessionPlayerLoggedIn);
    }
    ++n;
  }
  gOnlineResultsStatus = kResultsDelivered;
  freeReplyFields(fields);
  return kOnlineResultDone;
}
