// The snow track marks and the track belt's animation.
#include "game/world/track_marks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/input/input_hooks.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/effect_quads.h"
#include "game/world/shape_table.h"
#include "game/world/skins.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

TrackSystem* gTrackSystem = nullptr;

namespace {

constexpr int32_t kMarkShapeSlot = 10;

bool isOwn(const TrackSource& s) { return s.racer != nullptr && s.racer == gLocalPlayer; }

// Every material word of the mark's shape: `material` with `transparency` in the top byte.
void setMaterial(qv_Instance* mark, int32_t material, int32_t transparency) {
  // At most two polygons are written. The shift goes through uint32_t because a transparency of
  // 128 or more reaches the sign bit.
  qv_Prim* p = mark->shape->prims;
  const int32_t word = (material & kPrimMaterialMask) | static_cast<int32_t>(static_cast<uint32_t>(transparency & 0xFF) << 24);
  for (int n = 0; n < 2 && *p != kPrimStreamEnd; ++n) {
    p[2] = word;
    qv_NextPrim(&p);
  }
}

void setTransparency(qv_Instance* mark, int32_t transparency) {
  setMaterial(mark, mark->shape->prims[2], transparency);
}

// Falls back to the base material when the texture is missing (-1) or the composite cannot be
// made, clearing the error so that a later gErrorCode check does not pick it up.
int32_t markComposite(int32_t base, int32_t texture) {
  if (texture < 0) return base;
  const int32_t m = qv_InsertCompositeMaterial(base, static_cast<int16_t>(texture));
  if (m < 0) {
    qv_ClearError();
    return base;
  }
  return m;
}

// The two polygons (0, 1, 3) and (1, 2, 3) over the mark's four corners.
void writeMarkPolygons(qv_Shape* shape) {
  // Corners 0 and 1 are the near edge, 2 and 3 the far edge, numbered round the quad, so both
  // triangles share the diagonal 1-3 and wind the same way.
  static const int32_t kCorners[2][3] = {{0, 1, 3}, {1, 2, 3}};
  qv_Prim* p = shape->prims;
  for (int n = 0; n < 2 && *p != kPrimStreamEnd; ++n) {
    const int32_t header = primHeaderLength(p[0]);
    for (int k = 0; k < 3; ++k) p[header + k] = kCorners[n][k];
    if (p[0] == qv_TexPoly) {
      for (int k = 0; k < 3; ++k) p[9 + k] = kCorners[n][k];
    }
    qv_NextPrim(&p);
  }
}

// The position moved by (dx, dy, 0) along its own axes.
qv_Pos moved(const qv_Pos& pos, float dx, float dy) {
  qv_Pos p = pos;
  qv_MovePosRelative(&p, dx, dy, 0.0f);
  return p;
}

float distance(float ax, float ay, float az, float bx, float by, float bz) {
  const float a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
  return qv_PointDistance(a, b);
}

}  // namespace

// Builds the marks source by source in zeroed arrays, so whatever is not reached stays null;
// placeMark, update and destroy test for that.
TrackSystem::TrackSystem() {
  for (TrackSource& s : sources) {
    s.marks = new (std::nothrow) qv_Instance[kTrackMarksPerSource]();
    s.splits = new (std::nothrow) qv_SplitShape*[kTrackMarksPerSource]();
    s.splitCounts = new (std::nothrow) int32_t[kTrackMarksPerSource]();
    s.baseMaterials = new (std::nothrow) int32_t[kTrackMarksPerSource]();
    if (s.marks == nullptr || s.splits == nullptr || s.splitCounts == nullptr || s.baseMaterials == nullptr) {
      delete[] s.marks;
      delete[] s.splits;
      delete[] s.splitCounts;
      delete[] s.baseMaterials;
      s = TrackSource{};
      qv_ClientCodeError("TrackSystem::TrackSystem(): Out of Memory when creating memory pool");
      return;
    }
    ExtShapeSlot& slot = gExtShapeSlots[kMarkShapeSlot];
    for (int32_t m = 0; m < kTrackMarksPerSource; ++m) {
      if (gErrorCode != 0) FatalClientError("qv_InitShape error");
      if (!slot.inUse || !qv_SplitShapeSubObjects(&slot.loadedShape, &s.splits[m], &s.splitCounts[m]) ||
          gErrorCode != 0 || s.splitCounts[m] <= 0) {
        // No mark shape: the marks built so far stay, the rest never exist.
        qv_ClearError();
        s.splits[m] = nullptr;
        s.splitCounts[m] = 0;
        goto lookUpTextures;
      }
      NewShapeRecordArray(s.splits[m], s.splitCounts[m]);
      qv_Shape* shape = &s.splits[m][0].shape;
      qv_Instance* mark = &s.marks[m];
      qv_InitInstance(mark);
      // Each mark points into its own split copy because placeMark rewrites the corners and
      // setMaterial the material; with a shared shape one mark's change would show in the others.
      mark->shape = shape;
      mark->radius = qv_GetShapeRadius(shape);
      mark->collisionGroups = static_cast<int32_t>(slot.loadedShape.group);
      mark->pos = slot.loadedShape.pos;
      // The angles stay zero because the corners are later stored as plain world-axis differences
      // from the mark's position; a turned instance would turn them a second time.
      mark->pos.angles[0] = mark->pos.angles[1] = mark->pos.angles[2] = 0;
      mark->localPos = mark->pos;
      mark->flags = static_cast<uint8_t>((mark->flags | kInstanceDisplaceable | kInstanceRotatable) & ~kInstanceActive);
      shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeCull);
      qv_NewInstance(mark);
      writeMarkPolygons(shape);
      // Kept because setMaterial overwrites the word: when the mark is reused, its next composite
      // starts from this material and not from the previous composite.
      s.baseMaterials[m] = shape->prims[2] & kPrimMaterialMask;
      qv_AttachInstanceToWorld(&gGameWorld, mark);
    }
  }
lookUpTextures:
  char name[32];
  for (int32_t k = 0; k < kTrackSnowClasses; ++k) {
    std::snprintf(name, sizeof name, "track%d.jpg", k + 1);
    textures[k] = qv_GetTextureIDFromName(name);
    if (textures[k] < 0) qv_ClearError();
  }
}

void TrackSystem::destroy() {
  for (TrackSource& s : sources) {
    if (s.marks != nullptr) {
      for (int32_t m = 0; m < kTrackMarksPerSource; ++m) {
        qv_Instance* mark = &s.marks[m];
        // The state is read again after the detach, so a mark that is then kInstanceCreated is
        // released in the same pass. The shapes are freed last because the instance points into
        // them.
        if (mark->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, mark);
        if (mark->state == kInstanceCreated) qv_ReleaseInstance(mark);
        if (s.splits[m] != nullptr) FreeShapeRecordArray(s.splits[m], s.splitCounts[m]);
      }
    }
    delete[] s.marks;
    delete[] s.splits;
    delete[] s.splitCounts;
    delete[] s.baseMaterials;
    s = TrackSource{};
  }
  sourceCount = 0;
}

void TrackSystem::addSource(qv_Instance** followed, float xOffset, float yOffset, float halfWidth, float steerShift,
                            float segmentLength, int32_t firstColumn, int32_t lastColumn, GameObject* racer) {
  // Sources have to be added in the order belt, ski, ski for each racer, because update() takes
  // every index divisible by 3 for a belt.
  if (sourceCount >= kTrackSources) return;
  TrackSource& s = sources[sourceCount++];
  s.followed = followed;
  s.xOffset = xOffset;
  s.yOffset = yOffset;
  s.halfWidth = halfWidth;
  s.steerShift = steerShift;
  s.segmentLength = segmentLength;
  s.firstColumn = firstColumn;
  s.lastColumn = lastColumn;
  s.racer = racer;
}

void TrackSystem::hideMarks(bool others) {
  if (others) showOthers = 0;
  else showOwn = 0;
  for (int32_t i = 0; i < sourceCount; ++i) {
    TrackSource& s = sources[i];
    if (isOwn(s) == others || s.marks == nullptr) continue;
    for (int32_t m = 0; m < kTrackMarksPerSource; ++m) qv_SetInstanceShown(&s.marks[m], false);
    // Closing the chain makes the next mark after showMarks() start where the sled is then; an
    // open one would be stretched there from its old edge.
    s.chainOpen = 0;
  }
}

void TrackSystem::showMarks(bool others) {
  if (others) showOthers = 1;
  else showOwn = 1;
}

void TrackSystem::resetSled(GameObject* racer) {
  for (int32_t i = 0; i < sourceCount; ++i) {
    // Only a request: update() carries it out, and as it skips hidden sources, the request waits
    // until they are shown. Without it a sled set down elsewhere would drag the open quad across
    // the distance.
    if (sources[i].racer == racer) sources[i].resetPending = 1;
  }
}

void TrackSystem::clearSled(GameObject* racer) {
  for (int32_t i = 0; i < sourceCount; ++i) {
    TrackSource& s = sources[i];
    if (s.racer != racer || s.marks == nullptr) continue;
    for (int32_t m = 0; m < kTrackMarksPerSource; ++m) qv_SetInstanceShown(&s.marks[m], false);
    s.chainOpen = 0;
    s.resetPending = 0;
    s.ring = 0;
    s.counter = 0;
    s.wrapped = 1;
  }
}

// Moves the far edge of the current mark to the sled, so the quad grows as the sled drives on.
// Before the call, s.position, the mark's origin and its near edge (corners 0 and 1) must be set;
// update() does this.
void TrackSystem::placeMark(int32_t i, float steer) {
  TrackSource& s = sources[i];
  if (s.marks == nullptr || s.position == nullptr || s.splits[s.ring] == nullptr) return;
  qv_Instance* m = &s.marks[s.ring];
  qv_Dot* dots = m->shape->dots;
  const qv_Pos& o = m->pos;
  // e1 is the - side and e2 the + side. steer shifts them in opposite directions along the y axis,
  // which slants the edge: with steer 0.5 and steerShift 10, one end moves by -5 and the other by
  // +5.
  const qv_Pos e1 = moved(*s.position, s.xOffset - s.halfWidth, s.yOffset - steer * s.steerShift);
  const qv_Pos e2 = moved(e1, 2.0f * s.halfWidth, 2.0f * steer * s.steerShift);
  dots[2].x = e1.x - o.x;
  dots[2].y = e1.y - o.y;
  dots[2].z = terrainHeightAt(e1.x, e1.y) + 10.0f - o.z;
  dots[3].x = e2.x - o.x;
  dots[3].y = e2.y - o.y;
  dots[3].z = terrainHeightAt(e2.x, e2.y) + 10.0f - o.z;
  auto squared = [](const qv_Dot& d) { return d.x * d.x + d.y * d.y + d.z * d.z; };
  // Texture rows follow the distance from the origin to the farther of the two far corners, one
  // row per 1.5 units: 150 units give 100 rows. Below 1.5 units the result would be 0, so it is
  // raised to 1.
  const float l2 = squared(dots[2]) > squared(dots[3]) ? squared(dots[2]) : squared(dots[3]);
  int32_t a = static_cast<int32_t>(std::sqrt(l2) / 1.5f);
  if (a < 1) a = 1;
  // The previous mark of the chain ended at the row where this one begins, so the pattern runs on.
  // The wrap takes off 128 rows, half the texture: 120 + 20 = 140 becomes 12.
  s.counter %= 128;
  const float first = static_cast<float>(s.firstColumn) / 256.0f, last = static_cast<float>(s.lastColumn) / 256.0f;
  const float v0 = static_cast<float>(s.counter) / 256.0f, v1 = static_cast<float>(s.counter + a) / 256.0f;
  dots[0].u = first;
  dots[0].v = v0;
  dots[1].u = last;
  dots[1].v = v0;
  dots[2].u = last;
  dots[2].v = v1;
  dots[3].u = first;
  dots[3].v = v1;
  s.increment = a;
  qv_SetInstanceShown(m, true);
}

void TrackSystem::update() {
  for (int32_t i = 0; i < sourceCount; ++i) {
    TrackSource& s = sources[i];
    if (s.marks == nullptr || s.racer == nullptr) continue;
    if (isOwn(s) ? showOwn == 0 : showOthers == 0) continue;
    const bool belt = i % 3 == 0;
    // Set back each time, because the snow depth widens it further down and the factor would
    // otherwise multiply up from frame to frame.
    if (belt) s.halfWidth = 25.0f;
    const qv_Instance* followed = s.followed != nullptr ? *s.followed : nullptr;
    if (followed == nullptr) continue;
    s.position = &followed->pos;
    const qv_Pos& pos = *s.position;
    // Steering: the sideways share of the body's velocity in the followed instance's frame.
    Vector3 v = s.racer->sim.bodyVelocity;
    OrientedObject frame;
    frame.setAngles(static_cast<float>(pos.angles[0]) * 6.28318f / 65536.0f,
                    static_cast<float>(pos.angles[1]) * 6.28318f / 65536.0f,
                    static_cast<float>(pos.angles[2]) * 6.28318f / 65536.0f);
    frame.toLocal(v);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A local velocity of (-3, 4, 0) has speed 5 and gives steer 0.6; standing still gives 0 and
    // avoids a division by zero.
    float steer = speed > 0.0f ? -v.x / speed : 0.0f;
    steer = steer < -1.0f ? -1.0f : steer > 1.0f ? 1.0f : steer;
    float snow = 0.0f, second = 0.0f;
    int32_t surface = 0;
    sampleSnowMap(pos.x, pos.y, &snow, &second, &surface);
    // Snow depth 0 to 70 is cut into five classes: 35 gives 2.5 and so class 2, and 70 or more is
    // held at 4.
    int32_t k = static_cast<int32_t>(snow / 70.0f * 5.0f);
    k = k < 0 ? 0 : k > 4 ? 4 : k;
    // The chain breaks when the sled is more than 45 above the terrain, on a request from
    // resetSled(), and for the skis from class 2 up, where they leave no grooves.
    if (pos.z > terrainHeightAt(pos.x, pos.y) + 45.0f || s.resetPending != 0 || (k > 1 && !belt)) {
      s.resetPending = 0;
      // Moves on once per break, so the last mark stays lying where it ended; while the chain is
      // closed, ring stands still.
      if (s.chainOpen != 0) s.ring = (s.ring + 1) % kTrackMarksPerSource;
      s.chainOpen = 0;
    } else if (s.splits[s.ring] != nullptr) {
      if (belt) s.halfWidth *= 1.0f + static_cast<float>(k) / 5.0f;
      qv_Instance* m = &s.marks[s.ring];
      if (s.chainOpen == 0) {
        // The first edge of a chain, like every later one: from the + half-width side to the - side.
        const qv_Pos minus = moved(pos, s.xOffset - s.halfWidth, s.yOffset - steer * s.steerShift);
        const qv_Pos plus = moved(minus, 2.0f * s.halfWidth, 2.0f * steer * s.steerShift);
        const float oz = terrainHeightAt(plus.x, plus.y) + 10.0f;
        qv_SetInstancePos(m, plus.x, plus.y, oz);
        qv_Dot* dots = m->shape->dots;
        dots[0].x = dots[0].y = dots[0].z = 0.0f;
        dots[1].x = minus.x - plus.x;
        dots[1].y = minus.y - plus.y;
        dots[1].z = terrainHeightAt(minus.x, minus.y) + 10.0f - oz;
        // Transparency 0 undoes the fading the mark got while it was among the oldest.
        setMaterial(m, markComposite(s.baseMaterials[s.ring], textures[k]), 0);
        qv_SetInstanceShown(m, true);
        m->shape->flags = static_cast<uint8_t>(m->shape->flags & ~kShapeChanged);
        placeMark(i, steer);
        s.chainOpen = 1;
      } else {
        const qv_Pos e1 = moved(pos, s.xOffset - s.halfWidth, s.yOffset - steer * s.steerShift);
        const qv_Pos e2 = moved(e1, 2.0f * s.halfWidth, 2.0f * steer * s.steerShift);
        const qv_Dot* d = m->shape->dots;
        // Both distances run diagonally, from each new end to the opposite corner of the near
        // edge, so the width counts: 50 wide and 120 long on level ground gives 130. The longer
        // one decides. If the next ring place was never built, the current mark keeps growing.
        const float d1 = distance(e1.x, e1.y, e1.z, m->pos.x, m->pos.y, m->pos.z);
        const float d2 = distance(e2.x, e2.y, e2.z, m->pos.x + d[1].x, m->pos.y + d[1].y, m->pos.z + d[1].z);
        if ((d1 > d2 ? d1 : d2) > s.segmentLength && s.splits[(s.ring + 1) % kTrackMarksPerSource] != nullptr) {
          // The old far edge becomes the new near edge: corner 3 is the new origin and corner 2,
          // taken relative to it, corner 1. Neighbouring quads thus share two corners and leave no
          // gap.
          const qv_Pos oldOrigin = m->pos;
          const qv_Dot c2 = d[2], c3 = d[3];
          // Must come before placeMark, which overwrites increment with the rows of the new mark.
          s.counter += s.increment;
          s.ring = (s.ring + 1) % kTrackMarksPerSource;
          if (s.ring == 0) s.wrapped = 0;
          m = &s.marks[s.ring];
          setMaterial(m, markComposite(s.baseMaterials[s.ring], textures[k]), 0);
          m->shape->flags = static_cast<uint8_t>(m->shape->flags & ~kShapeChanged);
          qv_SetInstancePos(m, oldOrigin.x + c3.x, oldOrigin.y + c3.y, oldOrigin.z + c3.z);
          qv_Dot* nd = m->shape->dots;
          nd[0].x = nd[0].y = nd[0].z = 0.0f;
          nd[1].x = c2.x - c3.x;
          nd[1].y = c2.y - c3.y;
          nd[1].z = c2.z - c3.z;
          qv_SetInstanceShown(m, true);
          // The nine oldest fade, the oldest most.
          for (int32_t n = 1; n <= 9; ++n) {
            // In a full ring the place after the current one holds the oldest mark: at ring 15, n
            // = 1 is mark 16 and n = 5 wraps to mark 0.
            qv_Instance* old = &s.marks[(s.ring + n) % kTrackMarksPerSource];
            if (old->shape == nullptr) continue;
            setTransparency(old, 255 - gAlphaSteps[n]);
            old->shape->flags = static_cast<uint8_t>(old->shape->flags & ~kShapeChanged);
          }
        }
        placeMark(i, steer);
      }
    }
  }
}

void showTrackMarks(bool others) {
  if (gTrackSystem != nullptr) gTrackSystem->showMarks(others);
}

void hideTrackMarks(bool others) {
  if (gTrackSystem != nullptr) gTrackSystem->hideMarks(others);
}

void resetSledTrackMarks(GameObject* racer) {
  if (gTrackSystem != nullptr) gTrackSystem->resetSled(racer);
}

void clearSledTrackMarks(GameObject* racer) {
  if (gTrackSystem != nullptr) gTrackSystem->clearSled(racer);
}

// ---- The track belt ------------------------------------------------------------------------------

int32_t trackBeltStep(float v) {
  // v = 10 gives 86; v = 20 gives 173, held to 128. The separate test for v above 29.35 is needed
  // because of the remainder: 30 would give 260 and then only 5.
  int32_t step = static_cast<int32_t>(v / 29.35f * 255.0f) % 255;
  if (v > 29.35f || step > 128) step = 128;
  return step;
}

namespace {

constexpr int kBeltCorners = 40;
constexpr int kBeltViews = 6;

struct BeltTextures {
  // Set after the first lookup whatever it found, so missing pictures are not searched for again
  // each frame.
  bool looked = false;
  int16_t blur = -1, sharp = -1, belt = -1;
};

BeltTextures gBeltTextures;
// Per view: whether its corners were marked yet, and which of the first 40 carry the belt's texture.
bool gBeltViewMarked[kBeltViews] = {};
bool gBeltCorners[kBeltViews][kBeltCorners] = {};

int16_t textureNamed(const char* name) {
  const int16_t id = qv_GetTextureIDFromName(name);
  if (id < 0) qv_ClearError();
  return id;
}

void markBeltCorners(const qv_Shape* shape, int32_t view, int16_t beltTexture) {
  gBeltViewMarked[view] = true;
  std::memset(gBeltCorners[view], 0, sizeof gBeltCorners[view]);
  if (shape->prims == nullptr || beltTexture < 0) return;
  qv_Prim* p = shape->prims;
  while (*p != kPrimStreamEnd) {
    const int32_t material = p[2] & kPrimMaterialMask;
    if (qv_GetMaterialTexture(material) == beltTexture) {
      const qv_Prim* list = p + primHeaderLength(p[0]);
      for (int k = 0; k < 3 && list[k] != kPrimListEnd; ++k) {
        if (list[k] >= 0 && list[k] < kBeltCorners) gBeltCorners[view][list[k]] = true;
      }
    }
    qv_NextPrim(&p);
  }
  qv_ClearError();
}

}  // namespace

void animateTrackBelt(GameObject* racer) {
  if (racer == nullptr) return;
  if (!gBeltTextures.looked) {
    gBeltTextures.blur = textureNamed("BoggieBlur.jpg");
    gBeltTextures.sharp = textureNamed("Boggie.jpg");
    gBeltTextures.belt = textureNamed("Track01.jpg");
    gBeltTextures.looked = true;
  }
  const float speed = gWorldHooks.racerBeltSpeed != nullptr ? gWorldHooks.racerBeltSpeed(racer) : 0.0f;
  const float v = inputRaceFrameDelta() * speed * 100.0f;
  const int32_t step = trackBeltStep(v);
  qv_Instance** slot = gWorldHooks.racerPartSlot != nullptr ? gWorldHooks.racerPartSlot(racer, 0) : nullptr;
  qv_Instance* belt = slot != nullptr ? *slot : nullptr;
  if (belt == nullptr || belt->shape == nullptr || belt->shape->dots == nullptr) return;
  qv_Shape* shape = belt->shape;
  const int32_t view = gWorldHooks.racerSledView != nullptr ? gWorldHooks.racerSledView(racer) : -1;
  if (view == 0 || view == 1 || view == 5) {
    // The flags are kept per view and not per racer, so they hold only while the sled models of
    // one view number their corners alike.
    if (!gBeltViewMarked[view]) markBeltCorners(shape, view, gBeltTextures.belt);
    for (int32_t c = 0; c < kBeltCorners && shape->dots[c].x != kDotEndMarkerX; ++c) {
      if (gBeltCorners[view][c]) shape->dots[c].v -= static_cast<float>(step) / 256.0f;
    }
  }
  // With either picture missing the wheels stay as they are. The blurred picture comes in at step
  // 11, a v of about 1.27.
  if (gBeltTextures.sharp >= 0 && gBeltTextures.blur >= 0) {
    if (step > 10) ExchangeShapeTexture(shape, gBeltTextures.sharp, gBeltTextures.blur, 255);
    else ExchangeShapeTexture(shape, gBeltTextures.blur, gBeltTextures.sharp, 255);
    qv_ClearError();
  }
  shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeChanged);
}
