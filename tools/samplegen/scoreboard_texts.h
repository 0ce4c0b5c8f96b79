// The scoreboard's texts for the sample text table: the state of the online results in the last
// column (at most 14 characters each), the invalid-login rank text and a few rank titles, which the
// scoreboard finds as "db" followed by the rank text the service sends, and the headings of the
// results lines' columns.
#pragma once

namespace samplegen {

inline constexpr const char* kScoreboardTextLines[] = {
    "ScoreboardRSMsg1NoResult;L14;No results",
    "ScoreboardRSMsg1Available;L14;available yet.",
    "ScoreboardRSMsg2CouldNot;L14;Could not",
    "ScoreboardRSMsg2Contact;L14;contact the",
    "ScoreboardRSMsg2WorldRecords;L14;world records",
    "ScoreboardRSMsg2Server;L14;server.",
    "ScoreboardRSMsg3WorldRecords;L14;World records",
    "ScoreboardRSMsg3ServerNot;L14;server did not",
    "ScoreboardRSMsg3Pleased;L14;take the race.",
    "ScoreboardRSMsg4HostNot;L14;Host is not",
    "ScoreboardRSMsg4registered;L14;registered.",
    "dbInvalidLogin;L15;Invalid login",
    "dbNovice;L14;Snow Novice",
    "dbRacer;L14;Trail Racer",
    "dbExpert;L14;Ridge Expert",
    "dbChampion;L14;Peak Champion",
    // The headings over the results lines' columns (each at most as wide as its column).
    "ScoreboardHeadPlace;L1;#",
    "ScoreboardHeadName;L16;NAME",
    "ScoreboardHeadSled;L7;SLED",
    "ScoreboardHeadBestLap;L8;BEST LAP",
    "ScoreboardHeadRaceTime;L8;TIME",
    "ScoreboardHeadLaps;L3;LAP",
    "ScoreboardHeadCheckpoint;L3;CHK",
    "ScoreboardHeadStunt;L8;SCORE",
    "ScoreboardHeadLimit;L7;LIMIT",
    "ScoreboardHeadLimitTime;L8;REACHED",
    "ScoreboardHeadCombo;L7;COMBO",
    "ScoreboardHeadComboTime;L6;TIME",
    "ScoreboardHeadTitle;L14;TITLE",
};

}  // namespace samplegen
