// Shape data: the engine's big-endian chunked file format for meshes, its reader (data -> loaded
// shape, engine/scene/loaded_shape.h) and its writer (loaded shape -> data).
//
// A chunk is a 4-byte tag (its ASCII characters as a big-endian number), a big-endian u32 payload
// length L and L bytes of payload; chunks are not aligned. "End " ends the data and has no length; a
// bare number 0x00010001..0x00010004 in the place of a tag is a version word (4 bytes); "Attr" and
// "Grup" carry 4 bytes of payload without a length. The format version (0 until a version word or a
// "QARV" chunk sets it) decides whether "Atr2" bit 3 (back-face culling) counts (from 0x00010004) and
// whether unknown tags are skipped with the warning 625 (from 0x00010005) or end reading with 609.
//
// The reader takes the data's length and checks everything against it and the engine's limits:
// a chunk that runs past the data, or whose payload disagrees with its length (counts, names,
// primitive streams, key tracks), is refused with 641 (the chunk's tag as text); a value the engine
// cannot take (a dot, sub-object or parent index outside its table, an unknown primitive form, a
// vertex count the form does not allow, a name too long, a coordinate that is not a finite number)
// with 609 (the value). Nothing past the data is ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/loaded_shape.h"

constexpr uint32_t qv_ShapeTag(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

inline constexpr uint32_t kShapeDataVersion3 = 0x00010003;
inline constexpr uint32_t kShapeDataVersionCullBit = 0x00010004;      // "Atr2" bit 3 honoured
inline constexpr uint32_t kShapeDataVersionSkipsUnknown = 0x00010005; // unknown tags skipped (625)
inline constexpr uint32_t kShapeDataVersionWritten = 0x00010006;      // what the writer writes
inline constexpr uint32_t kShapeDataBareVersionFirst = 0x00010001;
inline constexpr uint32_t kShapeDataBareVersionLast = 0x00010004;

// Old 16-bit primitive stream ("Line"): a vertex list ends with 0x7000, the stream with 0x6000.
inline constexpr int16_t kLineListEnd = 0x7000;
inline constexpr int16_t kLineStreamEnd = 0x6000;
// Two forms only the 16-bit stream knows; reading rewrites them.
inline constexpr int32_t qv_TexPolyPairs = 0x430D;  // u and v in pairs; becomes 0x780D
inline constexpr int32_t qv_FlatTriLine7 = 0x6F07;  // read like 0x6F06

// MakeDataFromShape flag: compressed dots ("cDot") instead of float dots ("FDot").
inline constexpr uint32_t kShapeDataCompressedDots = 0x1;

// ---- Reading -------------------------------------------------------------------------------------

// Reads `length` bytes of shape data into `shape` (initialised first). Returns the address of the
// "Cust" chunk's length word inside `data` (a big-endian u32, then the custom bytes), or null when
// there is none or on failure (test gErrorCode). On failure the shape keeps what was read so far;
// qv_ReleaseOldShape frees it. 106 for a null shape or data.
const uint8_t* MakeShapeFromData(qv_OldShape* shape, const uint8_t* data, int32_t length);

// The "TxNm" payload: gives every primitive's texture word the engine texture of the last entry
// with that local number (0 when none lists it). Names resolve through qv_GetTextureIDOrDefault.
bool ResolveTexIDs(qv_OldShape* shape, const uint8_t* payload, int32_t length);
// The "SmGr" payload: checks that every listed primitive index is below the primitive count (644).
bool DispatchOldSmoothGroups(qv_OldShape* shape, const uint8_t* lists, int32_t length);
// End of reading: every primitive that carries a texture word gets the composite material of its
// material and that texture (materials must be in the table and in use: 700, 701).
bool GenerateShapeCompositeMaterials(qv_OldShape* shape);
// End of reading: the older forms become current ones (0x4106, 0x5006 -> qv_Sprite; 0x470E, 0x490D
// -> qv_TexTri; 0x5303, 0x780D -> qv_TexPoly) and their smoothing groups go to primSmoothGroups.
bool ConvertShapeToCompositePrimsAndSendSmooGroups(qv_OldShape* shape);

// ---- Dot compression ------------------------------------------------------------------------------

// Offset = the centre of the dots' box, scale = 65534 / the box's extent, per axis; error = the
// largest relative round-trip error in percent. 264 (with the value) when a dot does not fit 16 bits
// (a flat axis has an infinite scale and never fits).
bool qv_GetDotCompressionParams(const qv_Dot* dots, int32_t count, float offset[3], float scale[3],
                                float* error);
// The "cDot" payload of `count` dots (28 + 6 x count bytes) into out, which holds `outSize` bytes.
bool CrunchDots(const qv_Dot* dots, int32_t count, uint8_t* out, int32_t outSize);
// Reads the six parameters and `count` dots from *cursor (below end), advancing it; ends the dot
// array with the end marker (dots holds count + 1). Only x, y and z are set.
bool DecrunchDots(const uint8_t** cursor, const uint8_t* end, qv_Dot* dots, int32_t count);

// ---- Writing -------------------------------------------------------------------------------------

// Writes the loaded shape as shape data into a new buffer (C allocator; the caller frees it) and its
// size. flags: kShapeDataCompressedDots. A custom block of customLength bytes goes into "Cust" (a
// non-zero length needs the data: 106). Errors: 106, 210, 211, 202, 250, 251, 252, 264, 627, 629,
// 641, 642, and those of the material and texture tables.
bool MakeDataFromShape(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags,
                       const void* custom, int32_t customLength);
bool qv_MakeShapeData(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags);
bool qv_MakeShapeDataWithCustom(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags,
                                const void* custom, int32_t customLength);
