// The processed-primitive buffer gProcPrimBuffer, the projected dots, and the pipeline's per-view and
// per-frame state: what the 3D pipeline (pipeline.h) writes once per render pass and the back ends
// read (the OpenGL draw path per material chain, the software rasterizer node by node).
//
// ==== Buffer layout (binding for every reader) ======================================================
//
// gProcPrimBuffer (engine/system/engine_start.h) holds a singly linked list of nodes laid out one after
// another from the buffer's start. Every node starts with
//     offset 0   uint32  tag
//     offset 4   uint32  spare (padding; not written)
//     offset 8   pointer next node
// The node words of the design are 32-bit; here every address word is pointer-size (8 bytes, aligned)
// and every other word keeps its 32-bit size and its order. A node's successor starts at the first
// 16-byte-aligned address at or after the node's start plus its size (kProcNodeStride), so the next
// address is known before the node is filled. The list ends with a node whose tag is kProcTagEnd: it
// is written after every shape (and overwritten by the next shape's first node) and once more when
// the frame is complete. Its next word is null.
//
// 'SHIN' qv_ProcShapeNode (40 bytes, stride 48): one per rendered shape instance, before its nodes.
//     8  next      16  qv_Shape*      24  first qv_ProjectedDot of the shape
//     32 uint8 isSprite (1 sprite shape, 0 polygon shape)
//     33 uint8 hasAlpha (1 when the shape produced translucent primitives; a sprite shape always has
//        1 here except under the software renderer, where it is 1 only when it produced translucent ones)
// 'MDIF' qv_MeshDiffNode (32 bytes, stride 32): before each run of consecutive primitives of one
//     material within a shape.
//     8  next: the run's first 'UPRI'    16  the run's 'SHIN'
//     24 the next 'MDIF' of the same material chain (null at the chain's end, set when the frame ends)
// 'UPRI' qv_ProcUniPrim: one per processed primitive. Common part (48 bytes):
//     8  next      16  the primitive's header (type word) in the shape's qv_Prim stream
//     24 the shape's first qv_ProjectedDot (the primitive's vertex indices index from there)
//     32 int32 primitive id (17 up, in output order)
//     36 uint8 flags: bit 1 (kProcPrimSmooth) set for a smooth-shaded shape's polygon; nothing else is
//        written (sprites leave the byte unwritten)
//     38 uint16 fogLevel: written by the software rasterizer's frame (0 no fog .. 256 full fog)
//     40 float area: twice the signed screen area of the first three vertices (>= 0), or
//        kProcPrimNoArea when no screen-space test was made; -1.0 for a sprite
//     44 float depth: polygons: free for the reader (the hardware draw path keeps the mean depth of a
//        translucent primitive there; the software rasterizer's mesh entry its mean 1/z, when the
//        primitive is translucent or fog is on); sprites: the inverse depth after the shape's depth mode
//   then by form (see the prim's type word and the flags byte):
//     flat polygon   qv_ProcFlatPoly   (52 bytes, stride 64):  48 colour r, g, b, a bytes
//     smooth polygon qv_ProcSmoothPoly (84 bytes, stride 96):  48 + 12 i for vertex i = 0, 1, 2:
//                    int32 environment u, int32 environment v (65536 spans the environment texture),
//                    colour r, g, b, a bytes
//     sprite         qv_ProcSprite     (60 bytes, stride 64):  48 colour, 52 float projected width,
//                    56 float projected height (pixels)
// 'END ' qv_ProcEndNode (16 bytes).
//
// Material chains: chain m holds the 'MDIF' nodes of material m in flat shapes, chain M + 1 + m those of
// material m in smooth shapes, M being gHighestMaterialID (engine/data/material_table.h) at the start
// of the frame; chain 2 M + 2 stays empty. qv_MeshDiffChainHead(c) is the first 'MDIF' of chain c
// (null when empty), following qv_MeshDiffNode::nextInChain; the nodes of a run follow 'next' from the
// 'MDIF' for as long as the tag is 'UPRI'.
//
// Per-frame id tables (engine/system/engine_start.h), filled as each 'UPRI' is written:
//   non-flat primitive (a sprite, or a polygon whose material has a texture) with non-flat index k
//   (16 up): gIDtoComplexIDnPixelTab[id] = kComplexIDFlag | k, gNonFlatIDtoProcPrimPtr[k] = its node,
//   its translucent flag in gIDtoAlphaFlagTab[id] and gNonFlatIDtoAlphaFlagTab[k];
//   flat primitive: gIDtoComplexIDnPixelTab[id] = id (under the software renderer replaced by its
//   packed pixel colour once lit), gIDtoAlphaFlagTab[id] = 0;
//   ids 1 to 16 (the view port's masks) map to kComplexIDFlag | 0 .. 15, set at every frame's start.
// A primitive is translucent when its material's alpha flag is set or the top byte of its material
// word is not 0.
//
// The buffer is never written past its end: every node is checked against the write limit before it
// is written (gProcPrimLimit; with memory tagging the tag word, which is then never overwritten;
// without, the buffer's end), keeping room for the end node; a node that does not fit raises 401
// qv_PrimitiveBufferOverflow and the frame is abandoned.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_ViewPort;

// ---- Tags -----------------------------------------------------------------------------------------
inline constexpr uint32_t kProcTagShape = 0x5348494E;     // 'SHIN'
inline constexpr uint32_t kProcTagMeshDiff = 0x4D444946;  // 'MDIF'
inline constexpr uint32_t kProcTagPrim = 0x55505249;      // 'UPRI'
inline constexpr uint32_t kProcTagEnd = 0x20454E44;       // ' ', 'E', 'N', 'D' from the most significant byte

inline constexpr uint8_t kProcPrimSmooth = 0x02;   // 'UPRI' flags: the shape is smooth-shaded
inline constexpr float kProcPrimNoArea = 1.8e38f;  // area word when no screen-space test was made
inline constexpr float kProcSpriteArea = -1.0f;    // area word of a sprite
inline constexpr int32_t kComplexIDFlag = 0x40000000;
inline constexpr int32_t kFirstPrimID = 17;        // ids 1..16 are the view port's masks
inline constexpr int32_t kFirstNonFlatID = 16;

// ---- Nodes --------------------------------------------------------------------------------------------
// Words 0 and 1 of every node; every node record starts with it, so a node's address is also the
// address of its qv_ProcNode. The end node is a bare qv_ProcNode (next null).
struct qv_ProcNode {
  uint32_t tag;
  uint32_t spare;
  qv_ProcNode* next;
};
using qv_ProcEndNode = qv_ProcNode;

struct qv_ProjectedDot;

struct qv_ProcShapeNode {
  qv_ProcNode link;  // kProcTagShape
  qv_Shape* shape;
  qv_ProjectedDot* projDots;
  uint8_t isSprite;
  uint8_t hasAlpha;
};

struct qv_MeshDiffNode {
  qv_ProcNode link;  // kProcTagMeshDiff; next: the run's first 'UPRI'
  qv_ProcShapeNode* shapeNode;
  qv_MeshDiffNode* nextInChain;
};

struct qv_ProcUniPrim {
  qv_ProcNode link;  // kProcTagPrim
  const qv_Prim* prim;
  qv_ProjectedDot* projDots;
  int32_t id;
  uint8_t flags;
  uint8_t pad;
  uint16_t fogLevel;  // the software rasterizer's fog level of the primitive, 0..256
  float area;
  float depth;
};

struct qv_ProcFlatPoly {
  qv_ProcUniPrim head;
  uint8_t color[4];
};

struct qv_EnvVertex {
  int32_t envU;
  int32_t envV;
  uint8_t color[4];
};

struct qv_ProcSmoothPoly {
  qv_ProcUniPrim head;
  qv_EnvVertex vertex[3];
};

struct qv_ProcSprite {
  qv_ProcUniPrim head;
  uint8_t color[4];
  float width;
  float height;
};

// The distance from a node's start to its successor's.
inline constexpr uintptr_t kProcNodeAlign = 16;
constexpr uintptr_t kProcNodeStride(uintptr_t size) { return (size + kProcNodeAlign - 1) & ~(kProcNodeAlign - 1); }
inline constexpr uintptr_t kLargestProcNode = kProcNodeStride(sizeof(qv_ProcSmoothPoly));

static_assert(sizeof(qv_ProcNode) == 16 && sizeof(qv_ProcShapeNode) == 40 && sizeof(qv_MeshDiffNode) == 32 &&
              sizeof(qv_ProcUniPrim) == 48);
static_assert(kProcNodeStride(sizeof(qv_ProcFlatPoly)) == 64 && kProcNodeStride(sizeof(qv_ProcSmoothPoly)) == 96 &&
              kProcNodeStride(sizeof(qv_ProcSprite)) == 64);

// The colour of a node's primitive (flat polygon or sprite), and a smooth polygon's vertex i.
inline uint8_t* qv_ProcPrimColor(qv_ProcUniPrim* prim) { return reinterpret_cast<qv_ProcFlatPoly*>(prim)->color; }
inline qv_EnvVertex* qv_ProcPrimVertex(qv_ProcUniPrim* prim, int i) {
  return &reinterpret_cast<qv_ProcSmoothPoly*>(prim)->vertex[i];
}

// ---- Projected dots ---------------------------------------------------------------------------------
struct qv_ProjectedDot {
  float x;         // screen x
  float y;         // screen y
  float depth;     // camera-frame distance along the view axis
  float invDepth;  // far / (65530 depth)
};

// Clip byte of a dot (gDotIDToClipFlagsTab): bit 0 alone when depth < near; else the others.
inline constexpr uint8_t kClipNear = 0x01;
inline constexpr uint8_t kClipFar = 0x02;
inline constexpr uint8_t kClipLeft = 0x04;    // x < 0
inline constexpr uint8_t kClipRight = 0x08;   // x > width - 1
inline constexpr uint8_t kClipBottom = 0x10;  // y >= height
inline constexpr uint8_t kClipTop = 0x20;     // y < 0
inline constexpr uint8_t kClipAll = 0x3F;

// gProjDotsBuff (engine/system/engine_start.h) as projected dots, and its usable end (20 before the end).
inline qv_ProjectedDot* qv_ProjDotsBuffer();
inline qv_ProjectedDot* qv_ProjDotsUsableEnd();

// ---- Pipeline state -------------------------------------------------------------------------------------
// Loaded from the current view port by qv_SetViewPortGlobals; read by the pipeline and the back ends.
struct qv_PipelineState {
  qv_ViewPort* viewPort;     // the view port last loaded
  int16_t width;             // halved height in the software half-height modes
  int16_t height;
  int32_t rowBytes;          // doubled in software line mode 1
  float xScale;              // projection scale x horizontal aspect percent x 0.01
  float yScale;
  float hither;
  float yon;
  float cameraX;
  float cameraY;
  float cameraZ;
  float depthScale;          // 65530 / far
  float depthUnit;           // far x 0.000015260186
  uint8_t cullFlag;          // the view port's backFaceCulling
  int16_t passMode;
  float cameraLightDir[3];   // (-sin a1, -cos a1, -sin a2) of the camera's first two angles
  uint32_t ambient[3];       // world ambient colour bytes x clamped percentage / 100
  int16_t centerX;
  int16_t centerY;
};

extern qv_PipelineState gPipelineState;

// Per-frame counters and cursors.
extern int32_t gNextPrimID;          // next primitive id; 17 at the frame's start
extern int32_t gNextNonFlatID;       // next non-flat index; 16 at the frame's start
extern int32_t gAlphaPrimCount;      // translucent primitives so far
extern int32_t gPrimIDCount;         // gNextPrimID at the frame's end
extern int32_t gNonFlatIDCount;      // gNextNonFlatID at the frame's end
extern uint8_t* gProcPrimCursor;     // write position in gProcPrimBuffer
extern uint8_t* gProcPrimLimit;      // no node may reach past it (see above); set at the frame's start
extern qv_ProjectedDot* gProjDotsCursor;    // next free entry of gProjDotsBuff
extern qv_ProcShapeNode* gCurProcShape;     // the 'SHIN' of the shape being processed
extern qv_ProjectedDot* gCurShapeProjDots;  // its first projected dot
extern int16_t gMatBatchCount;       // material batches of the shape being processed
extern int32_t gMeshDiffChainCount;  // chains in use this frame: 2 (M + 1) + 1

// Chain heads and last links (gMasterMeshDiffStart / gMasterMeshDiffEnd, pointer-size entries).
qv_MeshDiffNode*& qv_MeshDiffChainHead(int32_t chain);
qv_MeshDiffNode**& qv_MeshDiffChainLastLink(int32_t chain);
// The material batches of the shape being processed (gNextMatTab), ended by a material of -1.
qv_MaterialRun* qv_MaterialBatches();
// The 'UPRI' node of primitive i of the shape being processed, or null (gLocalProcPrimTab).
inline qv_ProcUniPrim*& qv_LocalProcPrim(int32_t i);

// ---- Definitions of the inline accessors ---------------------------------------------------------------
#include "engine/scene/pipeline_buffers.h"

inline qv_ProjectedDot* qv_ProjDotsBuffer() { return reinterpret_cast<qv_ProjectedDot*>(gProjDotsBuff); }
inline qv_ProjectedDot* qv_ProjDotsUsableEnd() { return reinterpret_cast<qv_ProjectedDot*>(gProjDotsLimit); }
inline qv_ProcUniPrim*& qv_LocalProcPrim(int32_t i) { return reinterpret_cast<qv_ProcUniPrim**>(gLocalProcPrimTab)[i]; }
