// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - listSavedGames leaves the list empty; the championship dialogs (kinds 6 and 7) follow the plain
//    yes/no pattern;
//  - the pages the main menu opens before they exist (saved games 4, records 8, championships 9)
//    show the backdrop, and Escape leaves them for the main menu (the in-race menu during a race);
//  - the refresh of the championship main page and the records lists do nothing (the records pages
//    have no chosen venue or lap count).
#pragma once

#include <cstdint>

void listSavedGames();
void champRetireDialogFrame();
void champSaveDialogFrame();

void runLaterPageStandIn();

void refreshChampMainPage();
// The records pages' chosen venue and lap-count text (null: none chosen), and the two lists' refresh.
const char* lapTimePageVenue();
const char* raceTimePageVenue();
const char* raceTimePageLaps();
void refreshLapTimeList(const char* venue);
void refreshRaceTimeList(const char* venue, int32_t laps);
