// Key-frame sequences: three timed tracks (position, rotation, scale) that animate one sub-object of
// a loaded shape and, through it, one instance.
//
// Keys are stored in time order. Positions and scales are interpolated linearly between the two keys
// around a time; rotations along the shortest arc between the two keys' orientations (spherical
// interpolation of quaternions). Nothing is extrapolated: a time before the first key gives the first
// key, a time at or after a track's last time gives its last key.
//
// The getters compare the time with each track's last time, so after the keys are filled the maxima
// must be brought up to date (qv_UpdateKFSequenceMaxima). Key arrays and the sequence come from the C
// allocator; qv_ReleaseKeyFrameSequence frees them.
#pragma once

#include <cstdint>

#include "engine/base/quaternion.h"

// Position and scale key: the time, then x, y, z (a position or three scale factors).
struct qv_PosKeyFrame {
  float time;
  float x;
  float y;
  float z;
};
using qv_ScaleKeyFrame = qv_PosKeyFrame;

// Rotation key: the time, then the engine's three 16-bit angles (R = Rz(a1) Rx(a2) Ry(a3)).
struct qv_RotKeyFrame {
  float time;
  uint16_t angles[3];
};

struct qv_KeyFrameSequence {
  float lastTime;          // greatest key time of the three tracks; -1.0 when all are empty
  int32_t posCount;
  float posLastTime;
  qv_PosKeyFrame* posKeys;
  int32_t rotCount;
  float rotLastTime;
  qv_RotKeyFrame* rotKeys;
  int32_t scaleCount;
  float scaleLastTime;
  qv_ScaleKeyFrame* scaleKeys;
};

// The time of the closing key that the shape data reader puts after the keys of each track.
inline constexpr float kKeyFrameClosingTime = -5.0f;

// A quaternion in double precision (x, y, z, w; the scalar last), for the interpolation.
struct qv_QuatD {
  double x;
  double y;
  double z;
  double w;
};

// A new, empty sequence into *sequence (every track empty, last times -1.0). 106 for a null
// pointer, 274 when *sequence already holds one; 153 without memory.
bool qv_AllocateKeyFrameSequence(qv_KeyFrameSequence** sequence);
// Fills a sequence record with the empty values (no memory involved).
void qv_InitKeyFrameSequence(qv_KeyFrameSequence* sequence);
// Each track's last time = the greatest time of its keys (-1.0 for an empty track); lastTime = the
// greatest of the three. 106 for null; a track with keys but no key array: 250 (position),
// 252 (rotation) or 251 (scale), and the update stops there.
bool qv_UpdateKFSequenceMaxima(qv_KeyFrameSequence* sequence);
// Frees the key arrays that exist, then the sequence. 106 for null.
void qv_ReleaseKeyFrameSequence(qv_KeyFrameSequence* sequence);

// The position at `time` into out (an empty track gives 0, 0, 0). 106, 250.
bool qv_GetFramePosVect(const qv_KeyFrameSequence* sequence, float time, float out[3]);
// The scale at `time` into out (an empty track gives 1, 1, 1). 106, 251.
bool qv_GetFrameScaleVect(const qv_KeyFrameSequence* sequence, float time, float out[3]);
// The rotation matrix at `time` into out (an empty track gives the identity). 106, 252.
bool qv_GetFrameRotMat(const qv_KeyFrameSequence* sequence, float time, float out[9]);

// Spherical interpolation from qa (t = 0) to qb (t = 1) along the shorter arc: when qa . qb < 0 the
// second quaternion's weight is negated. Nearly equal quaternions are interpolated linearly.
void qv_SlerpQuat(float t, const qv_QuatD* qa, const qv_QuatD* qb, qv_QuatD* out);
