// Key-frame sequences: allocation, maxima and the three track getters.
#include "engine/scene/keyframe.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/matrix.h"
#include "engine/base/memory.h"

namespace {

// The greatest time among the first `count` keys, -1.0 for none.
template <typename Key>
float lastKeyTime(const Key* keys, int32_t count) {
  // Starting at -1.0 means a counted key with an earlier time, such as a closing key at -5.0, does
  // not affect the result.
  float last = -1.0f;
  for (int32_t i = 0; i < count; ++i)
    if (keys[i].time > last) last = keys[i].time;
  return last;
}

// Position or scale at `time` on a track of n > 0 keys.
void interpolateVector(const qv_PosKeyFrame* keys, int32_t n, float trackLast, float time, float out[3]) {
  // The stored last time decides this, not the keys, so an outdated maximum can return the last
  // key too early.
  if (time >= trackLast) {
    out[0] = keys[n - 1].x;
    out[1] = keys[n - 1].y;
    out[2] = keys[n - 1].z;
    return;
  }
  // j becomes the first key strictly later than the time. With keys at 0, 10 and 20, time 10 gives
  // j = 2 and i = 1, so the fraction is 0 and key 1 comes out exactly.
  int32_t j = 0;
  while (j < n && !(keys[j].time > time)) ++j;
  int32_t i;
  // No key is later although the time is not at or past the last time, as with a NaN time; the
  // last key is used.
  if (j == n) {
    i = j = n - 1;
  } else {
    i = j == 0 ? 0 : j - 1;
  }
  const qv_PosKeyFrame& a = keys[i];
  const qv_PosKeyFrame& b = keys[j];
  // Covers i == j (a time before the first key) and two keys with one time, either of which would
  // divide by zero.
  if (a.time != b.time) {
    // Time 12.5 between keys at 10 and 20 gives 0.25, a quarter of the way from a to b.
    const float f = (time - a.time) / (b.time - a.time);
    out[0] = a.x + (b.x - a.x) * f;
    out[1] = a.y + (b.y - a.y) * f;
    out[2] = a.z + (b.z - a.z) * f;
  } else {
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
  }
}

void keyMatrix(const qv_RotKeyFrame& key, float m[9]) {
  qv_SetupRotMat(m, key.angles[0], key.angles[1], key.angles[2]);
}

qv_QuatD toDouble(const qv_Quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

void qv_InitKeyFrameSequence(qv_KeyFrameSequence* sequence) {
  sequence->lastTime = -1.0f;
  sequence->posCount = 0;
  sequence->posLastTime = -1.0f;
  sequence->posKeys = nullptr;
  sequence->rotCount = 0;
  sequence->rotLastTime = -1.0f;
  sequence->rotKeys = nullptr;
  sequence->scaleCount = 0;
  sequence->scaleLastTime = -1.0f;
  sequence->scaleKeys = nullptr;
}

bool qv_AllocateKeyFrameSequence(qv_KeyFrameSequence** sequence) {
  QV_TRACE("qv_AllocateKeyFrameSequence");
  QV_REQUIRE_PTRS(false, sequence);
  QV_REQUIRE(*sequence == nullptr, qv_KeyFrameSequAlreadyAllocated, false);
  qv_KeyFrameSequence* fresh = static_cast<qv_KeyFrameSequence*>(
      qv_AllocNamedBuffer(sizeof(qv_KeyFrameSequence), "qv_KeyFrameSequence"));
  // On failure *sequence is still null, so the caller has nothing to release.
  if (!fresh) return false;
  qv_InitKeyFrameSequence(fresh);
  *sequence = fresh;
  return true;
}

bool qv_UpdateKFSequenceMaxima(qv_KeyFrameSequence* sequence) {
  QV_TRACE("qv_UpdateKFSequenceMaxima");
  QV_REQUIRE_PTRS(false, sequence);
  // Tracks are checked and updated one after the other. If a later one fails, the earlier ones
  // already hold new last times while lastTime keeps its old value.
  QV_REQUIRE(sequence->posCount <= 0 || sequence->posKeys, qv_MissingPosKeyFrameBuffer, false);
  sequence->posLastTime = lastKeyTime(sequence->posKeys, sequence->posCount);
  QV_REQUIRE(sequence->rotCount <= 0 || sequence->rotKeys, qv_MissingRotKeyFrameBuffer, false);
  sequence->rotLastTime = lastKeyTime(sequence->rotKeys, sequence->rotCount);
  QV_REQUIRE(sequence->scaleCount <= 0 || sequence->scaleKeys, qv_MissingScaleKeyFrameBuffer, false);
  sequence->scaleLastTime = lastKeyTime(sequence->scaleKeys, sequence->scaleCount);
  float last = sequence->posLastTime;
  if (sequence->rotLastTime > last) last = sequence->rotLastTime;
  if (sequence->scaleLastTime > last) last = sequence->scaleLastTime;
  sequence->lastTime = last;
  return true;
}

void qv_ReleaseKeyFrameSequence(qv_KeyFrameSequence* sequence) {
  QV_TRACE("qv_ReleaseKeyFrameSequence");
  QV_REQUIRE_PTRS(, sequence);
  // Null arrays are fine here, since free ignores a null pointer; the record goes last because the
  // array pointers are read from it.
  std::free(sequence->posKeys);
  std::free(sequence->scaleKeys);
  std::free(sequence->rotKeys);
  std::free(sequence);
}

bool qv_GetFramePosVect(const qv_KeyFrameSequence* sequence, float time, float out[3]) {
  QV_TRACE("qv_GetFramePosVect");
  QV_REQUIRE_PTRS(false, sequence, out);
  // The count is tested before the array, so an empty track may have a null key pointer.
  if (sequence->posCount <= 0) {
    out[0] = out[1] = out[2] = 0.0f;
    return true;
  }
  QV_REQUIRE(sequence->posKeys, qv_MissingPosKeyFrameBuffer, false);
  interpolateVector(sequence->posKeys, sequence->posCount, sequence->posLastTime, time, out);
  return true;
}

bool qv_GetFrameScaleVect(const qv_KeyFrameSequence* sequence, float time, float out[3]) {
  QV_TRACE("qv_GetFrameScaleVect");
  QV_REQUIRE_PTRS(false, sequence, out);
  if (sequence->scaleCount <= 0) {
    out[0] = out[1] = out[2] = 1.0f;
    return true;
  }
  QV_REQUIRE(sequence->scaleKeys, qv_MissingScaleKeyFrameBuffer, false);
  interpolateVector(sequence->scaleKeys, sequence->scaleCount, sequence->scaleLastTime, time, out);
  return true;
}

bool qv_GetFrameRotMat(const qv_KeyFrameSequence* sequence, float time, float out[9]) {
  QV_TRACE("qv_GetFrameRotMat");
  QV_REQUIRE_PTRS(false, sequence, out);
  const int32_t n = sequence->rotCount;
  if (n <= 0) {
    // Indices 0, 4 and 8 are the diagonal of a 3 x 3 matrix.
    for (int k = 0; k < 9; ++k) out[k] = (k % 4 == 0) ? 1.0f : 0.0f;
    return true;
  }
  QV_REQUIRE(sequence->rotKeys, qv_MissingRotKeyFrameBuffer, false);
  const qv_RotKeyFrame* keys = sequence->rotKeys;
  if (time >= sequence->rotLastTime) {
    keyMatrix(keys[n - 1], out);
    return true;
  }
  // c is the first key not earlier than the time, unlike in interpolateVector, where it must be
  // strictly later. An exact hit therefore selects c itself.
  int32_t c = 0;
  while (c < n && keys[c].time < time) ++c;
  int32_t l;
  if (c == n) {
    l = c = n - 1;
  } else {
    l = (c == 0 || keys[c].time == time) ? c : c - 1;
  }
  // One key is enough before the first key or on an exact hit, and its matrix is returned without
  // passing through quaternions. Past this point the time lies strictly between l and c, so the
  // division below has a nonzero denominator.
  if (l == c) {
    keyMatrix(keys[c], out);
    return true;
  }
  float a[9], b[9];
  keyMatrix(keys[l], a);
  keyMatrix(keys[c], b);
  qv_Quat qa, qb;
  qv_Mat3x3ToQuat(a, &qa);
  qv_Mat3x3ToQuat(b, &qb);
  const float f = (time - keys[l].time) / (keys[c].time - keys[l].time);
  const qv_QuatD da = toDouble(qa), db = toDouble(qb);
  qv_QuatD q;
  qv_SlerpQuat(f, &da, &db, &q);
  const qv_Quat result{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                       static_cast<float>(q.w)};
  qv_QuatToMat3x3(&result, out);
  return true;
}

void qv_SlerpQuat(float t, const qv_QuatD* qa, const qv_QuatD* qb, qv_QuatD* out) {
  double d = qa->x * qb->x + qa->y * qb->y + qa->z * qb->z + qa->w * qb->w;
  // q and -q describe the same rotation, so a negative dot product means the shorter arc leads to
  // -qb. Negating wb later has that effect without changing the input.
  const bool flip = d < 0.0;
  if (flip) d = -d;
  double wa, wb;
  // Near d = 1 the sine goes to 0 and the division would fail. This branch also catches a d
  // rounded slightly above 1, for which acos gives NaN.
  if (1.0 - d < 0.000001) {
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(d);
    const double s = std::sin(theta);
    // For theta of 90 degrees and t = 0.5 both weights are sin 45 / sin 90, about 0.707, which
    // keeps the result at unit length.
    wa = std::sin(theta - t * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  if (flip) wb = -wb;
  out->x = wa * qa->x + wb * qb->x;
  out->y = wa * qa->y + wb * qb->y;
  out->z = wa * qa->z + wb * qb->z;
  out->w = wa * qa->w + wb * qb->w;
}
