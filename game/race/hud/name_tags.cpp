// Racer name tags and connection markers: see name_tags.h.
#include "game/race/hud/name_tags.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/font8x7.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_color_port.h"
#include "game/race/camera/camera_view.h"
#include "game/race/hud/hud_port_ready.h"
#include "game/race/hud/hud_resources.h"
#include "game/race/replay_store.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/texture_loader.h"

namespace {

// Builds two kinds of racer name tags and keeps the ones in the 3D view over their racers.
// makeNameTagTexture copies glyph cells from the HUD's font sheets into a texture of its own,
// while CreatePlayerNametag writes the built-in font into one of eight common sprites.
// createAllNametags must run before updateNametags, since it binds those sprites to their overlay
// slots. Each frame the two update functions hide their eight slots, and placeOverRacer shows
// again those whose racer is near enough and in the picture.
constexpr int32_t kCellWidth = 11;  // glyph cell, pixels
constexpr int32_t kCellHeight = 14;
constexpr int32_t kTagHeight = 32;
constexpr float kTagRange = 30000.0f;

// Copies the glyph of each character from a sheet into the buffer's first 14 rows, cell k at byte
// cellBytes k. A character whose cell lies outside the sheet, or that does not fit the row, stays blank.
void copyGlyphs(const HudFontSheet& sheet, const std::vector<uint8_t>& text, int32_t cellBytes, uint8_t* buffer) {
  const int32_t row = sheet.rowBytes;
  for (size_t k = 0; k < text.size(); ++k) {
    const int32_t c = text[k];
    const int64_t to = static_cast<int64_t>(cellBytes) * static_cast<int64_t>(k);
    if (to + cellBytes > row) break;
    if (c < 32) continue;
    // Character 'A' (65) is cell 33: column 1, row 2, so its top is pixel row 28. The slot mark
    // 131 of slot 3 is cell 99: column 3, row 6, top 84.
    const int64_t from = static_cast<int64_t>(cellBytes) * ((c - 32) % 16);
    const int32_t top = kCellHeight * ((c - 32) / 16);
    if (from + cellBytes > row || top + kCellHeight > sheet.height) continue;
    for (int32_t y = 0; y < kCellHeight; ++y) {
      std::memcpy(buffer + static_cast<int64_t>(y) * row + to,
                  sheet.pixels + static_cast<int64_t>(top + y) * row + from, static_cast<size_t>(cellBytes));
    }
  }
}

// Clears the tag's 32 rows, draws the text into them and defines texture `id` from them. The
// clearing matters because both sheets use one buffer: glyphs of the first would otherwise remain
// in cells the second leaves blank. The buffer must hold 32 rows of this sheet's rowBytes.
void defineFromSheet(int16_t id, const HudFontSheet& sheet, const std::vector<uint8_t>& text, int32_t cellBytes,
                     std::vector<uint8_t>& buffer, const char* name) {
  std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kTagHeight) * sheet.rowBytes, 0);
  copyGlyphs(sheet, text, cellBytes, buffer.data());
  qv_DefineTexture(id, buffer.data(), sheet.width, kTagHeight, sheet.rowBytes, sheet.depth, sheet.palette,
                   static_cast<int16_t>(sheet.paletteSize), name, sheet.textureMode);
}

// Shows overlay `slot` over the racer, `lift` pixels above its projected position. When the racer
// is out of the picture or 30000 units or more away, the slot is left as it was, so the caller
// must have hidden it first.
void placeOverRacer(int32_t slot, GameObject* r, float lift) {
  const uint8_t flags = r->instance.flags;
  // The active flag is forced on just for the projection and then put back, so asking for the
  // rectangle does not change the instance's state.
  r->instance.flags = static_cast<uint8_t>(flags | kInstanceActive);
  int32_t rect[4] = {};
  qv_GetInstanceProjRect(&r->instance, &gGameViewPort, rect);
  r->instance.flags = flags;
  if (rect[0] == 0 || rect[1] == 0 || rect[2] == 0 || rect[3] == 0) return;
  const float camera[3] = {gGameViewPort.camera.x, gGameViewPort.camera.y, gGameViewPort.camera.z};
  float point[3] = {r->instance.pos.x, r->instance.pos.y, r->instance.pos.z};
  // The distance must be taken first: qv_ProjDot replaces the world position in `point` by the
  // projected one.
  if (qv_PointDistance(camera, point) >= kTagRange) return;
  qv_ProjDot(&gGameViewPort, point);
  qv_Overlay o{};
  qv_GetOverlayInfo(slot, &o);
  o.x = point[0];
  o.y = static_cast<float>(gGameViewPort.y) + point[1] - lift;
  o.color[3] = 255;
  o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible);
  writeHudSlot(slot, &o);
}

// The racers whose tags or markers are drawn: outside replays everyone but the local racer; in a
// replay everyone but the followed racer of the chase camera (and, for tags, racers not in it).
bool skipRacer(const GameObject* r, bool tags) {
  if (gReplayPlaying == 0) return r == gLocalPlayer;
  if (r == gViewedRacer && gCameraMode == 1) return true;
  return tags && !replaySlotPresent(r->slot);
}

}  // namespace

// Puts the slot mark in cell 0 and the name from cell 1 on, then draws that row from each prepared
// sheet. With neither sheet prepared the texture is empty, but its id is still valid.
int16_t makeNameTagTexture(const char* name, int32_t slot) {
  if (name == nullptr) return qv_GetTextureIDFromName("rutorMap.jpg");
  std::vector<uint8_t> text;
  text.push_back(static_cast<uint8_t>(128 + slot));
  for (const char* c = name; *c != '\0'; ++c) text.push_back(static_cast<uint8_t>(std::toupper(static_cast<uint8_t>(*c))));
  const int16_t id = qv_GetNewTexture();
  if (id < 0 || gErrorCode != 0) FatalClientError("qv_GetNewTexture error");
  const HudFontSheet& a = gHudFontSheetA;
  const HudFontSheet& b = gHudFontSheetB;
  if (!a.prepared && !b.prepared) {
    qv_NewEmptyTexture(id, 256, kTagHeight, 8, 0, "nametagg.bmp");
    return id;
  }
  // Sheet B's row length over its width gives the bytes per pixel, 512 / 256 = 2 for example, and
  // so 22 bytes per cell. The result serves both sheets, which must therefore agree in pixel size;
  // without B it is 1.
  const int32_t pixelBytes = b.prepared && b.width > 0 ? std::max(1, b.rowBytes / b.width) : 1;
  const int32_t cellBytes = kCellWidth * pixelBytes;
  std::vector<uint8_t> buffer(static_cast<size_t>(kTagHeight) * static_cast<size_t>(std::max(a.rowBytes, b.rowBytes)));
  if (b.prepared) defineFromSheet(id, b, text, cellBytes, buffer, "nametagg.jpg");
  if (a.prepared) defineFromSheet(id, a, text, cellBytes, buffer, "nametagg.bmp");
  return id;
}

// Writes glyph and background pixels without clipping, so the caller must leave room for the whole
// cell. A character without a glyph leaves the destination untouched.
void drawNametagGlyph(int32_t character, uint8_t* destination, int32_t rowLength, int32_t depth) {
  if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
  const uint8_t* glyph = qvu_GetFontGlyph(character);
  if (glyph == nullptr || destination == nullptr) return;
  if (depth == 8) {
    for (int32_t y = 0; y < qvu_kFontGlyphHeight; ++y) {
      for (int32_t x = 0; x < qvu_kFontGlyphWidth; ++x) {
        destination[y * rowLength + x] = glyph[qvu_FontPixelOffset(x, y)] != 0 ? 0 : 255;
      }
    }
  } else if (depth == 16) {
    const uint16_t red = static_cast<uint16_t>(qv_Soft_RGBToPixel(255, 0, 0));
    const uint16_t black = static_cast<uint16_t>(qv_Soft_RGBToPixel(0, 0, 0));
    for (int32_t y = 0; y < qvu_kFontGlyphHeight; ++y) {
      // rowLength counts bytes at either depth, so it is added before the cast to 16-bit pixels.
      auto* row = reinterpret_cast<uint16_t*>(destination + y * rowLength);
      for (int32_t x = 0; x < qvu_kFontGlyphWidth; ++x) row[x] = glyph[qvu_FontPixelOffset(x, y)] != 0 ? red : black;
    }
  }
}

// A software texture is drawn in place in its own bitmap; for OpenGL the picture is built in a
// local buffer and the texture defined anew from it.
void CreatePlayerNametag(int32_t spriteId, const char* name) {
  if (spriteId < kNameTagSprites || spriteId > kNameTagSprites + 7) {
    FatalClientError("SpriteID not valid in CreatePlayerNametag, check log!");
  }
  const int16_t kind = qv_AppPrefs.rendererKind;
  if (kind != qv_kRendererSoftware && kind != qv_kRendererOpenGL) return;
  const int16_t id = static_cast<int16_t>(gHighestCommonTextureId + spriteId);
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  if (!qv_GetTextureInfo(id, &info)) FatalClientError("qv_GetTextureInfo failed in CreatePlayerNametag");
  const bool software = kind == qv_kRendererSoftware;
  uint8_t* pixels = nullptr;
  int32_t rowLength = 0;
  std::vector<uint8_t> buffer;
  std::vector<qvu_PaletteEntry> palette;
  if (software) {
    if (info.bitmap == nullptr) FatalClientError("DaTexInfo.bitmap is nil in CreatePlayerNametag");
    pixels = static_cast<uint8_t*>(info.bitmap);
    rowLength = info.rowBytes;
  } else {
    buffer.assign(static_cast<size_t>(info.width) * static_cast<size_t>(info.height), 0);
    pixels = buffer.data();
    rowLength = info.width;
    // Entries not copied from the old palette stay at 0xFFFF. That includes 255, the background
    // index, as at most 256 bytes are copied.
    palette.assign(qvu_kPaletteEntries, qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    if (info.palette != nullptr) {
      const size_t entries = std::min<size_t>(256 / sizeof(qvu_PaletteEntry), static_cast<size_t>(std::max(info.colorCount, 0)));
      std::memcpy(palette.data(), info.palette, entries * sizeof(qvu_PaletteEntry));
    }
  }
  // Wipes the old name to 255, row by row because a bitmap's row can be longer than its visible
  // width.
  for (int32_t y = 0; y < info.height; ++y) std::memset(pixels + static_cast<int64_t>(y) * rowLength, 255, static_cast<size_t>(info.width));
  const int32_t n = name != nullptr ? static_cast<int32_t>(strnlen(name, kNameTagMaxCharacters)) : 0;
  // Half of the text's 8 n pixels goes left of the centre: 5 characters in a 128-pixel texture
  // start at 64 - 20 = 44 and end at 84.
  int32_t x = info.width / 2 - 4 * n;
  for (int32_t k = 0; k < n; ++k, x += 8) {
    // Only whole glyphs inside the texture are drawn (a name wider than the sprite loses its ends).
    if (x < 0 || x + qvu_kFontGlyphWidth > info.width || 1 + qvu_kFontGlyphHeight > info.height) continue;
    drawNametagGlyph(static_cast<uint8_t>(name[k]), pixels + rowLength + x, rowLength, 8);
  }
  if (!software) {
    // The same id is released and taken again, so overlays that use it need no change. Pixels,
    // palette and sizes are local copies by now, so nothing is read from the released texture.
    qv_ReleaseTexture(id);
    if (!qv_NewTexture(id) || gErrorCode != 0) FatalClientError("qv_NewTexture error 5");
    const uint8_t key[4] = {0, 0, 0, 0};
    qv_DefineSpriteTexture(id, pixels, info.width, info.height, info.width, 8, palette.data(), qvu_kPaletteEntries, 0, 0,
                           key, "", info.mode);
  }
}

void createAllNametags() {
  if (!hudPortReady()) return;
  const int32_t screenW = gGameViewPort.width;
  const int32_t screenH = gGameViewPort.height;
  for (int32_t n = 0; n < 8; ++n) {
    qv_NewOverlay(kNameTagSlots + n);
    qv_Overlay o{};
    qv_GetOverlayInfo(kNameTagSlots + n, &o);
    o.texture = static_cast<int16_t>(gHighestCommonTextureId + kNameTagSprites + n);
    o.x = static_cast<float>(screenW / 2);
    o.y = static_cast<float>(gGameViewPort.y + screenH / 2);
    o.depth = -10.0f;
    // Reserved but hidden; updateNametags shows a slot once its racer can be seen.
    o.flags = static_cast<uint8_t>((o.flags | qv_kOverlayInUse) & ~qv_kOverlayVisible);
    writeHudSlot(kNameTagSlots + n, &o);
  }
  int32_t made = 0;
  for (GameObject* r = gPlayerList; r != nullptr && made < gRace.racerCount; r = r->next, ++made) {
    char name[kNameTagMaxCharacters + 1] = {};
    std::memcpy(name, r->name, strnlen(r->name, kNameTagMaxCharacters));
    // The remainder keeps the sprite within 80 to 87, which CreatePlayerNametag insists on.
    CreatePlayerNametag(kNameTagSprites + r->slot % 8, name);
  }
}

void updateNametags() {
  if (!hudPortReady()) return;
  // The slots are hidden before the setting is looked at, so switching tags off takes effect at
  // once and a racer that left the view loses its tag.
  for (int32_t s = 0; s < 8; ++s) qv_SetOverlayVisibility(kNameTagSlots + s, false);
  if (gGameSettings.nametags == 0) return;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (skipRacer(r, true)) continue;
    placeOverRacer(kNameTagSlots + r->slot % 8, r, 20.0f);
  }
}

void updateConnectionMarkers() {
  if (!hudPortReady()) return;
  for (int32_t s = 0; s < 8; ++s) qv_SetOverlayVisibility(kConnectionMarkerSlots + s, false);
  // The slots are already hidden here, so returning leaves no marker from the frame before.
  if (gNetworkGame == 0 || gRace.preStart != 0) return;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (skipRacer(r, false) || r->net.silent == 0) continue;
    placeOverRacer(kConnectionMarkerSlots + r->slot % 8, r, 24.0f);
  }
}
