/*
 * Decides which camera shows the race and places it each frame. gCameraState holds the kind of
 * view and gCameraProc the procedure that places the camera, where null means the state's usual
 * one. UpdateCameraAndView runs them and then takes the frustum from the result; handleViewSwitch
 * comes after it, so a view chosen there shows in the next frame. Crash scenes set
 * gForcedViewSwitch so that this step accepts the new state without cycling. Around the start the
 * producer has the view until selectDefaultView brings back the player's choice, taken from the
 * session values or else from the settings.
 */
#include "game/race/camera/camera_view.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/overlay_port.h"
#include "game/input/input_focus.h"
#include "game/input/keyboard_chars.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/hud/hud_port_ready.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/frustum.h"
#include "game/world/texture_loader.h"

int32_t gCameraMode = 0;
uint8_t gProducerViewActive = 0;
GameObject* gPrevViewedRacer = nullptr;
GameObject* gSpectatedRacer = nullptr;
int32_t gChaseIndex = 0;
int16_t gSessionView = -1;
int16_t gSessionChaseIndex = -1;
float gNextViewSwitchTime = 0.0f;
uint8_t gForcedViewSwitch = 0;
uint8_t gProducerLabelFlag = 0;
int16_t gStartCameraPhase = -1;
float gStartTimeStamp = 0.0f;
uint8_t gPreStartCameraFlag = 0;
float gStartSceneEndTime = 0.0f;

namespace {
// The spectator key's hold on the space bar's presses.
platform::KeyPressReader gSpectatorKeys;
}  // namespace
void (*gRefreshDefaultViewRow)() = nullptr;

namespace {

constexpr float kOwnViewNearClip = 5.0f;
constexpr float kOutsideNearClip = 50.0f;
constexpr float kSwitchDelay = 0.3f;
// The start picture's common sprite.
constexpr int32_t kStartPictureSprite = 62;
// The local run's end before its start run begins: far enough that the start camera keeps waiting.
constexpr float kNoRunEnd = 1.0e30f;

void refreshOptionsRow() {
  if (gRefreshDefaultViewRow != nullptr) gRefreshDefaultViewRow();
}

// A configured index outside the table counts as camera 0.
int32_t configuredChaseIndex() {
  const int32_t i = gGameSettings.default_outside_camera;
  return i >= 0 && i < kChaseCameraCount ? i : 0;
}

// The rider's own view belongs to the local racer, so the viewed racer goes back to him. The
// choice is written both to the session, which selectDefaultView prefers, and to the settings.
void chooseOwnView() {
  gCameraProc = placeRiderViewCamera;
  gViewedRacer = gLocalPlayer;
  gSessionView = 0;
  gGameSettings.default_view = 0;
  refreshOptionsRow();
}

void chooseChaseView() {
  initChaseCameras();
  gViewedRacer = gLocalPlayer;
  gSessionView = 1;
  gSessionChaseIndex = static_cast<int16_t>(gChaseIndex);
  gGameSettings.default_outside_camera = gChaseIndex;
  gGameSettings.default_view = 1;
  refreshOptionsRow();
}

void producerCrashScene(GameObject* racer, bool close) {
  if (racer == nullptr) return;
  // Set for every racer, while the view below changes for the local one only. In a replay
  // handleViewSwitch reads the local racer's flag to go over to the producer.
  racer->cameraValues[0] = 1;  // the crash-scene request flag
  if (racer != gLocalPlayer) return;
  gCameraState = kCameraStateProducer;
  if (close) {
    setUpCrashSceneClose(racer, &gProducer);
  } else {
    setUpCrashSceneBehind(racer, &gProducer);
  }
  gForcedViewSwitch = 1;
}

}  // namespace

// The remembered pointer is only compared with the list and never followed, so a racer no longer
// in the race does no harm here.
GameObject* spectatedRacer() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r == gSpectatedRacer) return r;
  }
  return gLocalPlayer;
}

bool ownViewShown() { return gCameraProc == placeRiderViewCamera; }

void UpdateCameraAndView() {
  gProducerViewActive = 0;
  // Not while the in-race menu is open (a replay and a network race run on behind it). While the local
  // racer rides, the presses of the race's own readers (the space bar that ends the wait on the start
  // line, the view key) are taken from the menus' reader, and the spectator key's own presses too, so
  // that it acts only on the presses made once the racer has finished.
  if (gMenuActive == 0) {
    if (riderMachineInState10(gLocalPlayer) || gReplayPlaying != 0) {
      cycleSpectatedRacer();
    } else {
      ignoreHeldKey();
      platform::restartKeyReader(gSpectatorKeys);
    }
  }
  // Runs before the state is looked at, because it may leave the producer for the player's view,
  // which then already applies to this frame.
  if (gPreStartCameraFlag != 0) updateStartCamera();
  switch (gCameraState) {
    case kCameraStateOwnView:
      // Mode 3 tells the HUD that the state runs under a procedure other than its usual one.
      gCameraMode = gCameraProc == placeRiderViewCamera || gCameraProc == nullptr ? 0 : 3;
      if (gCameraProc == nullptr) {
        gGameViewPort.hither = kOwnViewNearClip;
        placeRiderViewCamera();
      } else {
        gGameViewPort.hither = gCameraProc == placeRiderViewCamera ? kOwnViewNearClip : kOutsideNearClip;
        gCameraProc();
      }
      break;
    case kCameraStateChase:
      gCameraMode = gCameraProc == updateChaseView || gCameraProc == nullptr ? 1 : 3;
      if (gCameraProc == nullptr) {
        updateChaseView();
      } else {
        if (gCameraProc == placeRiderViewCamera) {
          gGameViewPort.hither = kOwnViewNearClip;
        } else {
          // The closest outside camera needs the near clip of the own view; the others can use the
          // farther one.
          gGameViewPort.hither = gGameSettings.default_outside_camera == 0 ? kOwnViewNearClip : kOutsideNearClip;
        }
        gCameraProc();
      }
      break;
    case kCameraStateProducer:
      gCameraMode = 2;
      gProducerViewActive = 1;
      // A scene camera is never the own view (the clip would otherwise stay at the own view's 5 after
      // a crash or the start of a second race).
      gGameViewPort.hither = kOutsideNearClip;
      updateProducer(&gProducer);
      break;
    default:
      FatalClientError("UpdateCameraAndView: trouble\n");
  }
  gPrevViewedRacer = gViewedRacer;
  // Taken last, since it needs the view port as the camera procedure has just left it.
  gViewFrustum.setFromCamera(gGameViewPort);
}

void handleViewSwitch() {
  const bool replay = gReplayPlaying != 0;
  if (gCameraState == kCameraStateProducer) {
    // Outside a replay a locked scene cannot be left with the view key; only a forced switch goes
    // on from here.
    if (producerSceneLocked() && !replay) {
      gProducerLabelFlag = 0;
      if (gForcedViewSwitch == 0) return;
    } else if (producerSceneLocked() || producerShowsUnlockedScene()) {
      gProducerLabelFlag = 1;
    }
  }
  const bool forced = gForcedViewSwitch != 0;
  const bool control = gLocalPlayer != nullptr && gLocalPlayer->controls.changeView != 0;
  if (control && gFrameTime > gNextViewSwitchTime) {
    // Outside a replay the presses go own view, chase 0, 1, 2, 3 and back to own view, as the step
    // into the producer is turned back below. In a replay the producer follows chase 3 and the
    // next press leads to chase 0. A forced switch skips the cycling even when the key is down.
    if (!forced) {
      gNextViewSwitchTime = gFrameTime + kSwitchDelay;
      if (gCameraState == kCameraStateChase) {
        if (gChaseIndex < 3) {
          ++gChaseIndex;
        } else {
          gChaseIndex = 0;
          gCameraState = kCameraStateProducer;
        }
      } else {
        ++gCameraState;
      }
      if (!replay && gCameraState > kCameraStateChase) gCameraState = kCameraStateOwnView;
    }
  } else if (!forced) {
    return;
  }
  bool keepForced = false;
  if (gCameraState > kCameraStateProducer) gCameraState = kCameraStateOwnView;
  // A replay has no own view, so that state becomes the chase camera. If the local racer's crash
  // flag is set, the chase camera in turn gives way to the producer's crash scene.
  if (replay) {
    if (gCameraState == kCameraStateOwnView) gCameraState = kCameraStateChase;
    if (gCameraState == kCameraStateChase && gLocalPlayer != nullptr && gLocalPlayer->cameraValues[0] != 0) {
      gCameraState = kCameraStateProducer;
      setUpCrashSceneBehind(gLocalPlayer, &gProducer);
      keepForced = true;
    }
  }
  // Set before the choice below, since chooseOwnView replaces it with the rider's camera.
  gCameraProc = updateChaseView;
  if (replay && gCameraState == kCameraStateProducer) {
    gProducerLabelFlag = 1;
  } else {
    gProducerLabelFlag = 0;
    if (gCameraState == kCameraStateOwnView) {
      chooseOwnView();
    } else if (gCameraState == kCameraStateChase) {
      chooseChaseView();
    }
  }
  if (gCameraState == kCameraStateProducer && !forced) restartProducerScenes(&gProducer);
  gForcedViewSwitch = keepForced ? 1 : 0;
}

void cycleSpectatedRacer() {
  if (chatLineOpen() || !(gFrameTime > gCameraKeyTime)) return;
  // The space bar's own presses, each once: the other keys' presses are not in its way.
  bool pressed = false;
  readKeyAs(InputReader::kRace, platform::scan::kSpace, gSpectatorKeys, &pressed);
  if (!pressed) return;
  gCameraKeyTime = gFrameTime + kSwitchDelay;
  GameObject* start = spectatedRacer();
  if (start == nullptr || gPlayerList == nullptr) return;
  GameObject* r = start;
  // Goes round the list past racers in state 10 but stops at the local racer whatever his state.
  // With the local racer A, B in state 10 and C still riding, the key goes from A to C and from C
  // back to A. Coming round to the start ends the search when nobody else is left.
  do {
    r = r->next != nullptr ? r->next : gPlayerList;
  } while (r != start && r != gLocalPlayer && riderMachineInState10(r));
  gSpectatedRacer = r;
  gViewedRacer = r;
  // The own view cannot show another racer, so the view moves to chase camera 0, and the session
  // and settings follow.
  if (r != gLocalPlayer && gCameraState == kCameraStateOwnView) {
    gCameraState = kCameraStateChase;
    gCameraProc = updateChaseView;
    gChaseIndex = 0;
    initChaseCameras();
    gSessionView = 1;
    gSessionChaseIndex = 0;
    gGameSettings.default_outside_camera = 0;
    gGameSettings.default_view = 1;
  }
  if (gChaseIndex >= 0 && gChaseIndex < kChaseCameraCount) gChaseCameras[gChaseIndex].attach(r);
}

void updateStartCamera() {
  // t reaches 0 one second after the start time; with a start at 100 and the clock at 98 it is -3.
  float t = gFrameTime - (gStartTimeStamp + 1.0f);
  if (gReplayPlaying != 0) t += gRace.replayOffset;
  // The countdown waits until the local racer's start run is over. Without a usable slot the end
  // counts as 0 and the wait ends at once.
  if (gStartCameraPhase == -1) {
    const float runEnd = gLocalPlayer != nullptr && gLocalPlayer->slot < kStartPathCount
                             ? gStartRuns[gLocalPlayer->slot].runEnd
                             : 0.0f;
    if (gFrameTime >= runEnd) gStartCameraPhase = 0;
  }
  if (gStartCameraPhase != 0) return;
  if (t >= -6.0f && t < 0.0f) {
    // The test first holds at t = -4: floor(-4.1) + 66 is 61, floor(-4) + 66 is 62. For a start at
    // 100 the producer is thus left at 97, three seconds ahead, the same moment
    // placeRacerOnStartPath sets as the scene's end without keepTime.
    if (gCameraState == kCameraStateProducer && std::floor(t) + 66.0f > 61.0f) selectDefaultView();
  } else if (t > 0.0f) {
    // Phase 1 ends the work for this start; only resetCameraStartState puts the phase back to -1.
    gStartCameraPhase = 1;
    clearStartOverlay();
  }
}

void selectDefaultView() {
  if (gReplayPlaying != 0) {
    gCameraState = kCameraStateProducer;
    gForcedViewSwitch = 1;
    restartProducerScenes(&gProducer);
    return;
  }
  // A session value of -1 means no choice has been made yet, so the configuration decides.
  const int32_t view = gSessionView != -1 ? gSessionView : gGameSettings.default_view;
  if (view == 0) {
    gCameraProc = placeRiderViewCamera;
    gCameraState = kCameraStateOwnView;
    return;
  }
  initChaseCameras();
  gCameraProc = updateChaseView;
  gCameraState = kCameraStateChase;
  gChaseIndex = gSessionChaseIndex != -1 ? gSessionChaseIndex : configuredChaseIndex();
  if (gChaseIndex < 0 || gChaseIndex >= kChaseCameraCount) gChaseIndex = 0;
  initChaseCameras();
}

// The run is set up before onScriptedPath is raised, because FollowScriptedPath ends a run that
// has no points. Each racer gets its run and pose here, but only the local one moves the camera.
void placeRacerOnStartPath(GameObject* racer, float startTime, bool keepTime, float now) {
  if (racer == nullptr) return;
  gStartSceneEndTime = keepTime ? startTime : startTime - 3.0f;
  beginStartRun(racer, startTime, keepTime, now);
  setStartRunPose(racer, keepTime);
  racer->sim.onScriptedPath = 1;
  racer->heldAtStart = 1;
  if (racer != gLocalPlayer) return;
  gStartTimeStamp = startTime;
  // A replay already showing an unlocked scene keeps it when the racer is put back with keepTime.
  if (gReplayPlaying != 0 && producerShowsUnlockedScene() && keepTime) return;
  setUpStartScene(&gProducer);
  gProducerViewActive = 1;
  gCameraProc = nullptr;
  gCameraState = kCameraStateProducer;
}

void clearStartOverlay() {
  // Cleared ahead of the early return, so the start camera stops even when there is no HUD port to
  // draw on.
  gPreStartCameraFlag = 0;
  // The start picture is a slot of the race HUD's port, whichever port is current (the in-race menu
  // makes its own current while it shows).
  if (!hudPortReady() || gErrorCode != 0) return;
  qv_OverlayPort* previous = qv_GetCurrentOverlayPort();
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_Overlay overlay{};
  qv_GetOverlayInfo(kHudStartPicture, &overlay);
  if (gErrorCode == 0) {
    const int16_t picture = static_cast<int16_t>(gHighestCommonTextureId + kStartPictureSprite);
    // The recompute flag is needed only when the sprite really changes.
    if (overlay.texture != picture) overlay.flags = static_cast<uint8_t>(overlay.flags | qv_kOverlayRecompute);
    overlay.texture = picture;
    overlay.flags = static_cast<uint8_t>(overlay.flags & ~qv_kOverlayVisible);
    qv_SetOverlayInfo(kHudStartPicture, &overlay);
  }
  gErrorCode = 0;  // a port without the start picture: nothing to hide
  if (previous != nullptr && previous != &gHudOverlayPort) qv_SetCurrentOverlayPort(previous);
}

void resetViewedRacer() {
  gSpectatedRacer = gLocalPlayer;
  gViewedRacer = gLocalPlayer;
}

void resetCameraStartState() {
  gCameraState = kCameraStateProducer;
  gCameraProc = nullptr;
  gProducerViewActive = 1;
  gPreStartCameraFlag = 1;
  gStartCameraPhase = -1;
  // Until the local racer's start run begins the start camera keeps waiting.
  if (gLocalPlayer != nullptr && gLocalPlayer->slot < kStartPathCount && gLocalPlayer->sim.onScriptedPath == 0) {
    // updateStartCamera compares the clock with this end, so the huge value holds it in phase -1
    // until beginStartRun writes the real one. A racer already on its path keeps the end it has.
    gStartRuns[gLocalPlayer->slot].runEnd = kNoRunEnd;
  }
}

void resetCameraSelection() {
  // With both stamps at 0 the next press counts at once instead of waiting out a delay from before
  // the reset.
  gNextViewSwitchTime = 0.0f;
  gCameraKeyTime = 0.0f;
}

void resetProducerCameras() {
  setUpIntroScene(&gProducer);
  for (int32_t i = 0; i < kChaseCameraCount; ++i) applyChasePreset(i);
  for (int32_t i = 0; i < kChaseCameraCount; ++i) resetChaseCamera(i);
}

void resetRacerCamera(GameObject* racer) {
  if (racer == nullptr || racer->kind > kRacerReplay) return;
  // With keepTime the body is reset rather than set up afresh. Clearing the two flags then leaves
  // it under its own pose instead of the path's.
  setStartRunPose(racer, true);
  racer->sim.onScriptedPath = 0;
  racer->heldAtStart = 0;
}

void updateViewSelection() {
  if (gProducerActive) getProducerViewList(&gProducer);
}

void startCrashScene(GameObject* racer) { producerCrashScene(racer, false); }
void startCloseCrashScene(GameObject* racer) { producerCrashScene(racer, true); }
