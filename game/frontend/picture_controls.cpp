// Image, ImageButton, OverlayButton and TabButton, and the overlay entries buttons take.
#include "game/frontend/picture_controls.h"

#include <cstring>

#include "engine/draw2d/overlay_port.h"
#include "game/frontend/menu_state.h"

namespace {

// Draws the menu's pictures and buttons and turns mouse releases into clicks. Some controls queue
// a picture by number, others edit an entry of the overlay port, and the overlay buttons reserve
// entries of their own through the shared counter below. Those buttons are created hidden, with
// textures looked up from the front-end sprites, so the sprites must be loaded before a button is
// constructed. From then on Redraw picks the texture from the state and highlight and makes the
// entry visible.
int32_t gSpritesHandedOut = 0;

constexpr float kButtonDepth = -50.0f;
constexpr float kPlateDepth = -40.0f;
constexpr int32_t kCurrentPlateSprite = 200;
constexpr int32_t kOtherPlateSprite = 201;

// Overlay work needs a current overlay port, and a dedicated host without the race view draws nothing.
bool overlaysReady() { return controlsDraw() && gCurOverlayPort != nullptr; }

// The upper bound is inclusive because highestIndex is itself an index, not a count.
bool entryInTable(int32_t index) {
  return gCurOverlayPort != nullptr && index >= 0 && index <= gCurOverlayPort->highestIndex;
}

// Reads entry `index` (in use and textured), lets `change` edit it and writes it back; false when the
// entry cannot be shown (no port, a host without view, outside the table, not in use, no texture).
template <typename Change>
bool changeShownEntry(int32_t index, Change change) {
  if (!overlaysReady() || !entryInTable(index)) return false;
  qv_Overlay entry;
  // The whole entry is read first, so the fields that the change does not touch are written back
  // as they were.
  qv_GetOverlayInfo(index, &entry);
  if (!(entry.flags & qv_kOverlayInUse) || entry.texture < 0) return false;
  change(entry);
  qv_SetOverlayInfo(index, &entry);
  return true;
}

// The click of a button class: clickable, the left button released since the last poll, the class's
// click timing.
bool buttonClick(uint8_t clickable, const MouseState& mouse, ControlTimer& timer, uint32_t now) {
  // The timing test stands last so that it runs only for a real release on a clickable control.
  return clickable && mouse.released[0] && passClickTiming(timer, now);
}

// The same for the classes whose click takes the release, so that no other control sees it this frame.
int16_t consumingClick(uint8_t clickable, MouseState& mouse, ControlTimer& timer, uint32_t now) {
  if (!buttonClick(clickable, mouse, timer, now)) return 0;
  // The release is cleared only once the click is accepted; one that the timing refuses stays set.
  mouse.released[0] = 0;
  return 1;
}

}  // namespace

// Indices run downwards: with a capacity of 256 the first call gives 255 and the second 254. Each
// call uses up an index, even if no entry is then created for it.
int32_t nextOverlaySpriteId() { return gMenuOverlayPort.capacity - gSpritesHandedOut++ - 1; }
int32_t overlaySpritesHandedOut() { return gSpritesHandedOut; }
void resetOverlaySpriteIds() { gSpritesHandedOut = 0; }

int32_t frontEndSpriteTexture(int32_t n) {
  if (!entryInTable(n)) return -1;
  qv_Overlay entry;
  qv_GetOverlayInfo(n, &entry);
  return (entry.flags & qv_kOverlayInUse) ? entry.texture : -1;
}

// ---- Image --------------------------------------------------------------------------------------------

Image::Image(int32_t number, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t overlay)
    : number(number), overlay(overlay) {
  setBounds(x, y, width, height);
}

int16_t Image::HandleMouse(MouseState& mouse, int16_t px, int16_t py, uint32_t now, uint8_t&, uint8_t&, uint8_t) {
  // Unlike the button classes, an image leaves the release set, so another control can still see
  // it in the same frame.
  if (!buttonClick(clickable, mouse, clickTimer, now)) return 0;
  // The click is kept relative to the picture's corner: a pointer at 130 on an image at x 100
  // gives 30.
  clickOffsetX = static_cast<int16_t>(px - x);
  clickOffsetY = static_cast<int16_t>(py - y);
  return 1;
}

bool Image::HandleKey(uint8_t, int16_t, uint8_t&, uint32_t, uint8_t&) { return false; }

bool Image::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) { return hitTestRect(px, py, keyboardMode); }

void Image::Redraw() {
  if (!visible || !controlsDraw()) return;
  if (!overlay) {
    queueFrontEndPicture(number, x, y);
    return;
  }
  const bool placed = changeShownEntry(number, [this](qv_Overlay& entry) {
    entry.x = x;
    entry.y = y;
  });
  // Visibility is switched on only after the entry was found usable and moved, so it does not
  // appear at its old place.
  if (placed) qv_SetOverlayVisibility(number, true);
}

void Image::Move(int16_t nx, int16_t ny) {
  // -1 means that this coordinate stays as it is.
  if (nx != -1) x = nx;
  if (ny != -1) y = ny;
  if (!overlay) return;
  changeShownEntry(number, [this](qv_Overlay& entry) {
    entry.x = x;
    entry.y = y;
  });
}

// The depth arrives as the bit pattern of a float, not as a number to convert: 0xC2480000 stands
// for -50.0. Copying the bytes keeps the pattern, where a cast would change the value.
bool Image::SetDepth(uint32_t rawDepth) {
  float depth;
  std::memcpy(&depth, &rawDepth, sizeof depth);
  // An image that is not an overlay gives false here without reaching the port, because its number
  // is then a picture number and not an entry index.
  return overlay && changeShownEntry(number, [depth](qv_Overlay& entry) {
           entry.flags |= qv_kOverlayVisible;
           entry.depth = depth;
         });
}

bool Image::SetWidth(int32_t value) {
  return overlay && changeShownEntry(number, [value](qv_Overlay& entry) {
           entry.flags |= qv_kOverlayVisible;
           entry.width = static_cast<float>(value);
         });
}

bool Image::SetHeight(int32_t value) {
  return overlay && changeShownEntry(number, [value](qv_Overlay& entry) {
           entry.flags |= qv_kOverlayVisible;
           entry.height = static_cast<float>(value);
         });
}

// ---- ImageButton --------------------------------------------------------------------------------------

ImageButton::ImageButton(int32_t normal, int32_t highlighted, int16_t x, int16_t y, int16_t width, int16_t height,
                         uint8_t overlay)
    : normalPicture(normal), highlightedPicture(highlighted), overlay(overlay) {
  setBounds(x, y, width, height);
}

int16_t ImageButton::HandleMouse(MouseState& mouse, int16_t, int16_t, uint32_t now, uint8_t&, uint8_t&, uint8_t) {
  return consumingClick(clickable, mouse, clickTimer, now);
}

bool ImageButton::HandleKey(uint8_t, int16_t, uint8_t& typing, uint32_t, uint8_t&) {
  typing = 0;
  return false;
}

bool ImageButton::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  return hitTestRect(px, py, keyboardMode);
}

void ImageButton::Redraw() {
  if (!visible || !controlsDraw()) return;
  const int32_t number = highlight ? highlightedPicture : normalPicture;
  if (!overlay) {
    queueFrontEndPicture(number, x, y);
    return;
  }
  changeShownEntry(number, [this](qv_Overlay& entry) {
    entry.flags |= qv_kOverlayVisible;
    entry.x = x;
    entry.y = y;
  });
}

// Only the stored position changes; an overlay entry follows at the next Redraw.
void ImageButton::Move(int16_t nx, int16_t ny) {
  if (nx != -1) x = nx;
  if (ny != -1) y = ny;
}

// ---- OverlayButton ------------------------------------------------------------------------------------

namespace {

// Creates a button's own entry: in use, the texture, at (x, y) with the size, depth and pivot (0, 0).
// An entry without a texture stays hidden and untextured.
void createButtonEntry(int32_t index, int32_t texture, int16_t x, int16_t y, float width, float height, float depth) {
  if (!overlaysReady() || index < 0) return;
  qv_NewOverlay(index);
  if (texture < 0) return;
  qv_Overlay entry;
  qv_GetOverlayInfo(index, &entry);
  // In use is set because changeShownEntry refuses entries without it, and visible is cleared so
  // that the button stays hidden until its first Redraw.
  entry.flags = static_cast<uint8_t>((entry.flags & ~qv_kOverlayVisible) | qv_kOverlayInUse);
  entry.texture = static_cast<int16_t>(texture);
  entry.x = x;
  entry.y = y;
  entry.width = width;
  entry.height = height;
  entry.depth = depth;
  entry.pivotX = 0.0f;
  entry.pivotY = 0.0f;
  qv_SetOverlayInfo(index, &entry);
}

}  // namespace

OverlayButton::OverlayButton(int32_t firstSprite, int32_t secondSprite, int32_t thirdSprite, int16_t x, int16_t y,
                             int16_t width, int16_t height)
    : overlayIndex(nextOverlaySpriteId()),
      firstTexture(frontEndSpriteTexture(firstSprite)),
      secondTexture(frontEndSpriteTexture(secondSprite)),
      thirdTexture(frontEndSpriteTexture(thirdSprite)) {
  setBounds(x, y, width, height);
  // The second texture is only a starting value, since Redraw puts in the one that shownTexture
  // picks.
  createButtonEntry(overlayIndex, secondTexture, x, y, width, height, kButtonDepth);
}

// Only state 0 follows the highlight. States 1, 2 and 3 each hold one picture, whatever the
// pointer does.
int32_t OverlayButton::shownTexture() const {
  switch (state) {
    case 0: return highlight ? secondTexture : firstTexture;
    case 1: return thirdTexture;
    case 2: return secondTexture;
    default: return firstTexture;
  }
}

void OverlayButton::showEntry(int32_t index, int32_t texture, int16_t x, int16_t y) {
  // Without a texture the entry is left as it was, so the button keeps what it last showed.
  if (texture < 0) return;
  changeShownEntry(index, [&](qv_Overlay& entry) {
    entry.flags |= qv_kOverlayVisible;
    entry.texture = static_cast<int16_t>(texture);
    entry.x = x;
    entry.y = y;
  });
}

int16_t OverlayButton::HandleMouse(MouseState& mouse, int16_t, int16_t, uint32_t now, uint8_t&, uint8_t&, uint8_t) {
  return consumingClick(clickable, mouse, clickTimer, now);
}

bool OverlayButton::HandleKey(uint8_t, int16_t, uint8_t& typing, uint32_t, uint8_t&) {
  typing = 0;
  return false;
}

bool OverlayButton::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  // In keyboard mode the pointer is ignored and the highlight set elsewhere decides; a disabled
  // button is not hit in either mode.
  if (keyboardMode) return state != 1 && highlight != 0;
  const uint8_t before = highlight;
  const bool hit = hitTestRect(px, py, keyboardMode) && state != 1;
  highlight = hit ? 1 : 0;
  // The sound marks a change, so it plays both when the pointer enters and when it leaves, but not
  // while it rests on the button.
  if (highlight != before) playMenuSound(5);
  return hit;
}

void OverlayButton::Redraw() {
  if (!visible) return;
  showEntry(overlayIndex, shownTexture(), x, y);
}

void OverlayButton::Move(int16_t nx, int16_t ny) {
  x = nx;
  if (ny != -1) y = ny;
}

// ---- TabButton ----------------------------------------------------------------------------------------

TabButton::TabButton(int32_t firstSprite, int32_t secondSprite, int32_t thirdSprite, int16_t x, int16_t y,
                     int16_t width, int16_t height)
    : OverlayButton(firstSprite, secondSprite, thirdSprite, x, y, width, height),
      plateIndex(nextOverlaySpriteId()),
      currentPlateTexture(frontEndSpriteTexture(kCurrentPlateSprite)),
      otherPlateTexture(frontEndSpriteTexture(kOtherPlateSprite)) {
  // The base constructor has already taken an entry for the picture, so the plate gets the next
  // one down, for example 254 after 255. A tab therefore uses two entries.
  createButtonEntry(plateIndex, currentPlateTexture, x, y, 84.0f, 24.0f, kPlateDepth);
  state = 3;
}

int16_t TabButton::HandleMouse(MouseState& mouse, int16_t, int16_t, uint32_t now, uint8_t&, uint8_t&, uint8_t) {
  // The body matches the base class, but clickTimer here is TabButton's own static, so tab clicks
  // are timed apart from those of other overlay buttons.
  return consumingClick(clickable, mouse, clickTimer, now);
}

bool TabButton::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  if (keyboardMode) return state != 1 && highlight != 0;
  const bool hit = hitTestRect(px, py, keyboardMode) && state != 1;
  // The highlight is updated as in the base class, but without the sound.
  highlight = hit ? 1 : 0;
  return hit;
}

void TabButton::Redraw() {
  if (!visible) return;
  // The current plate goes with state 2, or with a highlighted tab in state 0. In states 1 and 3
  // the other plate is shown even under the pointer.
  const bool current = state == 2 || (state == 0 && highlight);
  showEntry(overlayIndex, shownTexture(), x, y);
  showEntry(plateIndex, current ? currentPlateTexture : otherPlateTexture, x, y);
}
