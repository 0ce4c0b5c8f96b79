// The lobby's small front-end routines: the screen remembered around the network pages and their
// dialogs, and the handlers of the older network sub-pages (screen 22 does nothing; screen 23 moves its
// row cursor, opens screen 21 from row 2 and goes back to the join page).
#pragma once

// Remembers gGameScreen; RestoreMenuState sets it back.
void SaveMenuState();
void RestoreMenuState();

void screen22Noop();
void handleNetworkSubPage();

// The empty hooks the older sub-pages run around a page change.
void pageChangeHookNoop();
void pageEnterHookNoop();
