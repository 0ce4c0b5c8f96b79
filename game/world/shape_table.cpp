/*
 * Turns shape files into slots of gExtShapeSlots and makes live copies of them for single
 * instances. Both loaders hand each file's bytes to fillSlot, which leaves a loaded shape, its
 * split records and their measures in the slot; CreateGameObjectShape copies the first of those
 * records under a slot of its own. The slot numbers chain the ranges: the common load fixes the
 * first level slot, the level load starts there and fixes the last one, and game-object slots
 * follow, so the loads must run in that order.
 */
#include "game/world/shape_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/base/game_hooks.h"
#include "engine/base/strings.h"
#include "engine/scene/instance.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/world/level_archive.h"

ExtShapeSlot gExtShapeSlots[kMaxExtShapes];
int16_t gFirstLevelShapeSlot = 0;
// A last slot below the first means that no venue is loaded, which UnloadLevelShapes takes as
// nothing to do.
int16_t gLastLevelShapeSlot = -1;
int16_t gGameObjectShapeSlot = -1;

namespace {

// Releases nothing and resets only the use mark, the level and the record list, so whatever the
// slot owned must have been released before. Name, box and radius keep their old values until they
// are written again.
void clearSlot(ExtShapeSlot& slot) {
  slot.inUse = 0;
  slot.lodLevel = -1;
  slot.splitRecords = nullptr;
  slot.splitCount = 0;
}

// The software renderer draws a sprite primitive only from a sprite texture (one with its rows' opaque
// runs), while a shape's sprite may name an ordinary texture (the common tree names the solid-and-alpha
// "Tree"), which OpenGL draws as it is. Under the software renderer such a texture becomes a sprite
// without key: every texel is drawn, and a texture with alpha still shows only where its alpha does.
void makeSpriteTexturesOf(qv_SplitShape* records, int32_t count) {
  if (qv_AppPrefs.rendererKind != qv_kRendererSoftware) return;
  for (int32_t i = 0; i < count; ++i) {
    qv_Prim* prim = records[i].shape.prims;
    while (prim != nullptr && *prim != kPrimStreamEnd) {
      if (prim[0] == qv_Sprite || prim[0] == qv_SpriteOld) {
        const int32_t material = qv_GetPrimMaterial(prim);
        if (material >= 0 && material < qv_GetMaterialCount() && gMaterialTab[material].inUse != 0) {
          const int16_t texture = gMaterialTab[material].texture;
          if (texture >= 0 && texture < qv_GetTextureCount() && gTextureTab[texture].inUse != 0 &&
              gTextureTab[texture].sprite == 0) {
            qv_MakeSpriteTexture(texture);
            fatalOnEngineError("qv_MakeSpriteTexture error");
          }
        }
      }
      qv_NextPrim(&prim);
    }
  }
}

// A loaded file into its slot: read, split, made live, radius and box. `levelShape` follows the
// venue order of steps (radius before the shapes go live, the LOD level stored); false when the
// split or the radius failed (the slot stays unused).
bool fillSlot(ExtShapeSlot& slot, uint8_t* data, int32_t length, bool levelShape, int16_t lodLevel) {
  qv_InitOldShape(&slot.loadedShape);
  MakeShapeFromData(&slot.loadedShape, data, length);
  // The bytes are owned here and freed before the error test, so that success and failure both
  // leave none behind.
  std::free(data);
  if (gErrorCode != 0) {
    qv_ReleaseOldShape(&slot.loadedShape);
    FatalClientError("qv_MakeShapeFromData error");
  }
  slot.drawFlag = slot.loadedShape.attrCull;
  qv_SplitShape* records = nullptr;
  int32_t count = 0;
  // A count of zero is treated as a failure too, because the radius and box below are read from
  // record 0.
  if (!qv_SplitShapeSubObjects(&slot.loadedShape, &records, &count) || gErrorCode != 0 || count <= 0) {
    if (records != nullptr) qv_ReleaseSplitShapesTab(records, count);
    qv_ReleaseOldShape(&slot.loadedShape);
    return false;
  }
  // For a venue shape a failed radius can still be undone completely, since no record is live yet
  // at this point.
  if (levelShape) {
    slot.radius = qv_GetShapeRadius(&records[0].shape);
    if (gErrorCode != 0) {
      qv_ReleaseSplitShapesTab(records, count);
      qv_ReleaseOldShape(&slot.loadedShape);
      return false;
    }
  }
  NewShapeRecordArray(records, count);
  makeSpriteTexturesOf(records, count);
  slot.splitRecords = records;
  slot.splitCount = count;
  if (!levelShape) slot.radius = qv_GetShapeRadius(&records[0].shape);
  if (levelShape && lodLevel != -1) slot.lodLevel = lodLevel;
  qv_GetShapeBoundingBox(&records[0].shape, slot.box);
  fatalOnEngineError("qv_GetShapeBoundingBox error");
  // The slot counts as used only after the steps above have succeeded. releaseSlot passes over a
  // slot whose load failed, which is why the failing paths release their parts themselves.
  slot.inUse = 1;
  return true;
}

void copyName(ExtShapeSlot& slot, const char* name) {
  // At most 127 characters are kept, so a name of 130 loses its last three and the terminator
  // still fits.
  const size_t length = strnlen(name, sizeof slot.name - 1);
  std::memmove(slot.name, name, length);
  slot.name[length] = '\0';
}

void releaseSlot(ExtShapeSlot& slot) {
  if (!slot.inUse) return;
  slot.inUse = 0;
  if (slot.borrowedArrays) {
    // The live shape owns these; deallocateGameObjectShape released it.
    slot.loadedShape.dots = nullptr;
    slot.loadedShape.prims = nullptr;
    slot.borrowedArrays = 0;
  }
  qv_ReleaseOldShape(&slot.loadedShape);
  // The code is cleared before the records are freed, because FreeShapeRecordArray would take an
  // error left from this release as its own and stop after the first record.
  if (gErrorCode != 0) qv_ClearError();
  FreeShapeRecordArray(slot.splitRecords, slot.splitCount);
  if (gErrorCode != 0) qv_ClearError();
  slot.splitRecords = nullptr;
  slot.splitCount = 0;
}

}  // namespace

// Works in place. "Tree.L2.shp" matches at ".L2", the next character is a '.', and the rest moves
// down three places to give "Tree.shp" and level 2; "Tree.L10.shp" has a '0' there and stays as it
// is.
int16_t takeLodSuffix(char* name) {
  static const char* const kSuffixes[5] = {".L0", ".L1", ".L2", ".L3", ".L4"};
  for (int16_t level = 0; level < 5; ++level) {
    char* at = std::strstr(name, kSuffixes[level]);
    if (at == nullptr || at[3] != '.') continue;
    std::memmove(at, at + 3, std::strlen(at + 3) + 1);
    return level;
  }
  return -1;
}

void NewShapeRecordArray(qv_SplitShape* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!qv_NewSplitShape(&records[i])) return;
  }
}

void FreeShapeRecordArray(qv_SplitShape* records, int32_t count) {
  if (records == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    // Records with state 0 are passed over. The array itself is freed below even when an error
    // ends the loop.
    if (records[i].shape.state != 0) qv_ReleaseShape(&records[i].shape);
    if (gErrorCode != 0) break;
  }
  qv_ReleaseSplitShapesTab(records, count);
}

int32_t LoadCommonShapes() {
  gFirstLevelShapeSlot = 0;
  const int32_t count = qvu_SetCurrentExtFolder(gFolderCommonShapes);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  for (auto& slot : gExtShapeSlots) clearSlot(slot);
  int32_t highest = -1;
  int32_t position = 0;
  for (; position < count; ++position) {
    // The position counts the files of the folder, while the number is the file's own and picks
    // the slot, so gaps between numbers stay as unused slots.
    const int32_t number = qvu_GetExtFileID(position);
    fatalOnEngineError("qvu_GetExtFileID error");
    if (number < 0) continue;
    if (number >= kMaxExtShapes) FatalClientError("MaxExtShapes Hupp-overflow");
    ExtShapeSlot& slot = gExtShapeSlots[number];
    if (slot.inUse) FatalClientError("ExtShape already loaded");
    char name[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(position, name);
    fatalOnEngineError("qvu_GetExtFileName error");
    copyName(slot, name);
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileDataFromID(number, &data, &length);
    if (gErrorCode != 0) {
      std::free(data);
      FatalClientError("qv_LoadExtFileData for shape error");
    }
    if (!fillSlot(slot, data, length, false, -1)) return position;
    if (number > highest) highest = number;
  }
  // With files numbered 3, 7 and 12 the venue's shapes begin at slot 13; without a numbered file,
  // -1 + 1 gives 0.
  gFirstLevelShapeSlot = static_cast<int16_t>(highest + 1);
  return position;
}

void LoadLevelShapes() {
  qv_TraceStep("LoadLevelShapes");
  const int32_t count = qvu_SetCurrentExtFolder(gFolderShapes);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  for (int32_t s = gFirstLevelShapeSlot; s < kMaxExtShapes; ++s) clearSlot(gExtShapeSlots[s]);
  int32_t lastPosition = -1;
  for (int32_t i = 0; i < count; ++i) {
    // Here the folder position picks the slot: with a first level slot of 13, the file at position
    // 4 goes to slot 17.
    const int32_t number = gFirstLevelShapeSlot + i;
    if (number >= kMaxExtShapes) FatalClientError("MaxExtShapes Hupp-overflow");
    ExtShapeSlot& slot = gExtShapeSlots[number];
    if (slot.inUse) FatalClientError("ExtShape already loaded");
    char name[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(i, name);
    fatalOnEngineError("qvu_GetExtFileName error");
    // The slot takes the name before the prefix and the level suffix are cut off; only the local
    // copy is shortened, to find the level.
    copyName(slot, name);
    qv_StripPrefix(name);
    const int16_t lod = takeLodSuffix(name);
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(i, &data, &length);
    if (gErrorCode != 0) {
      std::free(data);
      FatalClientError("qv_LoadExtFileData for shape error");
    }
    // Set before the slot is filled, so a shape that fails still counts into the range; its slot
    // is not in use, and unloading skips it.
    lastPosition = i;
    if (!fillSlot(slot, data, length, true, lod)) break;
  }
  // An empty folder leaves -1 here, so the last level slot ends one below the first, which is the
  // empty range.
  gLastLevelShapeSlot = static_cast<int16_t>(gFirstLevelShapeSlot + lastPosition);
  gGameObjectShapeSlot = gLastLevelShapeSlot;
}

void UnloadShapeSlots(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  if (last >= kMaxExtShapes) last = kMaxExtShapes - 1;
  for (int32_t s = first; s <= last; ++s) releaseSlot(gExtShapeSlots[s]);
}

void UnloadCommonShapes() { UnloadShapeSlots(0, gFirstLevelShapeSlot - 1); }

void UnloadLevelShapes() {
  if (gLastLevelShapeSlot < gFirstLevelShapeSlot) return;
  UnloadShapeSlots(gFirstLevelShapeSlot, gLastLevelShapeSlot);
}

void CreateGameObjectShape(qv_Instance* instance, int32_t sourceSlot) {
  const int32_t number = gGameObjectShapeSlot + 1;
  if (number >= kMaxExtShapes) FatalClientError("CreateGameObjectShape: MaxExtShapes overflow");
  if (sourceSlot < 0 || sourceSlot >= kMaxExtShapes || !gExtShapeSlots[sourceSlot].inUse ||
      gExtShapeSlots[sourceSlot].splitCount <= 0) {
    FatalClientError("CreateGameObjectShape: source shape not loaded");
  }
  // Taken only after the checks have passed. deallocateGameObjectShape does not give a number
  // back; LoadLevelShapes and resetShapeTableState start the count anew.
  gGameObjectShapeSlot = static_cast<int16_t>(number);
  const ExtShapeSlot& source = gExtShapeSlots[sourceSlot];
  ExtShapeSlot& slot = gExtShapeSlots[number];
  qv_InitInstance(instance);
  fatalOnEngineError("Could not init shape in CreateGameObjectShape.");
  qv_Shape* shape = new qv_Shape{};
  qv_InitShape(shape);
  const qv_Shape& model = source.splitRecords[0].shape;
  qv_AllocateOptimizedShapePrims(shape, model.prims);
  if (gErrorCode != 0) {
    delete shape;
    FatalClientError("Could not do qv_AllocateOptimizedShapePrims.");
  }
  qv_AllocateOptimizedShapeDots(shape, model.dots);
  if (gErrorCode != 0) {
    std::free(shape->prims);
    delete shape;
    FatalClientError("Could not do qv_AllocateOptimizedShapeDots.");
  }
  qv_InitOldShape(&slot.loadedShape);
  slot.inUse = 1;
  slot.extraWord = source.extraWord;
  slot.shapeFlagSource = source.shapeFlagSource;
  slot.lastPosition = source.lastPosition;
  std::memcpy(slot.box, source.box, sizeof slot.box);
  slot.drawFlag = source.drawFlag;
  slot.flagBit2Source = 1;
  slot.dynamic = 1;
  slot.lodLevel = -1;
  slot.splitRecords = nullptr;
  slot.splitCount = 0;
  // The class word travels with the copy, so that the racer's instance carries the source's class.
  slot.loadedShape.group = source.loadedShape.group;
  copyName(slot, source.name);

  instance->flags |= kInstanceActive | kInstanceDisplaceable | kInstanceRotatable;
  qv_InitPos(&instance->pos);
  shape->flags = static_cast<uint8_t>((shape->flags & ~(kShapeCull | kShapeExplodable)) |
                                      (slot.drawFlag ? kShapeCull : 0) | (slot.shapeFlagSource ? kShapeExplodable : 0));
  instance->collisionGroups = static_cast<int32_t>(slot.loadedShape.group);
  instance->shape = shape;
  // Making the shape live may replace its arrays. The old pointers are kept so that the first
  // copies are freed exactly when that has happened.
  qv_Dot* dots = shape->dots;
  qv_Prim* prims = shape->prims;
  if (!qv_NewShapeExt(shape) || gErrorCode != 0) {
    FatalClientError("Could not new CreateGameObjectShape.");
  }
  if (shape->dots != dots) std::free(dots);
  if (shape->prims != prims) std::free(prims);
  // The slot shares the live shape's arrays, and the mark tells releaseSlot to drop the pointers
  // instead of releasing the arrays a second time.
  slot.loadedShape.dots = shape->dots;
  slot.loadedShape.prims = shape->prims;
  slot.borrowedArrays = 1;
  qv_NewInstance(instance);
  fatalOnEngineError("Could not new shape in CreateGameObjectShape.");
  qv_AttachInstanceToWorld(&gGameWorld, instance);
  fatalOnEngineError("Could not attach shape in CreateGameObjectShape to world.");
}

void deallocateGameObjectShape(qv_Instance* instance) {
  if (instance == nullptr) return;
  if (instance->state == kInstanceAttached) {
    qv_DetachInstanceFromWorld(&gGameWorld, instance);
    fatalOnEngineError("qv_DetachShapeFromWorld err");
  }
  qv_Shape* shape = instance->shape;
  if (shape != nullptr) {
    // The shape is released before its memory is deleted; that memory must come from the new in
    // CreateGameObjectShape.
    qv_ReleaseShape(shape);
    fatalOnEngineError("deallocateGameObjectShape: qv_ReleaseShape err");
    delete shape;
    instance->shape = nullptr;
  }
  qv_ReleaseInstance(instance);
  fatalOnEngineError("deallocateGameObjectShape: qv_ReleaseShape err");
}

void resetShapeTableState() {
  for (auto& slot : gExtShapeSlots) {
    slot = ExtShapeSlot{};
    // A fresh slot has level 0, which would be a real level of detail; -1 stands for none.
    slot.lodLevel = -1;
  }
  gFirstLevelShapeSlot = 0;
  gLastLevelShapeSlot = -1;
  gGameObjectShapeSlot = -1;
}
