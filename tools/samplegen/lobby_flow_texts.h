// The lobby flow's texts for the sample text table: the join-failure and leave-race dialogs and the
// waiting room.
#pragma once

namespace samplegen {

// Supplies the lobby dialogs' wording as flat strings of three fields parted by semicolons: a key,
// an L with a number, and the text shown. No text here is longer than its number, and some fill it
// exactly: "Checkpoint" has ten characters under L10. Longer messages are split over several keys,
// so their parts must be reworded together: JoinHostLaunchedVenueMissing starts a sentence that
// JoinAccessTo ends, and JoinAccessTo2 to JoinAccessTo4 form the next one. Lines meant to stay
// blank, such as LeaveRace2, hold a single space as their text. The array has no end marker, so a
// loop over it must take its size from the array itself.
inline constexpr const char* kLobbyFlowTextLines[] = {
    // Join failures.
    "JoinLostContact;L63;Contact with the server was lost.",
    "JoinHostAbandon;L63;The host has closed the session.",
    "JoinReason;L63;Possible reasons:",
    "JoinReasonAbort;L63;- the host ended the race",
    "JoinReasonClientUsed;L63;- the host's program was closed",
    "JoinReasonHostUsed;L63;- the host's machine went off line",
    "JoinReasonDummy1;L63; ",
    "JoinReasonDummy2;L63; ",
    "JoinServerFull;L63;The server is full.",
    "JoinNumberConnected;L47;Players connected:",
    "JoinNumberReserved;L47;Slots reserved:",
    "JoinCouldNotContactServer;L63;The server could not be reached.",
    "JoinGameLoading;L63;The server is loading a race. Try again soon.",
    "JoinVenueNotAvailable;L63;is not available here.",
    "JoinHostLaunchedVenueMissing;L63;The host started a race on a venue",
    "JoinAccessTo;L63;that this installation does not have.",
    "JoinAccessTo2;L63;Install the venue or pick",
    "JoinAccessTo3;L63;another server, then",
    "JoinAccessTo4;L63;join again.",
    "JoinAbandon1;L63;The session was abandoned.",
    "JoinAbandon2;L63;The host no longer answers",
    "JoinAbandon3;L63;and the race cannot go on.",
    "JoinAbandon4;L63;Please join another server.",
    "JoinWrongPassword;L63;The password was not accepted.",
    "JoinWrongPassword1;L63;Check it and join again.",
    "JoinNotInJoinList;L63;This server only takes listed players.",
    "JoinNotInJoinList1;L63;Your name is not on its list.",
    "JoinRankTooLow;L63;Your rank is below this server's limit.",
    "JoinRankTooLow1;L63;Try a server for newer riders.",
    "JoinRankTooHigh;L63;Your rank is above this server's limit.",
    "JoinRankTooHigh1;L63;Try a server for stronger riders.",
    "JoinConnectionClosed;L63;The server closed the connection.",
    "JoinConnectionClosed1;L63;Please try again later.",
    // Leaving a race.
    "LeaveRaceHost1;L63;You are hosting this session.",
    "LeaveRaceHost2;L63;Leaving ends the session for everyone.",
    "LeaveRaceHost3;L63;Leave anyway?",
    "ChampLeaveRace1;L63;Leaving counts as a retired race",
    "ChampLeaveRace2;L63;in this championship.",
    "ChampLeaveRace3;L63;Leave the race?",
    // (The same question serves a single race, a network race and the chat room.)
    "LeaveRace1;L63;Leaving takes you out of this game.",
    "LeaveRace2;L63; ",
    "LeaveRace3;L63;Leave now?",
    // The waiting room.
    "ChatMatchInProgress;L63;A race is in progress on this server.",
    "ChatSlotReserved;L63;A place is kept for you: you join at the next race.",
    "WaitroomCircuit;L11;Circuit",
    "WaitroomGameStyle;L11;Style",
    "WaitroomStunts;L6;Stunts",
    "WaitroomRacing;L6;Racing",
    "WaitroomScoreLimit;L11;Score limit",
    "WaitroomTimeLimit;L11;Time limit",
    "WaitroomNone;L4;None",
    "WaitroomLaps;L11;Laps",
    "WaitroomCheckpoints;L11;Checkpoints",
    "WaitroomPlayedTime;L11;Time played",
    "WaitroomName;L4;Name",
    "WaitroomStuntScore;L5;Score",
    "WaitroomLap;L3;Lap",
    "WaitroomCheckpoint;L10;Checkpoint",
    "WaitroomFinished;L8;Finished",
};

}  // namespace samplegen
