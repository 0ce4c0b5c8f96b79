/*
 * Keeps path samples in a ring: head is the slot the next push writes, and count stops at capacity
 * while old slots are overwritten.
 */
#include "game/sim/rider_track.h"

#include <cstdio>

TrackMove::TrackMove() { samples = new Track[static_cast<size_t>(capacity)]; }

TrackMove::~TrackMove() { delete[] samples; }

namespace {

// The % operator keeps the sign of i, hence the correction: head 2 with n 5 gives -3, which
// becomes 97 of 100.
int16_t wrapIndex(int32_t i, int16_t capacity) {
  const int32_t m = i % capacity;
  return static_cast<int16_t>(m < 0 ? m + capacity : m);
}

}  // namespace

int16_t TrackMove::push(const Track& sample) {
  samples[head].copy(sample);
  head = wrapIndex(head + 1, capacity);
  if (count < capacity) ++count;
  return count;
}

// A null out still drops the n samples.
void TrackMove::popBack(int16_t n, Track* out) {
  if (out == nullptr) {
    std::printf("TrackMove: Trying to use type type not from base class Track\n");
  }
  if (count < n) {
    if (out != nullptr) out->copy(fallback);
    return;
  }
  const int16_t idx = wrapIndex(head - n, capacity);
  if (out != nullptr) out->copy(samples[idx]);
  head = idx;
  count = static_cast<int16_t>(count - n);
}

const Track& TrackMove::fromNewest(int16_t i) const { return samples[wrapIndex(head - 1 - i, capacity)]; }

bool isFartherThan(const Vector3& a, const Vector3& b, float limit) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz > limit * limit;
}
