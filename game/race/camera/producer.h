// The producer: the camera director that has the view in camera state 2 (the run-in, crash scenes and
// the TV camera of replays). Its object holds the scene pool and queue, its ten scene cameras, the cut
// table of the scene running now, the view list of racers it may show with the view selector that
// chooses it, and the scene speed. The replay keys F1 and F2 choose the view and the speed; the label
// line shows both. The camera system's start-up and teardown at race set-up and teardown live here.
#pragma once

#include <cstdint>

struct GameObject;
struct SceneCamera;

inline constexpr int kScenePoolSize = 100;
inline constexpr int kProducerCameras = 10;
inline constexpr int kProducerCuts = 10;
inline constexpr int kViewListSize = 8;

// View selector values: 0-7 the racer at that list position, 8 and 9 team views (never selected),
// 10 all racers, 11 the race leader. Speed settings: Normal, Fast, Slow.
inline constexpr int16_t kViewAll = 10;
inline constexpr int16_t kViewLeader = 11;
inline constexpr int16_t kSpeedNormal = 0;
inline constexpr int16_t kSpeedFast = 1;
inline constexpr int16_t kSpeedSlow = 2;

// A queued scene: links, kind, subject racer, second racer, priority.
struct SceneNode {
  SceneNode* next = nullptr;
  SceneNode* previous = nullptr;
  int32_t kind = 0;
  GameObject* subject = nullptr;
  GameObject* second = nullptr;
  int32_t priority = 0;
};

// One cut: the scene camera shown and for how long (seconds).
struct SceneCut {
  uint8_t camera = 0;
  float duration = 0.0f;
};

struct ProducerObject {
  SceneNode* scenePool = nullptr;
  SceneNode* queueHead = nullptr;
  int32_t queueLength = 0;  // at most 100
  SceneNode* freeNodes = nullptr;

  SceneCamera* cameras[kProducerCameras] = {};
  int16_t cameraCount = 0;     // of the current scene
  int16_t currentCamera = -1;  // -1 while no scene runs

  // The last two scenes taken from the queue (newest first), and the history of the last node copied
  // in with the one before behind it.
  int32_t lastKinds[2] = {};
  GameObject* lastSubjects[2] = {};
  int32_t historyKind[2] = {};
  GameObject* historySubject[2] = {};
  GameObject* historySecond[2] = {};

  GameObject* viewList[kViewListSize] = {};
  int32_t viewListSize = 0;
  int16_t viewListPosition = 1000;  // 1000: the first scene rebuilds the list
  int16_t viewSelector = kViewAll;
  int16_t speedSetting = kSpeedNormal;

  SceneCut cuts[kProducerCuts] = {};
  int16_t cutCount = 0;
  int16_t currentCut = -1;
};

// The one producer; gProducerActive is false before initProducerObject and after its removal.
extern ProducerObject gProducer;
extern bool gProducerActive;
// The producer's label line that the HUD prints while the producer's label flag is set.
extern char gProducerLabelText[256];
// The twelve view labels (one per view selector value) and the three speed labels.
extern char gViewLabels[12][32];
extern char gSpeedLabels[3][32];
// The next time the producer keys act (gFrameTime + 0.3 at each press).
extern float gProducerKeyTime;

// Race set-up: pool, producer, the view choice back to the configuration, the feature paths, the
// forced switch cleared, the local racer's start run end and the camera-key stamp cleared. True.
bool initCameraSystem();
// Race teardown: the producer, then the pool. False when either was missing.
bool removeCameraSystem();

bool initProducerObject(ProducerObject* producer);
bool removeProducerObject(ProducerObject* producer);
// Re-chains the 100 scene nodes into the free list and empties the queue.
void resetScenePool(ProducerObject* producer);
// Builds the view list by the view selector; its size (0 with no racers).
int32_t getProducerViewList(ProducerObject* producer);
// F1 (view) and F2 (speed) at the start of every producer update.
void handleProducerKeys();
void buildProducerLabel(ProducerObject* producer);
// The label tables from the localized texts (program start).
void InitProducerViewLabels();

// The current scene camera, none while no scene runs.
SceneCamera* currentSceneCamera(const ProducerObject* producer);
// The producer's current scene camera exists and is locked (start and crash scenes).
bool producerSceneLocked();
// The producer's current scene camera exists and is not locked.
bool producerShowsUnlockedScene();
// The scene sequence starts over: the current scene ends and the next update chooses a new one.
void restartProducerScenes(ProducerObject* producer);
