// The sled shadows, the camera distance factors and the lens flares.
#include "game/world/sled_shadows.h"

#include <cmath>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/vector3.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_queries.h"
#include "game/world/pose_transform.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

SledShadows* gSledShadows = nullptr;
CameraDistanceFactors* gCameraDistanceFactors = nullptr;

namespace {

constexpr int32_t kBodyShadowSlot = 12;
constexpr int32_t kSkiShadowSlot = 13;
constexpr uint8_t kShadowLayerMask = 4;

// On failure both out arguments are reset and the engine error is cleared, so the caller decides
// how serious it is: create stops building at a body shape that fails, but treats a failing ski
// shape as fatal.
bool split(int32_t slotNumber, qv_SplitShape** out, int32_t* count) {
  *out = nullptr;
  *count = 0;
  ExtShapeSlot& slot = gExtShapeSlots[slotNumber];
  if (!slot.inUse || !qv_SplitShapeSubObjects(&slot.loadedShape, out, count) || gErrorCode != 0 || *count <= 0) {
    qv_ClearError();
    // The shapes have no records yet at this point, so they go back through the engine's own
    // release and not through FreeShapeRecordArray.
    if (*out != nullptr) qv_ReleaseSplitShapesTab(*out, *count);
    *out = nullptr;
    *count = 0;
    return false;
  }
  NewShapeRecordArray(*out, *count);
  return true;
}

void buildShadow(qv_Instance* instance, qv_SplitShape* shapes, int32_t slotNumber, const char* fatal) {
  const ExtShapeSlot& slot = gExtShapeSlots[slotNumber];
  qv_InitInstance(instance);
  if (gErrorCode != 0) FatalClientError(fatal);
  // Shadows are moved and turned every frame.
  instance->flags = static_cast<uint8_t>((instance->flags | kInstanceDisplaceable | kInstanceRotatable) & ~kInstanceActive);
  instance->shape = &shapes[0].shape;
  // Taken once from the unscaled shape; update later only keeps or shrinks its x and y extent.
  instance->radius = qv_GetShapeRadius(instance->shape);
  instance->collisionGroups = static_cast<int32_t>(slot.loadedShape.group);
  instance->pos = slot.loadedShape.pos;
  instance->localPos = slot.loadedShape.pos;
  qv_NewInstance(instance);
  qv_AttachInstanceToWorld(&gGameWorld, instance);
  if (gErrorCode != 0) FatalClientError(fatal);
}

// The ground below (x, y) under `top`: the terrain, or a level object that the segment down to it meets.
float groundBelow(float x, float y, float top, bool testCollisions) {
  float ground = terrainHeightAt(x, y);
  if (!testCollisions) return ground;
  float fraction = 1.0f;
  Vector3 normal;
  GameObject* hitRacer = nullptr;
  if (CollideSegmentWithObjects(Vector3{x, y, top}, Vector3{x, y, ground}, 1, 0, 0, 0, kShadowLayerMask, nullptr, 0,
                                &fraction, &normal, &hitRacer)) {
    // fraction is the part of the way down at which the segment hit. From a top of 140 to terrain
    // at 100, a hit at 0.25 gives 140 - 40 * 0.25 = 130.
    ground = top - (top - ground) * fraction;
  }
  return ground;
}

// Index 0 is the racer's own instance, 1 and 2 come from the world hook. A missing hook, slot or
// part gives null, and update then hides that shadow.
qv_Instance* shadowSource(GameObject* racer, int32_t j) {
  if (j == 0) return &racer->instance;
  qv_Instance** slot = gWorldHooks.racerPartSlot != nullptr ? gWorldHooks.racerPartSlot(racer, j) : nullptr;
  return slot != nullptr ? *slot : nullptr;
}

}  // namespace

void SledShadows::create() {
  builtSlots = 0;
  racerCount = 0;
  for (int32_t i = 0; i < kShadowSleds; ++i) {
    // Without a body shape the remaining sleds simply get no shadows.
    if (!split(kBodyShadowSlot, &splitShapes[i][0], &splitCounts[i][0])) break;
    buildShadow(&instances[i][0], splitShapes[i][0], kBodyShadowSlot, "qv_InitShape error");
    for (int32_t j = 1; j < 3; ++j) {
      if (!split(kSkiShadowSlot, &splitShapes[i][j], &splitCounts[i][j])) FatalClientError("qv_InitInstance error");
      buildShadow(&instances[i][j], splitShapes[i][j], kSkiShadowSlot, "qv_InitInstance error");
    }
    // Raised only when all three shadows of the sled stand, so indices below builtSlots can be
    // used without further tests.
    builtSlots = i + 1;
  }
  if (builtSlots < kShadowSleds) return;
  // The templates are separate splits that keep the original dots. Update scales from them each
  // frame; scaling a shadow's own dots would shrink it further with every call.
  if (split(kBodyShadowSlot, &templateShapes[0], &templateCounts[0])) templates[0] = &templateShapes[0][0].shape;
  if (split(kSkiShadowSlot, &templateShapes[1], &templateCounts[1])) templates[1] = &templateShapes[1][0].shape;
}

void SledShadows::addSled(GameObject* racer) {
  if (racerCount >= kShadowSleds) return;
  // The position in racers is also the row of instances the sled uses. A racer past builtSlots is
  // still recorded, but has no shadows to show.
  if (racerCount < builtSlots) {
    for (qv_Instance& instance : instances[racerCount]) qv_SetInstanceShown(&instance, true);
  }
  racers[racerCount++] = racer;
}

void SledShadows::update() {
  for (int32_t k = 0; k < racerCount && k < builtSlots; ++k) {
    GameObject* racer = racers[k];
    qv_Instance* shadows = instances[k];
    if (racer == nullptr || racer->drawnThisFrame == 0) {
      for (int32_t j = 0; j < 3; ++j) qv_SetInstanceShown(&shadows[j], false);
      continue;
    }
    float f = 1.0f;
    if (racer->body != nullptr) {
      OrientedObject& o = *racer->body;
      // The matrix has to be current before cosines is read.
      if (o.dirty) o.updateMatrix();
      // f scales the shadow's outline, without regard to sign and never below a fifth: -0.6 gives
      // 0.6, 0.05 gives 0.2. A racer without a body keeps 1.
      f = std::fabs(o.cosines[2]);
      if (f < 0.2f) f = 0.2f;
    }
    for (int32_t j = 0; j < 3; ++j) {
      qv_Instance* shadow = &shadows[j];
      const qv_Instance* source = shadowSource(racer, j);
      const qv_Shape* pattern = templates[j == 0 ? 0 : 1];
      if (source == nullptr || pattern == nullptr) {
        qv_SetInstanceShown(shadow, false);
        continue;
      }
      const qv_Pos& s = source->pos;
      const float h = s.z;
      // The search starts 40 above the part, so an object surface slightly higher than the part's
      // position is still met.
      const float ground = groundBelow(s.x, s.y, h + 40.0f, testCollisions);
      // A part less than 15 above the ground shows no shadow: over ground at 100 it is hidden at
      // height 114 and shown at 115.
      if (h - 15.0f < ground) {
        qv_SetInstanceShown(shadow, false);
        continue;
      }
      qv_SetInstanceShown(shadow, true);
      qv_SetInstancePos(shadow, s.x, s.y, ground);
      // Only the first angle is taken over, so the shadow lies flat and turns with its part.
      qv_SetInstanceRot(shadow, s.angles[0], 0, 0);
      // The higher the part, the further the shadow is raised off the ground: 20 above gives 6,
      // 100 above gives 10.
      const float lift = (h - ground) / 20.0f + 5.0f;
      const qv_Dot* from = pattern->dots;
      qv_Dot* to = shadow->shape->dots;
      // Both lists end at a marker dot; testing both stops at the shorter one and leaves the
      // markers unscaled.
      for (int32_t c = 0; from[c].x != kDotEndMarkerX && to[c].x != kDotEndMarkerX; ++c) {
        to[c].x = from[c].x * f;
        to[c].y = from[c].y * f;
        // A copy of the position just set, with its new angle, is moved to the dot's place in the
        // world. The position and rotation calls must therefore come before this loop.
        qv_Pos p = shadow->pos;
        qv_MovePosRelative(&p, to[c].x, to[c].y, 0.0f);
        // The dot's height is relative to the shadow's position, so the ground's difference to the
        // centre lets the shadow follow slopes. With a part 40 above level ground, lift is 7 and
        // each dot gets 8.
        to[c].z = groundBelow(p.x, p.y, h, testCollisions) - ground + lift + 1.0f;
      }
    }
  }
}

void SledShadows::destroy() {
  for (int32_t t = 0; t < 2; ++t) {
    if (templateShapes[t] != nullptr) FreeShapeRecordArray(templateShapes[t], templateCounts[t]);
    templateShapes[t] = nullptr;
    templates[t] = nullptr;
  }
  // Instances leave the world before the split shapes are freed below, because their shape
  // pointers lead into those arrays.
  for (int32_t i = 0; i < builtSlots; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      qv_Instance* instance = &instances[i][j];
      if (instance->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, instance);
      if (instance->state == kInstanceCreated) qv_ReleaseInstance(instance);
    }
  }
  // Runs over all sleds, not just builtSlots, since a build that stopped midway can have left
  // split shapes beyond that count.
  for (int32_t i = 0; i < kShadowSleds; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      if (splitShapes[i][j] != nullptr) FreeShapeRecordArray(splitShapes[i][j], splitCounts[i][j]);
      splitShapes[i][j] = nullptr;
    }
  }
  builtSlots = 0;
  racerCount = 0;
}

// The shadows stay built and attached; addSled hands them out again from the first row.
void SledShadows::forgetSleds() {
  for (int32_t i = 0; i < builtSlots; ++i) {
    for (qv_Instance& instance : instances[i]) qv_SetInstanceShown(&instance, false);
  }
  racerCount = 0;
}

// ---- Camera distance factors ---------------------------------------------------------------------

void CameraDistanceFactors::addPlayer(GameObject* racer) {
  if (racer == nullptr || racer->slot >= kShadowSleds) return;
  // Entries are indexed by the racer's slot, so adding a racer to an occupied slot replaces the
  // entry and restarts both factors at 0.
  slots[racer->slot] = Slot{racer, 1, 0.0f, 0.0f};
}

void CameraDistanceFactors::update() {
  const qv_Pos& cam = gGameViewPort.camera;
  // The angle is read as signed: 57344 becomes -8192 and gives 100, -24576 gives 300 and is cut to
  // 200. A positive angle such as 8192 gives -100, which is replaced by 20.
  float p = static_cast<float>(static_cast<int16_t>(cam.angles[1])) / 16384.0f * -200.0f;
  if (p < 0.0f) p = 20.0f;
  if (p > 200.0f) p = 200.0f;
  const float eye[3] = {cam.x, cam.y, cam.z};
  for (Slot& s : slots) {
    if (s.active == 0 || s.racer == nullptr) continue;
    // Saved before the new value is computed, so the factors of two successive updates stay
    // available.
    s.previousFactor = s.factor;
    const float at[3] = {s.racer->instance.pos.x, s.racer->instance.pos.y, s.racer->instance.pos.z};
    // The distance counts in full from 4000 on: at 1000 d is 0.25, and a p of 100 gives a factor
    // of 25.
    float d = qv_PointDistance(eye, at) / 4000.0f;
    if (d > 1.0f) d = 1.0f;
    s.factor = d * p;
  }
}

float CameraDistanceFactors::factor(const GameObject* racer) const {
  if (racer == nullptr || racer->slot >= kShadowSleds || slots[racer->slot].active == 0) return 0.0f;
  return slots[racer->slot].factor;
}

float CameraDistanceFactors::previousFactor(const GameObject* racer) const {
  if (racer == nullptr || racer->slot >= kShadowSleds || slots[racer->slot].active == 0) return 0.0f;
  return slots[racer->slot].previousFactor;
}

// ---- Lens flares -----------------------------------------------------------------------------------

void drawLensFlares() {
  qv_Pos sun{0.0f, 0.0f, 0.0f, {0, 8192, 0}};
  // The sun is a direction made into a very distant point, so the camera's own place in the world
  // hardly shifts it on screen.
  qv_MovePosRelative(&sun, 0.0f, 10000000.0f, 0.0f);
  float point[3] = {sun.x, sun.y, sun.z};
  qv_ProjDot(&gGameViewPort, point);
  qv_ClearError();
  // Returns before any overlay is touched, so they keep the state they had.
  if (point[2] < 0.0f) return;
  const Vector3 s{point[0], point[1], 0.0f};
  const Vector3 m{static_cast<float>(gGameViewPort.width) / 2.0f,
                  static_cast<float>(gGameViewPort.height) / 2.0f + static_cast<float>(gGameViewPort.y), 0.0f};
  const Vector3 v{m.x - s.x, m.y - s.y, 0.0f};
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  Vector3 u = v;
  // The sun at the centre of the view: every flare there.
  if (length > 0.0f) vectorDivide(&u, length);
  else u = Vector3{0.0f, 0.0f, 0.0f};
  qv_Overlay before{};
  // The width is read before the loop because the loop sets overlay 51 to 128 ahead of its use for
  // lens4.jpg. That flare gets a quarter of the earlier width, for instance 32 from 128.
  qv_GetOverlayInfo(51, &before);
  const float blueBefore = before.width;
  qv_ClearError();
  const struct {
    int32_t index;
    const char* picture;
    float size;
    float along;  // of the distance from the sun to the centre, from the centre; 0 with `atSun`
    bool atSun;
    float depth;
  } flares[] = {{48, "lensSun.jpg", 384.0f, 0.0f, true, -10.0f},       {51, "lensBlue.jpg", 128.0f, 0.125f, false, -14.0f},
                {49, "lensOrange.jpg", 64.0f, 0.5f, false, -16.0f},    {50, "lensRain.jpg", 256.0f, 0.33333334f, false, -15.0f},
                {52, "lensRed.jpg", 256.0f, -0.5f, false, -11.0f},     {53, "lens4.jpg", -1.0f, -0.25f, false, -12.0f},
                {54, "lens1.jpg", 32.0f, -0.18181819f, false, -13.0f}};
  for (const auto& f : flares) {
    qv_Overlay o{};
    qv_GetOverlayInfo(f.index, &o);
    if (gErrorCode != 0 || (o.flags & qv_kOverlayInUse) == 0) {
      // Clearing the error keeps one missing overlay or picture from making the gErrorCode test
      // fail for the flares after it.
      qv_ClearError();
      continue;
    }
    const int16_t texture = qv_GetTextureIDFromName(f.picture);
    if (texture < 0) {
      qv_ClearError();
      continue;
    }
    o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible | qv_kOverlayRecompute);
    o.texture = texture;
    const float size = f.size < 0.0f ? blueBefore / 4.0f : f.size;
    o.width = size;
    o.height = size;
    // u points from the sun to the centre, so a positive along lies beyond the centre and a
    // negative one on the sun's side. With the sun at x 100, the centre at 320 and equal heights,
    // 0.5 gives 430 and -0.5 gives 210.
    o.x = f.atSun ? s.x : m.x + u.x * f.along * length;
    o.y = f.atSun ? s.y : m.y + u.y * f.along * length;
    o.depth = f.depth;
    qv_SetOverlayInfo(f.index, &o);
    qv_ClearError();
  }
}
