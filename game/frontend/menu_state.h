// The front end's shared state: the menu pointer, the latest mouse reading, the input mode, the open
// modal dialog, the frame's skip-draw flag, and the ports every menu page, control and dialog draws
// into. The menu frame and the front-end scene write them; the controls, menus and dialogs read them.
#pragma once

#include <cstdint>

#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/text_port.h"
#include "game/input/input_devices.h"

class AbstractDialog;

// The mouse pointer in screen pixels.
struct MenuPointer {
  int16_t x;
  int16_t y;
};
extern MenuPointer gMenuPointer;
// The latest mouse poll of the menu frame; the controls read (and a consuming click clears) its
// released flags.
extern MouseState gMenuMouseState;
// 1 when the last menu input was a key, 0 once the mouse moved.
extern uint8_t gMenuKeyboardMode;
// Set by a handler that left the front end during this frame (a race was started, the in-race menu
// was closed); the menu frame clears it at the end of the frame.
extern uint8_t gSkipMenuDraw;
// The one open modal dialog, or null.
extern AbstractDialog* gCurrentDialog;

// The front-end overlay port (backdrop pictures, sprites, the controls' overlay entries; 512 entries)
// and the pointer's port (16 entries; overlay 0 is the pointer).
extern qv_OverlayPort gMenuOverlayPort;
extern qv_OverlayPort gMenuPointerOverlayPort;
// The text port the credits scroller and its message panel print into.
extern qv_TextPort gScrollerTextPort;

// The front end's millisecond timer (the clock service's ticks, so a manual clock drives clicks,
// repeats and blinks).
uint32_t menuMilliseconds();
// The picture reference of front-end picture n (the picture slot after the common pictures), or null
// when that slot holds no picture.
const int32_t* frontEndPicture(int32_t n);
// Plays a front-end sound once at gain 0.4 on both sides (5 row change, 6 confirm, 89 back).
void playMenuSound(int sound);
// Tests: a routine told of every front-end sound played (null: none).
void setMenuSoundObserver(void (*observer)(int sound));
