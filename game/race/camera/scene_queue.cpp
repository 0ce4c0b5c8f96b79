// The producer's scene queue and the scene set-ups that only a queued scene would use. Nothing in play
// queues a scene, so the queue stays empty; these routines keep the queue's own rules.
#include <algorithm>

#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"

namespace {

// Compares with the last two scenes taken from the queue. Kind and subject must both match; the
// second racer is not looked at, so a different second racer alone does not make a scene new.
bool repeatsRecentScene(const ProducerObject* producer, const SceneNode* node) {
  for (int k = 0; k < 2; ++k) {
    if (producer->lastKinds[k] == node->kind && producer->lastSubjects[k] == node->subject) return true;
  }
  return false;
}

}  // namespace

// Moves a node from the head of the free list to the tail of the queue, so the queue keeps the
// order of arrival. False, with nothing changed, when there is no producer, no free node or no
// room.
bool AddPlayerScene(ProducerObject* producer, int32_t kind, GameObject* subject, GameObject* second,
                    int32_t priority) {
  if (producer == nullptr || producer->freeNodes == nullptr || producer->queueLength >= kScenePoolSize) return false;
  SceneNode* node = producer->freeNodes;
  producer->freeNodes = node->next;
  if (producer->freeNodes != nullptr) producer->freeNodes->previous = nullptr;
  node->kind = kind;
  node->subject = subject;
  node->second = second;
  node->priority = priority;
  node->next = nullptr;
  // There is no stored tail, so it is found by walking from the head; it stays null for an empty
  // queue, and the node then becomes the head.
  SceneNode* tail = producer->queueHead;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  node->previous = tail;
  if (tail != nullptr) {
    tail->next = node;
  } else {
    producer->queueHead = node;
  }
  ++producer->queueLength;
  return true;
}

// Unlinks the best scene, hands back a copy and returns the node to the free list. Scenes that
// repeat a recent one are passed over but stay queued, so false can also mean that the queue holds
// nothing but repeats.
bool takeHighestPriorityScene(ProducerObject* producer, SceneNode* out) {
  SceneNode* best = nullptr;
  for (SceneNode* node = producer->queueHead; node != nullptr; node = node->next) {
    if (repeatsRecentScene(producer, node)) continue;
    // The strict comparison lets the oldest of equal priorities win: of 5, 7, 7 the first 7 is
    // taken.
    if (best == nullptr || node->priority > best->priority) best = node;
  }
  if (best == nullptr) return false;
  if (best->previous != nullptr) {
    best->previous->next = best->next;
  } else {
    producer->queueHead = best->next;
  }
  if (best->next != nullptr) best->next->previous = best->previous;
  --producer->queueLength;
  *out = *best;
  // The copy still carries the node's queue links, which must not reach the caller. It has to be
  // made before the node's own links are rewritten for the free list.
  out->next = out->previous = nullptr;
  best->next = producer->freeNodes;
  best->previous = nullptr;
  if (producer->freeNodes != nullptr) producer->freeNodes->previous = best;
  producer->freeNodes = best;
  // The newer entry moves to slot 1 before slot 0 is overwritten. These two slots are what
  // repeatsRecentScene compares, so a scene just taken blocks its like until two others have been
  // taken.
  producer->lastKinds[1] = producer->lastKinds[0];
  producer->lastSubjects[1] = producer->lastSubjects[0];
  producer->lastKinds[0] = out->kind;
  producer->lastSubjects[0] = out->subject;
  producer->historyKind[1] = producer->historyKind[0];
  producer->historySubject[1] = producer->historySubject[0];
  producer->historySecond[1] = producer->historySecond[0];
  producer->historyKind[0] = out->kind;
  producer->historySubject[0] = out->subject;
  producer->historySecond[0] = out->second;
  return true;
}

// Fills the table without gaps and returns the number of entries, 0 to 2. A second racer equal to
// the subject counts once, and entries past the count are left untouched.
int32_t fillSceneRacerTable(const SceneNode* scene, GameObject* racers[2]) {
  int32_t n = 0;
  if (scene->subject != nullptr) racers[n++] = scene->subject;
  if (scene->second != nullptr && scene->second != scene->subject) racers[n++] = scene->second;
  return n;
}

bool setUpQueuedScene(const SceneNode*, ProducerObject*) { return false; }

bool setUpEmptySceneA(GameObject*, ProducerObject*) { return false; }
bool setUpEmptySceneB(GameObject*, ProducerObject*) { return false; }
bool setUpEmptySceneC(GameObject*, ProducerObject*) { return false; }

bool setUpCrashSceneTwoCameras(GameObject* subject, ProducerObject* producer) {
  if (subject == nullptr || producer->cameras[0] == nullptr || producer->cameras[1] == nullptr) return false;
  SceneCamera* behind = producer->cameras[0];
  SceneCamera* close = producer->cameras[1];
  for (SceneCamera* camera : {behind, close}) {
    // The reset must come before the fields below, since it would wipe them. It also leaves both
    // cameras in mode 0.
    resetSceneCamera(camera);
    camera->subject = &subject->instance.pos;
    camera->subjectRacer = subject;
    camera->locked = 1;
    camera->hudMode = 1;
    camera->worldAligned = 1;
    camera->useLookAt = 1;
  }
  // With worldAligned set, this offset does not turn with the racer's heading.
  behind->offset = Vector3{0.0f, -2950.0f, 2650.0f};
  behind->lookAtOffset = Vector3{0.0f, 1200.0f, 200.0f};
  close->forced = 1;
  close->timedMove = 1;
  // The move begins 3 after the present frame time, the same figure as in the first cut, and goes
  // from offset to secondOffset over 2.
  close->moveStart = gFrameTime + 3.0f;
  close->moveLength = 2.0f;
  close->offset = Vector3{2000.0f, 2000.0f, 2000.0f};
  close->secondOffset = Vector3{200.0f, 0.0f, 100.0f};
  close->lookAtOffset = Vector3{0.0f, 0.0f, 100.0f};
  producer->cameraCount = 2;
  producer->cutCount = 2;
  producer->cuts[0] = SceneCut{0, 3.0f};
  producer->cuts[1] = SceneCut{1, 10000.0f};
  // Comes last because the cameras, their count and the cuts must be filled in before the set-up;
  // its result decides whether the scene starts.
  return setupAllCameras(producer);
}
