// The global buffers of the 3D pipeline: allocated by the engine start (engine/system/engine_start.h)
// as named blocks of one group and used by the pipeline, lighting, visibility and the back ends.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"

struct qv_Instance;
struct qv_Dot;
struct qv_PolyJumpEntry;

// The group that owns every named buffer below (null while stopped).
extern qv_MemBlock* gEngineMemBlock;

// The processed-primitive buffer (procPrimBufferSize bytes; not in the group, so that it can be
// resized) and the address of its tag word (null without memory tagging).
extern uint8_t* gProcPrimBuffer;
extern uint8_t* gProcPrimTag;

extern qv_Instance* gVisShapesTab;        // maxVisShapes + 2 instance records
extern uint32_t* gProjDotsBuff;           // maxProjDots entries of four 32-bit values
extern uint32_t* gProjDotsLimit;          // the entry 20 places before the end of gProjDotsBuff
extern qv_Dot* gShapeRotDotBuff;          // maxShapeDots + 1 dots
extern int16_t* gTempSmoothVertexTab;     // maxShapeDots + 1 entries of five 16-bit values
extern float* gViewRotDotsBuff;           // maxShapeDots + maxPolyDots entries of three floats
extern int16_t* gCrossHairBuff;           // maxShapeDots + 1 values
extern uint8_t* gDotIDToClipFlagsTab;     // maxShapeDots bytes
extern uint32_t* gLightNormalTab;         // maxShapeDots qv_LightNormal entries (ten words, addresses widened)
extern uint32_t* gNoBFCPolyNormalsTab;    // maxShapePrims entries of five 32-bit values
extern void** gLocalProcPrimTab;          // maxShapePrims + 2 pointers
extern int32_t* gNormalToUsedNormalTab;   // max(maxShapeDots, maxShapePrims) + 2 values
extern int32_t* gIDtoComplexIDnPixelTab;  // maxProjPrims values
extern uint8_t* gIDtoAlphaFlagTab;        // maxProjPrims bytes (the first 17 cleared)
extern int16_t* gAlphaSpanList;           // maxProjPrims values
extern void** gNonFlatIDtoProcPrimPtr;    // maxNonFlatPrims pointers
extern uint8_t* gNonFlatIDtoAlphaFlagTab; // maxNonFlatPrims bytes (the first 17 cleared)
extern int32_t* gDotToPrimListTab;        // maxShapeDots + 2 values
extern int32_t* gNextMatTab;              // maxShapePrims + 2 entries of three 32-bit values
extern int32_t* gMasterMeshDiffStart;     // 2 (maxMaterials + 2) chain heads, pointer-size (proc_prim.h)
extern int32_t* gMasterMeshDiffEnd;       // 2 (maxMaterials + 2) last-link addresses, pointer-size
extern uint8_t* gCollisionBuffer;         // collisionBufferSize bytes; null when that is 0

// Shared work arrays of optimised shapes and merging (element sizes 8 and 4, contents kept).
extern qv_ResizeableMem* gDotToPrimNodes;
extern qv_ResizeableMem* gDotTwinTab;

// Allocates gProcPrimBuffer anew with `size` bytes (contents are not kept), then frees the old one,
// storing the size as procPrimBufferSize and placing the tag word. 100 when not started. A failed
// allocation (153) keeps the old buffer, its size and its tag word.
void qv_ResizeProcPrimBuffer(int32_t size);

// Places the tag word of gProcPrimBuffer for its current size (none without memory tagging).
void placeProcPrimTag();
