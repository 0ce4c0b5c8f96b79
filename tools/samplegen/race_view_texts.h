// The menu texts the race view looks up, for the sample text table: the producer label's replay keys'
// names, the view list's labels (one per racer position, all racers, the leader) and the scene speeds,
// short so that the replay label of all six keys stays within the camera label's line; the network
// race's waiting list (a name right-aligned in 16 columns and " : " leave 11 of the port's 30 columns
// for the state) and the message lines' racer events ("<name> <text>").
#pragma once

namespace samplegen {

inline constexpr const char* kRaceViewTextLines[] = {
    "Follow;L15;Follow",
    "Editing;L15;Cuts",
    "SlowMotion;L15;Slow",
    "FastForward;L15;Fast",
    "JumpForward;L15;Skip",
    "JumpBackward;L15;Back",
    "PLR1;L7;Rider 1",
    "PLR2;L7;Rider 2",
    "PLR3;L7;Rider 3",
    "PLR4;L7;Rider 4",
    "PLR5;L7;Rider 5",
    "PLR6;L7;Rider 6",
    "PLR7;L7;Rider 7",
    "PLR8;L7;Rider 8",
    "All;L7;All",
    "Leader;L7;Leader",
    "Normal;L7;Normal",
    "Fast;L7;Fast",
    "Slow;L7;Slow",
    "GameWaitingReady;L11;Ready",
    "GameWaitingLoading;L11;Loading",
    "InGameHasLeft;L31;has left the race",
    "InGameIsCrashing;L31;is crashing",
};

}  // namespace samplegen
