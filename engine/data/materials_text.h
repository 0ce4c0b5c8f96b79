// The materials text file ("materials.txt"): hand-written material definitions, one file per
// materials folder. Two block forms exist: the older positional "MAT" block and the keyword form
// "MAT2". The text must carry the version tag "Version2.8.1" (ignoring case) before its blocks.
//
//   // a comment up to the end of the line
//   Version2.8.1
//   MAT { "Snow", 3, 65535,65535,65535,65535, 0,0,0,0, 50%,50%,50%,100%, 0,0,0,0, 0,
//         ENV { spherical, "Chrome" } }
//   MAT2 { name { "Ice" } id { 4 } primtype { polygon } diffuse { 50%, 100%, 0x80, 255 }
//          texture { 0, "Ice" } texture { 1, "Chrome", reflection } }
//
// Numbers are decimal or "0x" hexadecimal, with an optional '-' and, for decimal ones, an optional
// '%' of the component's full scale. "MAT" colours are 16-bit components (their high byte is kept),
// "MAT2" colours are 8-bit. Strings are double-quoted, at most 30 characters.
#pragma once

#include <cstdint>

// Texture layers of a record: 0 the material's texture, 1 its environment map.
constexpr int kMaterialTextureLayers = 2;

// Environment-map (texture layer) modes.
enum : int16_t {
  qv_EnvMapNone = 100,
  qv_EnvMapSpherical = 101,
  qv_EnvMapReflection = 102,
  qv_EnvMapFacing = 103,
  qv_EnvMapIdentity = 104,
};

// One block of the text. An array of them ends with a record whose id is -1.
struct qv_MaterialRecord {
  char name[32];      // at most 30 characters
  int16_t id;         // the material id to define; -2 when the block gives none
  uint8_t form;       // 0 "MAT", 1 "MAT2"
  uint8_t sprite;     // 1 for "primtype { sprite }"
  uint8_t emission[4];  // red, green, blue, alpha
  uint8_t ambient[4];
  uint8_t diffuse[4];
  uint8_t specular[4];
  char texName[kMaterialTextureLayers][32];  // empty when not given
  int16_t texMode[kMaterialTextureLayers];   // qv_EnvMap* (100 none)
};

enum : uint8_t { qv_MaterialRecordFormMAT = 0, qv_MaterialRecordFormMAT2 = 1 };

// Parses `length` bytes of materials text (no terminating zero needed) into a new array of
// count + 1 records (the last with id -1), stored in *out; returns the count. The array comes from
// the standard allocator: the caller frees it with std::free. On any failure the error is reported
// (106, 703, 709, 10300 to 10318), *out is null and the result is 0; a text without blocks gives 0
// with an array holding only the end record.
int32_t qvu_ParseMaterialsText(const char* text, int32_t length, qv_MaterialRecord** out);
