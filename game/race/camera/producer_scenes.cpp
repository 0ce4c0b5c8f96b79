// The producer's update, scene running and set-up, the scenes it shows and their end handlers.
#include "game/race/camera/producer_scenes.h"

#include <algorithm>
#include <cmath>

#include "engine/base/game_hooks.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/replay_playback.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/replay_store.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "game/world/terrain.h"
#include "platform/random.h"

// Chooses the scene the producer shows and keeps it running. Each frame updateProducer lets
// runScene step, end-check and aim the current scene; when that returns false, it sets up a new
// one from the queue or on the next racer of the view list. The set-ups share one shape:
// firstCamera resets camera 0 and gives it a single cut, the function fills in offsets and flags,
// and setupAllCameras then reads those fields, so they must be set before it is called. The
// camera's endHandler decides when a scene is over or cuts to another camera.
int32_t gSceneHudMode = 0;
int32_t gPreviousShot = -1;

namespace {

// setUpCrashSceneClose points a camera at positionAfterStep through a qv_Pos pointer, so a change
// in either size has to stop the build.
static_assert(sizeof(qv_Pos) == sizeof(GameObject::positionAfterStep), "a position block is one position record");

float random01() { return static_cast<float>(platform::gameRandom()) / static_cast<float>(platform::GameRandom::kMax); }

// +1 or -1 by the parity of the frame time in hundredths.
float sideOfFrame() { return (static_cast<int64_t>(gFrameTime * 100.0f) & 1) != 0 ? 1.0f : -1.0f; }

// A factor on scene length: a 5 s cut lasts 2.5 s at the fast setting, 20 s at the slow one and 5
// s otherwise.
float speedScale(int16_t speed) {
  if (speed == kSpeedFast) return 0.5f;
  if (speed == kSpeedSlow) return 4.0f;
  return 1.0f;
}

// A null racer counts as present, so a camera without a racer can still be cut to. A replay is
// asked by slot; a live race is searched through the player list.
bool racerInRace(const GameObject* racer) {
  if (racer == nullptr) return true;
  if (gReplayPlaying != 0) return replaySlotPresent(racer->slot);
  for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r == racer) return true;
  }
  return false;
}

// Camera 0 reset and put on the racer, the scene one cut of `duration` on it; none when the producer
// has no cameras (outside a race).
SceneCamera* firstCamera(ProducerObject* producer, GameObject* subject, float duration) {
  SceneCamera* camera = producer->cameras[0];
  if (camera == nullptr) return nullptr;
  // The reset wipes the whole camera, so it has to come before any field is set; it also installs
  // normalEnd as the end handler.
  resetSceneCamera(camera);
  if (subject != nullptr) {
    camera->subject = &subject->instance.pos;
    camera->subjectRacer = subject;
  }
  producer->cameraCount = 1;
  producer->cutCount = 1;
  // The duration is stored unscaled. The current cut and camera are not touched here:
  // setupAllCameras chooses them once it knows which cameras are usable.
  producer->cuts[0] = SceneCut{0, duration};
  return camera;
}

// The recorded position `ahead` seconds on (a live race has no future yet: its newest sample).
bool samplePoint(GameObject* racer, float ahead, Vector3* position, OrientedObject* orientation) {
  return InterpolateReplaySample(racer, gReplayPlaying != 0 ? ahead : 0.0f, position, orientation);
}

// Shots 0, 2 and 3 hand the view to the shared gProducerChaseCamera: chaseDriven makes
// updateProducer call its follow() after runScene. That chase camera outlives the scene, so every
// branch sets the same full list of values; one left out would keep what the previous shot gave
// it.
void setUpChaseShot(SceneCamera* camera, GameObject* subject, int32_t shot, float side) {
  ChaseCamera& chase = gProducerChaseCamera;
  camera->chaseDriven = 1;
  chase.setSnapHeading(0);
  chase.setSnapPitch(0);
  chase.setSnapRoll(shot == 2 ? 0 : 1);
  chase.setRoll(0.0f);
  chase.setRollLag(0.5f);
  chase.setPitchLag(0.4f);
  if (shot == 0) {
    chase.setLookBack(0);
    chase.setHeadingLag(0.2f);
    chase.setHeadingOffset(side * 0.7854f);
    chase.setTilt(0.54978f);
    chase.setDistance(250.0f);
    chase.setPitchFollowsSled(0);
  } else if (shot == 2) {
    chase.setLookBack(1);
    chase.setHeadingLag(0.2f);
    chase.setHeadingOffset(3.14159f);
    chase.setTilt(0.54978f);
    chase.setDistance(500.0f);
    chase.setPitchFollowsSled(1);
  } else {
    chase.setLookBack(0);
    chase.setHeadingLag(0.4f);
    chase.setHeadingOffset(0.0f);
    chase.setTilt(1.5608f);
    chase.setDistance(3500.0f);
    chase.setPitchFollowsSled(0);
  }
  chase.attach(subject);
}

// Shots 1 and 4: a world point ahead on the racer's recording; too near the racer they become a
// forced camera at a place relative to it.
void setUpFixedShot(SceneCamera* camera, GameObject* subject, int32_t shot, float side, float m) {
  Vector3 point;
  OrientedObject orientation;
  if (!samplePoint(subject, shot == 1 ? 3.0f : 2.0f, &point, &orientation)) point = Vector3{subject->instance.pos.x, subject->instance.pos.y, subject->instance.pos.z};
  if (shot == 1) {
    point.z = std::max(point.z, terrainHeightUnder(point) + 100.0f);
  } else {
    // One random factor from 0.1 to 1 sets both the sideways distance and the least height over
    // the terrain, so 0.5 gives 500 units aside and at least 500 up.
    const float mPrime = random01() * 0.9f + 0.1f;
    Vector3 aside{side * mPrime * 1000.0f, 0.0f, 0.0f};
    orientation.toWorld(aside);
    point = Vector3::add(point, aside);
    point.z = std::max(point.z, terrainHeightUnder(point) + mPrime * 1000.0f);
  }
  // runScene has no step for a fixed camera: it stays where SetUpOneCamera puts it and is merely
  // turned toward the racer each frame.
  camera->mode = kSceneFixed;
  camera->forced = 1;
  const Vector3 s{subject->instance.pos.x, subject->instance.pos.y, subject->instance.pos.z};
  // A camera this close would trip shotEnd's 250 unit test at once. Since worldPoint stays unset
  // on this path, the offset is taken relative to the racer. With side 1 and m 0.5 it is (1000,
  // 1250, 1250).
  if (Vector3::subtract(point, s).length() < 250.0f) {
    camera->offset = Vector3{side * m * 2000.0f, m * 2500.0f, m * 2500.0f};
    return;
  }
  camera->offset = point;
  // Makes wantedPoint return the offset itself as a world position instead of turning it into the
  // racer's frame.
  camera->worldPoint = 1;
  camera->fixedShot = 1;
}

}  // namespace

bool replayJumpKeyReady() { return gFrameTime > gRace.replayKeyTime + 0.3f; }

// Runs once a frame. A new scene is merely set up here; its first step and aim come with the next
// call, through runScene.
void updateProducer(ProducerObject* producer) {
  handleProducerKeys();
  if (runScene(producer)) {
    // Asked after runScene, since a cut made inside it can change the current camera.
    const SceneCamera* current = currentSceneCamera(producer);
    if (current != nullptr && current->chaseDriven) gProducerChaseCamera.follow();
    return;
  }
  resetScenePool(producer);
  SceneNode queued;
  // The key test comes first, so within 0.3 s of the jump key nothing is taken from the queue.
  // When the taken scene is not set up, control goes on to the view list.
  if (replayJumpKeyReady() && takeHighestPriorityScene(producer, &queued) && setUpQueuedScene(&queued, producer)) return;
  // True once the position has reached the list size: with 3 racers, positions 0 to 2 are shown
  // and 3 fetches a fresh list.
  if (producer->viewListPosition + 1 > producer->viewListSize) {
    producer->viewListPosition = 0;
    getProducerViewList(producer);
  }
  if (producer->viewListSize == 0) return;
  GameObject* subject = producer->viewList[producer->viewListPosition];
  // A random shot can fail, for instance when scenery blocks its place, and the scene behind the
  // racer is then tried instead.
  if (!pickRandomShot(subject, producer)) SetUpSceneBehind(subject, producer);
  // Advances even if both set-ups failed, so a racer that cannot be shown does not hold up the
  // others.
  producer->viewListPosition = static_cast<int16_t>(producer->viewListPosition + 1);
}

// The order matters: cameras move, the end handler judges, and the view is aimed last. False tells
// updateProducer to start another scene.
bool runScene(ProducerObject* producer) {
  if (producer == nullptr) FatalClientError("Fatal error: producer object is NULL");
  if (producer->currentCut < 0 || producer->currentCamera < 0 || producer->currentCamera >= kProducerCameras ||
      producer->cameraCount == 0) {
    return false;
  }
  SceneCamera* current = producer->cameras[producer->currentCamera];
  if (current == nullptr) return false;
  for (int i = 0; i < producer->cameraCount && i < kProducerCameras; ++i) {
    SceneCamera* camera = producer->cameras[i];
    // Unforced cameras are stepped even while off screen, so they are in place when cut to. A
    // forced one is skipped, because it is placed afresh at its cut.
    if (camera == nullptr || !camera->usable || (camera != current && camera->forced)) continue;
    if (camera->mode == kSceneFollow) followStep(camera);
    if (camera->mode == kScenePath) pathStep(camera);
  }
  gSceneHudMode = current->hudMode;
  if (current->endHandler == nullptr) return false;
  bool cut = false;
  if (current->endHandler(producer, &cut)) return false;
  if (cut) {
    // Read again from the producer, because the end handler has already moved currentCamera to the
    // new cut.
    SceneCamera* next = producer->cameras[producer->currentCamera];
    if (next == nullptr) FatalClientError("Fatal error: One of the scene cameras is NULL\n");
    // The time now runs from the cut, replacing the end set by setupAllCameras, which was counted
    // from the scene's start.
    const float endTime = gFrameTime + producer->cuts[producer->currentCut].duration;
    next->endTime = endTime;
    if (next->forced) {
      if (next->mode == kScenePath) {
        startPathCamera(next, gFrameTime, endTime - gFrameTime);
      } else {
        SetUpOneCamera(next, endTime);
      }
    }
    aimSceneCamera(next);
    // The result of aiming is ignored in the frame of a cut; from the next frame a failed aim ends
    // the scene.
    return true;
  }
  return aimSceneCamera(current);
}

// The current cut and camera change only on success.
bool setupAllCameras(ProducerObject* producer) {
  bool any = false;
  for (int i = 0; i < producer->cameraCount && i < kProducerCameras; ++i) {
    SceneCamera* camera = producer->cameras[i];
    if (camera == nullptr) continue;
    float duration = 0.0f;
    // The first cut that names the camera gives its length; a camera with no cut gets 0.
    for (int k = 0; k < producer->cutCount; ++k) {
      if (producer->cuts[k].camera == i) {
        duration = producer->cuts[k].duration;
        break;
      }
    }
    duration *= speedScale(producer->speedSetting);
    bool placed = true;
    if (camera->mode == kScenePath) {
      startPathCamera(camera, gFrameTime, duration);
    } else {
      placed = SetUpOneCamera(camera, gFrameTime + duration);
    }
    // A forced camera counts as usable even if SetUpOneCamera found no place for it, which is how
    // a scene is shown despite an obstruction.
    camera->usable = placed || camera->forced ? 1 : 0;
    any = any || camera->usable;
  }
  if (!any) return false;
  for (int k = 0; k < producer->cutCount; ++k) {
    const SceneCamera* camera = producer->cameras[producer->cuts[k].camera];
    if (camera != nullptr && camera->usable) {
      producer->currentCut = static_cast<int16_t>(k);
      producer->currentCamera = producer->cuts[k].camera;
      return true;
    }
  }
  return false;
}

bool normalEnd(ProducerObject* producer, bool* cut) {
  *cut = false;
  const SceneCamera* current = producer->cameras[producer->currentCamera];
  // Looks one frame ahead: with an end at 10.0 s and a step of 0.02 s, the cut is over at 9.99 s,
  // before it can overrun.
  if (gFrameTime + gFrameStep <= current->endTime) return false;
  for (int k = producer->currentCut + 1; k < producer->cutCount; ++k) {
    const SceneCamera* camera = producer->cameras[producer->cuts[k].camera];
    // Cuts whose camera is unusable or whose racer has left are passed over. If none remains, the
    // scene ends.
    if (camera != nullptr && camera->usable && racerInRace(camera->subjectRacer)) {
      producer->currentCut = static_cast<int16_t>(k);
      producer->currentCamera = producer->cuts[k].camera;
      *cut = true;
      return false;
    }
  }
  return true;
}

// Adds distance limits to normalEnd. The distance is measured from the view as last written,
// because runScene aims after calling the handler. The early returns leave *cut alone, so the
// caller must set it to false first, as runScene does.
bool shotEnd(ProducerObject* producer, bool* cut) {
  const SceneCamera* current = producer->cameras[producer->currentCamera];
  if (current->subject != nullptr) {
    const qv_Pos& view = gGameViewPort.camera;
    const Vector3 d{current->subject->x - view.x, current->subject->y - view.y, current->subject->z - view.z};
    const float distance = d.length();
    // A fixed camera ends its shot when the racer comes within 250 units. The others end beyond
    // 6000 units, but not before shotEndTime, as the view may still be where the last scene left
    // it.
    if (current->fixedShot) {
      if (distance < 250.0f) return true;
    } else if (gFrameTime > current->shotEndTime && distance > 6000.0f) {
      return true;
    }
  }
  return normalEnd(producer, cut);
}

bool introEnd(ProducerObject*, bool* cut) {
  *cut = false;
  // The intro ignores the camera's end time and lasts as long as preStart is set.
  return gRace.preStart == 0;
}

bool SetUpSceneBehind(GameObject* subject, ProducerObject* producer) {
  // With all racers in view the scene gives way after 4 s, before speed scaling, so the view list
  // moves on. Otherwise 10000 s in practice keeps it on the one racer.
  SceneCamera* camera = firstCamera(producer, subject, producer->viewSelector == kViewAll ? 4.0f : 10000.0f);
  if (camera == nullptr) return false;
  if (!(gDedicatedHost != 0 && gIsSessionHost != 0) && subject != nullptr) camera->velocity = subject->sim.bodyVelocity;
  camera->offset = Vector3{0.0f, -850.0f, 600.0f};
  camera->lookAtOffset = Vector3{0.0f, 450.0f, 300.0f};
  camera->useLookAt = 1;
  camera->worldPoint = 0;
  // springStep uses the first two gains for the pull toward the goal; the third is the share of
  // speed left after one second, here 3 percent.
  camera->gains[0] = 1.2f;
  camera->gains[1] = 5.0f;
  camera->gains[2] = 0.03f;
  camera->forced = replayJumpKeyReady() ? 0 : 1;
  return setupAllCameras(producer);
}

bool pickRandomShot(GameObject* subject, ProducerObject* producer) {
  if (subject == nullptr) return false;
  // Lies between 0.5 and 1 and scales the offsets below, so the same shot varies in distance but
  // keeps its direction.
  const float m = (random01() + 1.0f) * 0.5f;
  const float side = sideOfFrame();
  SceneCamera* camera = firstCamera(producer, subject, (random01() * 0.2f + 0.8f) * 5.0f);
  if (camera == nullptr) return false;
  camera->endHandler = shotEnd;
  camera->shotEndTime = gFrameTime + 0.5f;
  // Rounding gives 0 to 8, with the two end shots half as likely as the rest: 0 needs a random
  // value below 0.0625, while 1 covers 0.0625 to 0.1875.
  int32_t n = static_cast<int32_t>(std::floor(random01() * 8.0f + 0.5f));
  // A repeat moves on to the next shot, and 8 wraps to 0. The number is remembered even if the
  // set-up below fails.
  if (n == gPreviousShot) n = n + 1 == 9 ? 0 : n + 1;
  gPreviousShot = n;
  static const float kShotOneCut[3] = {3.0f, 6.0f, 0.75f};
  static const float kShotFourCut[3] = {4.0f, 8.0f, 1.0f};
  const int speed = std::clamp<int>(producer->speedSetting, 0, 2);
  switch (n) {
    case 0:
    case 2:
    case 3:
      setUpChaseShot(camera, subject, n, side);
      break;
    case 1:
      // Replaces the random length given to firstCamera, so it must be in place before
      // setupAllCameras reads the cut.
      producer->cuts[0].duration = kShotOneCut[speed];
      setUpFixedShot(camera, subject, 1, side, m);
      break;
    case 4:
      producer->cuts[0].duration = kShotFourCut[speed];
      setUpFixedShot(camera, subject, 4, side, m);
      break;
    case 5:
      camera->offset = Vector3{side * m * 2000.0f, m * 2500.0f, m * 2500.0f};
      break;
    case 6:
      camera->offset = Vector3{side * m * 1000.0f, m * 100.0f, m * 200.0f};
      break;
    case 7:
      camera->offset = Vector3{side * m * 1000.0f, m * 1000.0f, m * 2500.0f};
      break;
    default:
      // Shot 8 looks from behind, 875 to 1750 units back, and is forced, so a blocked line does
      // not reject it.
      camera->offset = Vector3{0.0f, -1750.0f * m, 600.0f * m};
      camera->lookAtOffset = Vector3{0.0f, 0.0f, 300.0f};
      camera->useLookAt = 1;
      camera->forced = 1;
      break;
  }
  if (!replayJumpKeyReady()) camera->forced = 1;
  return setupAllCameras(producer);
}

bool setUpStartScene(ProducerObject* producer) {
  GameObject* racer = gLocalPlayer;
  if (racer == nullptr) return false;
  SceneCamera* camera = firstCamera(producer, racer, 20.0f);
  if (camera == nullptr) return false;
  camera->locked = 1;
  camera->forced = 1;
  // Besides choosing the HUD, mode 1 makes SetUpOneCamera skip the line test for a follow camera
  // and lets aimSceneCamera carry on when the view is held at its bounds.
  camera->hudMode = 1;
  camera->easedMove = 1;
  const int16_t view = gSessionView != -1 ? gSessionView : gGameSettings.default_view;
  if (view == 1 || gReplayPlaying != 0) {
    const int32_t chosen = gSessionChaseIndex != -1 ? gSessionChaseIndex : gGameSettings.default_outside_camera;
    ChaseCamera& chase = gChaseCameras[std::clamp(chosen, 0, 3)];
    chase.attach(racer);
    // The move ends at the offset the chosen chase camera has from the racer, so attach has to
    // come before this is read.
    camera->endOffset = chase.offsetFromTarget();
    camera->offset = Vector3{0.0f, -1500.0f, 1500.0f};
    camera->lookAtOffset = Vector3{0.0f, 0.0f, 100.0f};
    camera->useLookAt = 1;
  } else {
    camera->offset = Vector3{0.0f, -3000.0f, 1500.0f};
    camera->endOffset = Vector3{0.0f, -100.0f, 100.0f};
  }
  camera->easeStart = gFrameTime;
  // At least 0.1 s, so a start time already reached gives a very short move instead of a zero or
  // negative length. With the end at 12 s and the time at 7 s it lasts 5 s.
  camera->easeLength = std::max(gStartSceneEndTime - gFrameTime, 0.1f);
  return setupAllCameras(producer);
}

bool setUpCrashSceneBehind(GameObject* subject, ProducerObject* producer) {
  if (subject == nullptr) return false;
  SceneCamera* camera = firstCamera(producer, subject, 10000.0f);
  if (camera == nullptr) return false;
  camera->locked = 1;
  camera->hudMode = 1;
  camera->offset = Vector3{0.0f, -2950.0f, 2650.0f};
  camera->lookAtOffset = Vector3{0.0f, 1200.0f, 200.0f};
  camera->useLookAt = 1;
  // The offsets keep to the world's axes, so the camera does not swing round when the crashed
  // racer spins.
  camera->worldAligned = 1;
  return setupAllCameras(producer);
}

bool setUpCrashSceneClose(GameObject* subject, ProducerObject* producer) {
  if (subject == nullptr) return false;
  SceneCamera* camera = firstCamera(producer, subject, 10000.0f);
  if (camera == nullptr) return false;
  // The racer's position block after the physics step has the layout of a position record.
  camera->subject = reinterpret_cast<qv_Pos*>(subject->positionAfterStep);
  camera->locked = 1;
  camera->hudMode = 1;
  camera->forced = 1;
  camera->timedMove = 1;
  camera->moveStart = gFrameTime;
  camera->moveLength = 2.0f;
  camera->offset = Vector3{sideOfFrame() * 2000.0f, 2000.0f, 2000.0f};
  // The wanted place slides from offset to here over the 2 s. With side 1, halfway at 1 s it is
  // (1100, 1000, 1050).
  camera->secondOffset = Vector3{200.0f, 0.0f, 100.0f};
  camera->lookAtOffset = Vector3{0.0f, 0.0f, 100.0f};
  camera->useLookAt = 1;
  camera->worldAligned = 1;
  return setupAllCameras(producer);
}

bool setUpIntroScene(ProducerObject* producer) {
  SceneCamera* camera = firstCamera(producer, nullptr, gLevelFeatureTable[0].value);
  if (camera == nullptr) return false;
  camera->mode = kScenePath;
  camera->path = &gIntroPath;
  const float* target = gLevelFeatureTable[0].point;
  // The target is kept inside the camera because the subject is held by pointer, and a local
  // record would be gone after this function.
  camera->ownSubject = qv_Pos{target[0], target[1], target[2], {0, 0, 0}};
  camera->subject = &camera->ownSubject;
  camera->subjectRacer = gLocalPlayer;
  camera->locked = 1;
  camera->subjectLess = 1;
  camera->curve = 1;
  camera->direct = 1;
  camera->endHandler = introEnd;
  // This call runs startPathCamera, which writes arc lengths and times into gIntroPath. The curve
  // is built after it, and also when the set-up failed.
  const bool ok = setupAllCameras(producer);
  buildIntroCurve();
  return ok;
}
