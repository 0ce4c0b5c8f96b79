// TEMPORARY STAND-IN for the racer visuals the rider's creation and pose use that are not built yet:
// the track belt's texture switch, the racer's effect quads (spray, headlights, brake light) and the
// snow track marks' reset. The effect quads and the track marks replace this file. Until then the
// belt keeps its texture and the quads are records that keep where they were put and whether they show.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/base/vector3.h"

struct GameObject;
struct qv_Instance;

// The track belt's texture switch by speed: nothing here.
void animateTrackBelt(qv_Instance* belt, float speed);

// An effect quad of a racer: where it was last put and whether it shows.
struct EffectQuad {
  int32_t texture = 0;
  uint8_t flat = 0;
  uint8_t visible = 1;
  Vector3 base;
  Vector3 top;
  float width = 0.0f;
  float height = 0.0f;
  float alpha = 0.0f;
  int32_t placements = 0;
};
EffectQuad* CreateUprightQuadShape(int32_t texture);
EffectQuad* CreateFlatQuadShape(int32_t texture);
void freeEffectQuad(EffectQuad* quad);
// Places an upright quad between the two points (alpha input clamped to 4..25) and shows it.
void PlaceRacerUprightQuad(EffectQuad* quad, const qv_Pos& base, const qv_Pos& top, float dx, float dy, float dz,
                           float alpha);
// Places a flat quad at the position with the size and shows it.
void PlaceRacerGlowQuad(EffectQuad* quad, const Vector3& position, float width, float height);

// The racer's slot of the snow track marks restarts (no mark joins the old position to the new).
void resetSledTrackMarks(GameObject* racer);
extern int32_t gTrackMarkResets;
