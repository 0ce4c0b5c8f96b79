// TEMPORARY STAND-IN for the front end's operations that the program shell calls and that are not built
// yet: the menu widgets, the menu edit control, the championship sets and the menu frame (which only
// ends a dedicated host on its exit request). The front end's widgets, menu frame and championships replace these lines.
#pragma once

// Creates all widgets and option lists of the menu pages (once, by the game run); deletes them at exit.
void createMenuWidgets();
void destroyMenuWidgets();
// The menu edit control of the text ports' set-up (none yet).
void createMenuEditControl(int x, int y);
void destroyMenuEditControl();
// Loads the championship sets (once, at start-up).
void LoadChampionshipSets();
// One menu frame (called while gMenuActive is set).
void runMenuFrame();
