// The race's online session: validation, the race-start request and its worker, the results.
#include "game/net/online_session_requests.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/frontend/option_rows.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/online_request.h"
#include "game/net/race_results.h"
#include "game/race/highscore_store.h"
#include "game/race/race_limits.h"
#include "game/race/race_records.h"
#include "game/race/race_setup.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/startup_flags.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_state.h"
#include "platform/thread_priority.h"

// Carries a race through the online service: validation of the players, a start request, and the
// results at the end. The start request runs on a worker thread, while the others block their
// caller. beginOnlineRace opens a race, StartCUSession sends its request once, and after
// sessionStartDone the main thread reads the reply with readStartCUSessionReply. That reply gives
// the session id, key and option which EndCUSession sends back. The query and reply loops walk
// gRaceOrder, so the list must stay unchanged during a request.
int32_t gOnlineSessionId = 0;
char gOnlineSessionKey[kOnlineSessionKeySize] = {};
uint8_t gOnlineSessionOption = 0;
uint16_t gChatVenueCheckValue = 0;

namespace {

constexpr int kHighestRacerSlot = 8;

// The race-start request's state, shared with its worker. The worker only ever writes a reply of the
// race it was started for.
struct SessionStart {
  // Guards the race number and the reply. The worker also sets `done` under it, so a new race
  // cannot begin between the worker's number check and its store.
  std::mutex mutex;
  uint32_t raceNumber = 0;
  std::optional<std::string> reply;  // the worker's reply; none when nothing came back
  std::atomic<bool> requested{false};
  std::atomic<bool> done{false};
  bool handled = false;  // main thread only
};
SessionStart gStart;

// The workers started so far; each is joined once it has ended, or at exit.
struct SessionStartWorkers {
  std::mutex mutex;
  std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads;

  void reapFinished() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = threads.begin(); it != threads.end();) {
      // The flag is the last thing a worker sets, so this join waits for little more than the
      // thread's exit and does not hold up the caller for a whole request.
      if (it->second->load()) {
        it->first.join();
        it = threads.erase(it);
      } else {
        ++it;
      }
    }
  }
  void joinAll() {
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> all;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The list is taken out under the lock and joined outside it, so the mutex is not held while
      // a slow request runs to its end.
      all.swap(threads);
    }
    for (auto& worker : all) worker.first.join();
  }
  // Destroying a thread that is still joinable ends the program, so the workers are joined here.
  // gWorkers is defined after gStart and therefore destroyed first, which keeps gStart alive while
  // the last workers write to it.
  ~SessionStartWorkers() { joinAll(); }
};
SessionStartWorkers gWorkers;

// Seconds as whole ten-thousandths, held to 32 bits.
int64_t tenThousandths(float seconds) {
  // Rounds down: 61.25 s gives 612500.
  const double v = std::floor(static_cast<double>(seconds) * 10000.0);
  // Written as a negated comparison so that a NaN also ends here and gives INT32_MIN; converting a
  // NaN to an integer would be undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<int64_t>(v);
}

// The score limit sent for a race: the points of choices 0-4, else the race's own limit.
int32_t scoreLimitPoints(int32_t choice) {
  return choice >= 0 && choice <= 4 ? scoreLimitForChoice(choice) : gScoreLimit;
}

// The arguments are taken by value because the worker can outlive the call that started it.
void sessionStartWorker(std::string query, uint32_t raceNumber, std::shared_ptr<std::atomic<bool>> finished) {
  platform::lowerCurrentThreadPriority();
  const char* reply = postOnlineRequest(query.c_str());
  {
    std::lock_guard<std::mutex> lock(gStart.mutex);
    // A worker of an earlier race finds a higher number here and drops its reply, leaving the new
    // race's state untouched.
    if (raceNumber == gStart.raceNumber) {
      if (reply != nullptr) {
        // The reply text belongs to this thread's request, so it is copied for the main thread.
        gStart.reply = std::string(reply);
      } else {
        gStart.reply.reset();
      }
      gStart.done.store(true);
    }
  }
  // Set for an outdated worker too, since reapFinished would otherwise keep its thread in the
  // list.
  finished->store(true);
}

std::string startQuery(const SessionPlayer* players) {
  const RaceParams& p = gSessionRaceParams;
  std::string q = "/cgi-bin/StartCUSession.cgi?" + onlineVersionFields() + "1E=0&1F=0&1G=0&";
  q += "50A=" + std::to_string(gDedicatedHost) + "&";
  q += "51A=" + std::to_string(p.raceStyle) + "&";
  q += "51B=" + urlEncode(p.venue) + "&";
  q += "51C=" + std::to_string(p.laps) + "&";
  q += "51D=" + std::to_string(p.finishTimeoutChoice) + "&";
  q += "51E=" + std::to_string(scoreLimitPoints(p.scoreLimitChoice)) + "&";
  q += "51F=" + std::to_string(p.timeLimit) + "&";
  q += "51G=" + std::to_string(p.weather) + "&";
  q += "test_tid=" + std::to_string(static_cast<int64_t>(gGameClock * 1000.0f)) + "&game=2&";
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    const SessionPlayer& s = players[r->slot];
    if (s.connected != 0) {
      q += field("53A", n, urlEncode(s.name));
      q += field("53B", n, s.onlineUserId);
      q += field("53C", n, urlEncode(s.onlineUserKey));
      q += field("53D", n, 0);
      q += field("53E", n, s.sessionPlayerLoggedIn);
      q += field("53F", n, s.sledModel);
    }
    ++n;
  }
  q += "52A=" + std::to_string(n) + "&a=b";
  return q;
}

// The world records of the race's circuit that the results reply names.
void storeWorldRecords(const OnlineReplyField* fields) {
  const RaceParams& p = gSessionRaceParams;
  WorldRecordTable& world = highScoreStore().world;
  const char* circuit = p.venue;
  const std::string raceHolder = replyText(fields, "65A", "");
  // The number is held to one byte: 300 would become 44.
  const int32_t raceNumber = replyIntValue(fields, "65C", 0) & 0xFF;
  const std::string otherHolder = replyText(fields, "65D", "");
  const int32_t otherNumber = replyIntValue(fields, "65F", 0) & 0xFF;
  const float raceTime = static_cast<float>(replyIntValue(fields, "65B", 0) / 10000.0);
  const int32_t value65E = replyIntValue(fields, "65E", 0);
  // A stored time below one second counts as no record, so any reply time replaces it.
  auto better = [](const StoredRecord* stored, float time) { return stored == nullptr || time < stored->time || stored->time < 1.0f; };

  if (p.raceStyle == 0) {
    if (better(world.getRaceTimeForLaps(circuit, p.laps), raceTime)) {
      world.setRaceTimeForLaps(circuit, p.laps, raceTime, raceHolder.c_str(), raceNumber, "--", "");
    }
    // The same field 65E is a lap time in ten-thousandths here (453210 is 45.321 s) and a plain
    // score in the time-limit contest below.
    const float lap = static_cast<float>(value65E / 10000.0);
    if (p.laps > 0 && better(world.getBestLapTime(circuit), lap)) {
      world.setBestLapTime(circuit, lap, otherHolder.c_str(), otherNumber, "--", "");
    }
  } else if (p.scoreLimitChoice == 0) {
    // With choice 0 the contest is for the best score within the time limit, and it counts only
    // when the score limit was not reached. The other choices are for the time to the score limit,
    // which exists only when it was reached.
    if (gScoreLimitReached == 0) {
      const StoredRecord* stored = world.getStuntScoreForTimeLimit(circuit, static_cast<float>(p.timeLimit));
      if (stored == nullptr || value65E > stored->score || stored->score < 1) {
        world.setStuntScoreForTimeLimit(circuit, static_cast<float>(p.timeLimit), value65E, otherHolder.c_str(),
                                        otherNumber, "--", "");
      }
    }
  } else if (gScoreLimitReached != 0) {
    const int32_t limit = scoreLimitPoints(p.scoreLimitChoice);
    if (better(world.getStuntTimeForScoreLimit(circuit, limit), raceTime)) {
      world.setStuntTimeForScoreLimit(circuit, limit, raceTime, raceHolder.c_str(), raceNumber, "--", "");
    }
  }
  loadRaceRecords();
}

}  // namespace

int32_t racePlayedSeconds() {
  // The clock at the race's end is preferred once it is set, so time spent after the end does not
  // count. Parts of a second are dropped: 95.8 gives 95.
  const float clock = gRaceLimits.endClock > 0.0f ? gRaceLimits.endClock : gGameClock;
  return clock > 0.0f ? static_cast<int32_t>(clock) : 0;
}

bool sessionStartRequested() { return gStart.requested.load(); }
bool sessionStartDone() { return gStart.done.load(); }
bool sessionStartHandled() { return gStart.handled; }
void markSessionStartHandled() { gStart.handled = true; }

// Has to run before a race's StartCUSession: while `requested` is still set from the race before,
// that call sends nothing. Raising the number makes a worker still running for the old race
// harmless to the new one.
void beginOnlineRace() {
  std::lock_guard<std::mutex> lock(gStart.mutex);
  ++gStart.raceNumber;
  gStart.reply.reset();
  gStart.requested.store(false);
  gStart.done.store(false);
  gStart.handled = false;
}

uint32_t onlineRaceNumber() {
  std::lock_guard<std::mutex> lock(gStart.mutex);
  return gStart.raceNumber;
}

void applyValidationToLogin(int32_t slot, uint8_t value) {
  // Only the host's login state follows the players' validation. A dedicated host counts as valid
  // whatever the value; otherwise slot 0 decides and the other slots change nothing.
  if (gIsSessionHost == 0) return;
  if (gDedicatedHost != 0) {
    gOnlineLoginValid = 1;
  } else if (slot == 0) {
    gOnlineLoginValid = value;
  }
}

bool racerInSession(const GameObject* racer) { return racer->slot <= kHighestRacerSlot; }

// Gives "42A3=17&" for key "42A", index 3 and value "17". The value goes in as it is, so text from
// outside has to pass through urlEncode first.
std::string field(const char* key, int32_t index, const std::string& value) {
  return std::string(key) + std::to_string(index) + "=" + value + "&";
}
std::string field(const char* key, int32_t index, int64_t value) { return field(key, index, std::to_string(value)); }

void storeValidation(SessionPlayer& player, int32_t slot, int32_t value) {
  player.sessionPlayerLoggedIn = static_cast<uint8_t>(value);
  player.validationCopy = static_cast<uint8_t>(value);
  applyValidationToLogin(slot, player.sessionPlayerLoggedIn);
}

int32_t ValidateCUSessionUsers(SessionPlayer* players) {
  gChatVenueCheckValue = 0;
  std::string q = "/cgi-bin/ValidateCUSessionUsers.cgi?" + onlineVersionFields() + "1E=0&1F=0&1G=0&40A=0&";
  q += "40B=" + urlEncode(gSessionRaceParams.venue) + "&game=2&";
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    // The running number skips racers without a connection, and the reply loop below counts in the
    // same way. Changing one filter without the other would give players each other's validation.
    if (!racerInSession(r) || players[r->slot].connected == 0) continue;
    q += field("42A", n, players[r->slot].onlineUserId);
    q += field("42B", n, urlEncode(players[r->slot].onlineUserKey));
    ++n;
  }
  q += "41A=" + std::to_string(n) + "&a=b";

  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(postOnlineRequest(q.c_str()), false, 0, &fields);
  if (result != kOnlineResultDone) {
    freeReplyFields(fields);
    return result;
  }
  n = 0;
  for (GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    // Cleared before the connection check, so a racer who has left does not keep an old error.
    r->validationError = 0;
    SessionPlayer& s = players[r->slot];
    if (s.connected == 0) continue;
    storeValidation(s, r->slot, replyIndexedIntValue(fields, "43A", n, 0));
    r->validationError = replyIndexedIntValue(fields, "43B", n, 0);
    ++n;
  }
  freeReplyFields(fields);
  return kOnlineResultDone;
}

int32_t StartCUSession(SessionPlayer* players) {
  // The exchange tests and sets the flag in one step, so a repeated call in the same race answers
  // 1 without a second request.
  if (gStart.requested.exchange(true)) return 1;
  // The query is built on the caller's thread, so the worker never reads the players or the race
  // order while the game changes them.
  const std::string query = startQuery(players);
  gWorkers.reapFinished();
  const uint32_t raceNumber = onlineRaceNumber();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread worker(sessionStartWorker, query, raceNumber, finished);
    std::lock_guard<std::mutex> lock(gWorkers.mutex);
    gWorkers.threads.emplace_back(std::move(worker), finished);
  } catch (const std::system_error&) {
    return 0;
  }
  return 1;
}

void joinSessionStartWorkers() { gWorkers.joinAll(); }

int32_t readStartCUSessionReply(SessionPlayer* players) {
  std::optional<std::string> reply;
  {
    std::lock_guard<std::mutex> lock(gStart.mutex);
    reply = gStart.reply;
  }
  // This 0 also comes while the worker is still running, so sessionStartDone has to be asked first
  // to tell waiting from no reply.
  if (!reply) return 0;
  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(reply->c_str(), false, 0, &fields);
  if (result != kOnlineResultDone) {
    freeReplyFields(fields);
    return result;
  }
  gOnlineSessionId = replyIntValue(fields, "54A", 0);
  copyCut(gOnlineSessionKey, sizeof gOnlineSessionKey, replyText(fields, "54B", ""));
  gOnlineSessionOption = static_cast<uint8_t>(replyIntValue(fields, "54C", 0));
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r) || players[r->slot].connected == 0) continue;
    storeValidation(players[r->slot], r->slot, replyIndexedIntValue(fields, "55A", n, 0));
    ++n;
  }
  freeReplyFields(fields);
  return kOnlineResultDone;
}

// On success the caller owns the fields and frees them. On any other result they are freed here
// and set to none, so the caller can return at once.
int32_t postResultsRequest(const std::string& query, OnlineReplyField** fields) {
  // The pessimistic status stands while the request blocks. Both refusals change it to refused, no
  // reply or an unknown answer leaves it, and the callers set delivered after applying the reply.
  gOnlineResultsStatus = kResultsNotDelivered;
  *fields = nullptr;
  const int32_t result = classifyOnlineReply(postOnlineRequest(query.c_str()), false, 0, fields);
  if (result != kOnlineResultDone) {
    if (result == kOnlineResultRefused || result == kOnlineResultRefused999) gOnlineResultsStatus = kResultsRefused;
    freeReplyFields(*fields);
    *fields = nullptr;
  }
  return result;
}

int32_t EndCUSession(SessionPlayer* players) {
  std::string q = "/cgi-bin/EndCUSession.cgi?" + onlineVersionFields() + "1E=0&1F=0&1G=0&";
  q += "60A=" + std::to_string(gOnlineSessionId) + "&";
  q += "60B=" + urlEncode(gOnlineSessionKey) + "&";
  q += "60C=" + std::to_string(gOnlineSessionOption) + "&";
  q += "60D=" + std::to_string(gScoreLimitReached) + "&";
  q += "60E=" + std::to_string(racePlayedSeconds()) + "&game=2&";
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    SessionPlayer& s = players[r->slot];
    // Racers who have left are still sent and numbered, so the reply loop below must count them
    // too.
    const bool left = s.connected == 0;
    const FSMRider* rider = riderMachine(r);
    q += field("61A", n, urlEncode(s.name));
    q += field("61B", n, s.onlineUserId);
    q += field("61C", n, urlEncode(s.onlineUserKey));
    q += field("61D", n, s.sessionPlayerLoggedIn);
    q += field("61E", n, s.sledModel);
    q += field("62A", n, left ? 1 : 0);
    q += field("62B", n, left ? s.resultFlag : 0);
    q += field("62C", n, r->laps);
    q += field("62D", n, r->nextGate);
    q += field("62E", n, tenThousandths(r->bestLap));
    q += field("62F", n, tenThousandths(r->lastGateTime));
    q += field("62G", n, riderStuntScore(r));
    q += field("62H", n, tenThousandths(r->contestEndTime));
    // A racer without a rider machine sends 0 as the best combo time.
    q += field("62I", n, tenThousandths(rider != nullptr ? rider->getBestComboTime() : 0.0f));
    if (left) s.resultValue = 0;
    ++n;
  }
  q += "a=b";

  OnlineReplyField* fields = nullptr;
  const int32_t result = postResultsRequest(q, &fields);
  if (result != kOnlineResultDone) return result;
  const int32_t outcome = replyIntValue(fields, "63A", 0);
  // The record fields are read for these two outcomes only; with another one the stored world
  // records stay as they are.
  if (outcome == 1 || outcome == 4) storeWorldRecords(fields);
  int32_t e = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    // The result rows can be fewer than the racers. Rows past the end are skipped, but the count
    // goes on, so later players still get their own validation.
    if (e < kResultRows) copyCut(gRaceResults.rows[e].rankText, kRankTextSize, replyIndexedText(fields, "64B", e, ""));
    SessionPlayer& s = players[r->slot];
    if (s.connected != 0) {
      s.sessionPlayerLoggedIn = static_cast<uint8_t>(replyIndexedIntValue(fields, "64A", e, 0));
      applyValidationToLogin(r->slot, s.sessionPlayerLoggedIn);
    }
    ++e;
  }
  refreshRecordValues();
  // Set after the rank texts, validation and records have been taken from the reply, so this
  // status means they are in place.
  gOnlineResultsStatus = kResultsDelivered;
  freeReplyFields(fields);
  return kOnlineResultDone;
}

// The local counterpart of EndCUSession sends nothing. It empties the rank texts, so none from an
// earlier online race remain in the used rows, and reports the results as delivered.
int32_t EndLanSession(SessionPlayer*) {
  int32_t e = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr && e < kResultRows; r = r->orderNext) {
    if (!racerInSession(r)) continue;
    gRaceResults.rows[e].rankText[0] = '\0';
    ++e;
  }
  gOnlineResultsStatus = kResultsDelivered;
  return kOnlineResultDone;
}
