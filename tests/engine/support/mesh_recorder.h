// A recording mesh entry for engine tests that run the pipeline under renderer kind 1 without the
// software rasterizer's buffers: it takes the place of the rasterizer's mesh entry in
// gSoftRendererHooks and records what it was handed (walking the nodes as the real entry does).
#pragma once

#include <cstdint>

struct qv_ProcShapeNode;

namespace test_support {

struct MeshRecord {
  int32_t calls;        // meshes handed over
  int32_t primitives;   // 'UPRI' nodes walked
  qv_ProcShapeNode* lastShapeNode;
  uint8_t lastClipOr;
};
extern MeshRecord gMeshRecord;

// Clears the record and installs the recorder as the pipeline's mesh hand-over (the engine start
// installs the real entry again).
void resetMeshRecorder();

}  // namespace test_support
