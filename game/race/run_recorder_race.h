// Where the run recorder meets the race: the gate passages a computer rider's marks post, and the
// recorder entries of the simulation's hook table.
#pragma once

struct GameObject;

// Posts a gate passage (game event kind 6) of the rider at its next gate, passed at race clock
// `clock` (the time its run reaches the gate's mark, which the frame that finds it due has passed).
void postRecordedGatePassage(GameObject* rider, float clock);
// Fills gSimHooks' run recorder entries (follow step, end, ramp, first sample, delay penalty, rider
// events, pause, resume and the evaluation ahead).
void installRunRecorderSimHooks();
