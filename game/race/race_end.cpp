/*
 * Closes a finished race: it stores the results, readies sound, teams and standings for the next
 * race and chooses the front-end page that follows. raceEndBookkeeping is the way in; after the
 * steps shared by both kinds of race it branches on gNetworkGame, and both branches end in
 * leaveRace. The racers, the session parameters and the game settings are read as shared globals,
 * so the records are stored before the teams are rebuilt. Session, lobby and result pages are
 * reached through gRaceHooks, where an unset hook is skipped or counts as "no".
 */
#include "game/race/race_end.h"

#include "engine/base/game_clock.h"
#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/input/keyboard_chars.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/race_records.h"
#include "game/race/run_recorder.h"
#include "game/race/race_score_log.h"
#include "game/race/race_setup.h"
#include "game/race/replay_file.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/race/highscore_files.h"
#include "game/race/team_setup.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"
#include "platform/random.h"


namespace {

constexpr int32_t kMasterServerPolls = 80;

void call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// A random time in [0, limit) seconds from the game's generator.
float randomBelow(float limit) {
  return static_cast<float>(platform::gameRandom()) / static_cast<float>(platform::GameRandom::kMax + 1) * limit;
}

// An unset hook counts as not registered, which sends endHostedSession down its waiting-room route
// and leaves out the server wait in sendMatchOver.
bool registeredWithMasterServer() {
  return gRaceHooks.masterServerRegistered != nullptr && gRaceHooks.masterServerRegistered();
}

void saveBestRace() {
  GameObject* me = gLocalPlayer;
  if (gRecordAiLaps != 0 || gDedicatedHost != 0 || me == nullptr || me->runRecorder == nullptr) return;
  // Only a finished run is a best race (an unfinished network run would replace a real one).
  if (me->finished == 0) return;
  me->runRecorder->save("best_races", true);
}

void storeNetworkRecords() {
  GameObject* me = gLocalPlayer;
  const bool host = raceNetIsHost();
  // A dedicated host has no run of its own to record; a host that also races is stored like any
  // other player, but only for internet games.
  if (me == nullptr || (host && gDedicatedHost != 0) || !raceNetInternetGame()) return;
  const RaceParams& p = gSessionRaceParams;
  char country[4];
  countryFromDemographic(gRaceDemographic, country);
  // The slot is checked against the session table's size before it is used as an index; a slot
  // beyond it gets model 0.
  const int32_t model = me->slot < kSessionSlots ? gSessionPlayers[me->slot].sledModel : 0;
  updateRaceRecords(me->name, p.venue, p.laps, p.scoreLimitChoice, p.timeLimit, me->laps, me->lastGateTime, me->bestLap,
                    riderStuntScore(me), me->contestEndTime, model, country, "");
  if (host) refreshRecordValues();
}

// The computer racers of a championship race that have not finished are given their recorded results.
void finishChampionshipRacers() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r == gLocalPlayer || riderInState10(r)) continue;
    r->laps = gRaceLapCount;
    r->finished = 1;
    const float total = r->runRecorder != nullptr ? r->runRecorder->runEndTime : 0.0f;
    const float best = r->runRecorder != nullptr ? r->runRecorder->bestFileTime : 0.0f;
    const float less = randomBelow(1.0f);
    r->lastGateTime = total;
    r->bestLap = best - less;
    // A racer still on the way cannot have finished before the present clock, so a recorded total
    // already passed is replaced by a time more than 4 and less than 20 seconds ahead. With clock
    // 100, total 95, a draw of 6 and less 0.4, the result is 110.6; at clock 90 the 95 stays.
    if (gGameClock > total) r->lastGateTime = gGameClock + randomBelow(15.0f) + 5.0f - less;
  }
  // Comes after the loop, so that the standings see the filled-in results.
  gRacerList.updateStandings();
}

// Sets no page itself: the caller must have chosen gGameScreen and gGameSubPage before the menu is
// made active here.
void leaveRace() {
  gMenuActive = 1;
  ignoreHeldKey();
  gRaceRunning = 0;
  selectMusic(kMusicBackToMenus, 1.0f);
}

void endSinglePlayRace() {
  if (gChampionshipRace != 0) {
    // The missing results are filled in before the hook refreshes the championship pages, which
    // would otherwise be refreshed without them.
    finishChampionshipRacers();
    gGameScreen = 12;
    gGameSubPage = 0;
    call(gRaceHooks.refreshChampionshipPages);
  } else {
    gGameScreen = 13;
    gGameSubPage = 1;
  }
  call(gRaceHooks.closeOpenDialog);
  const GameObject* me = gLocalPlayer;
  // A race with any of these three cheats on is kept out of the highscore list.
  if (gCheatFlyHigh == 0 && gCheatSuperboost == 0 && gCheatGravity == 0 && me != nullptr) {
    const RaceParams& p = gTrainingRaceParams;
    InsertHighscore(gGameSettings.player_name, p.venue, p.raceStyle, gRaceLapCount, p.timeLimit,
                    scoreLimitForChoice(p.scoreLimitChoice), me->lastGateTime, me->bestLap, 0, gSledTuning.getModel());
  }
  leaveRace();
}

void endHostedSession() {
  const bool internet = raceNetInternetGame();
  // The registered route ends the internet or the LAN session and returns before the waiting-room
  // mode is set. The other route sets mode 5 and has an end call only for a LAN game. Both gather
  // the results before the scoreboard is filled from them.
  if (registeredWithMasterServer()) {
    if (isHostWithoutView()) {
      if (gRaceHooks.osTick != nullptr) gRaceHooks.osTick();
    } else {
      presentLoadingFrame();
    }
    call(internet ? gRaceHooks.endCUSession : gRaceHooks.endLanSession);
    call(gRaceHooks.gatherRaceResults);
    call(gRaceHooks.fillScoreboard);
    if (isHostWithoutView()) showDedicatedHostResult();
    return;
  }
  if (gRaceHooks.setWaitingRoomEntryMode != nullptr) gRaceHooks.setWaitingRoomEntryMode(5);
  if (!internet) call(gRaceHooks.endLanSession);
  call(gRaceHooks.gatherRaceResults);
  call(gRaceHooks.fillScoreboard);
}

void saveRaceReplay() {
  if (gGameSettings.save_replay_online == 0) return;
  char name[256];
  MakeSavedGameName(gReplayStore.venue, name, sizeof name);
  int32_t code = 0;
  // The flag is raised only after a successful write; a failed one leaves it as it was and the
  // race end goes on.
  if (writeReplayFile(name, &code)) gReplaySaved = 1;
}

void sendMatchOver() {
  // Holds the whole program for at least 0.75 s of real time, in naps of 0.05 s, before the
  // notices go out.
  const double start = platform::clockSeconds();
  while (platform::clockSeconds() - start < 0.75) platform::sleepSeconds(0.05);
  // Every racer slot: the session sends the notice to the players who waited for the race's end.
  for (int32_t slot = 0; slot < kRacerSlotCount; ++slot) {
    if (gRaceHooks.sendMatchOver != nullptr) gRaceHooks.sendMatchOver(slot);
  }
  if (registeredWithMasterServer() && raceNetInternetGame()) {
    if (gRaceHooks.sendServerInfo != nullptr) gRaceHooks.sendServerInfo(2, 5, &gSessionRaceParams, 0);
    // The wait is bounded: 80 polls with 0.025 s of sleep each add up to 2 s, after which the race
    // end goes on even if the server is still busy. An unset busy hook ends it at once.
    for (int32_t poll = 0; poll < kMasterServerPolls; ++poll) {
      if (gRaceHooks.masterServerBusy == nullptr || !gRaceHooks.masterServerBusy()) break;
      call(gRaceHooks.pollMasterServer);
      platform::sleepSeconds(0.025);
    }
  }
  for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
    if (raceNetSessionSlotInUse(slot)) {
      if (gRaceHooks.scheduleSessionInfoSend != nullptr) gRaceHooks.scheduleSessionInfoSend(slot);
    } else if (gRaceHooks.clearSessionSlotValue != nullptr) {
      gRaceHooks.clearSessionSlotValue(slot);
    }
  }
}

void endNetworkRace() {
  // Read once and kept, so that ending the session cannot change the answer: the host's two steps
  // run together or not at all.
  const bool host = raceNetIsHost();
  if (host) endHostedSession();
  saveRaceReplay();
  if (host) {
    sendMatchOver();
  } else if (gRaceHooks.setWaitingRoomEntryMode != nullptr) {
    gRaceHooks.setWaitingRoomEntryMode(1);
  }
  gRace.notRacing = 0;
  if (gRaceHooks.setSessionState != nullptr) gRaceHooks.setSessionState(5);
  call(gRaceHooks.enterChatRoom);
  if (gRaceHooks.selectLobbyPage != nullptr) {
    if (isHostWithoutView()) {
      gRaceHooks.selectLobbyPage(1, false);
    } else {
      gRaceHooks.selectLobbyPage(3, true);
    }
  }
  gGameScreen = 20;
  gGameSubPage = 1;
  leaveRace();
}

}  // namespace

void raceEndBookkeeping() {
  saveBestRace();
  if (gNetworkGame != 0) storeNetworkRecords();
  rebuildTeamsForNextRace();
  stopAllSounds();
  // The setting is a percentage: 70 gives a gain of 0.7.
  setMasterGainValue(static_cast<float>(gGameSettings.game_volume) / 100.0f);
  // A time of 0 leaves no timed showing of the standings running, and the toggle goes back to
  // shown, however the player left it.
  gRace.standingsUntil = 0.0f;
  gRace.standingsShown = 1;
  if (gNetworkGame == 0) {
    endSinglePlayRace();
  } else {
    endNetworkRace();
  }
}
