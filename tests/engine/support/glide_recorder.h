// A recording board for the Glide back end's tests: the entry points of platform/glide.h over a
// board that the test describes (boards found, one or two texture units with their address ranges,
// window opens that succeed or fail on demand, a depth buffer the frame-buffer lock hands out), with
// texture memory sizes computed from the level sizes and the format. Every call is kept with its
// arguments; drawn triangles and polygons, downloads, palettes and fog tables are kept whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/glide.h"

namespace glide_recorder {

struct Call {
  std::string name;
  std::vector<int64_t> args;  // integer arguments (floats truncated, pointers left out)
};

struct Download {
  int32_t tmu;
  uint32_t address;
  platform::GlideTexInfo info;
  uint32_t bytes;  // what the texture needs, by the board's rule
};

struct PartialDownload {
  int32_t tmu;
  uint32_t address;
  int32_t firstRow;
  int32_t lastRow;
  std::vector<uint8_t> rows;  // the rows downloaded, 256 bytes each
};

struct Board {
  // What the board is.
  int32_t boards = 1;
  int32_t textureUnits = 1;
  uint32_t low[2] = {0, 0};
  uint32_t high[2] = {0x3FFFFF, 0x3FFFFF};  // 4 MB each
  bool queryAnswer = true;
  std::vector<bool> openAnswers;  // the answers of the next window opens, in order; true once empty
  bool lockAnswer = true;
  int32_t depthWidth = 1024;
  int32_t depthHeight = 768;
  std::vector<uint16_t> depth = std::vector<uint16_t>(1024 * 768, 0xFFFF);
  // What reached it.
  std::vector<Call> calls;
  std::vector<std::array<platform::GlideVertex, 3>> triangles;
  std::vector<std::vector<platform::GlideVertex>> polygons;
  std::vector<Download> downloads;
  std::vector<PartialDownload> partials;
  std::vector<std::array<uint32_t, 256>> palettes;
  std::vector<std::array<uint8_t, 64>> fogTables;
  int32_t renderBuffer = platform::kGlideBackBuffer;
  std::vector<int32_t> polygonBuffers;  // the render buffer of each polygon drawn

  int count(const std::string& name) const;
  // The names of the calls in order (optionally only those in `only`).
  std::vector<std::string> names(const std::vector<std::string>& only = {}) const;
  // The arguments of the last call of that name (empty when none).
  std::vector<int64_t> last(const std::string& name) const;
};

// The board (fresh after reset).
Board& board();
void reset();
// Binds the recording entry points (platform::bindGlide) and unbinds them.
void bind();
void unbind();
// The entry points, for tests that change one.
platform::GlideProcs procs();

// Bytes of a texture's levels from largeLod down to smallLod, by the board's rule: each level's
// width x height x texel bytes (1 for 8-bit formats, 2 for 16-bit ones), the smaller side at least 1.
uint32_t memRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format);
// The w of a fog-table index: 1040 x index (rising to 65520).
float fogW(int32_t index);

}  // namespace glide_recorder
