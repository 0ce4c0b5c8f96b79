// The Glide back end's screen drawing: rectangles, 8-bit pictures blitted in tiles through the tile
// slot of texture memory, the palette table of a picture, and sprite textures drawn over a
// parallelogram clipped to a rectangle.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_draw.h"
#include "engine/glide/glide_state.h"

using platform::GlideProcs;
using platform::GlideTexInfo;
using platform::GlideTmuVertex;
using platform::GlideVertex;
using platform::kGlideAspect1x1;
using platform::kGlideBackBuffer;
using platform::kGlideBlendOne;
using platform::kGlideBlendOneMinusSrcAlpha;
using platform::kGlideBlendSrcAlpha;
using platform::kGlideBlendZero;
using platform::kGlideChromakeyDisable;
using platform::kGlideChromakeyEnable;
using platform::kGlideClamp;
using platform::kGlideCombineLocal;
using platform::kGlideCombineScaleOther;
using platform::kGlideFactorLocal;
using platform::kGlideFactorOne;
using platform::kGlideFactorZero;
using platform::kGlideFrontBuffer;
using platform::kGlideMipMapLevelsBoth;
using platform::kGlideSourceConstant;
using platform::kGlideSourceIterated;
using platform::kGlideSourceTexture;
using platform::kGlideTexP8;

namespace {

// Everything here draws at once with Glide calls and queues nothing. Rectangles and pictures go
// through intoBuffers, which picks the front and back buffers, while sprite textures are drawn
// into whichever buffer is current. A picture is cut into 256 by 256 tiles that pass one after
// another through a single slot of texture memory, so each tile must be drawn before the next one
// is loaded. Sprite textures use the ordinary resident textures and are clipped here on the
// processor. All three drawing calls set gFxDraw.kind to -1, which makes the triangle queue set
// its combine state again before its next use.
constexpr int32_t kTile = 256;

// The sum is rounded to the float precision available at the size of kGlideSnap, so taking the
// constant away leaves the value on a coarser grid. Compiler options that let the two operations
// cancel would remove the snapping.
float snap(float value) { return (value + kGlideSnap) - kGlideSnap; }

// Draws into the front buffer (flags bit 0) and the back buffer (bit 1); the back buffer stays the
// target.
template <typename Draw>
void intoBuffers(int32_t bufferFlags, Draw draw) {
  // With both bits set the draw runs twice, so it must be repeatable. With neither bit set nothing
  // is drawn, but the back buffer is still selected.
  const GlideProcs& gr = platform::glide();
  if ((bufferFlags & 1) != 0) {
    gr.grRenderBuffer(kGlideFrontBuffer);
    draw();
  }
  gr.grRenderBuffer(kGlideBackBuffer);
  if ((bufferFlags & 2) != 0) draw();
}

GlideVertex screenVertex(float x, float y, float s, float t) {
  GlideVertex v{};
  v.x = snap(x);
  v.y = snap(y);
  v.r = v.g = v.b = 255.0f;
  v.a = 255.0f;
  // With 1/w equal to 1, s/w and t/w are simply s and t, so callers can pass plain texture
  // coordinates.
  v.oow = 1.0f;
  v.tmu[0] = GlideTmuVertex{s, t, 1.0f};
  v.tmu[1] = GlideTmuVertex{s, t, 1.0f};
  return v;
}

// The tile slot: the first slot of the tile class on unit 0; its texture loses it (1514 without one).
qv_3Dfx_MemSlot* tileSlot() {
  // The slot table means nothing until the layout has been made, so this comes before any lookup
  // in it.
  if (!gFx.layoutValid) QV_CALL(qv_3Dfx_LayoutTexMem(), nullptr);
  const int32_t s = gFx.firstSlot[0][kFxTileClass];
  QV_REQUIRE(s >= 0 && gFx.memSlots[s].texture != kFxSlotRunEnd, qv_3DfxillegalOldSlotNotFound, nullptr);
  qv_3Dfx_MemSlot& slot = gFx.memSlots[s];
  // An ordinary texture living in this slot is about to be overwritten. Dropping it first keeps
  // the resident records from pointing at tile data.
  if (slot.texture >= 0 && slot.texture != kFxTileTexture) qv_3Dfx_DropResident(slot.texture);
  slot.texture = kFxTileTexture;
  slot.lastFrame = gFx.frame;
  // Forget the unit's selected texture, because the source set for tiles is not one of the
  // numbered textures.
  gFx.selected[slot.tmu] = -1;
  return &slot;
}

// A polygon clipped to a rectangle (left, top, right, bottom), its texture coordinates interpolated.
int32_t clipPolygon(const GlideVertex* in, int32_t n, const float clip[4], GlideVertex* out) {
  // The input may hold at most 16 vertices. A convex polygon gains at most one vertex per edge, so
  // a quad ends with no more than 8.
  GlideVertex a[16], b[16];
  std::memcpy(a, in, sizeof(GlideVertex) * n);
  GlideVertex* source = a;
  GlideVertex* target = b;
  for (int edge = 0; edge < 4 && n > 0; ++edge) {
    const auto inside = [&](const GlideVertex& v) {
      switch (edge) {
        case 0: return v.x >= clip[0];
        case 1: return v.y >= clip[1];
        case 2: return v.x <= clip[2];
        default: return v.y <= clip[3];
      }
    };
    const auto cut = [&](const GlideVertex& p, const GlideVertex& q) {
      // The division is sound because cut is called only when p and q lie on different sides, so
      // their coordinates differ. With p.x = -10, q.x = 30 and a left edge of 0, f is 10 / 40 =
      // 0.25, and an s running from 0 to 40 becomes 10 at the cut.
      const float f = edge == 0   ? (clip[0] - p.x) / (q.x - p.x)
                      : edge == 1 ? (clip[1] - p.y) / (q.y - p.y)
                      : edge == 2 ? (clip[2] - p.x) / (q.x - p.x)
                                  : (clip[3] - p.y) / (q.y - p.y);
      GlideVertex v = p;
      v.x = p.x + (q.x - p.x) * f;
      v.y = p.y + (q.y - p.y) * f;
      v.tmu[0].sow = p.tmu[0].sow + (q.tmu[0].sow - p.tmu[0].sow) * f;
      v.tmu[0].tow = p.tmu[0].tow + (q.tmu[0].tow - p.tmu[0].tow) * f;
      return v;
    };
    int32_t m = 0;
    // One step can write two vertices, so stopping at 15 keeps the last write inside the 16
    // entries.
    for (int32_t i = 0; i < n && m < 15; ++i) {
      const GlideVertex& p = source[i];
      const GlideVertex& q = source[(i + 1) % n];
      const bool pin = inside(p), qin = inside(q);
      if (pin) target[m++] = p;
      if (pin != qin && m < 16) target[m++] = cut(p, q);
    }
    n = m;
    // The result of this edge becomes the input of the next. After the loop source holds the final
    // polygon, even when a pass was the last because nothing remained.
    GlideVertex* swap = source;
    source = target;
    target = swap;
  }
  std::memcpy(out, source, sizeof(GlideVertex) * n);
  return n;
}

// Colours count 128 as full strength: 64 gives 127, 128 gives 255, and anything brighter stays at
// 255.
uint8_t modulate(uint8_t c) { return c <= 128 ? static_cast<uint8_t>((c * 255) >> 7) : 255; }

}  // namespace

bool qv_3Dfx_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                      int32_t bufferFlags) {
  QV_TRACE("qv_3Dfx_DrawRect");
  QV_REQUIRE_STARTED(false);
  if (!gFx.vramOpen) return false;
  const GlideProcs& gr = platform::glide();
  // The colour comes from the constant alone, which is why the corners below can carry zero
  // texture coordinates.
  gr.grColorCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceConstant, kGlideSourceConstant, false);
  gr.grConstantColorValue(0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue);
  const float l = static_cast<float>(x), t = static_cast<float>(y);
  // Right and bottom are the edges just past the rectangle: x = 10 with width 20 spans 10 to 30.
  const float r = static_cast<float>(x + width), b = static_cast<float>(y + height);
  const GlideVertex quad[4] = {screenVertex(l, t, 0, 0), screenVertex(r, t, 0, 0), screenVertex(r, b, 0, 0),
                               screenVertex(l, b, 0, 0)};
  // The back buffer is drawn whatever the caller's flags say; only the front buffer is optional.
  intoBuffers(bufferFlags | 2, [&] { gr.grDrawPolygonVertexList(4, quad); });
  gFxDraw.kind = -1;
  return true;
}

uint32_t* qv_3Dfx_MakePaletteTable(const qvu_PaletteEntry* palette, int32_t count) {
  QV_TRACE("qv_3Dfx_MakePaletteTable");
  QV_REQUIRE_PTRS(nullptr, palette);
  // The table comes from calloc and belongs to the caller, who must release it with free. It has
  // 256 entries whatever count is.
  auto* table = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
  QV_REQUIRE_STR(table != nullptr, qv_OutOfMemory, "qv_3Dfx_MakePaletteTable", nullptr);
  for (int32_t i = 0; i < 256; ++i) {
    // Entries past count become opaque black, so a pixel index outside a short palette still has a
    // defined colour.
    if (i >= count) {
      table[i] = 0xFF000000u;
      continue;
    }
    table[i] = 0xFF000000u | (static_cast<uint32_t>(palette[i].red >> 8) << 16) |
               (static_cast<uint32_t>(palette[i].green >> 8) << 8) | (palette[i].blue >> 8);
  }
  return table;
}

bool qv_3Dfx_BlitPict(const uint8_t* pixels, uint32_t* palette, int32_t width, int32_t height, int32_t rowBytes,
                      int32_t transparentIndex, int32_t x, int32_t y, int32_t bufferFlags) {
  QV_TRACE("qv_3Dfx_BlitPict");
  QV_REQUIRE_PTRS(false, pixels, palette);
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, false);
  qv_3Dfx_MemSlot* slot = tileSlot();
  if (slot == nullptr) return false;
  const GlideProcs& gr = platform::glide();
  if (transparentIndex >= 0 && transparentIndex < 256) {
    // This changes the caller's table: the top byte and the low two bits of each channel are
    // cleared, so 0xFF123456 becomes 0x00103454. It must happen before the palette is downloaded,
    // so that the texels and the key hold the same colour.
    palette[transparentIndex] &= 0xFCFCFCu;
    gr.grChromakeyValue(palette[transparentIndex]);
    gr.grChromakeyMode(kGlideChromakeyEnable);
  } else {
    gr.grChromakeyMode(kGlideChromakeyDisable);
  }
  qv_3Dfx_DownloadPalette(slot->tmu, palette);
  // The texture colour is passed through at a factor of one, so the vertex colours have no effect
  // on the picture.
  gr.grColorCombine(kGlideCombineScaleOther, kGlideFactorOne, kGlideSourceIterated, kGlideSourceTexture, false);
  gr.grTexCombine(slot->tmu, kGlideCombineLocal, kGlideFactorZero, kGlideCombineLocal, kGlideFactorZero, false, false);
  gr.grTexClampMode(slot->tmu, kGlideClamp, kGlideClamp);
  const GlideTexInfo info{0, 0, kGlideAspect1x1, kGlideTexP8, gFx.tileBuffer};
  for (int32_t ty = 0; ty < height; ty += kTile) {
    for (int32_t tx = 0; tx < width; tx += kTile) {
      // The last column and row may be smaller: a picture 600 wide is drawn as tiles of 256, 256
      // and 88.
      const int32_t tw = width - tx < kTile ? width - tx : kTile;
      const int32_t th = height - ty < kTile ? height - ty : kTile;
      for (int32_t row = 0; row < th; ++row) {
        // Texture rows lie 256 bytes apart while picture rows lie rowBytes apart, so each row is
        // copied separately.
        std::memcpy(gFx.tileBuffer + static_cast<size_t>(row) * kTile,
                    pixels + static_cast<ptrdiff_t>(ty + row) * rowBytes + tx, static_cast<size_t>(tw));
      }
      // Only rows 0 to th - 1 are sent. Older texels may remain below or to the right, but the
      // quad's coordinates stop at tw and th.
      gr.grTexDownloadMipMapLevelPartial(slot->tmu, slot->address, 0, 0, kGlideAspect1x1, kGlideTexP8,
                                         kGlideMipMapLevelsBoth, gFx.tileBuffer, 0, th - 1);
      gr.grTexSource(slot->tmu, slot->address, kGlideMipMapLevelsBoth, &info);
      const float l = static_cast<float>(x + tx), t = static_cast<float>(y + ty);
      const float r = l + static_cast<float>(tw), b = t + static_cast<float>(th);
      const float s = static_cast<float>(tw), u = static_cast<float>(th);
      const GlideVertex quad[4] = {screenVertex(l, t, 0, 0), screenVertex(r, t, s, 0), screenVertex(r, b, s, u),
                                   screenVertex(l, b, 0, u)};
      intoBuffers(bufferFlags, [&] { gr.grDrawPolygonVertexList(4, quad); });
    }
  }
  // Leave keying off, or later textured drawing would lose texels that match this picture's key.
  gr.grChromakeyMode(kGlideChromakeyDisable);
  gFx.selected[slot->tmu] = -1;
  gFxDraw.kind = -1;
  return true;
}

bool qv_3Dfx_BlitSpriteTexture(int16_t texture, const float corners[6], uint32_t colour, const float clip[4]) {
  QV_TRACE_INT("qv_3Dfx_BlitSpriteTexture", texture);
  QV_REQUIRE_PTRS(false, corners, clip);
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, false);
  QV_REQUIRE_INT(texture >= 0 && texture < gFx.texCount && texture < qv_GetTextureCount(), qv_TextureOverflow, texture,
                 false);
  QV_REQUIRE_INT(gTextureTab[texture].inUse != 0, qv_SpriteTextureNotDefined, texture, false);
  QV_REQUIRE_INT(gTextureTab[texture].sprite != 0, qv_TextureNotSpriteTexture, texture, false);
  const uint8_t alpha = static_cast<uint8_t>(colour >> 24);
  // A fully transparent sprite counts as drawn, and no Glide state is touched.
  if (alpha == 0) return true;
  const GlideProcs& gr = platform::glide();
  // Only the colour channels go through modulate; alpha already uses the full 0 to 255 range.
  const uint32_t constant = (static_cast<uint32_t>(alpha) << 24) |
                            (static_cast<uint32_t>(modulate(static_cast<uint8_t>(colour >> 16))) << 16) |
                            (static_cast<uint32_t>(modulate(static_cast<uint8_t>(colour >> 8))) << 8) |
                            modulate(static_cast<uint8_t>(colour));
  gr.grConstantColorValue(constant);
  gr.grColorCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceConstant, kGlideSourceTexture, false);
  gr.grAlphaCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceConstant, kGlideSourceTexture, false);
  gr.grAlphaBlendFunction(kGlideBlendSrcAlpha, kGlideBlendOneMinusSrcAlpha, kGlideBlendOne, kGlideBlendZero);
  gFxDraw.kind = -1;
  const qv_3Dfx_TexSlot& fx = gFx.texSlots[texture];
  const float width = static_cast<float>(gTextureTab[texture].width);
  const float height = static_cast<float>(gTextureTab[texture].height);
  const int32_t across = fx.sliced != 0 ? fx.slicesAcross : 1;
  const int32_t down = fx.sliced != 0 ? fx.slicesDown : 1;
  // The first corner is the origin and the other two give the directions of the picture's width
  // and height. The fourth corner is never passed; it follows as the origin plus both vectors.
  const float ux = corners[2] - corners[0], uy = corners[3] - corners[1];
  const float vx = corners[4] - corners[0], vy = corners[5] - corners[1];
  for (int32_t row = 0; row < down; ++row) {
    for (int32_t column = 0; column < across; ++column) {
      const int32_t part = fx.sliced != 0 ? fx.slices[row][column] : texture;
      const qv_3Dfx_TexSlot* partSlot = qv_3Dfx_Slot(part);
      if (partSlot == nullptr || partSlot->info.data == nullptr) continue;
      // Each slice covers its own fraction of the parallelogram. For a texture 300 wide, the
      // second column starts at 256 / 300 = 0.853 and its 44 remaining texels end at 1.
      const float u0 = fx.sliced != 0 ? static_cast<float>(column * kTile) / width : 0.0f;
      const float v0 = fx.sliced != 0 ? static_cast<float>(row * kTile) / height : 0.0f;
      const float partW = static_cast<float>(gTextureTab[part].width);
      const float partH = static_cast<float>(gTextureTab[part].height);
      const float u1 = fx.sliced != 0 ? u0 + partW / width : 1.0f;
      const float v1 = fx.sliced != 0 ? v0 + partH / height : 1.0f;
      const float sMax = partW * partSlot->sScale;
      const float tMax = partH * partSlot->tScale;
      const float uv[4][4] = {{u0, v0, 0, 0}, {u1, v0, sMax, 0}, {u1, v1, sMax, tMax}, {u0, v1, 0, tMax}};
      GlideVertex quad[4];
      for (int i = 0; i < 4; ++i) {
        quad[i] = screenVertex(corners[0] + ux * uv[i][0] + vx * uv[i][1], corners[1] + uy * uv[i][0] + vy * uv[i][1],
                               uv[i][2], uv[i][3]);
        quad[i].a = static_cast<float>(alpha);
      }
      GlideVertex clipped[16];
      const int32_t n = clipPolygon(quad, 4, clip, clipped);
      // Fewer than three vertices means the part lies outside the clip rectangle. Testing this
      // before MakeResident avoids loading textures for parts that are not seen.
      if (n < 3) continue;
      if (!qv_3Dfx_MakeResident(part, -1)) return false;
      gr.grDrawPolygonVertexList(n, clipped);
    }
  }
  // Go back to plain overwriting for whatever is drawn next.
  gr.grAlphaBlendFunction(kGlideBlendOne, kGlideBlendZero, kGlideBlendOne, kGlideBlendZero);
  return true;
}
