// The texts of the join and host pages and of the login dialog in front of a network game, for the
// sample text table: the list columns and states, the status line, the tabs and buttons, and the login
// failures' further lines.
#pragma once

namespace samplegen {

inline constexpr const char* kLobbyPageTextLines[] = {
    "JoinStyleRace;L5;Race",
    "JoinStyleStunt;L5;Stunt",
    "JoinStyleNA;L5;N/A",
    "MenuLoading;L9;Loading",
    "MenuOpen;L9;Open",
    "MenuPlaying;L9;Playing",
    "JoinPlayersOn;L15;players on",
    "JoinServers;L15;servers",
    "JoinMaxWait;L15;Longest wait",
    "JoinTabLan;L9;LAN",
    "JoinTabInternet;L9;Internet",
    "JoinTabAddress;L9;Address",
    "JoinJoin;L15;Join",
    "JoinRefresh;L15;New list",
    "JoinStop;L15;Stop",
    "JoinSend;L15;Send",
    "HostStart;L15;Host",
    "HostSettingsTab;L15;Settings",
    "PleaseRegisterDummy;L54; ",
    "ToGetPasswordDummy;L54; ",
    "PressOKToTryAgain;L54;Press OK to try again.",
};

}  // namespace samplegen
