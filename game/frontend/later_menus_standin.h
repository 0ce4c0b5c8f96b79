// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - listSavedGames leaves the list empty; LoadChampionshipSets loads nothing; the championship
//    dialogs (kinds 6 and 7) follow the plain yes/no pattern;
//  - the pages the main menu opens before they exist (saved games 4, set-up 6, game set-up 7,
//    championships 9) show the backdrop, and Escape leaves them for the main menu (the
//    in-race menu during a race);
//  - the refresh of the championship main page, the player page's name fields and sled colour row
//    do nothing.
#pragma once

#include <cstdint>

void listSavedGames();
void LoadChampionshipSets();
void champRetireDialogFrame();
void champSaveDialogFrame();

void runLaterPageStandIn();

void refreshChampMainPage();
void setPlayerFields(const char* name, const char* password);
void updateSledChoice();
