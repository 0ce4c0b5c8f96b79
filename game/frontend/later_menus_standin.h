// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - listSavedGames leaves the list empty;
//  - the saved-games page (screen 4), before it exists, shows the backdrop, and Escape leaves it for
//    the main menu (the in-race menu during a race).
#pragma once

#include <cstdint>

void listSavedGames();

void runLaterPageStandIn();

