// Replay playback: every racer present in the replay rides its recorded poses frame by frame, and the
// recorded control flags, game events, impacts, health changes, chat lines and rider events happen
// again at their times. The race frame calls playReplayFrame every frame while gReplayPlaying is set
// and ResetPlayersForRun for its rewind, restart and loop.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "game/race/replay_store.h"

struct GameObject;

// The replay menu's request to play the replay again from the start (raised by stopReplayPlayback,
// cleared when playback starts).
extern uint8_t gReplayRestartRequest;

// Starts playback of the store: flags A and B cleared, recording off, gReplayPlaying on, the restart
// request and gReplayFinished cleared, cursors at their starts, the game-event cursor on the oldest
// performed event, the replay keys' time stamp and the demo messages' shown flags cleared.
void StartReplayPlayback();
// Clears recording and playback, raises the restart request, gReplayState 2.
void stopReplayPlayback();
// One frame of playback (poses, control flags, game events, impacts, health, chat, pose hold, demo
// messages).
void playReplayFrame();
// The racer's next rider event: -1 when none is left or it is not yet due; otherwise its kind,
// argument and time (milliseconds) are given and the result is 1 when the stream's next record (of any
// racer) is also due, else 0.
int32_t ReadReplayRiderEvent(GameObject* racer, int32_t* kind, int32_t* argument, int32_t* timeMs);
// The racer's replayed pose at game clock + offset (the playback cursors do not move): position in
// world units, orientation in radians (its matrix marked out of date). False without samples.
bool InterpolateReplaySample(GameObject* racer, float offset, Vector3* position, OrientedObject* orientation);
// Sets the replayed racer's body, and so its drawn pose, to its replayed pose for the clock (nothing
// for a racer on its start run or without samples).
void holdReplayPose(GameObject* racer);
// The pose between two samples: the later one when its time is not after the earlier one's.
ReplaySample interpolateReplaySamples(const ReplaySample& earlier, const ReplaySample& later, float time);
// Plays the replay again from `startClock` (never before -6 s): race progress, presence flags,
// playback, clock, race-over state, cameras and start runs.
void ResetPlayersForRun(float startClock);

// The race frame's replay keys of this frame: F3 slow motion, F4 fast forward, F5 jump, F6 rewind, and
// the restart request.
struct ReplayKeys {
  bool slow, fast, jump, rewind, restart;
};
ReplayKeys readReplayKeys();
// The jump key past the start: the start picture hidden.
void hideReplayStartOverlay();
// Playback has used up every present racer's samples.
bool replayReachedEnd();
// A racer removed during a replay: its slot no longer present.
void markReplaySlotAbsent(int32_t slot);
// The header's team entry of a present slot (null otherwise) and whether the replayed race had teams.
ReplayPlayerRecord* replayTeamEntry(int32_t slot);
bool replayIsTeamRace();

// The text dumps of the samples: "replayData0.txt" to "replayData7.txt", one 28-byte sample of each
// racer written or read per call; false when a file cannot be opened.
bool openReplaySampleDumps(bool forWriting);
void closeReplaySampleDumps();
bool writeReplaySampleDumps(const ReplaySample samples[kReplaySlots]);
bool readReplaySampleDumps(ReplaySample samples[kReplaySlots]);
