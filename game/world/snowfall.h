// The snowfall: a cloud of flakes kept around the camera of the main view port. Flakes fall at one of
// three speeds, come back at the top when they leave the cloud, are carried along when the camera moves
// or jumps, face the camera and spin. One per race (the race set-up makes it, the detail settings switch
// it on and off). Also here: vectorDivide, the vector operation the engine and the physics share.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/scene/instance.h"

struct qv_Shape;
struct qv_SplitShape;

struct SnowFlake {
  int32_t kind = 0;  // 0, 1, 2: the fall-speed class
  qv_Instance instance{};
};

// The cursor into the level's snow random table (game/world/level_resources.h): 0 at program start,
// never reset; each read takes the entry at the cursor and advances it, wrapping at 65536.
extern uint16_t gSnowRandomCursor;
int32_t readSnowRandom();

class SnowFall {
 public:
  // `radius` and `count`; the two further values are accepted and have no effect. The flakes use the
  // first split shape of external shape 11.
  SnowFall(float radius, int32_t count, float unusedA, int32_t unusedB);
  void setEnabled(int32_t flag);
  void update();
  void destroy();

  int32_t enabled = 1;
  SnowFlake* flakes = nullptr;
  int32_t flakeCount = 0;
  float radius = 0.0f;
  qv_Pos previousCamera{};
  qv_SplitShape* splitShapes = nullptr;
  int32_t splitCount = 0;
  qv_Shape* flakeShape = nullptr;
};

// The race's snowfall, none between races.
extern SnowFall* gSnowFall;
