// Camera placements of the game view that nothing in the race installs: each writes the game view
// port's camera position record from the local racer (or a fixed spot of the map). Moves go along
// the record's own axes (qv_MovePosRelative); "looks at" turns the record toward a point (qv_LookAt).
// Each does nothing when the racer it needs is missing.
#pragma once

#include "engine/base/pos.h"

// The smoothed chase's own state: the eye, its velocity per axis and when it is next re-estimated.
struct SmoothedChaseState {
  qv_Pos eye{};
  float velocity[3] = {};
  float nextEstimate = 0.0f;
};
extern SmoothedChaseState gSmoothedChase;

// The target eye is the local racer's record moved 100 up, turned half a turn with pitch 3640 and moved
// 1000 x gFrameFactor along its y axis; every 0.13 s the eye's velocity becomes the whole part of
// 0.2 x (target - eye) per axis; the eye moves by velocity x gFrameFactor and snaps back to the racer's
// record when x or y leaves -81920..344064. The camera looks at the racer from the eye moved 100 along
// its y axis, no higher than 20000.
void placeSmoothedChaseCamera();
// 350 behind the racer and 60 up, turned as a record at the racer looking at that point behind it.
void placeBehindCamera();
// 450 ahead of the racer (its record turned half a turn), looking at it.
void placeInFrontCamera();
// (109188, 114688, 4548) moved by (-6048, 32750, 16048), looking 600 up.
void placeHighFixedCamera();
// 512 above the terrain grid at (168000, 171000), aimed at the racer 300 up (aimAtPoint).
void placeFixedOnTerrainCamera();
// From the racer in slot 2 (its view-flag bit 0 set): its record turned half a turn, pitch and roll 0,
// moved (0, 1750, 300), looking at it 300 up.
void placeSlotTwoCamera();
// The racer's record turned half a turn, moved (0, 3750, 500), looking at it 50 down.
void placeFarFrontCamera();
// At the racer's x, y - 800, z + 150, looking at it.
void placeOverheadCamera();
// At (146072, 133472, 12000) looking at (131072, 131072, 5000).
void placeFixedSkyCamera();
// At (139072, 132672, 4000) moved 1000 along y, looking at (128072, 128072, 4400).
void placeFixedLowCamera();
// The racer's record moved (1800, -6400, 0) at height 8000, looking at it.
void placeSideHighCamera();
// The second racer after the local one in the racer list (pitch and roll 0) moved (-2000, -2000, 0)
// at height 7000, looking at it 300 higher.
void placeSecondNextRacerCamera();
// The racer after the local one (pitch and roll 0) moved (2000, 150, 0) at height 9000, looking at it
// 300 higher.
void placeNextRacerCamera();
// The racer's record (its view-flag bit 0 set) turned half a turn, moved (0, 1200, 750), looking at it.
void placeFrontHighCamera();
