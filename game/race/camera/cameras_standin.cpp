// TEMPORARY STAND-IN: see cameras_standin.h.
#include "game/race/camera/cameras_standin.h"

#include <cmath>

#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"

ProducerObject gProducer;

// The view behind the local racer, 700 units back along its heading and 250 up, looking the same way.
void updateProducer(ProducerObject*) {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  const float heading = static_cast<float>(r->instance.pos.angles[0]) * 6.2831853f / 65536.0f;
  gGameViewPort.camera.x = r->instance.pos.x + 700.0f * std::sin(heading);
  gGameViewPort.camera.y = r->instance.pos.y - 700.0f * std::cos(heading);
  gGameViewPort.camera.z = r->instance.pos.z + 250.0f;
  gGameViewPort.camera.angles[0] = r->instance.pos.angles[0];
  gGameViewPort.camera.angles[1] = 0;
  gGameViewPort.camera.angles[2] = 0;
}
bool setUpStartScene(ProducerObject*) { return false; }
bool setUpCrashSceneBehind(GameObject*, ProducerObject*) { return false; }
bool setUpCrashSceneClose(GameObject*, ProducerObject*) { return false; }
bool setUpIntroScene(ProducerObject*) { return false; }
bool producerSceneLocked() { return gProducer.current != nullptr && gProducer.current->locked != 0; }
bool producerShowsUnlockedScene() { return gProducer.current != nullptr && gProducer.current->locked == 0; }
void restartProducerScenes(ProducerObject*) {}
void resetSceneCamera(SceneCamera* camera) {
  if (camera != nullptr) *camera = SceneCamera{};
}
bool SetUpOneCamera(SceneCamera*, float) { return true; }
bool chatInputOpen() { return false; }
