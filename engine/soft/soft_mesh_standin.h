// TEMPORARY STAND-IN for the software rasterizer's mesh entry, which the software renderer's issue
// replaces with the real one (entering each primitive into the rasterizer's edge buckets). Until then
// it walks the shape's nodes as the real entry does (from the 'SHIN' node to the end node, passing
// over 'MDIF' nodes, 1216 for a node of any other kind) and records what it was given, so that the
// pipeline's software path and its lighting can be tested.
#pragma once

#include <cstdint>

struct qv_ProcShapeNode;

// Called by the pipeline under renderer kind 1 right after a shape's nodes are written and lit.
void qv_Soft_RasterizeMesh(qv_ProcShapeNode* shapeNode, uint8_t clipOr);

// What the stand-in has seen since the last reset.
struct qv_SoftMeshRecord {
  int32_t calls;                      // meshes handed over
  int32_t primitives;                 // 'UPRI' nodes walked
  qv_ProcShapeNode* lastShapeNode;
  uint8_t lastClipOr;
};
extern qv_SoftMeshRecord gSoftMeshRecord;
void qv_ResetSoftMeshRecord();
