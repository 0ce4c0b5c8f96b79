// TEMPORARY STAND-IN for the producer's side of the cameras that the view side calls: the producer
// object and its update, the start, crash and intro scenes, the current scene camera's lock and the
// restart of the scene sequence, and the scene camera set-up the chase procedure prepares; also the
// chat input line's open state. Each does the least the view side relies on: no scene ever runs, and
// the producer's view stays behind the local racer.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct GameObject;

// The scene camera fields the chase procedure's camera keys adjust.
struct SceneCamera {
  GameObject* subjectRacer = nullptr;
  float offset[3] = {};
  float zoomFactor = 1.0f;
  int16_t headingAdjust = 0;
  int16_t pitchAdjust = 0;
  uint8_t locked = 0;
};
struct ProducerObject {
  SceneCamera* current = nullptr;  // none: no scene runs
};
extern ProducerObject gProducer;

void updateProducer(ProducerObject* producer);
bool setUpStartScene(ProducerObject* producer);
bool setUpCrashSceneBehind(GameObject* subject, ProducerObject* producer);
bool setUpCrashSceneClose(GameObject* subject, ProducerObject* producer);
bool setUpIntroScene(ProducerObject* producer);
// The current scene camera exists and is locked / is not locked.
bool producerSceneLocked();
bool producerShowsUnlockedScene();
void restartProducerScenes(ProducerObject* producer);
void resetSceneCamera(SceneCamera* camera);
bool SetUpOneCamera(SceneCamera* camera, float endTime);
// The in-race chat input line is open.
bool chatInputOpen();
