// Primitive access: the one layer that knows the header layout of every primitive form. It reads
// any known primitive into a qv_PrimInfo record and writes one back, walks and copies streams,
// removes primitives and vertices, and addresses the n-th primitive of a shape.
//
// Reads and writes go through one engine-wide working record, gWorkPrimInfo, so a read-modify-
// write cannot be nested. A write stores the record's material as the whole material word, so a
// primitive that passes through a read and a write becomes opaque (its alpha byte is cleared).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_PrimInfo {
  int32_t type;
  uint8_t isKnown;     // one of the twelve known type codes
  uint8_t isSprite;    // 0x4105, 0x4106, 0x5005, 0x5006
  int32_t vertexCount; // the vertex-count word as stored
  int32_t material;    // low 24 bits of the material word
  int32_t texVertex[3];  // reference dots; for triangles the first three vertex-list entries
  float u[3];
  float v[3];
};

// The working record: a qv_PrimInfo and the fields only the older forms carry.
struct qv_WorkPrimInfo {
  qv_PrimInfo info;
  int32_t textureWord;  // per-primitive texture number (-1 none)
  int32_t smoothGroup;  // smoothing group (-1 flat)
  uint8_t isTriangle;   // 0x4909, 0x470D, 0x470E, 0x490D, 0x6F06
};

extern qv_WorkPrimInfo gWorkPrimInfo;

// --- One primitive (prim points at its type word) -----------------------------------------------
// Reads into gWorkPrimInfo; with full false only the type and the family bytes are meaningful.
// 202 for an unknown type.
void GetPrimInfo_LL(const qv_Prim* prim, bool full);
bool qv_GetPrimInfo(const qv_Prim* prim, qv_PrimInfo* info, bool full);
// Writes gWorkPrimInfo into the primitive: the type word first, then the type's fields; 202 (after
// the type word) for a type that cannot be written (0x490D, 0x470D, 0x6F06 and unknown ones).
void SetPrimInfo_LL(qv_Prim* prim);
bool qv_SetPrimInfo(qv_Prim* prim, const qv_PrimInfo* info);
void qv_GetPrimDefault(qv_PrimInfo* info);
int32_t qv_GetPrimMaterial(const qv_Prim* prim);
void qv_SetPrimMaterial(qv_Prim* prim, int32_t material);
void qv_SetPrimAlpha(qv_Prim* prim, uint8_t alpha);
int32_t qv_GetPrimVertex(const qv_Prim* prim, int32_t i);
void qv_SetPrimVertex(qv_Prim* prim, int32_t i, int32_t dot);
// Texture reference accessors; i must be 0, 1 or 2 as a signed 16-bit value (else 814).
int32_t qv_GetPrimTexVertex(const qv_Prim* prim, int16_t i);
void qv_SetPrimTexVertex(qv_Prim* prim, int16_t i, int32_t dot);
int32_t qv_GetPrimTexU(const qv_Prim* prim, int16_t i);
int32_t qv_GetPrimTexV(const qv_Prim* prim, int16_t i);
void qv_SetPrimTexU(qv_Prim* prim, int16_t i, int32_t u);
void qv_SetPrimTexV(qv_Prim* prim, int16_t i, int32_t v);
void qv_SetPrimTexUV(qv_Prim* prim, int16_t i, int32_t u, int32_t v);
int32_t qv_CountPrimVertices_LL(const qv_Prim* prim);
// qv_TexTri exactly 3 vertices, qv_Sprite exactly 1, qv_TexPoly more than 2; false for others.
bool qv_CheckPrimVertexCount(const qv_Prim* prim);
const char* qv_PrimTypeName(int32_t type);

// --- Walking and copying (a cursor is a pointer to a word pointer) -------------------------------
bool qv_NextPrim(qv_Prim** cursor);
bool qv_SkipPrim(qv_Prim** cursor);
qv_Prim* qv_FindPrimStreamEnd(qv_Prim* stream);
qv_Prim* qv_ScanPrimStreamEnd(qv_Prim* stream);
void qv_CopyPrim(qv_Prim** source, qv_Prim** destination);
void qv_CopyPrimHeader(qv_Prim** source, qv_Prim** destination);
void qv_CopyPrimVertices(qv_Prim** source, qv_Prim** destination);
void qv_CopyPrims(const qv_Prim* source, qv_Prim* destination);
void qv_CopyPrimStream(const qv_Prim* source, qv_Prim* destination);
void BlockMoveNoTrash(const void* source, void* destination, int32_t byteCount);
void qv_RemovePrim(qv_Prim* prim);
// Moves the rest of the stream, with its end mark, down over `prim`, whatever its type (qv_RemovePrim
// takes only primitives that pass qv_CheckPrimVertexCount).
void CutPrimFromStream(qv_Prim* prim);
void qv_RemovePrimVertex(qv_Prim* entry);

// --- Bounding boxes (x-min, x-max, z-min, z-max, y-min, y-max) ----------------------------------
void qv_CalcPrimBBox(const qv_Dot* dots, const qv_Prim* vertexList, float box[6]);
void qv_MergeBBox(float box[6], const float other[6]);
void qv_SetEmptyBBox(float box[6]);

// --- The n-th primitive of a shape (n is a signed 16-bit index) ----------------------------------
qv_Prim* qv_GetNthPrim(qv_Shape* shape, int16_t n);
int32_t qv_GetShapePrimMaterial(qv_Shape* shape, int16_t n);
void qv_SetShapePrimMaterial(qv_Shape* shape, int16_t n, int32_t material);
int16_t qv_GetShapePrimType(qv_Shape* shape, int16_t n);
int32_t qv_GetShapePrimTexU(qv_Shape* shape, int16_t n, int16_t i);
int32_t qv_GetShapePrimTexV(qv_Shape* shape, int16_t n, int16_t i);
int32_t qv_CountPrimVertices(qv_Shape* shape, int16_t n);
void qv_RemoveShapePrim(qv_Shape* shape, int16_t n);
void qv_SetShapeMaterial(qv_Shape* shape, int32_t material);
void qv_SetShapeAlpha(qv_Shape* shape, uint8_t alpha);
void qv_OffsetShapeMaterial(qv_Shape* shape, int16_t delta);
void qv_RotatePrimTexCoords(qv_Prim* prim, uint16_t angle);
void qv_RotateShapePrimTexCoords(qv_Shape* shape, int16_t n, uint16_t angle);
