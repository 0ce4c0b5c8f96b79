// The scene camera pool.
#include "game/race/camera/camera_pool.h"

#include <new>

#include "engine/base/game_hooks.h"
#include "game/race/camera/scene_camera.h"

SceneCamera* gCameraPool = nullptr;
SceneCamera* gFreeCameras = nullptr;

bool initCameraPool() {
  if (gCameraPool != nullptr) return false;
  gCameraPool = new (std::nothrow) SceneCamera[kCameraPoolSize];
  if (gCameraPool == nullptr) {
    FatalClientError("qv_AllocateMem failed: init camera pool");
    return false;
  }
  for (int i = 0; i < kCameraPoolSize; ++i) {
    // The links make the whole block one free list in index order, ended by a null next.
    gCameraPool[i].next = i + 1 < kCameraPoolSize ? &gCameraPool[i + 1] : nullptr;
    gCameraPool[i].previous = i > 0 ? &gCameraPool[i - 1] : nullptr;
  }
  gFreeCameras = gCameraPool;
  return true;
}

bool removeCameraPool() {
  if (gCameraPool == nullptr) return false;
  // The cameras handed out are records of this block, so pointers to them end here too.
  delete[] gCameraPool;
  gCameraPool = nullptr;
  gFreeCameras = nullptr;
  return true;
}

SceneCamera* getCamera(SceneCamera* owner) {
  SceneCamera* camera = gFreeCameras;
  if (camera == nullptr) return nullptr;
  gFreeCameras = camera->next;
  if (gFreeCameras != nullptr) gFreeCameras->previous = nullptr;
  // The same link that chained the free list now leads to the owner, so the new head must be read
  // from it first.
  camera->next = owner;
  if (owner != nullptr) owner->previous = camera;
  camera->previous = nullptr;
  return camera;
}

// Only the free list is relinked; a neighbour still pointing at the camera is not touched. A
// camera goes back once per taking, since releasing the list's head again would make it its own
// next.
bool releaseCamera(SceneCamera* camera) {
  if (camera == nullptr) return false;
  camera->next = gFreeCameras;
  camera->previous = nullptr;
  if (gFreeCameras != nullptr) gFreeCameras->previous = camera;
  gFreeCameras = camera;
  return true;
}
