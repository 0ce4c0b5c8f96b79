/*
 * Loads scenery shapes in several variants, places instances of them in the game world from text
 * files, and then shows, hides and swaps them as the camera moves. The calls must come in order:
 * load fills the shape table, loadGPS looks up its names there and places the instances, and
 * update runs on what was placed. A shape with a sprite variant goes to the sprite list; other
 * shapes become objects with levels of detail and optional collision meshes. Instances point into
 * the shape table, so destroy releases them before the shapes.
 */
#include "game/world/scenery.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/settings/text_utils.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_mesh.h"
#include "game/world/frustum.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/text_lines.h"

namespace {

// A folder's position here is the variant index for shapes, split, radius and loaded, so the order
// must agree with the variant constants.
constexpr const char* kVariantFolders[kSceneryVariants] = {"L0", "L1", "L2", "L3", "Sprites", "CoAbove", "CoSound"};
constexpr uint32_t kCoAboveClass = CO_LAYER_B;  // 4
constexpr uint32_t kCoSoundClass = CO_SOFT;     // 8192

// Degrees to 16-bit angle units, the degrees first reduced to one turn.
uint16_t angleUnits(double degrees) {
  // 90 degrees gives 16384, and 450 gives the same after the reduction. -90 gives -16384, which
  // wraps to 49152; the step through int32_t keeps that wrap defined, as a negative double must
  // not be converted straight to an unsigned type.
  const double reduced = std::fmod(degrees, 360.0);
  return static_cast<uint16_t>(static_cast<int32_t>(reduced * 65536.0 / 360.0));
}

// File k of the current folder (the caller frees it); fatal "qv_LoadExtFileData for shape error".
uint8_t* loadFolderFile(int32_t k, int32_t* length) {
  uint8_t* data = nullptr;
  qvu_LoadExtFileData(k, &data, length);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qv_LoadExtFileData for shape error");
  }
  return data;
}

// A placed instance: position on the terrain, angles and scale, hidden until the first update shows
// it, not displaceable, rotatable; created and attached to the game world.
bool makePlacedInstance(qv_Instance& instance, qv_Shape* shape, uint32_t group, const SceneryPlacement& p) {
  qv_InitInstance(&instance);
  if (gErrorCode != 0) return false;
  instance.shape = shape;
  instance.collisionGroups = static_cast<int32_t>(group);
  instance.flags = static_cast<uint8_t>((instance.flags & ~(kInstanceActive | kInstanceDisplaceable)) | kInstanceRotatable);
  instance.pos.x = p.x;
  instance.pos.y = p.y;
  // The height comes from the terrain alone, as a placement carries no z.
  instance.pos.z = terrainHeightAt(p.x, p.y);
  for (int i = 0; i < 3; ++i) {
    instance.pos.angles[i] = p.angles[i];
    instance.scale[i] = p.scale[i];
    instance.localScale[i] = p.scale[i];
  }
  instance.localPos = instance.pos;
  qv_NewInstance(&instance);
  qv_AttachInstanceToWorld(&gGameWorld, &instance);
  return true;
}

}  // namespace

// The first line without nine leading numbers ends the reading: the flag makes all later lines
// pass unread, even well-formed ones. Lines starting with '#' are skipped without ending it. The
// result counts the placements handed to fn.
int32_t readSceneryPlacements(const char* text, size_t length, void (*fn)(void*, const SceneryPlacement&),
                              void* context) {
  int32_t count = 0;
  bool ended = false;
  forEachTextLine(text, length, [&](std::string_view line) {
    if (ended || line[0] == '#') return;
    double v[9];
    if (scanLineNumbers(line, "fffffffff", v) != 9) {
      ended = true;
      return;
    }
    SceneryPlacement p;
    p.x = static_cast<float>(v[0]);
    p.y = static_cast<float>(v[1]);
    // The file's angle order differs from the engine's: the sixth number goes to angles[0], the
    // fourth to angles[1] and the fifth to angles[2]. The third number is read but not used. In
    // "100 200 0 10 20 90 1 1 1" the 90 becomes angles[0] = 16384 and the 10 becomes angles[1] =
    // 1820.
    p.angles[0] = angleUnits(v[5]);
    p.angles[1] = angleUnits(v[3]);
    p.angles[2] = angleUnits(v[4]);
    for (int i = 0; i < 3; ++i) p.scale[i] = static_cast<float>(v[6 + i]);
    fn(context, p);
    ++count;
  });
  return count;
}

// Negative limits count as 0. The sprite pool has four instances for each shape and object
// allowed, so limits of 10 and 100 give 440. The arrays are never resized, because the world and
// sprites_ hold pointers to the instances. The two limits must stay declared before the arrays,
// since members are initialised in declaration order.
MDSSystem::MDSSystem(int32_t, int32_t maxOrgShapes, int32_t maxObjects)
    : maxOrg_(maxOrgShapes < 0 ? 0 : maxOrgShapes),
      maxObjects_(maxObjects < 0 ? 0 : maxObjects),
      orgs_(new SceneryOrgShape[static_cast<size_t>(maxOrg_)]()),
      objects_(new SceneryObject[static_cast<size_t>(maxObjects_)]()),
      spritePool_(new qv_Instance[static_cast<size_t>(4 * (maxOrg_ + maxObjects_))]()),
      spritePoolSize_(4 * (maxOrg_ + maxObjects_)) {}

MDSSystem::~MDSSystem() { destroy(); }

// The name is cut at its first dot and compared without regard to case, so "Tree.a" and "tree.b"
// find the same entry. Reaching orgCount_ means that no used entry matched: the name is then
// appended or -1 returned. A full table gives -1 even when adding is allowed.
int32_t MDSSystem::findShape(const char* name, bool add) {
  char key[kSceneryOrgNameSize];
  std::snprintf(key, sizeof key, "%s", name);
  if (char* dot = std::strchr(key, '.')) *dot = '\0';
  for (int32_t i = 0; i < maxOrg_; ++i) {
    if (i == orgCount_) {
      if (!add) return -1;
      std::memcpy(orgs_[static_cast<size_t>(i)].name, key, sizeof key);
      ++orgCount_;
      return i;
    }
    if (strcasecmp(orgs_[static_cast<size_t>(i)].name, key) == 0) return i;
  }
  return -1;
}

// Goes through the variants folder by folder; files of the same name in different folders fill
// different variants of one table entry. A shape that cannot be built or split ends the whole
// load, and the variants finished before it stay usable.
void MDSSystem::load(const char*) {
  for (int32_t i = 0; i < maxOrg_; ++i) {
    for (int32_t& flag : orgs_[static_cast<size_t>(i)].loaded) flag = 0;
  }
  for (int v = 0; v < kSceneryVariants; ++v) {
    const int32_t files = qvu_SetCurrentExtFolder(kVariantFolders[v]);
    if (gErrorCode != 0) FatalClientError("qv_SetCurrentExtFolder error");
    for (int32_t k = 0; k < files; ++k) {
      char name[qvu_kExtFileNameMax + 1] = {};
      qvu_GetExtFileName(k, name);
      const int32_t e = findShape(name, true);
      if (e == -1) FatalClientError("MDSSystem::load() Not enough ORG shapes");
      SceneryOrgShape& org = orgs_[static_cast<size_t>(e)];
      int32_t length = 0;
      uint8_t* data = loadFolderFile(k, &length);
      qv_InitOldShape(&org.shapes[v]);
      MakeShapeFromData(&org.shapes[v], data, length);
      std::free(data);
      if (gErrorCode != 0) {
        qv_ReleaseOldShape(&org.shapes[v]);
        return;
      }
      qv_SplitShape* split = nullptr;
      int32_t count = 0;
      // The split may have left a table behind even when it failed, so that is released before the
      // shape it came from.
      if (!qv_SplitShapeSubObjects(&org.shapes[v], &split, &count) || gErrorCode != 0 || count <= 0) {
        if (split != nullptr) qv_ReleaseSplitShapesTab(split, count);
        qv_ReleaseOldShape(&org.shapes[v]);
        return;
      }
      NewShapeRecordArray(split, count);
      org.split[v] = split;
      org.splitCount[v] = count;
      org.radius[v] = qv_GetShapeRadius(&split[0].shape);
      // Set only when shape, split table and radius are all in place. The placing code and destroy
      // go by this flag, so a variant given up above is neither used nor released a second time.
      org.loaded[v] = 1;
      // -16384 units are a quarter turn backwards, as 65536 units make a full turn.
      if (v == kScenerySpriteVariant) qv_RotateShape(&split[0].shape, static_cast<uint16_t>(-16384), 0, 0);
      split[0].shape.flags &= static_cast<uint8_t>(~kShapeChanged);
    }
  }
}

// The reader takes a plain function pointer, which cannot capture anything, so this object and the
// shape index travel through the context. It may live on the stack because the callbacks run
// before the reader returns.
void MDSSystem::placeFromText(int32_t org, const char* text, size_t length) {
  struct Context {
    MDSSystem* self;
    int32_t org;
  } context{this, org};
  readSceneryPlacements(
      text, length,
      [](void* c, const SceneryPlacement& p) {
        auto* ctx = static_cast<Context*>(c);
        ctx->self->place(ctx->org, p);
      },
      &context);
}

// Each file holds the placements of the shape that shares its name up to the dot. A name that load
// did not enter ends the program.
void MDSSystem::loadGPS(const char* folder) {
  const int32_t files = qvu_SetCurrentExtFolder(folder);
  if (gErrorCode != 0) FatalClientError("qv_SetCurrentExtFolder error");
  for (int32_t k = 0; k < files; ++k) {
    char name[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(k, name);
    const int32_t d = findShape(name, false);
    if (d == -1) FatalClientError("MDSSystem::loadGPS() found map for non-existing LOD");
    int32_t length = 0;
    uint8_t* data = loadFolderFile(k, &length);
    // fixDecimalPoint is given no length, so the copy gets a closing zero byte. It must run before
    // the numbers are scanned.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (length > 0) std::memcpy(text.data(), data, static_cast<size_t>(length));
    std::free(data);
    fixDecimalPoint(text.data());
    placeFromText(d, text.data(), static_cast<size_t>(length));
  }
}

// The sprite variant takes precedence: a shape that has one is placed as a sprite even if detail
// levels are loaded as well.
void MDSSystem::place(int32_t org, const SceneryPlacement& p) {
  SceneryOrgShape& shape = orgs_[static_cast<size_t>(org)];
  if (shape.loaded[kScenerySpriteVariant]) {
    placeSprite(shape, p);
  } else {
    placeObject(org, p);
  }
}

// Once the sprite list or the pool is full, further sprites are dropped without an error. Sprites
// get no collision mesh.
void MDSSystem::placeSprite(SceneryOrgShape& shape, const SceneryPlacement& p) {
  if (spriteCount_ >= kMaxScenerySprites || spritePoolTaken_ >= spritePoolSize_) return;
  qv_Instance& instance = spritePool_[static_cast<size_t>(spritePoolTaken_++)];
  sprites_[spriteCount_++] = &instance;
  makePlacedInstance(instance, &shape.split[kScenerySpriteVariant][0].shape,
                     shape.shapes[kScenerySpriteVariant].group, p);
}

void MDSSystem::placeObject(int32_t org, const SceneryPlacement& p) {
  if (objectCount_ >= maxObjects_) return;
  SceneryOrgShape& shape = orgs_[static_cast<size_t>(org)];
  int32_t variant = -1;
  // Takes the lowest-numbered detail level that is loaded, for example 1 when only 1 and 3 exist.
  // updateObject keeps using this variant's radius for its visibility test, whichever level is
  // shown.
  for (int v = 0; v < kSceneryLodVariants && variant < 0; ++v) {
    if (shape.loaded[v]) variant = v;
  }
  if (variant < 0) return;  // nothing to show: the line takes no record
  SceneryObject& object = objects_[static_cast<size_t>(objectCount_)];
  object.variant = variant;
  object.orgIndex = org;
  object.keptAngle = p.angles[0];
  if (!makePlacedInstance(object.instance, &shape.split[variant][0].shape, shape.shapes[variant].group, p)) {
    FatalClientError("MDSSystem::loadGPS() - qv_InitInstance failed");
  }
  const qv_Pos& at = object.instance.pos;
  // The box is ordered min and max of x, then z, then y, unlike the x, y, z of positions.
  float box[6] = {at.x - 80.0f, at.x + 80.0f, at.z - 500.0f, at.z + 500.0f, at.y - 80.0f, at.y + 80.0f};
  const struct {
    int variant;
    uint32_t classFlags;
  } collisionForms[2] = {{kSceneryCoAboveVariant, kCoAboveClass}, {kSceneryCoSoundVariant, kCoSoundClass}};
  // An object may have both forms, each entered in the grid with its own class. The bounds are
  // computed from the shape alone, so the instance's position is added afterwards.
  for (const auto& form : collisionForms) {
    if (!shape.loaded[form.variant]) continue;
    qv_Shape* collisionShape = &shape.split[form.variant][0].shape;
    computeMeshBounds(0, collisionShape, box);
    box[0] += at.x;
    box[1] += at.x;
    box[2] += at.z;
    box[3] += at.z;
    box[4] += at.y;
    box[5] += at.y;
    if (gCollisionGrid != nullptr) gCollisionGrid->addMesh(&object.instance, collisionShape, box, form.classFlags);
  }
  // Counted only here, so a placement given up earlier leaves its record free for the next one.
  ++objectCount_;
}

void MDSSystem::updateObject(SceneryObject& object, float cx, float cy, float cz, uint16_t cameraAngle, float far2) {
  qv_Instance& instance = object.instance;
  const SceneryOrgShape& shape = orgs_[static_cast<size_t>(object.orgIndex)];
  const qv_Pos& at = instance.pos;
  if (gViewFrustum.classifyCube(shape.radius[object.variant], at.x, at.y, at.z) == 3) {
    qv_SetInstanceShown(&instance, false);
    return;
  }
  // Distances are compared as squares, which spares the square root; far2 and the level distances
  // are squares too.
  const float dx = at.x - cx, dy = at.y - cy, dz = at.z - cz;
  const float d2 = dx * dx + dy * dy + dz * dz;
  if (d2 > far2) {
    qv_SetInstanceShown(&instance, false);
    return;
  }
  qv_SetInstanceShown(&instance, true);
  int chosen = -1;
  // Searches from the last level down and takes the first one that is loaded and whose distance
  // has been reached. Where level 2 would be due but is not loaded, level 1 steps in. If none
  // qualifies, the instance keeps its present shape.
  for (int v = kSceneryLodVariants - 1; v >= 0; --v) {
    if (kSceneryLodDistance2[v] <= d2 && shape.loaded[v]) {
      chosen = v;
      break;
    }
  }
  if (chosen < 0) return;
  qv_Shape* wanted = &shape.split[chosen][0].shape;
  // Done only on a change of shape. The new shape makes the stored radius stale, and the placed
  // angle is restored because the last level may have left the instance turned to the camera.
  if (instance.shape != wanted) {
    instance.shape = wanted;
    instance.flags |= kInstanceRadiusStale;
    qv_SetInstanceRot(&instance, object.keptAngle, at.angles[1], at.angles[2]);
  }
  // The last level takes the camera's angle at each update, as the sprites do.
  if (chosen == kSceneryLodVariants - 1) qv_SetInstanceRot(&instance, cameraAngle, at.angles[1], at.angles[2]);
}

// Objects are updated in halves on alternate calls, sprites on every call. With 7 objects one call
// handles 0 to 2 and the next 3 to 6, so an object's visibility and level can lag by one call. The
// second half runs to objectCount_ so that an odd last object is included.
void MDSSystem::update() {
  const qv_Pos& camera = gGameViewPort.camera;
  const float far2 = gGameViewPort.yon * gGameViewPort.yon;
  const int32_t half = objectCount_ / 2;
  const int32_t first = secondHalf_ ? half : 0;
  const int32_t end = secondHalf_ ? objectCount_ : half;
  secondHalf_ = !secondHalf_;
  for (int32_t i = first; i < end; ++i) {
    updateObject(objects_[static_cast<size_t>(i)], camera.x, camera.y, camera.z, camera.angles[0], far2);
  }
  for (int32_t i = 0; i < spriteCount_; ++i) {
    qv_Instance& sprite = *sprites_[i];
    const qv_Pos& at = sprite.pos;
    const float dx = at.x - camera.x, dy = at.y - camera.y, dz = at.z - camera.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // A sprite without a shape is tested as a single point.
    const float radius = sprite.shape != nullptr ? sprite.radius : 0.0f;
    if (d2 > far2 || gViewFrustum.classifyCube(radius, at.x, at.y, at.z) == 3) {
      qv_SetInstanceShown(&sprite, false);
      continue;
    }
    qv_SetInstanceShown(&sprite, true);
    qv_SetInstanceRot(&sprite, camera.angles[0], at.angles[1], at.angles[2]);
  }
}

// A placed instance still in the game world leaves it before its record is freed, so that the world
// never keeps a link into freed memory.
static void releasePlacedInstance(qv_Instance& instance) {
  if (instance.state == kInstanceAttached && gGameWorld.state == 34) qv_DetachInstanceFromWorld(&gGameWorld, &instance);
  // A separate test rather than an else, so that an instance found in the created state after the
  // detach is released in the same call. Any error is then cleared, so that it does not carry over
  // to the next instance.
  if (instance.state == kInstanceCreated) qv_ReleaseInstance(&instance);
  if (gErrorCode != 0) qv_ClearError();
}

// The flag makes a second call do nothing, which the destructor needs after an explicit destroy.
// The instances go first, while the shapes they point to still exist, and the arrays that hold
// them go last.
void MDSSystem::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (int32_t i = 0; i < objectCount_; ++i) releasePlacedInstance(objects_[static_cast<size_t>(i)].instance);
  for (int32_t i = 0; i < spriteCount_; ++i) releasePlacedInstance(*sprites_[i]);
  for (int32_t i = 0; i < orgCount_; ++i) {
    SceneryOrgShape& org = orgs_[static_cast<size_t>(i)];
    for (int v = 0; v < kSceneryVariants; ++v) {
      if (!org.loaded[v]) continue;
      qv_ReleaseOldShape(&org.shapes[v]);
      FreeShapeRecordArray(org.split[v], org.splitCount[v]);
      if (gErrorCode != 0) qv_ClearError();
      org.loaded[v] = 0;
    }
  }
  orgs_.reset();
  objects_.reset();
  spritePool_.reset();
  // With the counts at 0, a later update has nothing to walk through, and with maxOrg_ at 0
  // findShape returns -1 without touching the freed table.
  orgCount_ = objectCount_ = spriteCount_ = spritePoolTaken_ = 0;
  maxOrg_ = maxObjects_ = 0;
}
