// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - listSavedGames leaves the list empty; the championship dialogs (kinds 6 and 7) follow the plain
//    yes/no pattern;
//  - the pages the main menu opens before they exist (saved games 4, championships 9) show the
//    backdrop, and Escape leaves them for the main menu (the in-race menu during a race);
//  - the refresh of the championship main page does nothing.
#pragma once

#include <cstdint>

void listSavedGames();
void champRetireDialogFrame();
void champSaveDialogFrame();

void runLaterPageStandIn();

void refreshChampMainPage();
