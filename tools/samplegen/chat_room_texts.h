// The chat room's texts for the sample text table: the player states, the results and ranking
// panes' status lines, the arrival lines and the world-record ticker. Each text is exactly as wide as
// its field, so the lines that join several of them carry no padding.
#pragma once

namespace samplegen {

inline constexpr const char* kChatRoomTextLines[] = {
    // Player states.
    "ChatReady;L5;Ready",
    "ChatNotReady;L9;Not ready",
    "ChatVenueMissing;L8;No venue",
    "ChatNotDL;L11;Downloading",
    "ChatVenueNotActive;L12;Venue locked",
    "ChatAbandoned;L4;Left",
    "ChatUnknown;L7;Unknown",
    "ChatHost;L4;Host",
    // Results and ranking panes.
    "ChatCalculating;L19;Calculating results",
    "ChatPleaseWait;L11;please wait",
    "ChatCouldNotContact;L17;Could not contact",
    "ChatRankingServer;L18;the ranking server",
    "ChatNotPleased;L19;refused the results",
    "ChatGameServerNot;L18;This server is not",
    "ChatRegistered;L10;registered",
    "ChatNoScore;L8;No score",
    "ChatNoData;L14;No results yet",
    "ChatNextCircuit;L12;Next circuit",
    // Arrivals and leavings.
    "ChatConnected;L13;has connected",
    "ChatJoined;L10;has joined",
    "ChatLeft;L8;has left",
    "ChatFrom;L4;from",
    // The world-record ticker.
    "ChatWorldRecordOneLap;L5;1 lap",
    "ChatWorldRecordLaps;L4;laps",
    "ChatWorldRecordNoContactWithDatabase;L41;World records cannot be reached right now",
    "ChatWorldRecordBestRaceTime;L14;Best race over",
    "ChatWorldRecordSetBy;L6;set by",
    "ChatWorldRecordUsingA;L4;on a",
    "ChatWorldRecordSled;L4;sled",
    "ChatWorldRecordNoBestRaceTimeSetFor;L21;No best race yet over",
    "ChatWorldRecordBestLapTime;L8;Best lap",
    "ChatWorldRecordNoBestLapTimeSet;L15;No best lap yet",
    "ChatWorldRecordBestStuntTime;L20;Fastest to the score",
    "ChatWorldRecordNoBestStuntTimeSet;L20;No fastest score yet",
    "ChatWorldRecordBestStuntScore;L16;Best stunt score",
    "ChatWorldRecordNoBestStuntScoreSet;L23;No best stunt score yet",
};

}  // namespace samplegen
