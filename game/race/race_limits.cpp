/*
 * Decides when a race is over and which picture announces it. checkRaceLimits looks for a limit
 * just passed and posts it as a game event; performRaceLimitEvent turns that event into flags and
 * times in gRaceLimits; runRaceOverTest holds these against the game clock and, once the end is
 * due, has chooseRaceOverPicture close the race. In a network game the host alone looks for
 * limits, so a client's flags change through the events. Flags left from an earlier race would
 * count in the next one, hence resetRaceLimitState.
 */
#include "game/race/race_limits.h"

#include "engine/base/game_clock.h"
#include "game/audio/sound_race.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

RaceLimitState gRaceLimits;

namespace {

bool network() { return gNetworkGame != 0; }

// Rider state 10 counts as finished even while the finished flag is still 0.
bool racerFinished(const GameObject* r) { return r->finished != 0 || riderInState10(r); }

// Kind 10 by the local racer with the time x 388.
void postLimit(uint8_t reason, float time) {
  const GameObject* me = gLocalPlayer;
  if (me == nullptr) return;
  GameEventNode* node = newGameEvent(10, me->slot, me->slot);
  if (node == nullptr) return;
  GameEvent* e = node->event;
  e->flag = 1;
  e->reason = reason;
  // performRaceLimitEvent divides by the same 388, so 10 s travels as 3880 and comes back as 10;
  // the two places must change together.
  e->value4 = time * 388.0f;
  postGameEvent(node);
}

void checkLapRace() {
  RaceLimitState& s = gRaceLimits;
  if (s.limit2400Reached == 0 && gGameClock > kLongestRace) {
    postLimit(kLimit2400, gGameClock);
    s.limit2400Reached = 1;
  }
  if (s.allFinished != 0 && s.firstFinisher != 0) return;
  const GameObject* first = nullptr;
  // Stays true for an empty list, which is why both posts below also ask for a finisher.
  bool all = true;
  for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (racerFinished(r)) {
      if (first == nullptr) first = r;
    } else {
      all = false;
    }
  }
  // The flags tested here are set when the event is performed, so a limit whose event could not be
  // made is posted again by a later check.
  if (first != nullptr && s.firstFinisher == 0) postLimit(kLimitFirstFinisher, first->lastGateTime);
  if (first != nullptr && all && s.allFinished == 0) postLimit(kLimitAllFinished, gGameClock);
}

void checkStuntContest() {
  RaceLimitState& s = gRaceLimits;
  if (s.scoreLimitReached != 0 && s.timeLimitReached != 0) return;
  if (gScoreLimitOn != 0 && s.scoreLimitReached == 0) {
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (riderStuntScore(r) > gScoreLimit) {
        // Dated one step back: at clock 60.5 with a step of 0.5 the event carries 60.0. One racer
        // over the limit is enough, so the search stops.
        postLimit(kLimitScore, gGameClock - gFrameStep);
        break;
      }
    }
  }
  if (s.timeLimitReached == 0 && gGameClock > gRaceTimeLimit) postLimit(kLimitTime, gGameClock - gFrameStep);
}

}  // namespace

void resetRaceLimitState() {
  RaceLimitState& s = gRaceLimits;
  s.allFinished = s.limit2400Reached = s.timeLimitReached = s.scoreLimitReached = s.firstFinisher = 0;
  s.firstFinishTime = kNoLimitTime;
  s.scoreLimitTime = kNoLimitTime;
  s.limitTime = kNoLimitTime;
}

void checkRaceLimits() {
  if (network() && !raceNetIsHost()) return;
  if (gRaceStyle == 0) {
    checkLapRace();
  } else if (gRaceStyle == 1) {
    checkStuntContest();
  }
}

bool contestLimitReached() { return gRaceLimits.timeLimitReached != 0 || gRaceLimits.scoreLimitReached != 0; }

bool raceOverTest() {
  const RaceLimitState& s = gRaceLimits;
  const float clock = gGameClock;
  // Stands before the split into single play and network, so it can end either, whatever the race
  // style.
  if (s.limit2400Reached != 0 && clock > s.firstFinishTime + s.finishTimeout) return true;
  if (!network()) {
    const GameObject* me = gLocalPlayer;
    // A single-play stunt contest gets false here. A lap race ends 5 s after the local racer's
    // last gate: with lastGateTime 95 the test holds once the clock passes 100.
    return gRaceStyle == 0 && me != nullptr && (s.allFinished != 0 || me->finished != 0) &&
           clock > me->lastGateTime + 5.0f;
  }
  if (gRaceStyle == 0) {
    // All racers finished ends the race at once. Otherwise the first finisher opens a window for
    // the rest: a finish at 100 with a timeout of 30 ends it after 130.
    return s.allFinished != 0 || (s.firstFinisher != 0 && clock > s.firstFinishTime + s.finishTimeout);
  }
  if (gRaceStyle == 1) return contestLimitReached() && clock > s.limitTime + 5.0f;
  return false;
}

bool runRaceOverTest() {
  if (gRace.raceOver != 0) return true;
  if (!raceOverTest()) return false;
  // A single-play racer that did not finish gets the time of the longest race (a finished racer keeps
  // its finish time even when its rider has left the finished state since).
  GameObject* me = gLocalPlayer;
  if (!network() && me != nullptr && !racerFinished(me)) me->lastGateTime = kUnfinishedTime;
  chooseRaceOverPicture();
  return true;
}

void chooseRaceOverPicture() {
  // A repeated call changes nothing, so endClock and raceOverTime keep the moment the race ended.
  if (gRace.raceOver != 0) return;
  const RaceLimitState& s = gRaceLimits;
  gRaceLimits.endClock = gGameClock;
  gRace.raceOver = 1;
  gRace.notRacing = 1;
  gRace.raceOverTime = gFrameTime;
  const char* picture = "race_over.jpg";
  if (network()) {
    if (gRaceStyle == 0) {
      if (s.allFinished != 0) {
        picture = "race_over.jpg";
      } else if (s.firstFinisher != 0) {
        picture = "race_over_timeout.jpg";
      } else {
        picture = "race_over_timelimit.jpg";
      }
    } else {
      picture = s.scoreLimitReached != 0 ? "race_over_scorelimit.jpg" : "race_over_timelimit.jpg";
    }
  }
  setRaceOverOverlayPicture(picture);
  saveAllSoundGains();
  // A reason set earlier is kept; 1 only fills the gap.
  if (gRace.raceOverReason == 0) gRace.raceOverReason = 1;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    r->targetRacer = nullptr;
    r->targetActive = 0;
  }
  gRace.standingsUntil = 0.0f;
  gRace.standingsShown = 0;
}

void performRaceLimitEvent(GameEvent* e) {
  RaceLimitState& s = gRaceLimits;
  const float t = e->value4 / 388.0f;
  switch (e->reason) {
    case kLimitFirstFinisher:
      s.firstFinisher = 1;
      // Once the longest race has passed, a finisher takes over the window only if its own would
      // close before kUnfinishedTime.
      if (s.limit2400Reached == 0) {
        s.firstFinishTime = t;
      } else if (t + gFinishTimeout < kUnfinishedTime) {
        s.firstFinishTime = t;
        s.finishTimeout = gFinishTimeout;
      }
      break;
    case kLimitAllFinished:
      s.allFinished = 1;
      s.allFinishedTime = t;
      break;
    case kLimitScore:
      s.scoreLimitReached = 1;
      gScoreLimitReached = 1;
      s.limitTime = t;
      s.scoreLimitTime = t;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        // Racers at or above the limit get the event's time, the others 0.
        r->contestEndTime = riderStuntScore(r) >= gScoreLimit ? t : 0.0f;
      }
      break;
    case kLimitTime:
      s.timeLimitReached = 1;
      s.limitTime = t;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) r->contestEndTime = gRaceTimeLimit;
      break;
    case kLimit2400:
      if (s.limit2400Reached != 0 || s.timeLimitReached != 0 || s.scoreLimitReached != 0) break;
      s.limit2400Reached = 1;
      // A first finisher's window that closes before kUnfinishedTime stays in force; otherwise the
      // window is opened anew at kLongestRace.
      if (network() && s.firstFinisher != 0 && s.firstFinishTime + s.finishTimeout < kUnfinishedTime) break;
      s.firstFinishTime = kLongestRace;
      s.finishTimeout = kLongestRaceTimeout;
      break;
    default:
      break;
  }
}

void announceRaceLimitEvent(GameEvent* e) {
  // Other reasons leave the picture as it is; chooseRaceOverPicture sets it again when the race
  // closes.
  if (e->reason == kLimitScore) setRaceOverOverlayPicture("race_over_scorelimit.jpg");
  if (e->reason == kLimitTime) setRaceOverOverlayPicture("race_over_timelimit.jpg");
}
