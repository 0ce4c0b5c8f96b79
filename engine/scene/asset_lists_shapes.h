// The shape loader among the asset-list loaders: every numbered shape data file of an external folder
// becomes a loaded shape, split into one engine shape per sub-object part, each created.
//
// The loaded shapes live in one global table indexed by the files' numbers ("12.Gate" is slot 12).
#pragma once

#include <cstdint>

#include "engine/scene/loaded_shape.h"

struct qvu_ExtShape {
  uint8_t inUse;
  char name[128];             // the file's name as found in the folder
  qv_OldShape shape;          // released once split: only its placement, group and attributes stay
  qv_SplitShape* splitShapes; // the created shapes of its sub-object parts
  int32_t splitCount;
};

// shape count + 1 slots (null before the first qvu_DefineShapes), and the shapes loaded into it.
extern qvu_ExtShape* gExtShapeTab;
extern int32_t gExtShapeTabSize;
extern int32_t gExtShapeCount;

// Loads every file of the folder whose name starts with a number (others are passed over) into the
// slot of that number: reads it, splits it and creates each split shape. A table of an earlier call
// is released first. 106 for a null name; 11900 (with the number) for a number at or above
// shapeCount; 11901 (with the number) for a slot already loaded; the folder, file, reader, split and
// creation errors pass through. A file that fails leaves its slot empty and nothing of it allocated.
bool qvu_DefineShapes(const char* folder, int32_t shapeCount);
// Releases every created shape, split table and the global table.
void qvu_ReleaseDefinedShapes();
