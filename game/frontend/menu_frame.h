// The front end's frame: one call per main-loop pass while the menus are active (also over a running
// race, the in-race menu). It polls the mouse, lays out the menu backdrop, runs the page of the screen
// on show, runs the open dialog's input and draws the queued pictures and the pointer. Also the quit
// page, the in-race menu and the number-entry page.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

// No network part sets it yet: the session was left (the quit page of a dedicated host quits then).
extern uint8_t gSessionLeftFlag;

// Remembered highlighted rows of the pages here (-1: none).
extern int16_t gQuitPageRow;
extern int16_t gInRaceMenuRow;

void runMenuFrame();

// The backdrop's show and hide pattern for the screen on show, and its hiding after the page ran.
void arrangeMenuBackdrop();
void hideMenuBackdrop();
// The menu status text port cleared and redrawn (not after a quit request).
void clearMenuTextPort();
// The pointer: entry 0 of the pointer's port at the mouse position (not while quitting).
void drawMenuPointer();

// Screen 15: the quit button, the back button and the credits, with the scroller.
void runQuitPage();
// Screen 35: leave the race, set-up, restart (a plain single-player race only).
void runInRaceMenu();
// Screen 17 (nothing enters it): digits and '.' typed onto its own text port; Escape leaves.
void runNumberEntryPage();
extern char gNumberEntryText[32];
extern qv_TextPort gNumberEntryTextPort;
void releaseNumberEntryTextPort();

// The rows and flags of this file back to program start.
void resetMenuFrameState();
// The whole front end's state back to program start (a new run of the program in the same process).
void resetFrontEndState();
