// TEMPORARY STAND-IN for the front end's operations that the program shell calls: the menu widgets,
// the championship sets and the menu frame. The front end (menus, pages, dialogs, championships)
// replaces this file. Until then nothing is built or loaded and a menu frame draws nothing; the
// program ends by a quit request (window close or a quit signal) instead of the quit page, and a
// dedicated host's menu frame ends the game on the host window's exit request (what the network
// session's pages will do).
#pragma once

// Creates all widgets and option lists of the menu pages (once, by the game run).
void createMenuWidgets();
// Loads the championship sets (once, at start-up).
void LoadChampionshipSets();
// One menu frame (called while gMenuActive is set).
void runMenuFrame();
