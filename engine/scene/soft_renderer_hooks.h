// What the scene layer asks of the software renderer, which stands above it: the colour port's 8-bit
// tables and the pipeline's hand-over of a lit mesh under renderer kind 1. The engine's top layer
// fills the table (engine/system/back_end_install.h); an empty entry does nothing.
#pragma once

#include <cstdint>

struct qv_ColorPort;
struct qv_ProcShapeNode;

struct qv_SoftRendererHooks {
  void (*buildColorReductionTab)(qv_ColorPort* port);  // a palette port's colour reduction table
  bool (*calcLumNFogs)(qv_ColorPort* port);            // the port's luminosity and fog tables
  void (*rasterizeMesh)(qv_ProcShapeNode* shapeNode, uint8_t clipOr);
};
extern qv_SoftRendererHooks gSoftRendererHooks;
