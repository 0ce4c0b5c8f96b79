/*
 * Counts meshes passed to the renderer hook and adds up their primitive nodes across calls until
 * the next reset.
 */
#include "tests/engine/support/mesh_recorder.h"

#include "engine/scene/proc_prim.h"
#include "engine/scene/soft_renderer_hooks.h"

namespace test_support {

MeshRecord gMeshRecord = {};

namespace {

void recordMesh(qv_ProcShapeNode* shapeNode, uint8_t clipOr) {
  ++gMeshRecord.calls;
  gMeshRecord.lastShapeNode = shapeNode;
  gMeshRecord.lastClipOr = clipOr;
  // Starts after the shape node itself and stops at the end tag or a null link.
  for (const qv_ProcNode* node = shapeNode->link.next; node != nullptr && node->tag != kProcTagEnd; node = node->next) {
    if (node->tag == kProcTagPrim) ++gMeshRecord.primitives;
  }
}

}  // namespace

void resetMeshRecorder() {
  gMeshRecord = MeshRecord{};
  gSoftRendererHooks.rasterizeMesh = recordMesh;
}

}  // namespace test_support
