// TEMPORARY STAND-IN for the front end's operations that the program shell calls: the menu widgets,
// the championship sets and the menu frame; and the menu scene's two input routines the controls call
// (the input mode follows the key read only; the blinking cursor draws nothing). The front end (menus,
// pages, dialogs, championships, the menu scene) replaces this file. Until then nothing is built or loaded and a menu frame draws nothing; the
// program ends by a quit request (window close or a quit signal) instead of the quit page, and a
// dedicated host's menu frame ends the game on the host window's exit request (what the network
// session's pages will do).
#pragma once

#include <cstdint>

struct qv_TextPort;

// Creates all widgets and option lists of the menu pages (once, by the game run).
void createMenuWidgets();
// Loads the championship sets (once, at start-up).
void LoadChampionshipSets();
// One menu frame (called while gMenuActive is set).
void runMenuFrame();

// gMenuKeyboardMode = 1 after a key press; returns the flag.
bool setMenuInputMode(bool fromKeyboard);
// A text cursor after character `index` of the port, blinking every 300 ms.
void drawBlinkingCursor(qv_TextPort* port, int32_t index, uint8_t red, uint8_t green, uint8_t blue);
