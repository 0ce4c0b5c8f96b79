// The race world's per-race systems.
#include "game/world/race_world_systems.h"

#include <new>

#include "game/world/particles.h"
#include "game/world/sled_shadows.h"
#include "game/world/snowfall.h"
#include "game/world/track_marks.h"
#include "game/world/world_hooks.h"

namespace {

// Followed part, x and y offset, half width, steer shift, segment length, texture columns.
struct MarkSource {
  int32_t part;
  float x, y, halfWidth, steerShift, segment;
  int32_t firstColumn, lastColumn;
};
// The column ranges divide 0 to 255 without overlap: 0 to 63, 64 to 191 and 192 to 255. The last
// two rows mirror each other in x offset and steer shift.
constexpr MarkSource kMarkSources[3] = {{0, 0.0f, -60.0f, 25.0f, 60.0f, 120.0f, 64, 191},
                                        {1, 3.0f, -15.0f, 5.0f, 30.0f, 90.0f, 0, 63},
                                        {2, -3.0f, -15.0f, 5.0f, -30.0f, 90.0f, 192, 255}};

}  // namespace

// Releasing first means that a second call replaces the old systems instead of leaking them. The
// shadows need their separate create call after construction.
void createRaceWorldSystems() {
  releaseRaceWorldSystems();
  gSnowFall = new SnowFall(3000.0f, 600, 2500.0f, 125);
  gSledShadows = new SledShadows;
  gSledShadows->create();
  gTrackSystem = new TrackSystem;
  gCameraDistanceFactors = new CameraDistanceFactors;
}

// Each system is tested by itself, so a racer can be added while only some of them exist. Calling
// this twice for one racer passes it to the systems twice.
void addRacerToWorldSystems(GameObject* racer) {
  if (racer == nullptr) return;
  if (gSledShadows != nullptr) gSledShadows->addSled(racer);
  if (gTrackSystem != nullptr) {
    for (const MarkSource& s : kMarkSources) {
      // Without the hook the source is still added, with a null followed slot.
      qv_Instance** followed = gWorldHooks.racerPartSlot != nullptr ? gWorldHooks.racerPartSlot(racer, s.part) : nullptr;
      gTrackSystem->addSource(followed, s.x, s.y, s.halfWidth, s.steerShift, s.segment, s.firstColumn, s.lastColumn,
                              racer);
    }
  }
  if (gCameraDistanceFactors != nullptr) gCameraDistanceFactors->addPlayer(racer);
}

void updateRaceWorldSystems(bool skipSnowfall) {
  if (gSledShadows != nullptr) gSledShadows->update();
  if (gTrackSystem != nullptr) gTrackSystem->update();
  if (gSnowFall != nullptr && !skipSnowfall) gSnowFall->update();
  if (gCameraDistanceFactors != nullptr) gCameraDistanceFactors->update();
}

// Each system's destroy runs before its delete, and the pointer is then set to null. The other
// functions here rely on that null to skip a missing system, and a repeated release finds nothing
// to do.
void releaseRaceWorldSystems() {
  if (gTrackSystem != nullptr) gTrackSystem->destroy();
  delete gTrackSystem;
  gTrackSystem = nullptr;
  if (gSnowFall != nullptr) gSnowFall->destroy();
  delete gSnowFall;
  gSnowFall = nullptr;
  delete gCameraDistanceFactors;
  gCameraDistanceFactors = nullptr;
  if (gSledShadows != nullptr) gSledShadows->destroy();
  delete gSledShadows;
  gSledShadows = nullptr;
}

// Each comparison adds 0 or 1, so the result runs from 0 to 5.
int32_t raceWorldSystemsAlive() {
  return (gSnowFall != nullptr) + (gSledShadows != nullptr) + (gTrackSystem != nullptr) +
         (gCameraDistanceFactors != nullptr) + (particleSystemBuilt() ? 1 : 0);
}

void setSnowFallEnabled(bool enabled) {
  if (gSnowFall != nullptr) gSnowFall->setEnabled(enabled ? 1 : 0);
}
