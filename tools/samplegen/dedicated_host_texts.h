// The texts of the dedicated host's window for the sample text table: its buttons, labels and check
// boxes, and the style and lap choices of its lists (the other lists share the host page's texts).
#pragma once

namespace samplegen {

inline constexpr const char* kDedicatedHostTextLines[] = {
    "DedHostHost;L15;Host",
    "DedHostEndHost;L15;End Host",
    "DedHostExit;L15;Exit",
    "DedHostEditMapcycle;L23;Edit Mapcycle",
    "DedHostEditPlayerlist;L23;Edit Player List",
    "DedHostHostName;L15;Host name",
    "DedHostVenue;L15;Venue",
    "DedHostUseMapCycle;L23;Use mapcycle",
    "DedHostStyle;L15;Style",
    "DedHostDuration;L15;Laps",
    "DedHostTimeOut;L15;Time-out",
    "DedHostPlayerLimit;L15;Max players",
    "DedHostWeather;L15;Weather",
    "DedHostPlayers;L15;Players",
    "DedHostStatus;L15;Status",
    "DedHostUsePassword;L23;Use password",
    "DedHostUsePlayerList;L23;Use player list",
    "DedHostPassword;L15;Password",
    "DedHostSaveMatch;L23;Save match replays",
    "HostSetupStyleRacing;L15;Racing",
    "HostSetupStyleStunts;L15;Stunts",
    "HostSetup1Laps;L15;1 lap",
    "HostSetup3Laps;L15;3 laps",
    "HostSetup5Laps;L15;5 laps",
    "HostSetup9Laps;L15;9 laps",
};

}  // namespace samplegen
