// Marks in the snow behind every racer: the wide print of the track belt and the narrow grooves of the
// two skis. Each print is a chain of quads laid on the terrain one after another from a ring of 20 per
// source; the oldest fade out, the texture follows the snow depth and the chain breaks while the sled
// is in the air. One TrackSystem per race, three sources per racer (belt, first ski, second ski).
//
// Also here: animateTrackBelt, which scrolls the belt texture of a racer's sled model by speed and
// blurs its bogie wheels when fast.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct GameObject;
struct qv_Instance;
struct qv_SplitShape;

inline constexpr int kTrackSources = 24;
inline constexpr int kTrackMarksPerSource = 20;
inline constexpr int kTrackSnowClasses = 5;

struct TrackSource {
  qv_Instance* marks = nullptr;          // the ring of 20, null when it could not be built
  qv_SplitShape** splits = nullptr;      // each mark's own split copy of external shape 10
  int32_t* splitCounts = nullptr;
  int32_t* baseMaterials = nullptr;      // each mark's material before any mark texture
  int32_t ring = 0;                      // the current mark
  int32_t counter = 0;                   // texture row, kept within 0..127
  int32_t increment = 0;                 // rows of the current mark
  int32_t chainOpen = 0;
  int32_t resetPending = 0;
  float xOffset = 0.0f, yOffset = 0.0f, halfWidth = 0.0f, steerShift = 0.0f, segmentLength = 0.0f;
  int32_t firstColumn = 0, lastColumn = 0;  // 256ths of the texture width
  qv_Instance** followed = nullptr;      // the racer's instance pointer, so that a replaced one is followed
  const qv_Pos* position = nullptr;      // the followed instance's position, refreshed every frame
  GameObject* racer = nullptr;
  int32_t wrapped = 1;
};

class TrackSystem {
 public:
  // Builds the 24 x 20 mark instances (hidden) and looks up "track1.jpg" .. "track5.jpg".
  TrackSystem();
  void destroy();
  // Ignored once 24 sources exist.
  void addSource(qv_Instance** followed, float xOffset, float yOffset, float halfWidth, float steerShift,
                 float segmentLength, int32_t firstColumn, int32_t lastColumn, GameObject* racer);
  // others: the other racers' marks, else the local racer's. Hiding hides them at once and closes their
  // chains; showing lets new marks appear as they are laid.
  void hideMarks(bool others);
  void showMarks(bool others);
  // The racer's chains break at their next update.
  void resetSled(GameObject* racer);
  // The racer's marks vanish at once and its chains close: the next mark starts a fresh ring.
  void clearSled(GameObject* racer);
  void placeMark(int32_t source, float steer);
  void update();
  void forgetSources() { sourceCount = 0; }

  TrackSource sources[kTrackSources];
  int32_t sourceCount = 0;
  int32_t textures[kTrackSnowClasses] = {-1, -1, -1, -1, -1};
  uint8_t showOthers = 1;
  uint8_t showOwn = 1;
};

// The race's track marks, none between races.
extern TrackSystem* gTrackSystem;

// The detail settings' switches, for the race's track marks (nothing outside a race).
void showTrackMarks(bool others);
void hideTrackMarks(bool others);
// TrackSystem::resetSled of the race's track marks.
void resetSledTrackMarks(GameObject* racer);
// TrackSystem::clearSled of the race's track marks (a race started over leaves no old marks).
void clearSledTrackMarks(GameObject* racer);

// Scrolls the belt texture of the racer's sled model by its belt speed and switches the bogie wheels
// between "Boggie.jpg" and "BoggieBlur.jpg".
void animateTrackBelt(GameObject* racer);
// The scroll step (0..128, in 256ths) for a belt moving `v` units this frame.
int32_t trackBeltStep(float v);
