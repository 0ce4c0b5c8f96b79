// TEMPORARY STAND-IN for the front-end parts later issues build:
//  - the page shown for a screen whose page is not built yet (the network stand-in pages use it): the
//    backdrop, and Escape leaves it for the main menu (the in-race menu during a race).
#pragma once

#include <cstdint>

void runLaterPageStandIn();
