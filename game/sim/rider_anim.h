// The rider animation: the database loaded once at start-up from "data\lmanim\Rider.lmanim", the pose
// grids (riding: side lean x fore-aft x crouch; falling: stage x two swings) and the pose tracks
// (back on the sled, winner, finisher, three stumbles), and the routines that pose the rider model's
// current instance and keep the rider's head point.
#pragma once

#include <cstdint>

#include "engine/scene/anim_database.h"
#include "engine/scene/anim_instance.h"

struct RiderData;

extern anim_Database* gRiderAnimDb;

// Loads the database; a file that cannot be read ends the program ("MayaParsing error").
void LoadRiderAnimation();
void FreeRiderAnimation();

struct RiderPoseTrack {
  const anim_PoseKey* keys;
  int32_t count;
};
// Back on the sled (state 9), winner and finisher (state 10), stumble to side 1, 2, 3 (state 11).
RiderPoseTrack backOnSledTrack();
RiderPoseTrack winnerTrack();
RiderPoseTrack finisherTrack();
RiderPoseTrack stumbleTrack(int32_t side);  // sides outside 1..3 give side 1's

// The head vertex per rider model view (0 to 5).
inline constexpr int16_t kRiderHeadVertex[6] = {244, 241, 181, 82, 80, 48};
// The riding grid's pose at [lean + 2][foreAft + 1][crouch + 1], and the fall grid's at [stage][u][v].
int16_t ridingGridPose(int32_t lean, int32_t foreAft, int32_t crouch);
int16_t fallGridPose(int32_t stage, int32_t u, int32_t v);

// Pose the rider model's current instance and update the rider's head point. The riding pose clamps
// the lean to +-1.999 and the others to +-0.999 and smooths the head point; the fall pose clamps the
// stage to 0..7.99 and the swings to 0..0.99; the stunt and track poses set the head point at once.
void playRidingPose(float lean, float foreAft, float crouch, RiderData* rider);
void playFallPose(float stage, float u, float v, RiderData* rider);
void playStuntPose(int32_t stunt, float t, RiderData* rider);
void playPoseTrack(const anim_PoseKey* keys, int32_t count, float t, int32_t loopStart, RiderData* rider);
