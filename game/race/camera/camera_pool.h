// The pool of scene cameras: one block of 100 records made at race set-up, chained into a free list
// from which the producer takes its cameras.
#pragma once

#include <cstdint>

struct SceneCamera;

inline constexpr int kCameraPoolSize = 100;

// The block and the head of its free list (none while no pool exists or it is exhausted).
extern SceneCamera* gCameraPool;
extern SceneCamera* gFreeCameras;

// False when a pool exists; otherwise allocates it (fatal when memory is out), chains record i to
// i + 1 and back, true.
bool initCameraPool();
// False when there is none; frees it and forgets it, true.
bool removeCameraPool();
// The free list's head, none when it is empty. The taken camera's next becomes `owner` (and the owner's
// previous the taken camera when an owner is given); its previous becomes none.
SceneCamera* getCamera(SceneCamera* owner);
// Puts the camera back at the head of the free list; false for none.
bool releaseCamera(SceneCamera* camera);
