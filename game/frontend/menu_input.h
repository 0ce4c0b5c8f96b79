// The front end's input routines beside its shared state (menu_state.h): the keyboard-or-mouse mode,
// the menu key readers that take "nothing new" as no key, the blinking text cursor of entry fields and
// the race start's pause of the mouse poll.
#pragma once

#include <cstdint>

struct qv_TextPort;

// Earliest time (gFrameTime, seconds) of the next mouse poll; the race start pushes it 30 ms on.
extern float& gMenuPollTime;
// The program is leaving through quitGame: the pointer is no longer drawn.
extern uint8_t gMenuQuitting;

// The mode after an input read: a key read sets keyboard mode; otherwise mouse mode starts only when
// the latest mouse reading moved or ended a click. Returns the flag it was given.
bool setMenuInputMode(bool fromKeyboard);

// The menu key reader with its "nothing new" answers (171 no key, 0 a held key waiting) taken as no
// key: true only for a new press or a repeat, with its code. The same for the open dialog.
bool menuKeyRead(uint8_t* code);
bool dialogKeyRead(uint8_t* code);

// The blinking text cursor of entry fields: toggles every 300 ms (the first call starts the count);
// while shown, an 8 x 2 bar of the colour under the cell of the character index in the port, unless the
// cell reaches past an edge of the screen.
void drawBlinkingCursor(qv_TextPort* port, int32_t index, uint8_t red, uint8_t green, uint8_t blue);

// The menu frame's mouse, once a frame: at most every 30 ms a poll reads the mouse into gMenuMouseState
// and moves the pointer; a frame between polls sees no movement and no click again, only the buttons
// still held. A button that was held when the page changed stays out until it is released, its release
// included: a click acts on the page where it was pressed.
void readMenuMouse();
// The page or the open dialog changed in this frame: this frame's click is spent, and a button still
// held is ignored until it is released.
void dropMenuClicks();
// The main loop's pass without the menus (a race runs on its own). The next menu frame reads the mouse
// at once and takes its movement but none of the clicks made meanwhile: Escape's in-race menu or the
// page after a race does not get a click that no page was there to see.
void noteMenuIdlePass();

// The next frame does not poll the mouse (30 ms from now).
void setMenuInputDelay();

// Everything above back to its state at program start.
void resetMenuInputState();
