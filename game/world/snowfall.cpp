// The snowfall and vectorDivide.
#include "game/world/snowfall.h"

#include <new>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/vector3.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/input/input_hooks.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_resources.h"
#include "game/world/shape_table.h"
#include "platform/random.h"

uint16_t gSnowRandomCursor = 0;
SnowFall* gSnowFall = nullptr;

// Divides in place and leaves a null vector alone. The divisor is used unchecked, so callers must
// pass one that is not zero.
void vectorDivide(Vector3* vector, float divisor) {
  if (vector == nullptr) return;
  vector->x /= divisor;
  vector->y /= divisor;
  vector->z /= divisor;
}

// The index is a uint16_t that steps from 65535 back to 0, so the table must hold 65536 entries.
int32_t readSnowRandom() {
  const int32_t value = static_cast<int32_t>(gSnowRandomTable[gSnowRandomCursor]);
  gSnowRandomCursor = static_cast<uint16_t>(gSnowRandomCursor + 1);
  return value;
}

namespace {

constexpr int32_t kFlakeShapeSlot = 11;

const qv_Pos& camera() { return gGameViewPort.camera; }

void moveBy(qv_Instance* instance, float dx, float dy, float dz) {
  qv_SetInstancePos(instance, instance->pos.x + dx, instance->pos.y + dy, instance->pos.z + dz);
}

}  // namespace

// Builds the cloud around the present camera. flakes and flakeCount are set only once both the
// array and the flake shape exist, so after an early return the loops of the other methods run
// zero times. A count of zero or less takes the out-of-memory path too.
SnowFall::SnowFall(float r, int32_t count, float, int32_t) : radius(r) {
  enabled = 1;
  previousCamera = camera();
  SnowFlake* made = count > 0 ? new (std::nothrow) SnowFlake[count] : nullptr;
  if (made == nullptr) {
    qv_ClientCodeError("SnowFall(): Out of memory");
    return;
  }
  ExtShapeSlot& slot = gExtShapeSlots[kFlakeShapeSlot];
  if (!slot.inUse || !qv_SplitShapeSubObjects(&slot.loadedShape, &splitShapes, &splitCount) || gErrorCode != 0 ||
      splitCount <= 0) {
    // No flake shape: no flakes.
    qv_ClearError();
    delete[] made;
    splitShapes = nullptr;
    splitCount = 0;
    return;
  }
  NewShapeRecordArray(splitShapes, splitCount);
  // All flakes point at this one shape inside splitShapes, so the split records must outlive the
  // instances.
  flakeShape = &splitShapes[0].shape;
  flakeShape->flags = static_cast<uint8_t>(flakeShape->flags & ~kShapeChanged);
  flakes = made;
  flakeCount = count;
  qv_RotateShape(flakeShape, static_cast<uint16_t>(-16384), 0, 0);
  const qv_Pos& c = camera();
  for (int32_t i = 0; i < count; ++i) {
    SnowFlake& f = flakes[i];
    qv_Instance* instance = &f.instance;
    qv_InitInstance(instance);
    if (gErrorCode != 0) FatalClientError("qv_InitInstance error");
    instance->flags = static_cast<uint8_t>(instance->flags | kInstanceActive | kInstanceDisplaceable | kInstanceRotatable);
    instance->radius = qv_GetShapeRadius(flakeShape);
    instance->shape = flakeShape;
    instance->collisionGroups = static_cast<int32_t>(slot.loadedShape.group);
    int32_t kind = static_cast<int32_t>(platform::gameRandomUnit() * 3.0f);
    // A random unit of exactly 1 would give kind 3, which is folded into 2.
    f.kind = kind == 3 ? 2 : kind;
    // The cloud starts as a box reaching radius / 2 to each side and a full radius up and down.
    // With radius 2000 and a random 0.25, ox is 500 - 1000 = -500, and oz is 1000 - 2000 = -1000.
    const float ox = platform::gameRandomUnit() * radius - radius / 2.0f;
    const float oy = platform::gameRandomUnit() * radius - radius / 2.0f;
    const float oz = platform::gameRandomUnit() * 2.0f * radius - radius;
    instance->pos = c;
    instance->localPos = c;
    qv_NewInstance(instance);
    qv_AttachInstanceToWorld(&gGameWorld, instance);
    qv_SetInstancePos(instance, c.x + ox, c.y + oy, c.z + oz);
    qv_RotateShape(flakeShape, static_cast<uint16_t>(-16384), 0, 0);
  }
}

// Switching off only hides the flakes, and update() then leaves previousCamera as it was.
// Switching on therefore moves the cloud by the whole camera travel since the last update; the
// flakes stay hidden until the next update() shows them.
void SnowFall::setEnabled(int32_t flag) {
  if (flag == enabled) return;
  if (flag == 0) {
    for (int32_t i = 0; i < flakeCount; ++i) qv_SetInstanceShown(&flakes[i].instance, false);
  } else {
    const qv_Pos& c = camera();
    const float dx = c.x - previousCamera.x, dy = c.y - previousCamera.y, dz = c.z - previousCamera.z;
    for (int32_t i = 0; i < flakeCount; ++i) moveBy(&flakes[i].instance, dx, dy, dz);
    previousCamera = c;
  }
  enabled = flag;
}

// Moves each flake in three steps: it falls, is brought back if it left the sphere around the
// previous camera, and is mirrored if it lies outside the sphere around the present one. Only then
// is it tested against the view.
void SnowFall::update() {
  if (enabled == 0) return;
  const qv_Pos c = camera();
  const qv_Pos p = previousCamera;
  const float r2 = radius * radius;
  // Fall speeds count per thirtieth of the frame delta's unit. A delta of 0.05 gives 1.5 ticks, so
  // a kind 1 flake with table value 20 falls (20 + 10) x 1.5 = 45.
  const float ticks = inputRaceFrameDelta() * 30.0f;
  const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
  if (dx * dx + dy * dy + dz * dz > 10000.0f * 10000.0f) {
    // A camera jump carries the whole cloud; nothing falls this frame.
    for (int32_t i = 0; i < flakeCount; ++i) moveBy(&flakes[i].instance, dx, dy, dz);
    previousCamera = c;
    return;
  }
  for (int32_t i = 0; i < flakeCount; ++i) {
    SnowFlake& f = flakes[i];
    qv_Instance* instance = &f.instance;
    const float x = instance->pos.x, y = instance->pos.y, z = instance->pos.z;
    const int32_t t = readSnowRandom();
    const int32_t speed = f.kind == 0 ? t + 15 : f.kind == 1 ? t + 10 : t / 2 + 5;
    float nx = x, ny = y;
    float nz = z - static_cast<float>(speed) * ticks;
    const float px = nx - p.x, py = ny - p.y, pz = nz - p.z;
    // Mirrors the old height about the previous camera: with the camera at 1000, a flake at 400
    // comes back at 1600.
    if (px * px + py * py + pz * pz > r2) nz = 2.0f * p.z - z;  // back at the top
    qv_SetInstanceShown(instance, true);
    const float cx = nx - c.x, cy = ny - c.y, cz = nz - c.z;
    if (cx * cx + cy * cy + cz * cz > r2) {
      // Left behind: mirrored to the other side of the camera, hidden for this frame.
      nx = c.x + (p.x - nx);
      ny = c.y + (p.y - ny);
      nz = c.z + (p.z - nz);
      qv_SetInstanceShown(instance, false);
    }
    qv_SetInstancePos(instance, nx, ny, nz);
    if (gViewFrustum.classifyCube(instance->radius, nx, ny, nz) == 3) {
      qv_SetInstanceShown(instance, false);
    } else {
      const int32_t spin = readSnowRandom();
      // Turns degrees into 16-bit angle units, 65536 to a full turn. Spin 10 with kind 1 is 6
      // degrees, or 1092 units; the cast below wraps the sum past a full turn.
      const int32_t step = (spin / 2 + f.kind) * 65536 / 360;
      qv_SetInstanceRot(instance, c.angles[0], c.angles[1], static_cast<uint16_t>(instance->pos.angles[2] + step));
    }
  }
  previousCamera = c;
}

// Lets go of the instances before the array that holds them and the split records that hold their
// shape. The pointers and counts are cleared, so a second call finds nothing to do.
void SnowFall::destroy() {
  for (int32_t i = 0; i < flakeCount; ++i) {
    qv_Instance* instance = &flakes[i].instance;
    if (instance->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, instance);
    // The state is read afresh here, so an instance detached on the line above is released in the
    // same pass if that left it created.
    if (instance->state == kInstanceCreated) qv_ReleaseInstance(instance);
  }
  delete[] flakes;
  flakes = nullptr;
  flakeCount = 0;
  if (splitShapes != nullptr) FreeShapeRecordArray(splitShapes, splitCount);
  splitShapes = nullptr;
  splitCount = 0;
  flakeShape = nullptr;
}
