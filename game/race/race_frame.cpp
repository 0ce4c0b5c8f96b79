#include "game/race/race_frame.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/base/vram.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/audio/sound_race.h"
#include "game/input/input_devices.h"
#include "game/input/input_focus.h"
#include "game/input/keyboard_chars.h"
#include "game/input/racer_controls.h"
#include "game/race/camera/camera_view.h"
#include "game/race/game_event_queue.h"
#include "game/race/game_event_handlers.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_end.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/replay_playback.h"
#include "game/race/run_recorder.h"
#include "game/race/run_recorder_race.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/remote_racers.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/sim/physical_object.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/rider_pose.h"
#include "game/sim/spray_detail.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hooks.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/rider_state.h"
#include "game/world/checkpoints.h"
#include "game/world/frustum.h"
#include "game/world/level_resources.h"
#include "game/world/particles.h"
#include "game/world/glow_quads.h"
#include "game/world/race_world_systems.h"
#include "platform/input.h"

RaceContext gRace;
uint8_t gRaceWorldLoaded = 0;

namespace {

bool draws() { return !raceDrawsNothing(); }

// The race frame's hold on the presses of its own keys (the slow step, space and pause): each key is
// read by one step only, so a tap of one between two passes reaches its step.
platform::KeyPressReader gRaceFrameKeys;

// Held now, or pressed since the last read of this key (`pressed`).
bool keyDown(int scanCode, bool* pressed = nullptr) {
  return readKeyAs(InputReader::kRace, scanCode, gRaceFrameKeys, pressed);
}

void beginStartSequences(float startTime) {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) placeRacerOnStartPath(r, startTime, false, gFrameTime);
}

void restoreMasterGain() { setMasterGainValue(static_cast<float>(gGameSettings.game_volume) / 100.0f); }


// Steps 1-3: the frame's step, with the replay keys, bounded.
void timeStep() {
  gFrameStep = gFrameTime - gRace.previousFrameTime;
  if (gReplayPlaying != 0) {
    const float raw = gFrameStep;
    const ReplayKeys keys = readReplayKeys();
    if (keys.slow) {
      gFrameStep *= 0.3f;
      gRace.replayOffset -= 0.7f * raw;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        if (r->heldAtStart) gRace.pendingStart[r->slot] = std::fmax(0.0f, gRace.pendingStart[r->slot] + 0.7f * gFrameStep);
      }
    } else if (keys.fast) {
      gFrameStep *= 4.0f;
      gRace.replayOffset += 3.0f * raw;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        if (r->heldAtStart) gRace.pendingStart[r->slot] = std::fmax(0.0f, gRace.pendingStart[r->slot] - 3.0f * gFrameStep);
      }
    } else if (keys.jump && gFrameTime - gRace.replayKeyTime > 0.3f) {
      gRace.replayKeyTime = gFrameTime;
      gRace.replayOffset += 30.0f;
      gFrameStep = raw;
      if (gGameClock + gRace.replayOffset > 0.0f) hideReplayStartOverlay();
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) r->heldAtStart = 0;
      resetCameraSelection();
    }
    const bool loop = gRace.raceOver && gFrameTime - gRace.raceOverTime > 5.0f;
    if ((keys.rewind || keys.restart || loop) && gFrameTime - gRace.replayKeyTime > 0.3f) {
      gRace.raceOver = 0;
      gRace.raceOverReason = 0;
      restoreMasterGain();
      ResetPlayersForRun(keys.rewind ? gGameClock - 30.0f : -30.0f);
      // Stamped after the restart of playback, which clears the stamps: a held key rewinds once per 0.3 s.
      gRace.replayKeyTime = gFrameTime;
      gRace.replayOffset = 0.0f;
      gFrameStep = raw;
    }
  }
  if (gFrameStep < 0.00001f) gFrameStep = 0.00001f;
  gFrameFactor = gFrameStep * 30.0f;
  if (gFrameFactor < 0.000001f || gFrameFactor > 100.0f) {
    gFrameFactor = 1.0f;
    gFrameStep = 1.0f / 30.0f;
  }
  gRace.previousFrameTime = gFrameTime;
}

// Steps 4-5: the race clock, the pre-start phase and the network start.
void raceClock(bool slowStep) {
  const bool network = gNetworkGame != 0;
  if (!network) {
    if ((gMenuActive || gRace.paused) && gGameClock > 0.0f) {
      // The clock stands still, or in slow motion runs on with the world, at a quarter of the frame.
      float held = gFrameStep;
      if (slowStep) {
        gFrameStep *= 0.25f;
        gFrameFactor = gFrameStep * 30.0f;
        held -= gFrameStep;
      }
      gRace.raceStartTime += held;
    }
    gGameClock = gFrameTime - gRace.raceStartTime + (gReplayPlaying != 0 ? gRace.replayOffset : 0.0f);
    bool spaceTyped = false;
    keyDown(platform::scan::kSpace, &spaceTyped);
    if (gRace.preStart) {
      const bool startControl = gLocalPlayer != nullptr && gLocalPlayer->startControl != 0;
      const bool ends = gGameClock >= -6.0f || startControl || spaceTyped;
      if (ends && gGameClock >= -61.0f) {
        gRace.preStart = 0;
        gRace.notRacing = 0;
        gRace.raceStartTime = gFrameTime + 6.0f;
        gGameClock = -6.0f;
        beginStartSequences(gRace.raceStartTime);
      }
    }
  } else {
    gGameClock = gFrameTime - gRace.raceStartTime;
    if (gRace.preStart) waitForNetworkStart();
    if (gRace.timeSyncHold && gFrameTime - gRace.raceLoadedTime > 5.0f) gRace.timeSyncHold = 0;
  }
}

// Step 12: the network's polling.
void networkPolling() {
  const RaceHooks& h = gRaceHooks;
  const bool host = raceNetIsHost();
  const float interval = gRace.preStart ? 0.5f : 2.0f;
  if (!host && !gRace.timeSyncHold && gFrameTime - gRace.timeSyncSendTime >= interval) {
    gRace.timeSyncSendTime = gFrameTime;
    if (h.sendTimeSyncRequest != nullptr) h.sendTimeSyncRequest();
  }
  if (h.networkFramePoll != nullptr) h.networkFramePoll();
  if (h.sendRaceStandings != nullptr) h.sendRaceStandings();
  if ((host && !gRace.preStart) || (!host && gRace.clockSynchronised)) checkRacerTimeouts();
  if (host) {
    resendGameEvents();
    if (raceNetInternetGame() && h.masterServerPending != nullptr && h.masterServerPending() &&
        h.pollMasterServer != nullptr) {
      h.pollMasterServer();
    }
  } else {
    performAllReceivedEvents();
  }
}

void copyPositionBlock(const GameObject* r, int32_t out[5]) {
  const float values[3] = {r->instance.pos.x, r->instance.pos.y, r->instance.pos.z};
  for (int i = 0; i < 3; ++i) std::memcpy(&out[i], &values[i], sizeof(float));
  out[3] = r->instance.pos.angles[0] | (r->instance.pos.angles[1] << 16);
  out[4] = r->instance.pos.angles[2];
}

void escapeKey() {
  // Read on every pass, so that an Escape the open menu took does not open it again once it closes.
  const bool pressed = escapePressed();
  if (gMenuActive) return;
  if (pressed && gFrameTime - gRace.raceLoadedTime > 3.0f) {
    gMenuActive = 1;
    ignoreHeldKey();
    gGameScreen = 35;
    gGameSubPage = 1;
    gGameRow = 1;
  }
  leaveOnEndHostRequest();
}

}  // namespace

void restartRaceKeyReaders() {
  platform::restartKeyReader(gRaceFrameKeys);
  restartEscapeReader();
}

void leaveOnEndHostRequest() {
  // Both of the window's requests that end hosting count: End Host, and Exit (its button, the
  // console's exit, or a quit signal), which then ends the program from the host page.
  if (!gDedicatedHost || (!gHostWindowEndHostRequest && !gHostWindowExitRequest)) return;
  gMenuActive = 1;
  gGameScreen = 1;
  gGameSubPage = 1;
  gGameRow = 1;
  if (gRaceHooks.leaveNetworkSession == nullptr) {
    gHostWindowEndHostRequest = 0;
    return;
  }
  // The leave takes the menu on to the session's closing screen, which tells the players the session
  // is over. The request stays raised: the leave sees it (so this host does not host again), and the
  // host page clears an End Host when it restores the window's buttons, or leaves for the quit page on
  // an Exit.
  gRaceHooks.leaveNetworkSession();
}

std::vector<RacerSound> raceRacerSounds() {
  std::vector<RacerSound> sounds;
  for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    RacerSound s;
    s.slot = r->slot;
    s.local = r == gLocalPlayer;
    s.position[0] = r->instance.pos.x;
    s.position[1] = r->instance.pos.y;
    s.position[2] = r->instance.pos.z;
    s.kind = r->kind;
    sounds.push_back(s);
  }
  return sounds;
}

void runGameFrame() {
  const bool network = gNetworkGame != 0;
  const bool slowStep = !network && keyDown(kSlowStepKey);
  timeStep();                                                               // 1-3
  raceClock(slowStep);                                                      // 4-5
  if (gReplayPlaying == 0) {                                                // 6
    runRaceOverTest();
  } else if (replayReachedEnd()) {
    chooseRaceOverPicture();
  }
  if (gRace.raceOver) {                                                     // 7
    const float t = gFrameTime - gRace.raceOverTime;
    float s = (4.0f - t) / 4.0f;
    s = s < 0.0001f ? 0.0001f : s > 1.0f ? 1.0f : s;
    gFrameFactor = std::fmax(gFrameFactor * s, 0.00001f);
    gFrameStep = std::fmax(gFrameStep * s, 0.00001f);
    if (t > 5.0f && gReplayPlaying == 0) {
      raceEndBookkeeping();
      return;
    }
  }
  if (raceDrawsNothing() && gFrameTime - gRace.hostListTime >= 1.0f) {     // 8
    gRace.hostListTime = gFrameTime;
    updateHostPlayerList();
  }
  if (network && raceNetIsHost() && raceNetInternetGame()) {               // 9, 11
    if (gGameClock > 0.0f && !gRace.onlineSessionStarted) {
      gRace.onlineSessionStarted = 1;
      if (gRaceHooks.startCUSession != nullptr) gRaceHooks.startCUSession();
    }
    if (!gRace.onlineReplyRead && gRaceHooks.cuSessionReplyArrived != nullptr && gRaceHooks.cuSessionReplyArrived()) {
      gRace.onlineReplyRead = 1;
      if (gRaceHooks.readStartCUSessionReply != nullptr) gRaceHooks.readStartCUSessionReply();
    }
  }
  gRace.damping92 = std::pow(0.92f, gFrameFactor);                          // 10
  gRace.damping75 = std::pow(0.75f, gFrameFactor);
  if (gReplayPlaying != 0) playReplayFrame();
  if (network && raceNetIsHost() && raceNetInternetGame() && gGameClock >= gRace.nextServerInfoClock) {
    gRace.nextServerInfoClock += 60.0f;
    if (gRaceHooks.sendServerInfo != nullptr) gRaceHooks.sendServerInfo(3, 7, &gSessionRaceParams, 0);
  }
  if (network) networkPolling();                                            // 12
  extrapolateRemoteRacers();                                                // 13
  tickRacerFrameCounters();
  updateRacerControls();  // the local racer's controls from the input devices, once a frame
  if (!gRace.preStart) updateGameObjects(gPlayerList);                      // 14
  std::vector<int16_t> keptAxes;                                            // 15
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    copyPositionBlock(r, r->positionBeforeStep);
    keptAxes.push_back(r->controls.steer);
    keptAxes.push_back(r->controls.pitch);
  }
  const bool frozen = gMenuActive || gRace.paused;                          // 16
  if (!gRace.preStart && gPhysicalObjectList != nullptr &&
      (slowStep || network || !frozen || gGameClock < 0.0f)) {
    gPhysicalObjectList->stepAll(gFrameStep);
  }
  size_t axis = 0;                                                          // 17
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (gRace.paused && !gRace.preStart && !slowStep) {
      updateRiderPoseWithoutStep(r, true);
    } else if (gRace.preStart) {
      updateRiderPoseWithoutStep(r, false);
    }
    copyPositionBlock(r, r->positionAfterStep);
    r->controls.steer = keptAxes[axis++];
    r->controls.pitch = keptAxes[axis++];
  }
  if (gReplayPlaying == 0 && gLocalPlayer != nullptr && gLocalPlayer->runRecorder != nullptr) {
    RunRecorder* recorder = gLocalPlayer->runRecorder;
    const bool lastGate = gCheckPointList != nullptr &&
                          gCheckPointList->isCrossed(gLocalPlayer, gCheckPointList->getCount() - 1);
    if ((recorder->hasStarted() || lastGate || (!gRecordAiLaps && gGameClock >= 0.0f)) && gLocalPlayer->body != nullptr) {
      recorder->recordSample(gLocalPlayer->body->position, *gLocalPlayer->body);
    }
  }
  if (network && (raceNetIsHost() || gRace.clockSynchronised) && gRaceHooks.sendOwnRiderState != nullptr) {  // 18
    gRaceHooks.sendOwnRiderState(gLocalPlayer);
  }
  if (gReplayRecording != 0) RecordReplayFrame();                           // 19
  if (draws()) {                                                            // 20-21
    UpdateCameraAndView();
    gRace.cameraTarget = gViewedRacer;
    // The chat keys are acted on by the HUD, drawn after the reset below.
    if (gLocalPlayer != nullptr) noteChatKeys(gLocalPlayer->controls);
    if (!gMenuActive && gLocalPlayer != nullptr) {
      RacerControls& c = gLocalPlayer->controls;
      c.steer = c.pitch = c.roll = 127;
      for (uint8_t& a : c.actions) a = 0;
    }
  }
  if (!network) {                                                           // 22
    bool pressed = false;
    keyDown(kPauseKey, &pressed);
    if (pressed && gFrameTime - gRace.pauseDebounceTime >= 0.02f) {
      gRace.paused = gRace.paused ? 0 : 1;
      gRace.pauseDebounceTime = gFrameTime;
    }
  }
  if (draws()) handleViewSwitch();                                           // 23
  const bool worldFrozen = !network && frozen && gGameClock >= 0.0f && !slowStep;
  if (gRace.particlesAllowed) {                                             // 24
    if (!worldFrozen) UpdateAllEmitters();
    PlaceAllParticleInstances();
  }
  // 25: the backdrop offset is recomputed every frame (no renderer here has the name that fixes it).
  gRace.backdropOffset = 500.0f - gGameViewPort.camera.z / 20.0f;
  if (draws()) {
    UpdateGlowQuads();
    gActiveSledCount = 0;  // the spray detail shares the spray among the sleds racing
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) gActiveSledCount += r->body != nullptr ? 1 : 0;
    gSprayDetail.update();
    gRacePreStart = gRace.preStart ? 1 : 0;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) updateSledLightSprites(r, &gGameViewPort.camera);
    updateSceneryObjects();
    updateRaceWorldSystems(worldFrozen);
    updateSoundQueue();
    updateSoundFades();
    updateStartCountdown();
  }
  std::vector<RacerSound> sounds = raceRacerSounds();                      // 26
  updateOpponentSounds(sounds, gFrameTime);
  updateEngineSound();
  hudSoundStep();
  update3dListener(gameViewCamera(), gFrameTime);
  if (draws()) {                                                            // 27
    if (qvu_CheckVRAMSize(&gScreen)) {
      gGameViewPort.width = gScreen.width;
      gGameViewPort.height = gScreen.height;
    }
    if (gErrorCode != 0) FatalClientError("qvu_CheckVRAMSize error");
    addViewToHudPort();
  }
  if (draws()) updateDirectionArrow();                                      // 28
  clearRacerDrawnFlags();
  if (draws()) {                                                            // 29
    gViewFrustum.setFromCamera(gGameViewPort);
    qv_RenderViewPort(&gGameViewPort);
    if (gErrorCode != 0 && gErrorCode != 401 && gErrorCode != 402 && gErrorCode != 403) {
      FatalClientError("qv_RenderViewPort error");
    }
    if (gRaceHooks.applyDetailPreset != nullptr) gRaceHooks.applyDetailPreset(false);
  }
  gRace.drawnRacerCount = countDrawnRacers();
  gRace.stepSeconds += gFrameStep;
  ++gRace.frames;
  if (qv_RecoverBufferOverflow(&gGameViewPort, 110)) return;               // 30
  if (!gDedicatedHost) {                                                    // 31
    drawRaceHud(gRace.preStart != 0);
    if (!gRace.preStart) drawRaceOverFade();
  }
  if (gReplayPlaying == 0 && gCheckPointList != nullptr) {                 // 32
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (network && r != gLocalPlayer) continue;
      // A computer racer's gates come from the marks of its recorded run.
      if (r->kind == kRacerComputer) {
        float passed = 0.0f;
        while (r->runRecorder != nullptr && r->runRecorder->readMark(&passed)) postRecordedGatePassage(r, passed);
        continue;
      }
      // Once the race is over no gate counts: its event would not be posted, so no other machine
      // would learn of it. Nor does a gate that a finished racer rides through: its next gate stays at
      // the first, which it would post again on every pass its sled stood across it, and a host's own
      // check refuses such an event, which then stays pending for good.
      if (gRaceStyle == 0 && gRace.raceOver == 0 && r->finished == 0 && !riderInStates6to9(r) &&
          gCheckPointList->isCrossed(r, r->nextGate)) {
        GameEvent* event = gCheckPointList->PassedCheckPoint();
        if (r == gLocalPlayer) performLocalGate(event);
      }
      gCheckPointList->resendOldestEvent();
    }
    gCheckPointList->resendOldestEvent();
  }
  checkRaceLimits();                                                        // 33
  if (draws()) {                                                            // 34
    updateNametags();
    updateConnectionMarkers();
    drawHudOverlays();
  }
  if (gLocalPlayer != nullptr && gLocalPlayer->standingsControl &&         // 35
      gFrameTime - gRace.standingsToggleTime >= 0.2f) {
    gRace.standingsToggleTime = gFrameTime;
    gRace.standingsShown = gRace.standingsShown ? 0 : 1;
    if (gRace.standingsUntil > gFrameTime) gRace.standingsUntil = gFrameTime;
  }
  if (gGameClock > -4.5f && gGameClock < -4.0f) gRace.standingsUntil = gFrameTime + 3.0f;
  if (gProducerViewActive && !gRace.preStart) drawCameraLabel();            // 36
  if (gErrorCode != 0) FatalClientError("qv_RenderViewPort error");        // 37
  escapeKey();                                                              // 38
}

void waitForNetworkStart() {
  if (!raceNetIsHost()) {
    float start = 0.0f;
    if (gRaceHooks.hasRaceStartTime != nullptr && gRaceHooks.hasRaceStartTime(&start)) {
      gRace.preStart = 0;
      gRace.notRacing = 0;
      gRace.raceStartTime = start;
      restoreMasterGain();
      beginStartSequences(start);
      return;
    }
    const float limit = gRace.clockSynchronised ? 180.0f : 100.0f;
    if (gFrameTime - gRace.raceLoadedTime > limit) {
      // The join failure closes the waiting dialog and takes the player back to the lobby.
      if (gRaceHooks.showJoinFailure != nullptr) gRaceHooks.showJoinFailure(1);
    }
    return;
  }
  const float sinceLoad = gFrameTime - gRace.raceLoadedTime;
  if (sinceLoad < 5.0f) return;
  bool allReported = true;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r != gLocalPlayer && r->net.statesReceived == 0) allReported = false;
  }
  if (!allReported && sinceLoad < 90.0f) return;
  if (gRace.scheduledStart == -1000.0f) {
    gRace.scheduledStart = gFrameTime + 2.0f;
    return;
  }
  if (gFrameTime < gRace.scheduledStart) return;
  restoreMasterGain();
  gRace.raceStartTime = gFrameTime + 7.5f;
  gGameClock = -7.5f;
  gRace.preStart = 0;
  gRace.notRacing = 0;
  const int32_t own = raceNetLocalSlot();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r != gLocalPlayer && r->net.statesReceived == 0) postGameEvent(4, 1, own, r->slot, nullptr, 0.0f);
  }
  if (gRaceHooks.sendRaceStartTime != nullptr) gRaceHooks.sendRaceStartTime(gRace.raceStartTime);
  beginStartSequences(gRace.raceStartTime);
}

void updateHostPlayerList() {
  if (gRaceHooks.clearHostList != nullptr) gRaceHooks.clearHostList(120);
  if (gPlayerList == nullptr) {
    if (gRaceHooks.addHostListLine != nullptr) gRaceHooks.addHostListLine(122, "No Players - Returning to chatroom");
    ignoreHeldKey();
    gRace.hostReturningToChat = 1;
    if (gRaceHooks.leaveNetworkSession != nullptr) gRaceHooks.leaveNetworkSession();
  }
  // A racer that left stays at the end of the race order for the results, but is no longer a player
  // of the session: the list leaves it out, as the session's own refill does.
  for (GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (!racerInList(gPlayerList, r)) continue;
    if (gRaceHooks.addHostListLine != nullptr) gRaceHooks.addHostListLine(120, r->name);
  }
}
