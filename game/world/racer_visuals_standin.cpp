// TEMPORARY STAND-IN: see racer_visuals_standin.h.
#include "game/world/racer_visuals_standin.h"

#include <algorithm>

int32_t gTrackMarkResets = 0;

void animateTrackBelt(qv_Instance*, float) {}

EffectQuad* CreateUprightQuadShape(int32_t texture) {
  EffectQuad* quad = new EffectQuad;
  quad->texture = texture;
  return quad;
}

EffectQuad* CreateFlatQuadShape(int32_t texture) {
  EffectQuad* quad = new EffectQuad;
  quad->texture = texture;
  quad->flat = 1;
  return quad;
}

void freeEffectQuad(EffectQuad* quad) { delete quad; }

void PlaceRacerUprightQuad(EffectQuad* quad, const qv_Pos& base, const qv_Pos& top, float, float, float, float alpha) {
  if (quad == nullptr) return;
  quad->base = Vector3{base.x, base.y, base.z};
  quad->top = Vector3{top.x, top.y, top.z};
  quad->alpha = std::clamp(alpha, 4.0f, 25.0f);
  quad->visible = 1;
  ++quad->placements;
}

void PlaceRacerGlowQuad(EffectQuad* quad, const Vector3& position, float width, float height) {
  if (quad == nullptr) return;
  quad->base = position;
  quad->width = width;
  quad->height = height;
  quad->visible = 1;
  ++quad->placements;
}

void resetSledTrackMarks(GameObject*) { ++gTrackMarkResets; }
