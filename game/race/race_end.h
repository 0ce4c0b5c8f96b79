// The race end: once the race has been over for 5 s of real time, the race frame runs the bookkeeping
// once: the best race saved, the personal records of a network race, the teams for the next race, the
// sounds, the single-play results (championship standings, the result screen, the highscore list) or
// the network race's end (online session, results, scoreboard, the dedicated host's score log, the
// replay, the match-over messages, back to the chat room), and the return to the front end.
#pragma once

#include <cstdint>

void raceEndBookkeeping();
