// The HUD's pop-ups: see hud_popups.h.
#include "game/race/hud/hud_popups.h"

#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"
#include "game/race/hud/hud_port_ready.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"

// Animates announcement pictures with a fixed set of records that move between two linked lists,
// free and active. init must run first, as it fills the texture table and the free list. spawn
// then takes a record, notes its sizes and start time and writes its picture and position; update
// derives size and alpha from the record's age every frame and gives finished records back. A
// record keeps its overlay slot while it moves between the lists, and its times are compared with
// gFrameTime.
HudPopups gHudPopups;

// The row number is the kind that callers pass and also the index into kindTextures, so rows must
// keep their places. Kinds 1 and 7 share a picture but start different sounds, 47 and 50.
const HudPopupKind kHudPopupKindTable[kHudPopupKinds] = {
    {"h_bestlap.jpg", 45},   {"h_finnish.jpg", 47}, {"h_check.jpg", 42},   {"h_stunt.jpg", -1},
    {"h_1st.jpg", 39},       {"h_2nd.jpg", 40},     {"h_3rd.jpg", 41},     {"h_finnish.jpg", 50},
    {"h_final_lap.jpg", 46}, {"h_lap_passing.jpg", 49}, {"h_ready.jpg", 54}, {"h_set.jpg", 55},
    {"h_go.jpg", 56},        {"h_0.jpg", -1},       {"h_1.jpg", -1},       {"h_2.jpg", -1},
    {"h_3.jpg", -1},         {"h_4.jpg", -1},       {"h_5.jpg", -1},       {"h_6.jpg", -1},
    {"h_7.jpg", -1},         {"h_8.jpg", -1},       {"h_9.jpg", -1},
};

void HudPopups::init() {
  for (int32_t k = 0; k < kHudPopupKinds; ++k) kindTextures[k] = qv_GetTextureIDFromName(kHudPopupKindTable[k].picture);
  HudPopup* previous = nullptr;
  for (int32_t i = 0; i < kHudPopupRecords; ++i) {
    HudPopup& r = records[i];
    r = HudPopup{};
    r.slot = kHudPopupFirstSlot + i;
    // The links point into this object's own array, so a copy of the object would still link to
    // the original's records. The last record keeps the null link from its reset, which ends the
    // list.
    if (previous != nullptr) previous->next = &r;
    previous = &r;
    if (!hudPortReady()) continue;
    qv_NewOverlay(r.slot);
    qv_Overlay o{};
    qv_GetOverlayInfo(r.slot, &o);
    o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
    o.x = 0.0f;
    o.y = 0.0f;
    o.depth = -20.0f;
    o.texture = 0;
    // The record is written only while texture 0 is active; otherwise the new slot is merely
    // hidden.
    if (qv_IsTextureActive(0)) {
      writeHudSlot(r.slot, &o);
    } else {
      qv_SetOverlayVisibility(r.slot, false);
    }
  }
  freeList = &records[0];
  activeList = nullptr;
}

void HudPopups::spawn(int32_t kind, int32_t x, int32_t y, int32_t startWidth, int32_t startHeight, int32_t endWidth,
                      int32_t endHeight, int32_t style, float duration, float delay) {
  HudPopup* r = freeList;
  if (r == nullptr || kind < 0 || kind >= kHudPopupKinds) return;
  freeList = r->next;
  r->next = activeList;
  // The newest pop-up goes to the head of the active list, so update visits it first.
  activeList = r;
  r->startWidth = startWidth;
  r->startHeight = startHeight;
  r->endWidth = endWidth;
  r->endHeight = endHeight;
  r->style = style;
  r->kind = kind;
  r->duration = duration;
  r->startTime = gFrameTime + delay;
  r->soundPlayed = 0;
  // Without the port the record stays active, so update still times it and plays its sound, but no
  // slot is touched.
  if (!hudPortReady()) return;
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_Overlay o{};
  qv_GetOverlayInfo(r->slot, &o);
  if (kindTextures[r->kind] >= 0) o.texture = kindTextures[r->kind];  // a missing picture ends at once
  o.x = static_cast<float>(x);
  o.y = static_cast<float>(y);
  writeHudSlot(r->slot, &o);
}

void HudPopups::update() {
  const float screenW = static_cast<float>(gGameViewPort.width);
  const float screenH = static_cast<float>(gGameViewPort.height);
  HudPopup* previous = nullptr;
  HudPopup* r = activeList;
  while (r != nullptr) {
    // Kept before the record is moved, because finishing it redirects its next link into the free
    // list.
    HudPopup* following = r->next;
    if (r->startTime > gFrameTime) {
      previous = r;
      r = following;
      continue;
    }
    const HudPopupKind& kind = kHudPopupKindTable[r->kind];
    if (r->soundPlayed == 0 && kind.sound != -1) {
      if (gGameSettings.voice_on != 0) playSound(kind.sound, false, 0.7f, 0);
      // Set even when voices are off, so switching them on during a pop-up does not start its
      // sound late.
      r->soundPlayed = 1;
    }
    const float age = gFrameTime - r->startTime;
    // Tested after the sound, so a kind without a picture is still heard before its record is
    // freed.
    if (age > r->duration || kindTextures[r->kind] == -1) {
      if (previous != nullptr) {
        previous->next = following;
      } else {
        activeList = following;
      }
      if (hudPortReady()) qv_SetOverlayVisibility(r->slot, false);
      r->next = freeList;
      freeList = r;
      r = following;
      continue;
    }
    if (!hudPortReady()) {
      previous = r;
      r = following;
      continue;
    }
    qv_Overlay o{};
    qv_GetOverlayInfo(r->slot, &o);
    const float t = age / r->duration;
    float u = 0.0f;
    float alpha = 0.0f;
    bool known = true;
    switch (r->style) {
      case 0:
        // Example: width 20 to 40 percent at t = 0.25 gives 25 percent, 160 pixels of a 640 wide
        // view, with alpha 191.
        u = t;
        alpha = 255.0f * (1.0f - t);
        break;
      case 1:
        if (t < 0.5f) {
          u = 0.0f;  // the start size
          alpha = 2.0f * t * 255.0f;
        } else {
          u = (t - 0.5f) * 2.0f;
          alpha = 255.0f * (1.0f - u);
        }
        break;
      case 2:
        if (t < 0.2f) {
          // At t = 0 the size is a fifth of the way to the end size and alpha is 0; at 0.2 it is
          // back at the start size, fully opaque. The rest then runs u from 0 to 1.
          u = 0.2f - t;
          alpha = 255.0f * (1.0f - 5.0f * u);
        } else {
          u = (t - 0.2f) * 1.25f;
          alpha = 255.0f * (1.0f - u);
        }
        break;
      default:
        known = false;
        break;
    }
    if (known) {
      o.width = (static_cast<float>(r->startWidth) + static_cast<float>(r->endWidth - r->startWidth) * u) * screenW / 100.0f;
      o.height =
          (static_cast<float>(r->startHeight) + static_cast<float>(r->endHeight - r->startHeight) * u) * screenH / 100.0f;
      // Held within 0 to 255 because converting a float outside the byte's range is undefined.
      o.color[3] = static_cast<uint8_t>(alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha));
    }
    // Set anew each frame, since the race step hides the port's slots every frame.
    o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible);
    writeHudSlot(r->slot, &o);
    previous = r;
    r = following;
  }
}

void spawnCountdownPopup(const CountdownPopup& popup) {
  // The number is the kind; the values are start width, start height, end width, end height, style
  // and duration. All but the duration lose their fraction.
  gHudPopups.spawn(popup.number, static_cast<int32_t>(popup.x), static_cast<int32_t>(popup.y),
                    static_cast<int32_t>(popup.values[0]), static_cast<int32_t>(popup.values[1]),
                    static_cast<int32_t>(popup.values[2]), static_cast<int32_t>(popup.values[3]),
                    static_cast<int32_t>(popup.values[4]), popup.values[5], 0.0f);
}
