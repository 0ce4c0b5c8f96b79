// Loaded shapes: one mesh for a whole model as the shape data reader fills it (engine/scene/shape_io.h),
// divided into named sub-objects that may form a hierarchy and carry key-frame animation, and the
// split of such a shape into render-ready shapes (one per sub-object, or two where a sub-object has
// both flat and smoothed primitives).
//
// The loaded shape's arrays come from the C allocator and belong to it until qv_ReleaseOldShape. The
// split table and every array of its entries belong to the caller (qv_ReleaseSplitShapesTab). The
// sub-objects' key-frame sequences pass to the split entries: a successful split hands them over
// (the sub-objects forget them); sequences a loaded shape still holds are freed with it.
#pragma once

#include <cstdint>

#include "engine/scene/keyframe.h"
#include "engine/base/pos.h"
#include "engine/scene/shape.h"

inline constexpr int kSubObjNameSize = 64;  // 63 characters and the terminator
inline constexpr int kSubObjNoteSize = 68;

struct qv_SubObj {
  char name[kSubObjNameSize];
  int32_t parent;     // parent sub-object, -1 none
  int32_t firstPrim;  // primitive range, inclusive; -1 and -2 when unset
  int32_t lastPrim;
  qv_KeyFrameSequence* keyFrames;
  char note[kSubObjNoteSize];  // emptied at initialisation; nothing reads it
  int32_t firstDot;   // dot range, inclusive; -1 and -2 when unset
  int32_t lastDot;
};

struct qv_OldShape {
  qv_Pos pos;
  uint32_t group;
  int32_t dotCount;
  int32_t primCount;
  int32_t primWords;          // stream length in words including the -2
  qv_Dot* dots;               // with the end marker
  qv_Prim* prims;
  int32_t* primSmoothGroups;  // one per primitive, -1 flat
  int32_t subObjCount;
  qv_SubObj* subObjs;
  float offset[3];            // 0, 0, 0 by default
  float scale[3];             // 1, 1, 1 by default
  float lastFrame;            // largest key time of the sub-objects' sequences, -1.0 when none
  uint8_t attrCull;           // 1 by default: the shapes' back-face culling
  uint8_t attrBit1;           // 1 by default; kept and written back
  uint8_t attrBit0;           // 1 by default; kept and written back
  uint8_t attrExplodable;     // 0 by default: the shapes' explodable flag
  uint8_t isAnimated;         // 1 once a key-frame chunk was read
};

// One entry of a split table.
struct qv_SplitShape {
  qv_Shape shape;             // initialised (state 17) with its own dots and stream; the caller creates it
  qv_Pos pos;
  char name[kSubObjNameSize];
  int32_t parent;             // index of the parent entry in the same table, -1 none
  qv_KeyFrameSequence* keyFrames;  // the sub-object's sequence; null when the shape is not animated
  int32_t* smoothGroups;      // per primitive of a smooth entry; null for a flat one
};

// The name of the single sub-object of a shape whose data has none.
inline constexpr const char* kAtomicSubObjName = "<atomic>";

// ---- Loaded shapes ------------------------------------------------------------------------------

// Zero counts and arrays, cleared position, zero offset, the defaults of scale, lastFrame and the
// attributes. group and primWords are left as they were. 106 for null.
void qv_InitOldShape(qv_OldShape* shape);
// Frees the sub-object table (with the key-frame sequences its sub-objects still hold), dots, prims
// and primSmoothGroups, setting each to null and the counts to 0. 106 for null.
void qv_ReleaseOldShape(qv_OldShape* shape);
// Empty name and note, parent -1, primitive range -1..-2, dot range -1..-2, no key frames.
void qv_InitSubObj(qv_SubObj* subObj);
// A table of n initialised sub-objects (C allocator), null on an error (153; 256 for n < 0).
qv_SubObj* qv_AllocSubObjTab(int32_t n);
// Gives the sub-object an empty key-frame sequence when it has none.
bool CheckAllocKeyFrameSequence(qv_SubObj* subObj);
// The end of reading: counts the dots (106 when there are none: no array) and the primitives, makes
// the single sub-object "<atomic>" when there are none, else updates each sequence's maxima and raises
// lastFrame. 642 without a sub-object table.
bool qv_UpdateShape(qv_OldShape* shape);

// ---- The split ----------------------------------------------------------------------------------

// Cuts the loaded shape into one entry per non-empty part of each sub-object (flat first, then
// smooth). *table and *count are null and 0 first, and stay so on failure. Errors: 245, 232, 233,
// 256 (with the value), 642, 210; the recoverable 115 "splitting an empty node"; 258, 246 for a
// sub-object without dots or primitives; 700, 701 for a textured polygon's material; those of the
// smoothing and of the called shape operations.
bool qv_SplitShapeSubObjects(qv_OldShape* shape, qv_SplitShape** table, int32_t* count);
// Creates an entry's shape (qv_NewShapeExt) and frees the entry's arrays that the creation copied,
// so that the created shape holds the only copies. Errors: those of the creation (the entry is then
// as it was).
bool qv_NewSplitShape(qv_SplitShape* entry);
// Frees every array of each entry (dots, stream, planes, smooth normals, material runs, smoothing
// groups) and the key-frame sequences the entries hold, then the table. For entries whose shapes
// were created, release the shapes (qv_ReleaseShape) first: their arrays are then already gone.
void qv_ReleaseSplitShapesTab(qv_SplitShape* table, int32_t count);

// For a shape with the smooth flag: each dot that triangles of different smoothing groups share gets
// one copy per group. Returns the number of dots added (0 without the smooth flag). 247 for a
// primitive that is not a triangle, 240 for a group below 0, 259 for an index outside the dots.
int32_t qv_MakeOneSmoothNormalPerVertex(qv_Shape* shape, const int32_t* smoothGroups);

// Per-vertex texture coordinates for a loaded shape, as the shape operation does for a shape, except
// that a dot is shared only by primitives of the same sub-object. Returns the number of dots added.
int32_t qv_CalcOldShapeVertexUVs(qv_OldShape* shape, float tolerance);
