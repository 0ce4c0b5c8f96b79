// Shapes: the engine's mesh records and the primitive word stream.
//
// A shape is an array of dots (vertices), a stream of 32-bit primitive words that index them, and
// what is derived from both: one plane per primitive, optional smooth normals per dot, the
// bounding radius and box, and the material runs of a material-sorted stream.
//
// Dot arrays end with one extra dot whose x is kDotEndMarkerX (1.8e38f); only that x matters.
//
// Primitive stream (signed 32-bit words). Each primitive is a header followed by its vertex list:
//   word 0  type code; its low byte is the header length in words (the vertex list starts there)
//   word 1  vertex-count word: bits 0..13 the number of vertex-list entries; bit 15 marks a
//           concave polygon (kPrimConcaveBit). Counting rewrites the word with the plain count.
//   word 2  material word: bits 0..23 the material number; bits 24..31 the complement of the
//           primitive's alpha (0 there is opaque).
//   ...     further header words by type (see the layouts beside the type codes below)
//   then    the vertex list: dot indices, ended by -1.
// After the last primitive stands -2.
// Texture coordinates in headers are integers in 1/256 of a texture repeat.
#pragma once

#include <cstdint>

#include "engine/base/mesh_records.h"

// x of the dot that ends every dot array (bit pattern 0x7F076ABD).
inline constexpr float kDotEndMarkerX = 1.8e38f;
// The empty bounding box: +kDotEndMarkerX for each minimum, -kDotEndMarkerX for each maximum.
inline constexpr float kEmptyBoxMin = 1.8e38f;
inline constexpr float kEmptyBoxMax = -1.8e38f;

// One primitive-stream word.
using qv_Prim = int32_t;

inline constexpr qv_Prim kPrimListEnd = -1;    // ends a vertex list
inline constexpr qv_Prim kPrimStreamEnd = -2;  // ends the stream
inline constexpr int32_t kPrimCountMask = 0x3FFF;
inline constexpr int32_t kPrimConcaveBit = 0x8000;
inline constexpr int32_t kPrimMaterialMask = 0x00FFFFFF;

// Primitive type codes (low byte = header length in words).
inline constexpr int32_t qv_TexTri = 0x4909;            // w3..5 u, w6..8 v; three vertices
inline constexpr int32_t qv_Sprite = 0x5005;            // w3 width, w4 height (floats); one vertex
inline constexpr int32_t qv_TexPoly = 0x740C;           // w3..5 u, w6..8 v, w9..11 reference dots
inline constexpr int32_t qv_SpriteOld = 0x4105;         // as qv_Sprite
inline constexpr int32_t qv_SpriteOldTex = 0x4106;      // w3 texture word
inline constexpr int32_t qv_SpriteTex = 0x5006;         // w3 texture word
inline constexpr int32_t qv_TexTriSmooth = 0x490D;      // w3 group, w4..6 u, w7..9 v, w10..12 kept
inline constexpr int32_t qv_TexTriTexSmooth = 0x470E;   // w3 texture, w4 group, w5..7 u, w8..10 v
inline constexpr int32_t qv_TexTriLine = 0x470D;        // w3 texture, w4..6 u, w7..9 v, w10..12 kept
inline constexpr int32_t qv_FlatPoly = 0x5303;          // material only
inline constexpr int32_t qv_FlatTriLine = 0x6F06;       // w3..5 kept
inline constexpr int32_t qv_TexPolyTex = 0x780D;        // w3 texture, w4..6 u, w7..9 v, w10..12 refs

// Header length in words of a primitive whose type word is `type`.
inline constexpr int32_t primHeaderLength(int32_t type) { return type & 0xFF; }
// Vertices in a vertex list (the words before its kPrimListEnd).
inline int32_t primListLength(const qv_Prim* list) {
  int32_t n = 0;
  while (list[n] != kPrimListEnd) ++n;
  return n;
}

// Per-dot smooth normal.
struct qv_SmoothNormal {
  float x;
  float y;
  float z;
};

// A run of consecutive primitives with one material in a material-sorted stream.
struct qv_MaterialRun {
  int32_t material;
  int32_t first;
  int32_t last;
};

// Shape flag bits (bits 4..7 are never touched by the shape operations).
inline constexpr uint8_t kShapeCull = 0x01;        // back-face culling of its primitives
inline constexpr uint8_t kShapeChanged = 0x02;     // dots or primitives edited in place
inline constexpr uint8_t kShapeExplodable = 0x04;  // may be exploded: one private dot per vertex
inline constexpr uint8_t kShapeSmooth = 0x08;      // smoothNormals present and used

// Record states.
inline constexpr uint8_t kShapeReleased = 0;
inline constexpr uint8_t kShapeInitialised = 17;
inline constexpr uint8_t kShapeCreated = 34;

// Bounding box layout used everywhere in the engine.
enum qv_BoxIndex { kBoxXMin = 0, kBoxXMax = 1, kBoxZMin = 2, kBoxZMax = 3, kBoxYMin = 4, kBoxYMax = 5 };

struct qv_ExplosionState;  // the running explosion of a shape (engine/scene/explosion.h)

struct qv_Shape {
  uint8_t state;
  qv_Dot* dots;
  qv_Prim* prims;
  int32_t dotCount;
  int32_t primCount;
  int16_t depthMode;   // 0 ordinary, 1 fixed depth depthValue, 2 pushed back by depthValue
  int32_t depthValue;
  qv_PolyPlane* polyPlanes;
  qv_SmoothNormal* smoothNormals;
  float radius;
  float bbox[6];       // x-min, x-max, z-min, z-max, y-min, y-max
  uint8_t flags;
  qv_ExplosionState* explosion;
  int32_t reservedWord1;
  uint32_t reservedWord2;
  void* extraBlock;    // freed by qv_ReleaseShape when set
  int32_t materialRunCount;
  qv_MaterialRun* materialRuns;
};

// --- Creation, refresh, release ---------------------------------------------------------------
// Every array a created shape holds comes from the C allocator (std::malloc) and is freed with
// std::free by qv_ReleaseShape.

// Defaults: null arrays, zero counts, empty box, cull flag set, explodable and smooth cleared;
// state 17. radius is left as it was.
void qv_InitShape(qv_Shape* shape);
// Creates an initialised shape from the caller's dots and prims (and smoothNormals when the
// smooth flag is set) through the current renderer kind's shape creation; the caller keeps its
// arrays. Errors 100, 106, 266, 210, 211, then those of the back end. Returns true on success.
bool qv_NewShapeExt(qv_Shape* shape);
// Makes an initialised shape live on the caller's arrays (malloc'd; the shape owns them from
// now on and frees them on release). Errors 100, 106, 266, 206, 221.
bool qv_NewShapeOnArrays(qv_Shape* shape, int32_t dotCount, int32_t primCount, qv_Dot* dots,
                         qv_Prim* prims, qv_PolyPlane* planes, qv_SmoothNormal* smoothNormals,
                         bool computePlanes);
// Refreshes everything derived from the dots and primitives; clears the changed flag.
bool qv_ShapeChanged(qv_Shape* shape);
// Frees the shape's arrays (a running explosion is ended first); state 0. Errors 100, 106, 267.
bool qv_ReleaseShape(qv_Shape* shape);

// --- Counting ---------------------------------------------------------------------------------
int32_t qv_CountDots_LL(const qv_Dot* dots);
int32_t qv_CountDots(qv_Shape* shape);
// Walks the stream once; rewrites every vertex-count word with its plain count (clearing the
// concave tag). Outputs may be null. True when every primitive has at most three vertices.
bool qv_CountPrimitives(qv_Prim* prims, int32_t* primCount, int32_t* streamLength,
                        int32_t* vertexTotal);
// qv_CountDots, then qv_CountPrimitives over prims; stores primCount; returns the stream length
// in words (0 after an error).
int32_t qv_CountShapeDotsAndPrims(qv_Shape* shape);

// Checks every vertex-list entry of the stream against the dot count (208 with the index) and the
// three reference dots of textured polygons (1273 with the index; -1 is allowed there).
bool CheckPrimDotIndices(const qv_Prim* prims, int32_t dotCount);

// --- Planes and concave tagging ---------------------------------------------------------------
// One plane per primitive, from the first three entries of its vertex list: (c - b) x (a - b).
bool qv_CalcShapePolyNormals(qv_Shape* shape, qv_PolyPlane* polyPlanes);
// Marks polygons of more than three vertices that have a reflex corner (bit 15 of word 1).
void TagConcavePrims(const qv_Dot* dots, qv_Prim* prims, const qv_PolyPlane* polyPlanes);
