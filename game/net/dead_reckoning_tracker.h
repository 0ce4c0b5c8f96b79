// The dead-reckoning library's value tracker: keeps the last N samples of one value in a ring with an
// index ordered by value, and after each accepted sample holds one result chosen by its tracking type.
// The collectors track their package intervals with it, the prediction controller its prediction
// error, the link simulator its send rate. A failed check ends the program through FatalClientError.
#pragma once

#include <cstdint>
#include <vector>

struct drDataTracker {
  // Tracking types: what the result is after each sample.
  static constexpr int32_t kDefault = 0;   // the default value
  static constexpr int32_t kNewest = 1;    // the newest sample
  static constexpr int32_t kMean = 2;      // the mean of the samples
  static constexpr int32_t kMedian = 3;    // the sample in the middle of the value order
  static constexpr int32_t kWeighted = 4;  // weights 1, 1/w, 1/w^2 ... from the smallest sample up

  int32_t capacity = 0;       // N, the range
  int32_t writePosition = 0;  // the ring slot written last
  int32_t count = 0;          // samples held, at most N
  std::vector<float> samples;
  std::vector<int32_t> order;  // ring slots, smallest value first
  float result = 0.0f;
  float defaultValue = 0.0f;
  int32_t type = kDefault;
  uint8_t upperLimitOn = 0;
  float upperLimit = 0.0f;
  uint8_t lowerLimitOn = 0;
  float lowerLimit = 0.0f;
  float weight = 2.0f;

  // Allocates a ring of `range` samples, result = the default value, both limits off, weight 2.
  // The range and the type take the checks of setRange and setType.
  void init(float defaultValue, int32_t range, int32_t type);
  // Drops a value beyond an active limit; otherwise stores it over the oldest sample once the ring is
  // full, reorders the index and recomputes the result. A tracker of range 0 keeps nothing.
  void addSample(float value);
  float value() const { return result; }
  // 0..4, else "drDataTracker: Unknown tracking type.". The result changes with the next sample.
  void setType(int32_t newType);
  // N >= 0, else "drDataTracker: Negative tracking range."; the samples are dropped.
  void setRange(int32_t range);
  // A sample above the upper (below the lower) limit is dropped from now on.
  void setUpperLimit(float limit);
  void setLowerLimit(float limit);
  // w >= 0, else "drDataTracker: Negative weight.". With 0 the largest sample outweighs the rest.
  void setWeight(float w);
};
