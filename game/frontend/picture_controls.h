// The picture and overlay controls: Image and ImageButton (front-end pictures queued each frame, or
// entries of the front-end overlay port shown in place), OverlayButton and TabButton (entries of
// their own in the front-end overlay port, textured from front-end sprites), and the allocator that
// hands buttons their overlay entries from the top of the port down.
#pragma once

#include <cstdint>

#include "game/frontend/controls.h"

class Image : public AbstractControl {
 public:
  Image(int32_t number, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t overlay);
  ~Image() override = default;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  // Overlay images only, and not on a dedicated host without the race view: false when skipped.
  bool SetDepth(uint32_t rawDepth);
  bool SetWidth(int32_t width);
  bool SetHeight(int32_t height);

  int32_t number = 0;
  uint8_t overlay = 0;
  uint8_t clickable = 1;
  int16_t clickOffsetX = 0;
  int16_t clickOffsetY = 0;

  static ControlTimer clickTimer;
};

class ImageButton : public AbstractControl {
 public:
  ImageButton(int32_t normal, int32_t highlighted, int16_t x, int16_t y, int16_t width, int16_t height,
              uint8_t overlay);
  ~ImageButton() override = default;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  int32_t normalPicture = 0;
  int32_t highlightedPicture = 0;
  uint8_t overlay = 0;
  uint8_t clickable = 1;

  static ControlTimer clickTimer;
};

class OverlayButton : public AbstractControl {
 public:
  OverlayButton(int32_t firstSprite, int32_t secondSprite, int32_t thirdSprite, int16_t x, int16_t y, int16_t width,
                int16_t height);
  ~OverlayButton() override = default;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  int32_t overlayIndex = 0;
  int32_t firstTexture = -1;
  int32_t secondTexture = -1;
  int32_t thirdTexture = -1;
  int32_t state = 0;  // 0 normal, 1 disabled, 2 second picture, 3 first picture
  uint8_t clickable = 1;

  static ControlTimer clickTimer;

 protected:
  // The texture the state and highlight show.
  int32_t shownTexture() const;
  // Marks entry `index` shown with `texture` at (x, y).
  static void showEntry(int32_t index, int32_t texture, int16_t x, int16_t y);
};

class TabButton : public OverlayButton {
 public:
  TabButton(int32_t firstSprite, int32_t secondSprite, int32_t thirdSprite, int16_t x, int16_t y, int16_t width,
            int16_t height);
  ~TabButton() override = default;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;

  int32_t plateIndex = 0;
  int32_t currentPlateTexture = -1;  // sprite 200
  int32_t otherPlateTexture = -1;    // sprite 201

  static ControlTimer clickTimer;
};

// The next overlay entry for a button: the front-end overlay port's total count minus the entries
// handed out so far, minus one.
int32_t nextOverlaySpriteId();
// Entries handed out so far (a fresh front-end overlay port starts again at its top).
int32_t overlaySpritesHandedOut();
void resetOverlaySpriteIds();
// The texture id of front-end sprite n (an entry of the front-end overlay port), -1 when none.
int32_t frontEndSpriteTexture(int32_t n);
