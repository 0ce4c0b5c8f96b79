// The producer's scenes: the per-frame update, running a scene and setting up its cameras, the scene
// behind a racer, the nine random shots, the start, crash and intro scenes and the end handlers; and the
// scene queue (its insert, its highest-priority pick and what goes with it), which no play fills.
#pragma once

#include <cstdint>

struct GameObject;
struct ProducerObject;
struct SceneNode;

// The HUD the race step draws for the producer's current scene camera (0 the waiting text, 1 speed and
// times).
extern int32_t gSceneHudMode;
// The last random shot taken (-1 none yet).
extern int32_t gPreviousShot;

void updateProducer(ProducerObject* producer);
// True while the current scene goes on.
bool runScene(ProducerObject* producer);
// Starts every camera of a new scene; true when one is usable (the first usable cut becomes current).
bool setupAllCameras(ProducerObject* producer);

bool SetUpSceneBehind(GameObject* subject, ProducerObject* producer);
bool pickRandomShot(GameObject* subject, ProducerObject* producer);
bool setUpStartScene(ProducerObject* producer);
bool setUpCrashSceneBehind(GameObject* subject, ProducerObject* producer);
bool setUpCrashSceneClose(GameObject* subject, ProducerObject* producer);
bool setUpIntroScene(ProducerObject* producer);

// End handlers: true when the scene is over; *cut when the handler cut to another camera.
bool normalEnd(ProducerObject* producer, bool* cut);
bool shotEnd(ProducerObject* producer, bool* cut);
bool introEnd(ProducerObject* producer, bool* cut);

// The replay jump key may act again (0.3 s after its last press); a scene's camera is forced until then.
bool replayJumpKeyReady();

// ---- The scene queue ----
// Queues a scene (kind, subject, second racer, priority); false when the queue holds 100 or no node
// is free.
bool AddPlayerScene(ProducerObject* producer, int32_t kind, GameObject* subject, GameObject* second,
                    int32_t priority);
// Takes the queued scene of the highest priority (the earliest of equals) that repeats neither of the
// last two taken (kind and subject); it leaves the queue and becomes the newest of the last two and of
// the history. False when there is none.
bool takeHighestPriorityScene(ProducerObject* producer, SceneNode* out);
// The racers a queued scene shows: its subject, then its second racer when there is one and it is
// another racer; how many.
int32_t fillSceneRacerTable(const SceneNode* scene, GameObject* racers[2]);
// Sets up a taken scene by its kind: no queued kind is shown in play, so none is set up (false).
bool setUpQueuedScene(const SceneNode* scene, ProducerObject* producer);
// Three set-ups that show nothing (false, no camera touched).
bool setUpEmptySceneA(GameObject* subject, ProducerObject* producer);
bool setUpEmptySceneB(GameObject* subject, ProducerObject* producer);
bool setUpEmptySceneC(GameObject* subject, ProducerObject* producer);
// The crash scene on two cameras: behind the racer for 3 s, then the close camera's timed move.
bool setUpCrashSceneTwoCameras(GameObject* subject, ProducerObject* producer);
