// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - the main menu (screen 1) keeps the old duty: a dedicated host's exit request ends the game;
//  - listSavedGames leaves the list empty; LoadChampionshipSets loads nothing; the championship
//    dialogs (kinds 6 and 7) follow the plain yes/no pattern.
#pragma once

void runMainMenuPage();
void listSavedGames();
void LoadChampionshipSets();
void champRetireDialogFrame();
void champSaveDialogFrame();
