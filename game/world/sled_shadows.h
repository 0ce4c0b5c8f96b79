// The sleds' shadows: three flat shapes under every sled (body and two skis), laid each frame on the
// terrain or on a level object below the sled, narrowed as the sled rolls and lifted a little more the
// higher the sled is. One per race; racer k of the registration order uses sled slot k (at most 8).
#pragma once

#include <cstdint>

#include "engine/scene/instance.h"

struct GameObject;
struct qv_Shape;
struct qv_SplitShape;

inline constexpr int kShadowSleds = 8;

class SledShadows {
 public:
  // Builds the 24 shadow instances (hidden) from external shapes 12 (body) and 13 (skis) and the two
  // templates. A failed split of the body shape stops the building: the slots from there on stay empty.
  void create();
  // Shows the next slot's shadows for the racer; nothing once 8 are registered.
  void addSled(GameObject* racer);
  // One frame: drapes each registered racer's shadows over the ground below it.
  void update();
  void destroy();
  // Hides every slot and forgets the racers.
  void forgetSleds();

  qv_Instance instances[kShadowSleds][3]{};
  qv_SplitShape* splitShapes[kShadowSleds][3]{};
  int32_t splitCounts[kShadowSleds][3]{};
  qv_SplitShape* templateShapes[2]{};
  int32_t templateCounts[2]{};
  qv_Shape* templates[2]{};  // body, ski
  int32_t builtSlots = 0;    // sled slots whose three instances exist
  GameObject* racers[kShadowSleds]{};
  int32_t racerCount = 0;
  // Whether the drape tests the level's objects below each corner (off only to measure its cost).
  bool testCollisions = true;
};

// The camera's factor per racer slot, from the camera's distance to the racer and its pitch.
class CameraDistanceFactors {
 public:
  void addPlayer(GameObject* racer);
  void update();
  float factor(const GameObject* racer) const;
  float previousFactor(const GameObject* racer) const;

  struct Slot {
    GameObject* racer = nullptr;
    uint8_t active = 0;
    float factor = 0.0f;
    float previousFactor = 0.0f;
  };
  Slot slots[kShadowSleds];
};

// The race's shadows and distance factors, none between races.
extern SledShadows* gSledShadows;
extern CameraDistanceFactors* gCameraDistanceFactors;

// Seven lens-flare overlays (48 to 54) from the sun's point on screen toward and past the view's centre;
// only overlays in use are written, and only while the sun is in front of the camera.
void drawLensFlares();
