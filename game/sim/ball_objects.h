// Balls a racer could collect and carry, and the racer's events about them: set-up and release of a
// racer's ball fields, the load and speed factors its carried balls give, the older nearby-object list,
// a ball's roll, and the small routines beside them. Nothing in the race calls any of these, so a
// racer never carries a ball.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct BitStream;
struct GameObject;

// A rolling ball: its spin rates (radians per second, its own axes), radius and orientation angles
// (yaw, pitch, roll).
struct BallState {
  Vector3 spin;
  float radius = 1.0f;
  Vector3 angles;
};

inline constexpr float kBallSpinLimit = 6.28319f;

// Ball counter -1, load factor 1.0, the two further values 0, and a nearby-object list of 100 entries
// (ends through FatalClientError "Ball uncreate!" when it cannot be had).
void initBallObject(GameObject* racer);
// Frees the nearby-object list; then, when an engine error is set, ends through FatalClientError with
// "Ball uncreate!".
void destroyBallObject(GameObject* racer);

// A game event of kind 0 from the local racer's slot to the racer's with the byte 1 (or 2, with the
// host clock x 10 as its first value) in its payload; in a network game only for the local racer.
void postRacerEventKind1(GameObject* racer);
void postRacerEventKind2(GameObject* racer);

// Load factor = 1 + per carried ball of weight w (4 w above 1.1, else w / 6) + 15 per carrying flag
// set; the drop flag puts it back to 1.
void updateBallLoad(GameObject* racer);
// Speed factor = 1 - 0.1 x the weights above 1.2 added up, at least 0.
void updateBallSpeedFactor(GameObject* racer);
// When the racer moved more than 320 units since the last build or a rebuild is asked for: the list
// becomes the level's collision objects (no racer sleds, none flagged 8) whose box overlaps the
// racer's position +-400, then the other racers whose hull boxes overlap it. It never holds more than
// its 100 entries: past them nothing more is added. Nothing without a list.
void updateNearbyObjectsOld(GameObject* racer);
// A 3-bit value from the stream.
uint32_t readThreeBits(BitStream* stream);
// Out of contact the spin decays by max(0, 1 - 0.8 x the frame time); in contact it becomes the
// contact force x radius x -52 turned into the ball's axes (the offset is not used); each rate is
// held to +-6.28319; then the angles advance by the rates over the frame time (gFrameStep) and wrap
// into -pi..pi.
void rollBall(BallState* ball, bool inContact, const Vector3& contactForce, const Vector3& contactOffset);

// The small routines: four that do nothing, one that gives back its argument, and the terrain
// triangle under a point (terrainTriangleUnder).
void ballNoop1(GameObject* racer);
void ballNoop2(GameObject* racer);
void ballNoop3(GameObject* racer);
void ballNoop4(GameObject* racer);
int32_t ballIdentity(int32_t value);
bool ballTerrainTriangle(const Vector3& point, Vector3 corners[3]);
