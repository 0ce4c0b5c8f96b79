// The hardware draw path shared by the hardware back ends: the opaque pass walks the frame's
// processed primitives (engine/scene/proc_prim.h) material chain by material chain and draws them at
// once through the back end's draw procedures, collecting the translucent ones in the alpha list; the
// translucent pass sorts those by mean depth and draws them from far to near. Also the palette
// conversion of scale and darken textures.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"

struct qv_ProcShapeNode;
struct qv_ProcUniPrim;
struct qvu_PaletteEntry;

// What a mesh start hands back and a mesh restore takes: the back end's two words.
struct qv_MeshState {
  int32_t firstVertex;
  int32_t fog;
};

// The draw procedures a hardware back end installs.
struct qv_HardwareDrawProcs {
  void (*meshStart)(qv_ProcShapeNode* shapeNode, qv_MeshState* state);
  void (*meshRestore)(const qv_MeshState* state);
  void (*smoothDotReset)();
  void (*material)(int32_t material, bool alphaPass, bool smooth);
  void (*flatPolygon)(qv_ProcUniPrim* node);
  void (*texturedPolygon)(qv_ProcUniPrim* node);
  void (*sprite)(qv_ProcUniPrim* node);
  void (*smoothTexturedTriangle)(qv_ProcUniPrim* node);
  void (*burstFlush)();
};

// The installed procedures (null entries are skipped).
extern qv_HardwareDrawProcs gHardwareDrawProcs;

// One entry of the alpha list.
struct qv_AlphaPrimEntry {
  qv_ProcUniPrim* node;
  qv_MeshState meshState;
};

// The alpha list (engine start to engine stop) and its entry count after the opaque pass.
extern qv_ResizeableMem* gAlphaPrimList;
extern int32_t gAlphaListCount;

void qv_InitHardwareSource();
void qv_ExitHardwareSource();

// The opaque pass (see above); `translucentCount` sizes the alpha list.
void qv_DrawSolidPrimitives(int32_t translucentCount);
// The translucent pass: the alpha list sorted by mean depth, drawn from far to near.
void qv_DrawAlphaPrimitives();
// The draw procedure of the primitive's kind: 0x4909 smooth textured triangle, 0x5005 sprite, 0x740C
// flat or textured polygon by its material (700, 701); any other type 202.
void DrawOnePrim(qv_ProcUniPrim* node);
// The primitive's mean depth (its vertices' depths, then the shape's depth mode) into its depth word.
void CalcMeanZ(qv_ProcShapeNode* shapeNode, qv_ProcUniPrim* node);

// Scale (5) and darken (7) palettes as intensities: for each entry, e = (red + green + blue) / 3;
// mode 5: e below 32767 gives black with alpha 0xFFFE - 2e, else white with alpha 2e - 0xFFFE (at
// most 0xFFFF); mode 7: black with alpha 0xFFFF - e. Another mode: 1260 with the mode. `out` may be
// `in`.
void qv_ConvertToScalePalette(const qvu_PaletteEntry* in, int32_t count, int32_t mode, qvu_PaletteEntry* out);
