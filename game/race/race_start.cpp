#include "game/race/race_start.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/world.h"
#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/audio/sound_race.h"
#include "game/input/keyboard_chars.h"
#include "game/input/racer_controls.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_frame.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/camera/line_of_sight.h"
#include "game/race/camera/producer.h"
#include "game/race/replay_playback.h"
#include "game/race/ai_laps.h"
#include "game/race/ghost_names.h"
#include "game/race/run_recorder.h"
#include "game/race/racer_reset.h"
#include "game/race/team_setup.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_slots.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_tree.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/level_resources.h"
#include "game/world/particles.h"
#include "game/world/picture_loader.h"
#include "game/world/race_world_systems.h"
#include "game/world/texture_loader.h"
#include "game/world/scenery.h"
#include "platform/random.h"

namespace {

constexpr int32_t kExpectedUnits = 1293;
constexpr int32_t kBarWidth = 354;
constexpr int32_t kCheckpointCapacity = 40;

int32_t gBarTotal = 0;
int32_t gBarExpected = 0;
int32_t gBarLongest = 0;

void queuePicture(int32_t number, int32_t x, int32_t y) {
  const int32_t* picture = commonPicture(number);
  if (picture != nullptr) qvu_QueuePictOverlay(picture, x, y);
}

void placeFramePictures() {
  const int32_t w = gScreen.width / 2;
  const int32_t h = gScreen.height / 2;
  queuePicture(kLoadingFrameLeftPicture, w - 250, h - 64);
  queuePicture(kLoadingFrameRightPicture, w, h - 64);
  qvu_FlushPictOverlays(&gGameViewPort);
}

void column(int32_t x, int32_t y, int32_t width, int32_t shade) {
  const uint8_t c = static_cast<uint8_t>(shade < 0 ? 0 : shade > 255 ? 255 : shade);
  qv_DrawRect(x, y, width, 6, c, c, c, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
}

void pumpOneMessage() {
  if (gRaceHooks.osTick != nullptr) gRaceHooks.osTick();
}

void swapAndPump() {
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  pumpOneMessage();
}

int32_t sessionRacerCount() {
  int32_t used = 0;
  for (int32_t s = 0; s < kSessionSlotCount; ++s) used += raceNetSessionSlotInUse(s) ? 1 : 0;
  return used;
}

int32_t racerCountFromSettings() {
  // A championship race: the season's riders and the player, as its next-race page set them.
  int32_t count = gChampionshipRace != 0 && gTrainingRaceParams.playerCount > 0 ? gTrainingRaceParams.playerCount
                                                                               : gGameSettings.training_maxplayers;
  return count < 1 ? 1 : count > 8 ? 8 : count;
}


// Steps 14 (its end) and 15, which the venue load runs right after the level shapes: the level
// resources, the scenery (every variant, then the placement files), the world systems and the
// checkpoint gates.
void loadLevelContent() {
  setUpLevelResources();
  if (gSceneryObjects != nullptr) {
    gSceneryObjects->load("");
    gSceneryObjects->loadGPS("GPS");
  }
  createRaceWorldSystems();
  gCheckPointList = new CheckPointList(kCheckpointCapacity);
  gCheckPointList->loadFile();
  advanceProgressBar(22);
}

}  // namespace

bool raceDrawsNothing() { return isHostWithoutView(); }

void advanceProgressBar(int32_t units) {
  if (raceDrawsNothing()) return;
  gBarTotal += units;
  if (gBarExpected <= 0) return;  // nothing to scale to before the expected total is set
  const int32_t bar = progressBarPixels();
  if (bar > gBarLongest) gBarLongest = bar;
  placeFramePictures();
  const int32_t left = gScreen.width / 2 - 177;
  const int32_t y = gScreen.height / 2 + 23;
  for (int32_t i = 0; i < bar && i < 14; ++i) column(left + i, y, 1, 204 * i / 14);
  if (bar > 14) column(gScreen.width / 2 - 163, y, (bar < 340 ? bar : 340) - 14, 204);
  for (int32_t i = 340; i < bar; ++i) column(left + i, y, 1, (72216 - 204 * i) / 14);
  swapAndPump();
}

void resetProgressBar() {
  gBarTotal = 0;
  gBarExpected = 0;
  gBarLongest = 0;
  if (!raceDrawsNothing()) {
    qv_DrawRect(0, 0, gScreen.width, gScreen.height, 3, 3, 3, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
    placeFramePictures();
    swapAndPump();
  }
  gBarExpected += kExpectedUnits;
}

int32_t progressBarTotal() { return gBarTotal; }
int32_t progressBarExpected() { return gBarExpected; }
int32_t progressBarPixels() {
  if (gBarExpected <= 0) return 0;
  const int64_t length = static_cast<int64_t>(gBarTotal) * kBarWidth / gBarExpected;
  return static_cast<int32_t>(length > kBarWidth ? kBarWidth : length < 0 ? 0 : length);
}
int32_t progressBarLongestDrawn() { return gBarLongest; }

void presentLoadingFrame() {
  queuePicture(kLoadingWaitPicture, gScreen.width / 2 - 128, gScreen.height / 2 - 16);
  qvu_FlushPictOverlays(&gGameViewPort);
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  if (gErrorCode != 0) FatalClientError("qv_SwapScreenBuffer error");
  // The pump answers whether more messages wait, not whether it failed: only the error code ends here.
  pumpOneMessage();
  if (gErrorCode != 0) FatalClientError("qvu_OSTick error");
}

namespace {

bool networkRace() { return gNetworkGame != 0; }
bool replayRace() { return gReplayToPlay != 0; }
bool draws() { return !raceDrawsNothing(); }

// Step 20: teams and sled models.
void assignTeamsAndModels() {
  const int32_t playerModel = gSledTuning.getModel();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (replayRace()) {
      const ReplayPlayerRecord* entry = replayTeamEntry(r->slot);
      attachRacerToSessionMember(r, entry != nullptr ? entry->member : nullptr,
                                 entry != nullptr ? entry->sledModel : playerModel, entry != nullptr ? entry->teamValue : -1);
    } else if (networkRace()) {
      const bool own = r == gLocalPlayer || (raceNetIsHost() && r->slot == raceNetLocalSlot());
      const int32_t model = own || gRaceHooks.playerSledModel == nullptr ? playerModel
                                                                       : gRaceHooks.playerSledModel(r->slot);
      const int32_t skin = gRaceHooks.playerSkinVariant != nullptr ? gRaceHooks.playerSkinVariant(r->slot) : -1;
      attachRacerToSessionMember(r, gSessionPlayers[r->slot].teamMember, model, skin);
    } else if (r->kind == kRacerComputer) {
      const int32_t team = static_cast<int32_t>(std::lround(platform::gameRandom() * 7.0 / 32767.0));
      const bool championship = gChampionshipRace != 0 && gRaceHooks.championshipSledModel != nullptr;
      joinRacerToTeam(r, team, championship ? gRaceHooks.championshipSledModel() : playerModel);
    } else {
      joinRacerToTeam(r, gGameSettings.team_color, playerModel);
    }
    r->remoteDriven = (r->kind >= kRacerNetwork && r->kind <= kRacerReplay) ? 1 : 0;
  }
  gSledPartSet = playerModel + 1;
}

}  // namespace

void removeRacersNotReady() {
  if (raceNetInternetGame() && gRaceHooks.validateSessionUsers != nullptr) gRaceHooks.validateSessionUsers();
  const int32_t own = raceNetLocalSlot();
  for (int32_t s = 0; s < kSessionSlotCount; ++s) {
    if (s == own || !raceNetSessionSlotInUse(s)) continue;
    const bool ready = gRaceHooks.playerReady != nullptr && gRaceHooks.playerReady(s);
    const int32_t state = gRaceHooks.playerSessionState != nullptr ? gRaceHooks.playerSessionState(s) : 0;
    const GameObject* racer = gRacersBySlot[s];
    const int32_t validation = racer != nullptr ? racer->validationError : 0;
    if (!ready) {
      postGameEvent(4, 1, own, s, nullptr, 0.0f);
    } else if (state >= 2 || validation != 0) {
      postGameEvent(4, 2, own, s, nullptr, 0.0f);
    }
  }
}

void restartRaceTimer() {
  const float oldClock = elapsedSeconds();
  startTimer();
  if (gRaceHooks.timerRestarted != nullptr) gRaceHooks.timerRestarted(-oldClock);
}

bool InitNewGame() {
  // A replay read for this start is played by this start alone, however it ends: the next start is
  // another race unless a replay is read for it. (The release of the last race's world below must not
  // forget it either: a replay loaded from the menus while the finished race's world is still loaded
  // would be set up as a single race from the single-play page's settings.)
  struct ReplayTaken {
    ~ReplayTaken() { gReplayToPlay = 0; }
  } replayTaken;
  // 1. The timer and the race's own state from scratch.
  gRace = RaceContext{};
  restartRaceTimer();
  gFrameTime = elapsedSeconds();
  gRace.previousFrameTime = gFrameTime;
  ignoreHeldKey();
  resetRacerControlCadence();  // every race reads its controls on the same frames
  restartRaceKeyReaders();
  gRace.menuInputBlockedUntil = gFrameTime + 0.03f;
  if (gRaceHooks.resetMasterListRequestTime != nullptr) gRaceHooks.resetMasterListRequestTime();
  const bool network = networkRace();
  const bool host = network && raceNetIsHost();
  // The venue must be a listed level before anything is loaded.
  const RaceParams& source = network ? gSessionRaceParams : replayRace() ? gCurrentRaceParams : gTrainingRaceParams;
  const RaceParams params = source;
  {
    char venue[sizeof params.venue + 1] = {};
    std::memcpy(venue, params.venue, sizeof params.venue);
    if (findLevelName(venue) < 0) return false;
  }
  // 2-5.
  if (draws()) resetProgressBar();
  if (gRaceHooks.setSessionState != nullptr) gRaceHooks.setSessionState(6);
  if (host) {
    const int32_t used = sessionRacerCount();
    gSessionRaceParams.playerCount = static_cast<uint8_t>(used);
    if (raceNetInternetGame() && gRaceHooks.sendServerInfo != nullptr) {
      gRaceHooks.sendServerInfo(1, 6, &gSessionRaceParams, used);
    }
  }
  if (gRaceHooks.clearTrafficCounters != nullptr) gRaceHooks.clearTrafficCounters();
  if (host && gRaceHooks.initSendIntervals != nullptr) gRaceHooks.initSendIntervals(gSessionRaceParams.playerCount);
  if (gRaceHooks.syncNetworkGameStart != nullptr && !gRaceHooks.syncNetworkGameStart()) return false;
  // 6-7.
  if (!network && !replayRace()) setupFreeForAll();
  if (network && draws() && raceNetInternetGame()) {
    requestAdverts(gSessionRaceParams, gRaceDemographic, gGameSettings.player_name, gRaceOrigin);
  }
  // 8-9.
  stopAllSounds();
  update3dListener(gameViewCamera(), gFrameTime);
  if (gRaceWorldLoaded) {
    releaseGameWorld();
    gRace.particlesAllowed = 1;
  }
  // A replay is the race it recorded, whatever the single-play page's opponents are now.
  gGhostRace = !network && !replayRace() && gGameSettings.ghost_mode != 0 ? 1 : 0;
  gAiDifficulty = std::clamp<int32_t>(gGameSettings.training_difficulty, 0, 6);
  if (!network) resetAiStartSlots(racerCountFromSettings() - 1);
  // 10-13.
  setupRaceFromVenueInfo(network ? gSessionRaceParams : params);
  if (!network && !replayRace()) {
    gRace.racerCount = racerCountFromSettings();
    gRace.lastRacerIndex = gRace.racerCount - 1;
  } else if (replayRace()) {
    // A replay has the racers its file holds (the slots with samples, counted when it was read): the
    // HUD's "of" digit and the name tags count them, whatever the single-play page says now.
    gRace.racerCount = std::clamp<int32_t>(gCurrentRaceParams.playerCount, 1, kRacerSlotCount);
    gRace.lastRacerIndex = gRace.racerCount - 1;
  } else if (network) {
    // A network race has a racer for each session slot in use (the racers activateRacers makes): the
    // HUD's "of" digit, the name tags made at set-up and the wait to watch the others count them.
    gRace.racerCount = sessionRacerCount();
    gRace.lastRacerIndex = gRace.racerCount - 1;
  }
  gRace.standingsShown = 0;
  gRace.standingsUntil = 0.0f;
  selectMusic(kMusicRaceStart, 1.0f);
  // 14-16 and 18: the world, the text-port HUD, the view port and the light, the venue (textures,
  // terrain, shapes, then the level resources, scenery, world systems and gates, then level objects,
  // backdrop, the world done, level info, adverts; the race world's own steps advance the bar).
  if (gGameWorld.state == kWorldCreated) {
    qv_ReleaseWorld(&gGameWorld);  // the start-up's world
    qv_ClearError();
  }
  InitGameWorld();
  fatalOnEngineError("InitGameWorld error");
  prepareRaceTextPorts();
  if (gGameViewPort.state != 0) qv_ReleaseViewPort(&gGameViewPort);
  qv_ClearError();
  InitGameViewPort();
  InitGameLight();
  fatalOnEngineError("InitGameLight error");
  loadVenueForRace(loadLevelContent);
  gGameWorld.backDrop = gBackdrop;
  gGameWorld.backDropOn = gBackdropDrawFlag;
  // 17.
  if (draws()) {
    setupRaceHud();
    initMessageLines();
  }
  // 19.
  InitParticleSystem();
  cameraVenueSetup();
  coClearContactTable();
  createRacerObjects();
  resetGhostNames();
  activateRacers();
  if (replayRace()) rebuildTeamsFromReplay();
  // 20-22.
  assignTeamsAndModels();
  if (gLocalPlayer != nullptr) CopyHandlingProfileToPlayer(gLocalPlayer, 0);
  indexRacersBySlot();
  if (replayRace()) {
    for (int32_t s = 0; s < kRacerSlotCount; ++s) {
      if (gRacersBySlot[s] != nullptr) gRacersBySlot[s]->inReplay = replaySlotPresent(s) ? 1 : 0;
    }
    // The racer who recorded the race is the one the replay follows.
    if (gReplayLocalSlot >= 0 && gReplayLocalSlot < kRacerSlotCount && gRacersBySlot[gReplayLocalSlot] != nullptr) {
      gLocalPlayer = gRacersBySlot[gReplayLocalSlot];
    }
  }
  indexObjectsBySlot();
  // 23-25.
  if (draws()) createAllNametags();
  advanceProgressBar(82);
  registerRacerObjects();
  coAllocContactBuffers();
  coBuildRecursiveBoundingBoxes();
  OccludingShapeList();
  advanceProgressBar(198);
  advanceProgressBar(4);
  buildRaceOrderList();
  createDirectionArrow();
  if (gErrorCode != 0) FatalClientError("InitNewGame: qv_Err satt tyv\xE4rr!!!");
  initCameraSystem();
  advanceProgressBar(5);
  // 26-28.
  if (gReplayPlaying == 0 && !replayRace()) resetGameEvents();  // a read replay keeps its events
  if (gReplayRecording != 0) {
    gReplayState = 3;
    InitReplayRecording();
    startReplayRecording();
    gReplayPlaying = 0;
  } else if (replayRace()) {
    StartReplayPlayback();
  }
  gRaceRunning = 1;
  gRaceWorldLoaded = 1;
  gRace.worldLoaded = 1;
  gMenuActive = 0;
  gRace.raceOver = 0;
  gRace.raceOverReason = 0;
  gRace.raceOverTime = 0.0f;
  gRace.raceFlagA = gRace.raceFlagB = 0;
  resetRaceLimitState();
  gRaceLimits.finishTimeout = gFinishTimeout;
  // 29-31.
  if (gRaceHooks.applyDetailPreset != nullptr) gRaceHooks.applyDetailPreset(true);
  const std::vector<RacerSound> sounds = raceRacerSounds();
  applySoundMode(true, sounds);
  gRace.cameraStartTime = gFrameTime;
  gRace.cameraTarget = gLocalPlayer;
  resetViewedRacer();
  forgetObjectMask();
  markObjectsByMaskB();
  setHudViewSize(gGameViewPort.width, gGameViewPort.height);
  if (network && draws() && raceNetInternetGame()) {
    // The advert pictures downloaded while the level loaded go into their slot files and onto the
    // billboards.
    if (gRaceHooks.adInstall != nullptr) gRaceHooks.adInstall();
    LoadAdvertPictures();
  }
  initRacerSounds3d(sounds);
  clearSoundQueue();
  clearSoundFades();
  resetCountdownSounds();
  emptySoundResetHook();
  // 32-34.
  gFrameTime = elapsedSeconds();
  gRace.previousFrameTime = gFrameTime;
  if (host) {
    gRace.raceStartTime = gFrameTime + 6.0f;
    if (gRaceHooks.sendStartSignal != nullptr) gRaceHooks.sendStartSignal();
  }
  advanceProgressBar(39);
  gRace.preStart = 1;
  gRace.notRacing = 1;
  gRace.networkFlagA = gRace.networkFlagB = 0;
  gRace.scheduledStart = -1000.0f;
  gRace.timeSyncHold = 1;
  resetCameraStartState();
  resetCameraSelection();
  gFrameTime = elapsedSeconds();
  gRace.raceStartTime = gFrameTime + (network ? 1200.0f : 66.0f);
  gRace.raceLoadedTime = gFrameTime;
  gGameClock = gFrameTime - gRace.raceStartTime;
  // 35-38.
  if (draws()) {
    qv_DrawRect(0, 0, gScreen.width, gScreen.height, 3, 3, 3, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
    if (gErrorCode != 0) FatalClientError("qv_PaintRect error");
  }
  if (gReplayPlaying == 0) fillReplayPlayerTable();
  respawnAllRacers();
  if (draws()) {
    resetProducerCameras();
    endCrashCameras(gLocalPlayer);
  }
  if (gRaceHooks.setSessionState != nullptr) gRaceHooks.setSessionState(7);
  // 39.
  if (network && host) removeRacersNotReady();
  // 40.
  gRace.pauseDebounceTime = 0.0f;
  gRace.masterServerUpdateTime = 0.0f;
  gRace.onlineSessionStarted = gRace.onlineReplyRead = gRace.onlineFlag3 = 0;
  gRace.paused = 0;
  return true;
}
