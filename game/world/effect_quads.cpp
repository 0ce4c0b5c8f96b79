// The effect quads: builders, per-frame placements, the spare effects and the alpha steps.
#include "game/world/effect_quads.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/geometry.h"
#include "engine/base/mesh_records.h"
#include "engine/base/oriented_object.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/texture_loader.h"
#include "platform/random.h"

// Zero until InitAlphaSteps has run; defineWhiteMaterials copies these values into its materials,
// so the steps must be filled first.
int16_t gAlphaSteps[kAlphaSteps] = {};
// -1 marks a step whose material has not been made; makeWhiteComposites passes the -1 on to its
// caller.
int32_t gWhiteMaterials[kAlphaSteps] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void InitAlphaSteps() {
  // Whole-number division rounds down: i = 0 gives 25, i = 1 gives 51 and i = 9 gives 255.
  for (int i = 0; i < kAlphaSteps; ++i) gAlphaSteps[i] = static_cast<int16_t>((i + 1) * 255 / 10);
}

namespace {

constexpr int32_t kQuadMaterial = 14;
constexpr int32_t kSpriteMaterial = 12;
constexpr float kPi = 3.14159f;
// Three leading words, four groups of three corner values and the list end: 3 + 12 + 1 = 16.
constexpr int32_t kPolyWords = 16;  // a textured polygon of three corners

bool textureReady(int32_t texture) {
  // The range tests come first, so the cast to 16 bits and the table lookup see only an id that
  // the table holds.
  return texture >= 0 && texture < qv_GetTextureCount() && qv_IsTextureActive(static_cast<int16_t>(texture));
}

// The composite of `material` and `texture`; the plain material while the texture is not loaded (an
// engine error mid-race would end the game).
int32_t compositeOf(int32_t material, int32_t texture) {
  if (!textureReady(texture)) return material;
  const int32_t m = qv_InsertCompositeMaterial(material, static_cast<int16_t>(texture));
  if (m < 0) {
    // The error is cleared because makeLive treats a pending gErrorCode as fatal, although the
    // plain material is a usable result here.
    qv_ClearError();
    return material;
  }
  return m;
}

uint16_t angle16(float radians) {
  // kPi maps to 32768, half of the 16-bit circle. The step through int32_t lets negative angles
  // wrap: -kPi / 2 becomes -16384 and is stored as 49152.
  return static_cast<uint16_t>(static_cast<int32_t>(radians * 32768.0f / kPi));
}

void show(qv_Instance* instance, bool shown) {
  // Changes just the active bit, so a hidden instance stays attached to its world and can be shown
  // again without being rebuilt.
  instance->flags = static_cast<uint8_t>(shown ? (instance->flags | kInstanceActive) : (instance->flags & ~kInstanceActive));
}

// One textured polygon of three corners a, b, c with their texture coordinates (0..255).
qv_Prim* writeTexPoly(qv_Prim* w, int32_t material, const int32_t corners[3], const int32_t u[3],
                      const int32_t v[3]) {
  w[0] = qv_TexPoly;
  w[1] = 3;
  w[2] = material;
  for (int k = 0; k < 3; ++k) {
    w[3 + k] = u[k];
    w[6 + k] = v[k];
    w[9 + k] = corners[k];
    w[12 + k] = corners[k];
  }
  w[15] = kPrimListEnd;
  // Returns the place for the next polygon, so calls can be chained. The last caller must write
  // kPrimStreamEnd there, and settleShape counts on the second polygon starting at exactly this
  // offset.
  return w + kPolyWords;
}

// Two polygons (0, 1, 2) and (0, 2, 3) over four corners with their texture coordinates.
void writeQuadPolys(qv_Prim* w, int32_t material, const int32_t u[4], const int32_t v[4]) {
  // Both triangles share the diagonal from corner 0 to corner 2. Together with the stream end they
  // take 2 * 16 + 1 = 33 words, which is what allocateQuad reserves for two polygons.
  const int32_t a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
  const int32_t ua[3] = {u[0], u[1], u[2]}, va[3] = {v[0], v[1], v[2]};
  const int32_t ub[3] = {u[0], u[2], u[3]}, vb[3] = {v[0], v[2], v[3]};
  w = writeTexPoly(w, material, a, ua, va);
  w = writeTexPoly(w, material, b, ub, vb);
  *w = kPrimStreamEnd;
}

// Makes the shape live on the local arrays and attaches the instance; the local arrays go once the
// engine holds its own copies. Fatal when the shape cannot be made.
void makeLive(qv_Instance* instance, qv_Shape* shape, qv_Dot* dots, qv_Prim* prims, float radius = -1.0f,
              qv_World* world = &gGameWorld) {
  // The shape must carry both arrays before qv_NewShapeExt, which builds the live shape from them.
  shape->dots = dots;
  shape->prims = prims;
  const bool made = qv_NewShapeExt(shape);
  if (!made || gErrorCode != 0) FatalClientError("Could not new segment shape.");
  // A changed pointer means that the engine now uses its own array and the local one can go. An
  // unchanged pointer is still in use by the shape and must not be freed here.
  if (shape->dots != dots) std::free(dots);
  if (shape->prims != prims) std::free(prims);
  // Applied after the shape is made, so that the given radius is the one that remains; a negative
  // value leaves the engine's radius alone.
  if (radius >= 0.0f) shape->radius = radius;
  instance->shape = shape;
  qv_NewInstance(instance);
  qv_AttachInstanceToWorld(world, instance);
  if (gErrorCode != 0) FatalClientError("Could not new segment shape.");
}

// Plain pointers without a destructor. makeLive settles what happens to the two arrays, and the
// instance and its shape live on until freeEffectInstance deletes them.
struct QuadParts {
  qv_Instance* instance;
  qv_Shape* shape;
  qv_Dot* dots;
  qv_Prim* prims;
};

// Instance and shape records and local arrays for `corners` corners and `polys` polygons.
QuadParts allocateQuad(int32_t corners, int32_t polys) {
  QuadParts q{};
  q.instance = new (std::nothrow) qv_Instance();
  q.shape = new (std::nothrow) qv_Shape();
  // One dot more than the corners, for the end marker written below.
  q.dots = static_cast<qv_Dot*>(std::calloc(static_cast<size_t>(corners + 1), sizeof(qv_Dot)));
  // One word more than the polygons need, for the stream end: two polygons take 33 words, eight
  // take 129.
  q.prims = static_cast<qv_Prim*>(std::calloc(static_cast<size_t>(polys * kPolyWords + 1), sizeof(qv_Prim)));
  if (q.instance == nullptr || q.shape == nullptr || q.dots == nullptr || q.prims == nullptr) {
    FatalClientError("Could not new segment shape.");
  }
  // The marker sits in the x coordinate. placeStripBetween and setTransparency walk the corners
  // until they meet it, so it must stay behind the last corner.
  q.dots[corners] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  qv_InitShape(q.shape);
  qv_InitInstance(q.instance);
  q.instance->pos = qv_Pos{0.0f, 0.0f, 1000.0f, {0, 0, 0}};
  // A new quad starts hidden, and the placement functions show it once it has a real position and
  // size.
  q.instance->flags = static_cast<uint8_t>((q.instance->flags | kInstanceDisplaceable | kInstanceRotatable) &
                                           ~kInstanceActive);
  q.shape->flags = static_cast<uint8_t>(q.shape->flags & ~(kShapeSmooth | kShapeCull));
  return q;
}

void buildQuad(qv_Instance** out, int32_t texture, const float corners[4][3], const int32_t u[4], const int32_t v[4],
               bool beam, qv_World* world) {
  if (out == nullptr) return;
  QuadParts q = allocateQuad(4, 2);
  for (int i = 0; i < 4; ++i) {
    // Texture coordinates are kept twice: as fractions from 0 to 1 in the dots and as whole
    // numbers from 0 to 255 in the polygon words. Both come from the same u and v and must agree.
    q.dots[i] = qv_Dot{corners[i][0], corners[i][1], corners[i][2], static_cast<float>(u[i]) / 255.0f,
                       static_cast<float>(v[i]) / 255.0f};
  }
  writeQuadPolys(q.prims, compositeOf(kQuadMaterial, texture), u, v);
  // A beam gets its counts and bounds from its corners before it is made live, which needs the
  // arrays on the shape already. The other quads skip this and receive a fixed radius below.
  if (beam) {
    q.shape->flags = static_cast<uint8_t>(q.shape->flags | kShapeChanged);
    q.shape->dots = q.dots;
    q.shape->prims = q.prims;
    qv_CountShapeDotsAndPrims(q.shape);
    qv_CalcShapeRadiusAndBBox(q.shape);
  }
  // The facing quad reaches 1 along two axes, so its corners lie about 1.414 from the origin and
  // 1.42 just encloses them. The -1 keeps the calculated radius of a beam.
  makeLive(q.instance, q.shape, q.dots, q.prims, beam ? -1.0f : 1.42f, world != nullptr ? world : &gGameWorld);
  *out = q.instance;
}

const qv_Pos& camera() { return gGameViewPort.camera; }

float distanceToCamera(float x, float y, float z) {
  const float p[3] = {x, y, z};
  const float c[3] = {camera().x, camera().y, camera().z};
  return qv_PointDistance(p, c);
}

// The material word back to its bare material number; the bounds stay as they are.
void settleShape(qv_Shape* shape) {
  // Clears the bits outside the material number, which is where setTransparency puts its alpha. A
  // transparency therefore has to be set after the quad is placed, not before.
  shape->prims[2] &= kPrimMaterialMask;
  // The first test also protects the second: a sprite shape may hold only 8 words, so word 16 may
  // be read only when the stream begins with a textured polygon.
  if (shape->prims[0] == qv_TexPoly && shape->prims[kPolyWords] == qv_TexPoly) {
    shape->prims[kPolyWords + 2] &= kPrimMaterialMask;
  }
  shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeChanged);
}

// Moves the position alone; the texture coordinates stored in the dot keep the values from
// building.
void setCorner(qv_Shape* shape, int i, float x, float y, float z) {
  shape->dots[i].x = x;
  shape->dots[i].y = y;
  shape->dots[i].z = z;
}

// Guards against missing records but not against too few corners: the quad placements write
// corners 0 to 3 without counting them.
bool placeable(const qv_Instance* quad) {
  return quad != nullptr && quad->shape != nullptr && quad->shape->dots != nullptr;
}

}  // namespace

void CreateBeamQuadShape(qv_Instance** out, int32_t texture, qv_World* world) {
  // The width lies along x and the length along y from 0 to 1, so the origin is the root of the
  // beam. With the coordinates below, u runs along the length and v across it.
  const float corners[4][3] = {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
  const int32_t u[4] = {0, 0, 255, 255}, v[4] = {255, 0, 0, 255};
  buildQuad(out, texture, corners, u, v, true, world);
}

void CreateFacingQuadShape(qv_Instance** out, int32_t texture, qv_World* world) {
  // The quad lies in the x-z plane around its origin, so its own y axis is the one that points out
  // of the picture.
  const float corners[4][3] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  const int32_t u[4] = {0, 255, 255, 0}, v[4] = {0, 0, 255, 255};
  buildQuad(out, texture, corners, u, v, false, world);
}

float beamRootWidth(float baseWidth, float distance) {
  if (distance >= 6000.0f) return 50.0f;
  if (distance > 2000.0f) return baseWidth + (distance - 2000.0f) * (50.0f - baseWidth) / 6000.0f;
  return baseWidth;
}

float glowHalfSize(float size, float distance) {
  if (distance <= 5000.0f) return size;
  if (distance < 100000.0f) return size + (distance - 5000.0f) * 1000.0f / 95000.0f;
  return 1000.0f;
}

void PlaceRacerBeamQuad(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, int32_t dx, int32_t dy,
                        int32_t dz, float, float baseWidth) {
  if (!placeable(quad)) return;
  qv_Pos root = pose;
  qv_Pos tip = target;
  // Both ends are moved by the same offset, each in its own frame, so the beam stays attached to
  // the matching spot on either pose. The unnamed float parameter is ignored.
  qv_MovePosRelative(&root, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
  qv_MovePosRelative(&tip, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
  qv_SetInstancePos(quad, root.x, root.y, root.z);
  OrientedObject o;
  o.setFromPoints(root.x, root.y, root.z, tip.x, tip.y, tip.z);
  Vector3 toCamera{camera().x - root.x, camera().y - root.y, camera().z - root.z};
  // In the beam's own frame the x and z parts of the camera direction give the roll about the long
  // axis that turns the flat quad toward the camera.
  o.toLocal(toCamera);
  float roll;
  if (toCamera.z > 0.0f) {
    roll = std::atan(toCamera.x / toCamera.z);
  } else {
    const float base = toCamera.z < 0.0f ? std::atan(toCamera.x / toCamera.z) : 0.0f;
    // The arctangent of a quotient covers just the half circle with positive z, so half a turn is
    // added or taken away behind it. For x = 1 and z = -1 it gives -0.785, and adding kPi makes
    // 2.356, or 135 degrees.
    roll = toCamera.x > 0.0f ? base + kPi : base - kPi;
  }
  qv_SetInstanceRot(quad, angle16(o.yaw), angle16(o.pitch), angle16(roll));
  const float from[3] = {root.x, root.y, root.z}, to[3] = {tip.x, tip.y, tip.z};
  const float length = qv_PointDistance(from, to);
  // The width follows the camera's distance from the root alone; the tip is derived from the same
  // value.
  const float w = beamRootWidth(baseWidth, distanceToCamera(root.x, root.y, root.z));
  qv_Shape* shape = quad->shape;
  // The corners keep the order the quad was built in (its texture runs along them).
  setCorner(shape, 0, -w / 2.0f, 0.0f, 0.0f);
  setCorner(shape, 1, w / 2.0f, 0.0f, 0.0f);
  // The far end is twice as wide as the root: for w = 20 the root runs from -10 to 10 and the tip
  // from -20 to 20.
  setCorner(shape, 2, w, length, 0.0f);
  setCorner(shape, 3, -w, length, 0.0f);
  show(quad, true);
  settleShape(shape);
}

namespace {

void placeGlow(qv_Instance* quad, qv_Pos p, int32_t keepOrientation, float size, float shift) {
  if (!placeable(quad)) return;
  // Turning the pose toward the camera first makes the shift act along the line of sight. With a
  // nonzero keepOrientation both steps are left out and shift has no effect. p is a copy, so the
  // caller's pose is untouched.
  if (keepOrientation == 0) {
    qv_LookAt(&p, camera().x, camera().y, camera().z);
    qv_MovePosRelative(&p, 0.0f, shift, 0.0f);
  }
  qv_SetInstancePos(quad, p.x, p.y, p.z);
  // The instance takes the camera's angles rather than those of p, which keeps the quad parallel
  // to the picture plane wherever it stands.
  qv_SetInstanceRot(quad, camera().angles[0], camera().angles[1], camera().angles[2]);
  const float s = glowHalfSize(size, distanceToCamera(p.x, p.y, p.z));
  qv_Shape* shape = quad->shape;
  setCorner(shape, 0, -s, 0.0f, -s);
  setCorner(shape, 1, s, 0.0f, -s);
  setCorner(shape, 2, s, 0.0f, s);
  setCorner(shape, 3, -s, 0.0f, s);
  // Each corner is s times the square root of 2 away from the centre. For s = 100 that is about
  // 141.4, inside the radius of 142.
  shape->radius = 1.42f * s;
  // The shape's radius has just changed, so the radius held for the instance is marked as out of
  // date.
  quad->flags = static_cast<uint8_t>(quad->flags | kInstanceRadiusStale);
  show(quad, true);
  settleShape(shape);
}

}  // namespace

void PlaceRacerGlowQuad(qv_Instance* quad, const qv_Pos& pose, int32_t dx, int32_t dy, int32_t dz, float,
                        int32_t keepOrientation, float size, float shift) {
  qv_Pos p = pose;
  // The offset is applied in the frame of the given pose, before placeGlow may turn the copy
  // toward the camera.
  qv_MovePosRelative(&p, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
  placeGlow(quad, p, keepOrientation, size, shift);
}

void placeGlowQuad(qv_Instance* quad, const qv_Pos& pose, float, float size, float shift) {
  placeGlow(quad, pose, 0, size, shift);
}

void placeGlowQuadAt(qv_Instance* quad, float x, float y, float z, float, float size) {
  // The zero angles do no harm, because the 1 skips the only step that would move along them and
  // the quad takes the camera's angles.
  placeGlow(quad, qv_Pos{x, y, z, {0, 0, 0}}, 1, size, 0.0f);
}

void hideEffectQuad(qv_Instance* quad) {
  if (quad != nullptr) show(quad, false);
}

void freeEffectInstance(qv_Instance** instance, qv_World* world) {
  // Nothing happens for an empty slot, and the slot is emptied at the end, so a second call with
  // the same slot has no effect.
  if (instance == nullptr || *instance == nullptr) return;
  qv_Instance* q = *instance;
  qv_Shape* shape = q->shape;
  // The world must be the one the instance was attached to; null stands for gGameWorld. The state
  // is read afresh on the next line, so an instance that detaching leaves in the created state is
  // released as well.
  if (q->state == kInstanceAttached) qv_DetachInstanceFromWorld(world != nullptr ? world : &gGameWorld, q);
  if (q->state == kInstanceCreated) qv_ReleaseInstance(q);
  if (shape != nullptr) {
    // A created shape is given back through the engine together with its arrays. Otherwise the
    // arrays are still plain allocations and are freed here. The shape goes with the instance, so
    // no other instance may use it.
    if (shape->state == kShapeCreated) {
      qv_ReleaseShape(shape);
    } else {
      std::free(shape->dots);
      std::free(shape->prims);
    }
    delete shape;
  }
  qv_ClearError();
  delete q;
  *instance = nullptr;
}

// ---- The one-sprite shape ------------------------------------------------------------------------

namespace {

constexpr int32_t kSpriteDots = 1000;

void buildSprite(qv_Instance** out, int32_t primBytes) {
  if (out == nullptr) return;
  *out = nullptr;
  // The composite of the sprite material with the first common sprite, once for the program.
  static int32_t spriteComposite = -1;
  if (spriteComposite < 0) spriteComposite = compositeOf(kSpriteMaterial, gHighestCommonTextureId + 1);
  qv_Instance* instance = new (std::nothrow) qv_Instance();
  qv_Shape* shape = new (std::nothrow) qv_Shape();
  qv_Dot* dots = static_cast<qv_Dot*>(std::calloc(kSpriteDots, sizeof(qv_Dot)));
  const int32_t words = primBytes / static_cast<int32_t>(sizeof(qv_Prim));
  qv_Prim* prims = static_cast<qv_Prim*>(std::calloc(static_cast<size_t>(words), sizeof(qv_Prim)));
  // Undoes everything allocated so far. delete and free accept null, so this also works when only
  // some of the allocations succeeded. The caller's pointer stays null.
  auto fail = [&](const char* text) {
    delete instance;
    delete shape;
    std::free(dots);
    std::free(prims);
    qv_ClientCodeError(text);
  };
  // Eight words are written below, so a smaller buffer is refused; CreateSpriteShape asks for
  // exactly eight.
  if (instance == nullptr || shape == nullptr || dots == nullptr || prims == nullptr || words < 8) {
    fail("AddParticleSpriteShape: Out of Memory at new sprite shape");
    return;
  }
  qv_InitShape(shape);
  if (gErrorCode != 0) return fail("Could not init sprite shape.");
  dots[0] = qv_Dot{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  dots[1] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  prims[0] = qv_Sprite;
  prims[1] = 1;
  prims[2] = compositeOf(kQuadMaterial, 1);
  const float size = 512.0f;
  // Copies the bit pattern of the float into the word; a plain assignment would convert 512.0 to a
  // whole number.
  std::memcpy(&prims[3], &size, sizeof size);
  std::memcpy(&prims[4], &size, sizeof size);
  prims[5] = 0;
  prims[6] = kPrimListEnd;
  prims[7] = kPrimStreamEnd;
  if (gErrorCode != 0) return fail("CreateSpriteShape: qv_SetShapeTexture error");
  qv_InitInstance(instance);
  instance->flags = static_cast<uint8_t>((instance->flags | kInstanceDisplaceable | kInstanceRotatable) & ~kInstanceActive);
  shape->flags = static_cast<uint8_t>((shape->flags | kShapeCull) & ~kShapeSmooth);
  shape->dots = dots;
  shape->prims = prims;
  if (!qv_NewShapeExt(shape)) {
    // The arrays are taken off the shape first, because fail frees them through the local
    // pointers.
    shape->dots = nullptr;
    shape->prims = nullptr;
    return fail("Could not new sprite shape.");
  }
  if (shape->dots != dots) std::free(dots);
  if (shape->prims != prims) std::free(prims);
  instance->shape = shape;
  qv_NewInstance(instance);
  qv_AttachInstanceToWorld(&gGameWorld, instance);
  if (gErrorCode != 0) {
    qv_ClientCodeError("Could not attach sprite shape to world.");
    qv_ClearError();
    // By now the engine may hold the shape and the instance, so the clean-up goes by their states
    // instead of through fail.
    freeEffectInstance(&instance);
    return;
  }
  *out = instance;
}

}  // namespace

void CreateSpriteShape(qv_Instance** out) { buildSprite(out, 8 * static_cast<int32_t>(sizeof(qv_Prim))); }

// The same eight words, placed at the start of a zeroed buffer of 32000 bytes.
void CreateSpriteShapeInBuffer(qv_Instance** out) { buildSprite(out, 32000); }

// ---- Spare effects -----------------------------------------------------------------------------

void CreateStripShape(qv_Instance** out, int32_t segments, float halfWidth, int32_t texture) {
  if (out == nullptr) return;
  if (segments < 1) segments = 1;
  // Each cross line has a left and a right corner. Three segments need four lines, so 8 corners
  // and 6 polygons.
  const int32_t corners = 2 * (segments + 1);
  QuadParts q = allocateQuad(corners, 2 * segments);
  for (int32_t i = 0; i <= segments; ++i) {
    // The spacing of 100 is only a starting layout; placeStripBetween spreads the pairs over the
    // real length.
    const float y = 100.0f * static_cast<float>(i);
    const float v = static_cast<float>(i % 2);
    q.dots[2 * i] = qv_Dot{-halfWidth, y, 0.0f, 0.0f, v};
    q.dots[2 * i + 1] = qv_Dot{halfWidth, y, 0.0f, 1.0f, v};
  }
  const int32_t material = compositeOf(kQuadMaterial, texture);
  qv_Prim* w = q.prims;
  for (int32_t i = 0; i < segments; ++i) {
    // The corners run round one segment: near left, near right, far right, far left. Segment 1
    // uses 2, 3, 5 and 4, so it shares its near pair with the far pair of segment 0.
    const int32_t a = 2 * i, b = a + 1, c = a + 3, d = a + 2;
    // v swaps between 0 and 255 from one cross line to the next, as in the dots above, so
    // neighbouring segments show the texture mirrored and meet without a seam.
    const int32_t v0 = (i % 2) * 255, v1 = 255 - v0;
    const int32_t t1[3] = {a, b, c}, u1[3] = {0, 255, 255}, vv1[3] = {v0, v0, v1};
    const int32_t t2[3] = {a, c, d}, u2[3] = {0, 255, 0}, vv2[3] = {v0, v1, v1};
    w = writeTexPoly(w, material, t1, u1, vv1);
    w = writeTexPoly(w, material, t2, u2, vv2);
  }
  *w = kPrimStreamEnd;
  q.shape->dots = q.dots;
  q.shape->prims = q.prims;
  qv_CountShapeDotsAndPrims(q.shape);
  qv_CalcShapeRadiusAndBBox(q.shape);
  makeLive(q.instance, q.shape, q.dots, q.prims);
  *out = q.instance;
}

void CreateFourQuadShape(qv_Instance** out, int32_t texture) {
  if (out == nullptr) return;
  QuadParts q = allocateQuad(16, 8);
  // Four unit quads crossing at the origin: two upright ones at right angles and two flat ones.
  const float quads[4][4][3] = {{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
                                {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}},
                                {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                                {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}}};
  const int32_t u[4] = {0, 255, 255, 0}, v[4] = {0, 0, 255, 255};
  const int32_t material = compositeOf(kQuadMaterial, texture);
  qv_Prim* w = q.prims;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 4; ++i) {
      q.dots[4 * k + i] = qv_Dot{quads[k][i][0], quads[k][i][1], quads[k][i][2], static_cast<float>(u[i]) / 255.0f,
                                 static_cast<float>(v[i]) / 255.0f};
    }
    // Each quad has four corners of its own and is cut along its first diagonal: k = 2 gives 8, 9,
    // 10 and 8, 10, 11.
    const int32_t t1[3] = {4 * k, 4 * k + 1, 4 * k + 2}, t2[3] = {4 * k, 4 * k + 2, 4 * k + 3};
    const int32_t u1[3] = {u[0], u[1], u[2]}, v1[3] = {v[0], v[1], v[2]};
    const int32_t u2[3] = {u[0], u[2], u[3]}, v2[3] = {v[0], v[2], v[3]};
    w = writeTexPoly(w, material, t1, u1, v1);
    w = writeTexPoly(w, material, t2, u2, v2);
  }
  *w = kPrimStreamEnd;
  q.shape->dots = q.dots;
  q.shape->prims = q.prims;
  qv_CountShapeDotsAndPrims(q.shape);
  qv_CalcShapeRadiusAndBBox(q.shape);
  makeLive(q.instance, q.shape, q.dots, q.prims);
  *out = q.instance;
}

namespace {

// A random value of 0 gives 0.8 and 32767 gives 1.0. Each call draws a number from the game's
// random sequence.
float flicker() { return 0.8f + 0.2f * static_cast<float>(platform::gameRandom()) / 32767.0f; }

// The instance at the pose, turned along the line to the target; the line's length.
float aimAlong(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target) {
  const float dx = target.x - pose.x, dy = target.y - pose.y, dz = target.z - pose.z;
  // A target straight along +y has heading 0, and one along +x has -90 degrees. When both points
  // coincide, atan2(0, 0) yields 0, so the angles stay defined and the length is 0.
  const float heading = std::atan2(-dx, dy);
  const float flat = std::sqrt(dx * dx + dy * dy);
  const float pitch = std::atan2(dz, flat);
  qv_SetInstancePos(quad, pose.x, pose.y, pose.z);
  qv_SetInstanceRot(quad, angle16(heading), angle16(pitch), 0);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void placeStripBetween(qv_Instance* strip, const qv_Pos& pose, const qv_Pos& target, float width) {
  if (!placeable(strip)) return;
  const float length = aimAlong(strip, pose, target);
  qv_Shape* shape = strip->shape;
  int32_t pairs = 0;
  while (shape->dots[2 * pairs].x != kDotEndMarkerX && shape->dots[2 * pairs + 1].x != kDotEndMarkerX) ++pairs;
  for (int32_t i = 0; i < pairs; ++i) {
    // The pairs are spaced evenly from the pose to the target: four pairs over a length of 300
    // stand at 0, 100, 200 and 300. A single pair stays at 0, which avoids a division by zero.
    const float y = pairs > 1 ? length * static_cast<float>(i) / static_cast<float>(pairs - 1) : 0.0f;
    // Drawn anew for each pair, so the edge wavers along the strip while the two sides stay
    // symmetric. A width of 50 gives a half width between 20 and 25.
    const float half = width * flicker() / 2.0f;
    setCorner(shape, 2 * i, -half, y, 0.0f);
    setCorner(shape, 2 * i + 1, half, y, 0.0f);
  }
  show(strip, true);
  settleShape(shape);
}

void placeStretchedQuad(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, float width) {
  if (!placeable(quad)) return;
  const float length = aimAlong(quad, pose, target);
  // One draw serves both ends, so the quad changes its width from call to call but keeps parallel
  // sides.
  const float half = width * flicker() / 2.0f;
  qv_Shape* shape = quad->shape;
  setCorner(shape, 0, -half, 0.0f, 0.0f);
  setCorner(shape, 1, half, 0.0f, 0.0f);
  setCorner(shape, 2, half, length, 0.0f);
  setCorner(shape, 3, -half, length, 0.0f);
  show(quad, true);
  settleShape(shape);
}

void placeQuadAtTarget(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, float size) {
  if (!placeable(quad)) return;
  aimAlong(quad, pose, target);
  // aimAlong has put the instance at the pose, so the position is replaced here; only its rotation
  // is kept, which sets the quad square across the line.
  qv_SetInstancePos(quad, target.x, target.y, target.z);
  const float s = size * flicker();
  qv_Shape* shape = quad->shape;
  setCorner(shape, 0, -s, 0.0f, -s);
  setCorner(shape, 1, s, 0.0f, -s);
  setCorner(shape, 2, s, 0.0f, s);
  setCorner(shape, 3, -s, 0.0f, s);
  show(quad, true);
  settleShape(shape);
}

namespace {

void setTransparency(qv_Instance* quad, float value, float size, int32_t texture) {
  if (!placeable(quad)) return;
  qv_Shape* shape = quad->shape;
  int32_t alpha = 255 - static_cast<int32_t>(65535.0f * value);
  const uint32_t top = static_cast<uint32_t>(alpha) & 0xFFu;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    const int32_t material = p[2] & kPrimMaterialMask;
    // A failure leaves the loop at once: polygons already visited keep their new material word,
    // and the corners are not resized.
    if (!qv_SetMaterialTexture(material, static_cast<int16_t>(texture))) {
      qv_ClientCodeError("qv_SetMaterialTexture error");
      return;
    }
    p[2] = material | static_cast<int32_t>(top << 24);
  }
  // Only the sign of a coordinate is kept: with size 50, the corner (-1, 0, -1) becomes (-50, 0,
  // -50). A z of 0 stays 0, so a quad that is flat in z stays flat, and y is not changed.
  for (int i = 0; i < 4 && shape->dots[i].x != kDotEndMarkerX; ++i) {
    shape->dots[i].x = shape->dots[i].x < 0.0f ? -size : size;
    if (shape->dots[i].z != 0.0f) shape->dots[i].z = shape->dots[i].z < 0.0f ? -size : size;
  }
}

}  // namespace

void setEffectTransparency(qv_Instance* quad, float value, float size) {
  setTransparency(quad, value, size, gHighestCommonTextureId + 2);
}

void setEffectTransparencyAndSprite(qv_Instance* quad, float value, float size, int32_t spriteIndex) {
  // The index counts from the highest common texture, so index 2 selects the same texture as
  // setEffectTransparency.
  setTransparency(quad, value, size, gHighestCommonTextureId + spriteIndex);
}

void defineWhiteMaterials() {
  const uint8_t black[4] = {0, 0, 0, 0};
  for (int i = 0; i < kAlphaSteps; ++i) {
    const int32_t id = qv_GetNewMaterial();
    if (id < 0) {
      qv_ClientCodeError("Unable to get new material");
      return;
    }
    // The materials differ only in alpha, taken from the matching step.
    const uint8_t white[4] = {255, 255, 255, static_cast<uint8_t>(gAlphaSteps[i])};
    if (!qv_DefineMaterial(id, -1, black, white, white, black, "Material")) {
      qv_ClientCodeError("Unable to define material");
      return;
    }
    // Stored only after the definition succeeded. A failure ends the loop, and the remaining
    // entries keep their earlier value, -1 on a first run.
    gWhiteMaterials[i] = id;
  }
}

void makeWhiteComposites(int16_t texture, int32_t out[kAlphaSteps]) {
  for (int i = 0; i < kAlphaSteps; ++i) {
    // A step without a material stays -1. While the texture is not loaded, compositeOf returns the
    // plain white material instead.
    out[i] = gWhiteMaterials[i] >= 0 ? compositeOf(gWhiteMaterials[i], texture) : -1;
  }
}
