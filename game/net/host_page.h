// The host page (screen 19): the host settings terminal of twelve rows (host name, venue, style, laps,
// time-out, stunt mode, the two limits, weather, players, host type, network speed) with the rows a
// style does not use disabled, each change applied to the host settings; Host stores the hosting
// action for the pending-action screen. A dedicated host also answers its window's requests here and
// hosts at once on the start-up request. Two spare three-control pages nothing opens stand beside it.
#pragma once

#include <cstdint>

extern int16_t hostSubPage;  // 1 host settings; 2 and 3 the spare pages (1 at start)

void HostGameScreen();
void HostSettingsPage();
void HostSparePageA();
void HostSparePageB();

// The set-up menu's network-speed row shows `choice`.
void selectSetupNetworkSpeed(int16_t choice);

// The values above back to program start (the settings terminal is filled again on the next frame).
void resetHostPage();
