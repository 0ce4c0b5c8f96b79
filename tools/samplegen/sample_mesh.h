// Meshes of the sample shapes and the engine started to write them as shape data.
//
// A mesh is built from faces whose front side is chosen by a point they face away from, then turned
// into a loaded shape and written by the engine's own shape data writer. The writer looks the
// materials up, so the common materials text of "data.mrg" is defined first.
//
// The renderer draws polygons only in composite (textured) materials: every polygon uses the
// composite of a common material and a texture slot named like the texture it shows
// (WriterEngine::textured), so that the shape data carries that name and the game resolves it to
// the texture it loaded under that name. Sprites may use any material.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape_io.h"
#include "tools/mrg/merged_archive_writer.h"

namespace samplegen::mesh {

// Reports what could not be made (with the engine's error code) and ends the builder.
[[noreturn]] void fail(const std::string& what);
// fail(what) unless `ok` and no engine error is pending.
void check(bool ok, const std::string& what);

struct Vec {
  float x, y, z;
};
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The composite (textured) materials made by WriterEngine::textured. Only a textured polygon
// carries reference dots (its own first three); others carry -1.
std::set<int32_t>& texturedMaterials();

// A mesh under construction: dots, a primitive stream, smoothing groups and sub-objects.
class Mesh {
 public:
  int32_t addDot(Vec p);
  // A triangle or polygon whose front faces away from `away` (turned round when it does not), in
  // smoothing group `group` (-1: none).
  void face(int32_t material, std::vector<int32_t> v, Vec away, int32_t group = -1);
  // A textured three-cornered polygon (the grid's form) whose corners take the given texture
  // positions (0 to 256 across the picture), front facing away from `away` as for face().
  void mappedTriangle(int32_t material, std::vector<int32_t> v, std::vector<std::pair<int32_t, int32_t>> uv, Vec away);
  // Both sides of a thin polygon.
  void twoSided(int32_t material, const std::vector<int32_t>& v);
  // Two upright cut-outs crossed at the origin, in the x-z and the y-z planes, both sided: `outline`
  // gives each one's corners as (across, height).
  void crossedCutOuts(int32_t material, const std::vector<std::pair<float, float>>& outline);
  // An axis-aligned box; `faces` leaves out the sides not asked for (bit 0 -x, 1 +x, 2 -y, 3 +y,
  // 4 -z, 5 +z).
  void box(int32_t material, Vec low, Vec high, int faces = 0x3F);
  // A cone of `sides` faces around (x, y) from z0 (radius r) to its tip at z1, closed below.
  void cone(int32_t material, float x, float y, float z0, float z1, float r, int sides);
  // From now on polygons are written as triangles (a fan from their first corner), as the game's
  // collision meshes need them.
  void trianglesOnly(bool on) { trianglesOnly_ = on; }
  // From now on every face is written as three-cornered textured polygons, the only triangles the
  // race's collision grid takes (gate shapes, the scenery's collision forms).
  void gridTriangles(bool on) { gridTriangles_ = on; }
  // The shape's class word (0 by default: an ordinary object; 4 puts it into the race's layer B).
  void classWord(uint32_t word) { classWord_ = word; }
  // A sprite of width x height on dot d.
  void sprite(int32_t material, int32_t d, float width, float height);
  // Ends a sub-object: it holds the primitives made since the previous one.
  void subObject(const char* name, int32_t parent = -1);

  int32_t primCount() const { return static_cast<int32_t>(groups_.size()); }

  // The loaded shape to write (arrays from the C allocator; qv_ReleaseOldShape frees them).
  void into(qv_OldShape& shape) const;

 private:
  struct Sub {
    const char* name;
    int32_t parent;
    int32_t end;  // one past its last primitive
  };
  std::vector<Vec> dots_;
  std::vector<qv_Prim> words_;
  std::vector<int32_t> groups_;
  std::vector<Sub> subs_;
  bool trianglesOnly_ = false;
  bool gridTriangles_ = false;
  uint32_t classWord_ = 0;
};

// The shape data of a mesh, written by the engine (compressed dots by default; float dots where the
// dots do not span all three axes).
// A shape of one box in the collision grid's triangles, as the scenery's collision forms are.
Mesh gridBox(int32_t material, Vec low, Vec high, const char* name);

// A scenery placement line: x, y and the height (which the reader ignores), the second, third and
// first angles in degrees, and the scale on every axis.
std::string placementLine(float x, float y, float z, float firstAngle, float scale);

std::vector<uint8_t> shapeData(const Mesh& mesh, const std::string& name, uint32_t flags = kShapeDataCompressedDots);

// The engine, started for the writer, with the common materials of "data.mrg" defined (from the
// "materials.txt" of its folder "commonmaterials", which must be in the archive already).
class WriterEngine {
 public:
  explicit WriterEngine(const tools::MergedArchiveWriter& data);
  ~WriterEngine();
  WriterEngine(const WriterEngine&) = delete;
  WriterEngine& operator=(const WriterEngine&) = delete;

  // The composite of a common material with a texture slot of that name (claimed once).
  int32_t textured(int32_t material, const char* textureName);
};

}  // namespace samplegen::mesh

namespace samplegen::materials {

// The common materials' numbers (common_materials.cpp writes them) that the sample shapes use.
inline constexpr int32_t kSnow = 1;
inline constexpr int32_t kRock = 2;
inline constexpr int32_t kMarker = 4;
inline constexpr int32_t kFlag = 14;

}  // namespace samplegen::materials
