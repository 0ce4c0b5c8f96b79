// The external shape table: every shape file the game loads itself lives in one of 1500 slots: the
// common shapes at start-up (slot = the file's number), a venue's shapes at each race start (slots
// from the first level slot on, in folder order, the backdrop first), and the copies made for racers
// (the slots after the last level slot, one by one).
//
// A slot keeps the loaded shape and its split records (one render-ready shape per sub-object, made
// live through the renderer), the radius and box of the first split record, and the bytes that the
// level objects and game objects copy into their instances.
#pragma once

#include <cstdint>

#include "engine/scene/loaded_shape.h"
#include "engine/base/pos.h"

struct qv_Instance;

inline constexpr int kMaxExtShapes = 1500;

struct ExtShapeSlot {
  uint8_t inUse;
  qv_OldShape loadedShape;
  qv_SplitShape* splitRecords;  // splitCount entries; their shapes are live
  int32_t splitCount;           // also the number of level objects made from the slot
  float radius;                 // of the first split record
  float box[6];                 // of the first split record: x-min, x-max, z-min, z-max, y-min, y-max
  qv_Pos lastPosition;          // of the last instance made from the slot
  int32_t extraWord;            // copied from the source slot of a game-object shape
  uint8_t flagBit2Source;       // -> the instance's flag bit 2
  uint8_t dynamic;              // -> the instance's dynamic (displaceable) flag
  uint8_t shapeFlagSource;      // -> the shape's flag bit 2
  uint8_t drawFlag;             // the loaded shape's draw byte (back-face culling) -> the shape's flag bit 0
  int16_t lodLevel;             // 0 to 4 from a ".L0" .. ".L4" suffix, -1 without
  uint8_t borrowedArrays;       // a game-object slot: loadedShape's dots and prims belong to the live shape
  char name[128];               // the file name as found in the folder
};

extern ExtShapeSlot gExtShapeSlots[kMaxExtShapes];
extern int16_t gFirstLevelShapeSlot;
extern int16_t gLastLevelShapeSlot;
extern int16_t gGameObjectShapeSlot;  // the last game-object slot handed out

// Loads every numbered file of "commonshapes" into the slot of its number (files without a number are
// skipped; fatal "MaxExtShapes Hupp-overflow" for a number of 1500 or more, "ExtShape already loaded"
// for a slot in use). The first level slot becomes one above the highest number loaded (0 when none).
// Returns the last file position handled.
int32_t LoadCommonShapes();
// Loads the venue's "shapes" folder from the first level slot on (the backdrop first); sets the last
// level slot and starts the game-object slots there.
void LoadLevelShapes();

// Makes each record's shape live through the renderer and frees the source arrays it copied.
void NewShapeRecordArray(qv_SplitShape* records, int32_t count);
// Releases each record's shape (stopping at the first engine error), then frees the array.
void FreeShapeRecordArray(qv_SplitShape* records, int32_t count);

// Release the slots of the common shapes, of the venue's shapes, or of a range (inclusive). Engine
// errors are cleared and the walk goes on.
void UnloadCommonShapes();
void UnloadLevelShapes();
void UnloadShapeSlots(int32_t first, int32_t last);

// A racer's copy of the source slot's first split record in the next game-object slot, made live and
// attached to the game world through `instance`. The instance carries the class word of the source
// slot's loaded shape. Fatal "CreateGameObjectShape: MaxExtShapes overflow" past slot 1499.
void CreateGameObjectShape(qv_Instance* instance, int32_t sourceSlot);
// Detaches, releases and frees the instance's shape (the instance record stays the caller's).
void deallocateGameObjectShape(qv_Instance* instance);

// The level-of-detail suffix of a name: the first of ".L0" .. ".L4" (tried in that order) that is
// followed by a '.'; it is cut out of the name. -1 (name unchanged) without one.
int16_t takeLodSuffix(char* name);

// Back to the state at program start (slots cleared without releasing anything).
void resetShapeTableState();
