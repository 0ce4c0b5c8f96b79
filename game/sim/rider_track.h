// The rider's path samples: Track, one timed sample of where the sled was (game-clock time, world
// position, heading), and TrackMove, the ring of the last samples from which a fallen rider is put back
// on the course. The rider state machine keeps one ring per rider and walks it back from the newest
// sample; a ring with too few samples yields its fallback sample.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class Track {
 public:
  Track() = default;
  virtual ~Track() = default;
  Track(const Track&) = default;
  Track& operator=(const Track&) = default;

  void set(float t, float px, float py, float pz, float h) {
    time = t;
    x = px;
    y = py;
    z = pz;
    heading = h;
  }
  void setPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
  }
  virtual void copy(const Track& other) { set(other.time, other.x, other.y, other.z, other.heading); }
  Vector3 position() const { return Vector3{x, y, z}; }

  float time = 0.0f;  // game-clock seconds
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float heading = 0.0f;  // radians
};

class TrackMove {
 public:
  static constexpr int16_t kCapacity = 100;
  static constexpr float kSpacing = 100.0f;

  TrackMove();
  ~TrackMove();
  TrackMove(const TrackMove&) = delete;
  TrackMove& operator=(const TrackMove&) = delete;

  // Stores a copy at the head (overwriting the oldest when full); returns the new count.
  int16_t push(const Track& sample);
  // The sample n back from the head: with fewer than n stored, the fallback and the ring unchanged;
  // otherwise that sample, and it and every newer one are dropped (the head moves back to it). A null
  // out is reported and nothing is written.
  void popBack(int16_t n, Track* out);
  // The sample i back from the newest (0 the newest); valid for i < count.
  const Track& fromNewest(int16_t i) const;

  float spacing = kSpacing;
  int16_t capacity = kCapacity;
  int16_t count = 0;
  int16_t head = 0;
  Track* samples = nullptr;
  Track fallback;
};

// |a - b| > limit, compared as squares.
bool isFartherThan(const Vector3& a, const Vector3& b, float limit);
