// TEMPORARY STAND-IN: see soft_mesh_standin.h.
#include "engine/soft/soft_mesh_standin.h"

#include "engine/base/errors.h"
#include "engine/scene/proc_prim.h"

// Walks a shape's node list and tallies what it was handed in one global record, which keeps
// growing from call to call until it is reset.
qv_SoftMeshRecord gSoftMeshRecord = {};

void qv_ResetSoftMeshRecord() { gSoftMeshRecord = qv_SoftMeshRecord{}; }

void qv_Soft_RasterizeMesh(qv_ProcShapeNode* shapeNode, uint8_t clipOr) {
  QV_TRACE("qv_Soft_RasterizeMesh");
  QV_REQUIRE_PTRS(, shapeNode);
  ++gSoftMeshRecord.calls;
  gSoftMeshRecord.lastShapeNode = shapeNode;
  gSoftMeshRecord.lastClipOr = clipOr;
  // The loop stops only at the end node, so each list must close with one.
  for (const qv_ProcNode* node = shapeNode->link.next; node->tag != kProcTagEnd; node = node->next) {
    if (node->tag == kProcTagMeshDiff) continue;
    QV_REQUIRE_INT(node->tag == kProcTagPrim, qv_illegalProcPrimitiveType, static_cast<int32_t>(node->tag), );
    ++gSoftMeshRecord.primitives;
  }
}
