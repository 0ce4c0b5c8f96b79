// The shape loader of the asset lists.
#include "engine/scene/asset_lists_shapes.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/memory.h"
#include "engine/scene/shape_io.h"

// Fills a global table with shapes read from a folder's numbered files. Each file is read into its
// slot's old shape, split into parts, and each part is created as an engine shape, after which the
// old shape is released. Errors travel through gErrorCode, checked after the steps, and the first
// one ends the load. Shapes loaded before it stay in the table until the next qvu_DefineShapes or
// qvu_ReleaseDefinedShapes.
qvu_ExtShape* gExtShapeTab = nullptr;
int32_t gExtShapeTabSize = 0;
int32_t gExtShapeCount = 0;

namespace {

// Serves full, empty and half-loaded slots alike. A loaded slot has already had its old shape
// released once by loadShapeFile, so that release is repeated here.
void releaseSlot(qvu_ExtShape& slot) {
  qv_ReleaseOldShape(&slot.shape);
  if (slot.splitShapes) {
    // When creation stopped partway, the later parts were never created; the state test passes
    // over them before the split table itself goes.
    for (int32_t i = 0; i < slot.splitCount; ++i)
      if (slot.splitShapes[i].shape.state == kShapeCreated) qv_ReleaseShape(&slot.splitShapes[i].shape);
    qv_ReleaseSplitShapesTab(slot.splitShapes, slot.splitCount);
  }
  slot.splitShapes = nullptr;
  slot.splitCount = 0;
  slot.inUse = 0;
}

// Reads, splits and creates file `index` into its slot; on failure the slot is emptied again.
bool loadShapeFile(int32_t index, qvu_ExtShape& slot) {
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  bool ok = qvu_LoadExtFileData(index, &bytes, &length) && gErrorCode == 0;
  if (ok) {
    MakeShapeFromData(&slot.shape, bytes, length);
    ok = gErrorCode == 0;
  }
  if (ok) ok = qv_SplitShapeSubObjects(&slot.shape, &slot.splitShapes, &slot.splitCount) && gErrorCode == 0;
  for (int32_t i = 0; ok && i < slot.splitCount; ++i) ok = qv_NewSplitShape(&slot.splitShapes[i]) && gErrorCode == 0;
  // The file's bytes are freed on success and failure alike; after a failed read the pointer may
  // still be null, which free accepts.
  std::free(bytes);
  if (!ok) {
    // The report stands; what this file allocated goes.
    const int16_t code = gErrorCode;
    releaseSlot(slot);
    gErrorCode = code;
    return false;
  }
  qv_ReleaseOldShape(&slot.shape);
  return true;
}

}  // namespace

void qvu_ReleaseDefinedShapes() {
  QV_TRACE("qvu_ReleaseDefinedShapes");
  if (!gExtShapeTab) return;
  for (int32_t i = 0; i < gExtShapeTabSize; ++i) releaseSlot(gExtShapeTab[i]);
  std::free(gExtShapeTab);
  gExtShapeTab = nullptr;
  gExtShapeTabSize = 0;
  gExtShapeCount = 0;
}

bool qvu_DefineShapes(const char* folder, int32_t shapeCount) {
  QV_TRACE("qvu_DefineShapes");
  QV_REQUIRE_PTRS(false, folder);
  QV_REQUIRE_INT(shapeCount >= 0, qvu_MaxExtShapesOverflow, shapeCount, false);
  QV_CALL(qv_CheckAllPointers(false), false);
  qvu_ReleaseDefinedShapes();
  gExtShapeTab = static_cast<qvu_ExtShape*>(
      qv_AllocNamedBuffer((static_cast<size_t>(shapeCount) + 1) * sizeof(qvu_ExtShape), "gExtShapeTab"));
  if (!gExtShapeTab) return false;
  // The extra slot is never filled: with a shapeCount of 3 the table has 4 slots and the numbers 0
  // to 2 are accepted. It also keeps the table from being empty when shapeCount is 0.
  gExtShapeTabSize = shapeCount + 1;
  gExtShapeCount = 0;
  for (int32_t i = 0; i < gExtShapeTabSize; ++i) qv_InitOldShape(&gExtShapeTab[i].shape);

  const int32_t files = qvu_SetCurrentExtFolder(folder);
  if (gErrorCode != 0) return false;
  for (int32_t index = 0; index < files; ++index) {
    const int32_t id = qvu_GetExtFileID(index);
    if (gErrorCode != 0) return false;
    if (id < 0) continue;
    QV_REQUIRE_INT(id < shapeCount, qvu_MaxExtShapesOverflow, id, false);
    qvu_ExtShape& slot = gExtShapeTab[id];
    QV_REQUIRE_INT(!slot.inUse, qvu_ExtShapeAlreadyLoaded, id, false);
    slot.inUse = 1;
    if (!qvu_GetExtFileName(index, slot.name) || gErrorCode != 0) {
      // Nothing has been loaded into the slot yet, so clearing the mark is enough; a failure in
      // loadShapeFile empties the slot itself.
      slot.inUse = 0;
      return false;
    }
    if (!loadShapeFile(index, slot)) return false;
    QV_CALL(qv_CheckAllPointers(false), false);
    ++gExtShapeCount;
  }
  return true;
}
