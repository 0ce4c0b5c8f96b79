// Services the network pages use from the front end: the host information line and the session
// option rows kept in step with the session's race settings, the system proxy setting, the venue
// check before hosting, joining and starting, and the text of an old network sub-page.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the host information line (host name, LAN only or not registered, modem) and brings the
// session option rows in line with the session race parameters: on the host from the host settings
// terminal, on a client from what arrived. True when the venue (on a client), the maximum players,
// the style, the time-out, the time limit, the score limit or the weather row changed; a changed lap
// count only marks the chat room's change highlight.
bool updateHostSettingsPanel();

// The system's proxy host and port. There is no system proxy setting here: always false, and both
// outputs are left unchanged (the proxy rows take typed values).
bool readProxySettings(char* host, size_t hostSize, uint32_t* port);

// True when the session venue cannot be used: not a listed level, its archive is not valid, its venue
// version differs from the session's, or (in an Internet game, except on a dedicated host without the
// race view) the venue is not enabled.
bool checkSelectedLevel();
// Why checkSelectedLevel refuses the session venue: kUsable when it does not.
enum class SessionVenueState : uint8_t { kUsable, kUnusable, kNotEnabledOnline };
SessionVenueState sessionVenueState();
// checkSelectedLevel before a race on the venue, which also compares the archive's byte sum with its
// venue record's (as the host's start does): a copy damaged since the start can pass the other checks
// and would end the program in the venue load.
bool checkSessionVenueForRace();

// The old network sub-page's text (screen 23, which nothing enters): its rows on the network panel's
// text port, the number-entry port cleared, the row cursor beside 5 rows.
void drawNetworkPageText();
