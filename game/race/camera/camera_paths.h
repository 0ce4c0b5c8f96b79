// Camera paths and start runs: the preparation of the venue's start and feature paths at race set-up
// (placed by the level origin and turn, measured and timed), the start run that drives each racer
// along its start path before the start while the producer shows the start scene, the pose of each
// frame of that run that the sled body follows, and the producer's intro curve.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/camera_path_tables.h"

struct GameObject;
struct TimedCurve;

// One racer slot's start run.
struct StartRun {
  CameraPathPoint* points = nullptr;  // the start path's points
  int16_t count = 0;
  float runStart = 0.0f;  // gFrameTime at the start of the run
  float runEnd = 0.0f;
  float lead = 0.0f;      // seconds from the run's start to the race start
  int16_t index = 0;      // the current point
};
extern StartRun gStartRuns[kStartPathCount];

// The racer's start run has no end time (0).
void resetStartRunEnd(GameObject* racer);
// The producer's intro curve (none until buildIntroCurve made one).
extern TimedCurve* gIntroCurve;

// Places, measures and times the eight start paths (duration 3 s, points from 1.0 s); the point after
// the last becomes the hold point.
void prepareStartPaths();
// The race set-up's take-up of the paths the level info reader has just read: the start paths are
// prepared once per reading (the reader's path-change flag is then cleared).
void cameraVenueSetup();
// Arc lengths, times and directions of the feature paths.
void prepareFeaturePaths();
// Point times of a start path: point 0 at 0, point 1 at `firstTime`, each later one up to the last by
// its share of the arc length times the duration, after `firstTime`. A path of no length puts every
// point at `firstTime`.
void timeStartPath(int32_t slot, float firstTime);
// The start slot a racer's run uses: its own, except a computer racer of a ghost race outside network
// races and replays, which uses the slot its run recorder started from.
int32_t startRunSlot(const GameObject* racer);
// Sets up the racer's start run toward `startTime` (gFrameTime's clock) beginning now, or at `runStart`.
void beginStartRun(GameObject* racer, float startTime, bool keepTime);
void beginStartRun(GameObject* racer, float startTime, bool keepTime, float runStart);
// Puts the racer's body at the first point of its start path facing the second (a body reset with
// keepTime, else a fresh physics set-up).
void setStartRunPose(GameObject* racer, bool keepTime);
// The position and angles of this frame of the racer's start run; ends the run when it is used up
// (the body stopped where it stands, the local racer's default view chosen) and from then on gives the
// body's own pose.
void FollowScriptedPath(GameObject* racer, Vector3* outPosition, Vector3* outAngles);
// The intro curve through the intro path's points at gFrameTime + their times, 4 sub-steps a segment.
void buildIntroCurve();
