// The producer object: its scene pool, cameras, view list, replay keys and label line, and the camera
// system's start-up and teardown.
#include "game/race/camera/producer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/game_hooks.h"
#include "game/input/racer_controls.h"
#include "game/race/camera/camera_pool.h"
#include "game/race/camera/line_of_sight.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/replay_store.h"
#include "game/racer/game_object.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

ProducerObject gProducer;
bool gProducerActive = false;
char gProducerLabelText[256] = {};
// Indexed directly by the view selector, so the order must match its values 0 to 11.
char gViewLabels[12][32] = {};
char gSpeedLabels[3][32] = {};
float gProducerKeyTime = 0.0f;

namespace {

// Labels are cut to 31 characters plus the terminator, and a null text becomes an empty label.
void copyLabel(char* out, const char* text) { std::snprintf(out, 32, "%s", text != nullptr ? text : ""); }

// Returns null when the list is shorter than the position asks; callers must handle that.
GameObject* racerAtListPosition(int32_t position) {
  GameObject* r = gPlayerList;
  for (int32_t i = 0; r != nullptr && i < position; ++i) r = r->next;
  return r;
}

int32_t racerCount() {
  int32_t n = 0;
  for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) ++n;
  return n;
}

// A single-racer view selector value that F1 passes over.
bool skipViewValue(int16_t value) {
  if (value == 8 || value == 9) return true;
  if (value > 7) return false;
  if (gReplayPlaying != 0) {
    const GameObject* r = racerAtListPosition(value);
    return r == nullptr || !replaySlotPresent(r->slot);
  }
  if (value >= racerCount()) return true;
  return gNetworkGame != 0 && !raceNetSessionSlotInUse(value);
}

// The view list has to be rebuilt before the next scene is chosen, or that scene would still draw
// on the racers of the old selection.
void rebuildAfterKey(ProducerObject* producer) {
  buildProducerLabel(producer);
  getProducerViewList(producer);
  restartProducerScenes(producer);
}

}  // namespace

// The pool comes first because the producer takes its cameras from it.
bool initCameraSystem() {
  initCameraPool();
  initProducerObject(&gProducer);
  gSessionView = -1;
  gSessionChaseIndex = -1;
  prepareFeaturePaths();
  gForcedViewSwitch = 0;
  resetStartRunEnd(gLocalPlayer);
  gCameraKeyTime = 0.0f;
  return true;
}

// Both results are fetched before they are combined, so the pool is removed even when the producer
// was already gone. The occluding shapes are only pointers and are dropped here without being
// freed.
bool removeCameraSystem() {
  const bool producer = removeProducerObject(&gProducer);
  const bool pool = removeCameraPool();
  gOccludingShapes.clear();
  return producer && pool;
}

// Rebuilds only the links; kind, subjects and priority keep their old contents until a node is
// filled again. Any node pointer held from before is no longer in a queue.
void resetScenePool(ProducerObject* producer) {
  if (producer->scenePool == nullptr) return;
  for (int i = 0; i < kScenePoolSize; ++i) {
    SceneNode& node = producer->scenePool[i];
    node.next = i + 1 < kScenePoolSize ? &producer->scenePool[i + 1] : nullptr;
    node.previous = i > 0 ? &producer->scenePool[i - 1] : nullptr;
  }
  producer->freeNodes = producer->scenePool;
  producer->queueHead = nullptr;
  producer->queueLength = 0;
}

// The whole object is overwritten first, including its pool pointer, so an earlier pool must have
// been released through removeProducerObject before this is called again.
bool initProducerObject(ProducerObject* producer) {
  if (producer == nullptr) return false;
  *producer = ProducerObject{};
  producer->scenePool = new (std::nothrow) SceneNode[kScenePoolSize];
  if (producer->scenePool == nullptr) FatalClientError("qv_AllocateMem failed: init scene pool");
  resetScenePool(producer);
  producer->viewListPosition = 1000;
  producer->cameraCount = 0;
  producer->currentCamera = 0;
  // With no cut running, currentSceneCamera returns none even though currentCamera is already 0.
  producer->currentCut = -1;
  for (SceneCamera*& camera : producer->cameras) camera = getCamera(nullptr);
  producer->viewSelector = kViewAll;
  gProducerActive = true;
  getProducerViewList(producer);
  producer->speedSetting = kSpeedNormal;
  producer->queueHead = nullptr;
  for (int i = 0; i < 2; ++i) {
    producer->lastKinds[i] = producer->historyKind[i] = 0;
    producer->lastSubjects[i] = producer->historySubject[i] = producer->historySecond[i] = nullptr;
  }
  buildProducerLabel(producer);
  return true;
}

// Clearing the pool pointer makes a second call return false instead of freeing twice.
bool removeProducerObject(ProducerObject* producer) {
  if (producer == nullptr || producer->scenePool == nullptr) return false;
  delete[] producer->scenePool;
  producer->scenePool = nullptr;
  producer->freeNodes = producer->queueHead = nullptr;
  producer->queueLength = 0;
  // The cameras go back with the pool: no scene runs until the next race's producer takes new ones.
  for (SceneCamera*& camera : producer->cameras) camera = nullptr;
  producer->cameraCount = 0;
  producer->currentCut = -1;
  gProducerActive = false;
  return true;
}

int32_t getProducerViewList(ProducerObject* producer) {
  // With no racers the previous list and its size are left untouched, so callers should go by the
  // returned 0.
  if (gPlayerList == nullptr) return 0;
  producer->viewListSize = 0;
  const int16_t selector = producer->viewSelector;
  if (selector >= 0 && selector <= 7) {
    GameObject* r = racerAtListPosition(selector);
    // A selector beyond the end of the list falls back to the first racer, so a single-racer view
    // always has someone to show.
    producer->viewList[0] = r != nullptr ? r : gPlayerList;
    producer->viewListSize = 1;
    return 1;
  }
  if (selector == kViewLeader) {
    GameObject* leader = gRacerList.racerAt(1);
    producer->viewList[0] = leader != nullptr ? leader : gPlayerList;
    producer->viewListSize = 1;
    return 1;
  }
  GameObject* finished = nullptr;
  int32_t walked = 0;
  // The limit counts racers walked, not entries added, which also keeps the index below the size
  // of the list.
  for (GameObject* r = gPlayerList; r != nullptr && walked < kViewListSize; r = r->next, ++walked) {
    const bool candidate = gReplayPlaying != 0 ? replaySlotPresent(r->slot)
                                               : gNetworkGame == 0 || raceNetSessionSlotInUse(r->slot);
    if (!candidate) continue;
    if (riderMachineInState10(r)) {
      // Racers in state 10 are left out while anyone else can be shown. Only the last one met is
      // remembered, as the fallback when the list would be empty: of three candidates with the
      // second in state 10, the list is the first and third.
      finished = r;
    } else {
      producer->viewList[producer->viewListSize++] = r;
    }
  }
  if (producer->viewListSize == 0 && finished != nullptr) producer->viewList[producer->viewListSize++] = finished;
  // A list with nobody to show (a replay whose racers were all removed) shows the local racer.
  if (producer->viewListSize == 0) {
    producer->viewList[0] = gLocalPlayer != nullptr ? gLocalPlayer : gPlayerList;
    producer->viewListSize = 1;
  }
  return producer->viewListSize;
}

void handleProducerKeys() {
  ProducerObject* producer = &gProducer;
  const SceneCamera* current = currentSceneCamera(producer);
  // A locked scene hides the label and blocks the keys in a live race, but not in a replay.
  const bool live = gCameraState == 2 && (gReplayPlaying != 0 || current == nullptr || !current->locked);
  gProducerLabelFlag = live ? 1 : 0;
  // Unlike the camera keys, a held key here repeats only after the full delay: pressed at 10.0, it
  // acts again once frame time is past 10.3.
  if (!live || gFrameTime <= gProducerKeyTime) return;
  buildProducerLabel(producer);
  if (gViewKeys[0] != 0) {
    gProducerKeyTime = gFrameTime + 0.3f;
    int16_t value = producer->viewSelector;
    // Twelve steps cover every selector value once, with 11 wrapping to 0.
    for (int i = 0; i < 12; ++i) {
      value = static_cast<int16_t>(value >= kViewLeader ? 0 : value + 1);
      if (!skipViewValue(value)) break;
    }
    producer->viewSelector = value;
    rebuildAfterKey(producer);
  }
  if (gViewKeys[1] != 0) {
    gProducerKeyTime = gFrameTime + 0.3f;
    producer->speedSetting = static_cast<int16_t>((producer->speedSetting + 1) % 3);
    rebuildAfterKey(producer);
  }
}

void buildProducerLabel(ProducerObject* producer) {
  // A selector or speed outside its table gives an empty text instead of reading past the array.
  const char* view = producer->viewSelector >= 0 && producer->viewSelector < 12 ? gViewLabels[producer->viewSelector] : "";
  const char* speed = producer->speedSetting >= 0 && producer->speedSetting < 3 ? gSpeedLabels[producer->speedSetting] : "";
  const char* follow = getMenuString("Follow");
  const char* editing = getMenuString("Editing");
  if (gReplayPlaying != 0) {
    std::snprintf(gProducerLabelText, sizeof gProducerLabelText, "F1:%s %-8sF2:%s %-8sF3:%s  F4:%s  F5:%s  F6:%s",
                  follow, view, editing, speed, getMenuString("SlowMotion"), getMenuString("FastForward"),
                  getMenuString("JumpForward"), getMenuString("JumpBackward"));
  } else {
    // The third entry (F3) has no scene mode to show outside replays: it stays empty.
    std::snprintf(gProducerLabelText, sizeof gProducerLabelText, "F1: %s: %-10sF2: %s: %-10sF3: %s: %-10s", follow,
                  view, editing, speed, editing, "");
  }
}

// The menu strings must be available before this runs, because the texts are copied once. Selector
// value 0 takes the text of key PLR1, and value 7 that of PLR8.
void InitProducerViewLabels() {
  char key[16];  // "PLR" and any int
  for (int i = 0; i < 8; ++i) {
    std::snprintf(key, sizeof key, "PLR%d", i + 1);
    copyLabel(gViewLabels[i], getMenuString(key));
  }
  copyLabel(gViewLabels[8], "team1");
  copyLabel(gViewLabels[9], "team2");
  copyLabel(gViewLabels[10], getMenuString("All"));
  copyLabel(gViewLabels[11], getMenuString("Leader"));
  copyLabel(gSpeedLabels[0], getMenuString("Normal"));
  copyLabel(gSpeedLabels[1], getMenuString("Fast"));
  copyLabel(gSpeedLabels[2], getMenuString("Slow"));
}

// The range test also covers the initial currentCamera of -1, and the cut test covers a scene that
// was restarted but not yet replaced.
SceneCamera* currentSceneCamera(const ProducerObject* producer) {
  if (!gProducerActive || producer->currentCamera < 0 || producer->currentCamera >= kProducerCameras) return nullptr;
  if (producer->currentCut < 0) return nullptr;
  return producer->cameras[producer->currentCamera];
}

bool producerSceneLocked() {
  const SceneCamera* camera = currentSceneCamera(&gProducer);
  return camera != nullptr && camera->locked != 0;
}

// Not the opposite of producerSceneLocked: with no scene running, both return false.
bool producerShowsUnlockedScene() {
  const SceneCamera* camera = currentSceneCamera(&gProducer);
  return camera != nullptr && camera->locked == 0;
}

// Only the cut index changes; the queue, the cut table and the cameras stay as they are.
void restartProducerScenes(ProducerObject* producer) { producer->currentCut = -1; }
