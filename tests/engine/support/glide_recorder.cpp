/*
 * Logs Glide calls and answers them from the settings of one global board. The lambdas built by
 * procs() pass their name and integer arguments to record(), except the fog index lookup, which
 * only computes. A test calls reset(), describes the board through board(), binds the table, runs
 * the back end and then inspects the lists that grew. The lambdas capture nothing and share state
 * through gBoard, so there is one board at a time. Vertices, tables and rows are copied during the
 * call, so the record does not depend on buffers the caller reuses later.
 */
#include "tests/engine/support/glide_recorder.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace glide_recorder {

namespace {

Board gBoard;

// Arguments widen to 64 bits: an unsigned 0xFFFFFFFF is kept as 4294967295, not -1, and a bool
// becomes 0 or 1.
void record(const char* name, std::vector<int64_t> args = {}) { gBoard.calls.push_back(Call{name, std::move(args)}); }

int32_t bytesOf(int32_t format) { return format == kGlideTexP8 ? 1 : 2; }

}  // namespace

int Board::count(const std::string& name) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

// An empty `only` means no filter, so each call is listed; repeated calls give repeated names,
// which lets a test compare exact sequences.
std::vector<std::string> Board::names(const std::vector<std::string>& only) const {
  std::vector<std::string> out;
  for (const Call& c : calls) {
    if (only.empty() || std::find(only.begin(), only.end(), c.name) != only.end()) out.push_back(c.name);
  }
  return out;
}

// Searches from the newest call backwards. A call recorded without arguments also gives an empty
// list, so use count() to tell it from a call that never happened.
std::vector<int64_t> Board::last(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->name == name) return it->args;
  }
  return {};
}

Board& board() { return gBoard; }

// Assigning over the same object keeps references from board() valid, but replaces its vectors, so
// a depth pointer handed out by an earlier lock must not be used afterwards.
void reset() { gBoard = Board{}; }

// A lod is a shift, so the larger level has the smaller number and the loop runs upwards from
// largeLod. Lod 0 to 1 at 1x1 in P8 gives 256 x 256 + 128 x 128 = 81920 bytes. When largeLod
// exceeds smallLod the result is 0.
uint32_t memRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format) {
  uint32_t total = 0;
  for (int32_t lod = largeLod; lod <= smallLod; ++lod) {
    const int32_t larger = 256 >> lod;
    int32_t width = larger, height = larger;
    // One aspect step below 1x1 halves the height, one above halves the width. The max keeps the
    // last levels from vanishing: a larger side of 1 shifted by 1 would give 0 and drop that
    // level's texel from the total.
    if (aspect < kGlideAspect1x1) height = std::max(1, larger >> (kGlideAspect1x1 - aspect));
    if (aspect > kGlideAspect1x1) width = std::max(1, larger >> (aspect - kGlideAspect1x1));
    total += static_cast<uint32_t>(width * height * bytesOf(format));
  }
  return total;
}

float fogW(int32_t index) { return 1040.0f * static_cast<float>(index); }

GlideProcs procs() {
  GlideProcs p{};
  p.grGlideInit = [] { record("grGlideInit"); };
  // The hardware fields are filled in whatever queryAnswer says, so a failed query still leaves
  // values behind.
  p.grSstQueryHardware = [](GlideHardware* hardware) {
    record("grSstQueryHardware");
    hardware->boards = gBoard.boards;
    hardware->textureUnits = gBoard.textureUnits;
    return gBoard.queryAnswer;
  };
  p.grSstSelect = [](int32_t b) { record("grSstSelect", {b}); };
  p.grSstWinOpen = [](uintptr_t, int32_t resolution, int32_t refresh, int32_t format, int32_t origin, int32_t colour,
                      int32_t aux) {
    record("grSstWinOpen", {resolution, refresh, format, origin, colour, aux});
    // Each open uses up one queued answer. With {false, true} the first open fails, the second
    // succeeds, and later ones succeed because the queue is empty.
    if (gBoard.openAnswers.empty()) return true;
    const bool answer = gBoard.openAnswers.front();
    gBoard.openAnswers.erase(gBoard.openAnswers.begin());
    return answer;
  };
  p.grSstWinClose = [] { record("grSstWinClose"); };
  p.grGlideShutdown = [] { record("grGlideShutdown"); };
  p.grBufferSwap = [](int32_t interval) { record("grBufferSwap", {interval}); };
  p.grBufferClear = [](uint32_t colour, uint8_t alpha, uint16_t depth) {
    record("grBufferClear", {colour, alpha, depth});
  };
  p.grRenderBuffer = [](int32_t buffer) {
    record("grRenderBuffer", {buffer});
    // Remembered so that a polygon drawn later can be tagged with the buffer it went to.
    gBoard.renderBuffer = buffer;
  };
  p.grClipWindow = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) { record("grClipWindow", {a, b, c, d}); };
  p.grColorCombine = [](int32_t f, int32_t k, int32_t l, int32_t o, bool i) { record("grColorCombine", {f, k, l, o, i}); };
  p.grAlphaCombine = [](int32_t f, int32_t k, int32_t l, int32_t o, bool i) { record("grAlphaCombine", {f, k, l, o, i}); };
  p.grAlphaBlendFunction = [](int32_t a, int32_t b, int32_t c, int32_t d) { record("grAlphaBlendFunction", {a, b, c, d}); };
  p.grConstantColorValue = [](uint32_t c) { record("grConstantColorValue", {c}); };
  p.grChromakeyMode = [](int32_t m) { record("grChromakeyMode", {m}); };
  p.grChromakeyValue = [](uint32_t c) { record("grChromakeyValue", {c}); };
  p.grDepthBufferMode = [](int32_t m) { record("grDepthBufferMode", {m}); };
  p.grDepthBufferFunction = [](int32_t f) { record("grDepthBufferFunction", {f}); };
  p.grDepthMask = [](bool e) { record("grDepthMask", {e}); };
  p.grDepthBiasLevel = [](int16_t l) { record("grDepthBiasLevel", {l}); };
  p.grFogMode = [](int32_t m) { record("grFogMode", {m}); };
  p.grFogTable = [](const uint8_t table[kGlideFogTableSize]) {
    record("grFogTable");
    std::array<uint8_t, 64> copy{};
    std::memcpy(copy.data(), table, 64);
    gBoard.fogTables.push_back(copy);
  };
  p.grFogColorValue = [](uint32_t c) { record("grFogColorValue", {c}); };
  p.grHints = [](int32_t t, uint32_t f) { record("grHints", {t, f}); };
  p.grLfbLock = [](int32_t type, int32_t buffer, int32_t mode, int32_t origin, bool pipeline, GlideLfbInfo* info) {
    record("grLfbLock", {type, buffer, mode, origin, pipeline});
    // Hands out the board's own depth storage, so writes through the lock change what later locks
    // see. The stride is in bytes at 2 per value: a width of 1024 gives 2048. A test that changes
    // depthWidth or depthHeight must resize depth to match.
    info->base = gBoard.depth.data();
    info->strideBytes = gBoard.depthWidth * 2;
    return gBoard.lockAnswer;
  };
  p.grLfbUnlock = [](int32_t type, int32_t buffer) {
    record("grLfbUnlock", {type, buffer});
    return true;
  };
  p.grTexCombine = [](int32_t tmu, int32_t a, int32_t b, int32_t c, int32_t d, bool e, bool f) {
    record("grTexCombine", {tmu, a, b, c, d, e, f});
  };
  p.grTexFilterMode = [](int32_t tmu, int32_t a, int32_t b) { record("grTexFilterMode", {tmu, a, b}); };
  p.grTexClampMode = [](int32_t tmu, int32_t s, int32_t t) { record("grTexClampMode", {tmu, s, t}); };
  p.grTexMipMapMode = [](int32_t tmu, int32_t m, bool b) { record("grTexMipMapMode", {tmu, m, b}); };
  p.grTexMinAddress = [](int32_t tmu) {
    record("grTexMinAddress", {tmu});
    // The mask keeps the index inside the two-element address arrays for whatever unit number
    // arrives.
    return gBoard.low[tmu & 1];
  };
  p.grTexMaxAddress = [](int32_t tmu) {
    record("grTexMaxAddress", {tmu});
    return gBoard.high[tmu & 1];
  };
  p.grTexCalcMemRequired = [](int32_t small, int32_t large, int32_t aspect, int32_t format) {
    record("grTexCalcMemRequired", {small, large, aspect, format});
    // Uses the same size rule as the byte counts stored with downloads, so a test can check that
    // textures placed by this answer do not overlap.
    return memRequired(small, large, aspect, format);
  };
  p.grTexDownloadMipMap = [](int32_t tmu, uint32_t address, uint32_t evenOdd, const GlideTexInfo* info) {
    record("grTexDownloadMipMap", {tmu, address, evenOdd});
    // The size comes straight from memRequired(), so no extra grTexCalcMemRequired call shows up
    // in the log.
    gBoard.downloads.push_back(
        Download{tmu, address, *info, memRequired(info->smallLod, info->largeLod, info->aspect, info->format)});
  };
  p.grTexDownloadMipMapLevelPartial = [](int32_t tmu, uint32_t address, int32_t lod, int32_t large, int32_t aspect,
                                         int32_t format, uint32_t evenOdd, const void* data, int32_t first,
                                         int32_t last) {
    record("grTexDownloadMipMapLevelPartial", {tmu, address, lod, large, aspect, format, evenOdd, first, last});
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The data pointer is taken as the start of row 0, not of the first row sent, and last is
    // inclusive. Rows 2 to 3 therefore copy bytes 512 to 1023.
    gBoard.partials.push_back(PartialDownload{
        tmu, address, first, last, std::vector<uint8_t>(bytes + first * 256, bytes + (last + 1) * 256)});
  };
  p.grTexDownloadTable = [](int32_t tmu, int32_t type, const void* table) {
    record("grTexDownloadTable", {tmu, type});
    std::array<uint32_t, 256> copy{};
    // Copies 1024 bytes whatever the table type is, so the caller's table must be at least that
    // long.
    std::memcpy(copy.data(), table, sizeof copy);
    gBoard.palettes.push_back(copy);
  };
  p.grTexSource = [](int32_t tmu, uint32_t address, uint32_t evenOdd, const GlideTexInfo*) {
    record("grTexSource", {tmu, address, evenOdd});
  };
  p.grDrawTriangle = [](const GlideVertex* a, const GlideVertex* b, const GlideVertex* c) {
    record("grDrawTriangle");
    gBoard.triangles.push_back({*a, *b, *c});
  };
  p.grDrawPolygonVertexList = [](int32_t n, const GlideVertex* vertices) {
    record("grDrawPolygonVertexList", {n});
    gBoard.polygons.emplace_back(vertices, vertices + n);
    // Pushed together with the polygon, so entry i here belongs to polygons[i].
    gBoard.polygonBuffers.push_back(gBoard.renderBuffer);
  };
  p.guFogTableIndexToW = [](int32_t index) { return fogW(index); };
  return p;
}

// Builds a new table on each call, so a test that replaces an entry in its own procs() result has
// to pass that table to bindGlide itself.
void bind() {
  const GlideProcs p = procs();
  bindGlide(&p);
}

void unbind() { bindGlide(nullptr); }

}  // namespace glide_recorder
