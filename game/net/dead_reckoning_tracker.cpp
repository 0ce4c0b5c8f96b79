/*
 * Keeps recent samples in a ring together with a list of their slots sorted by value, and
 * recomputes one result on each accepted sample. Median and weighted results read that sorted list
 * directly, so addSample repairs it before the result is worked out. A tracker needs init or
 * setRange before it can hold samples.
 */
#include "game/net/dead_reckoning_tracker.h"

#include <utility>

#include "engine/base/game_hooks.h"

void drDataTracker::init(float newDefault, int32_t range, int32_t newType) {
  setType(newType);
  setRange(range);
  defaultValue = newDefault;
  // Readers get the default until a first sample is accepted.
  result = newDefault;
  upperLimitOn = 0;
  lowerLimitOn = 0;
  weight = 2.0f;
}

void drDataTracker::setType(int32_t newType) {
  if (newType < kDefault || newType > kWeighted) FatalClientError("drDataTracker: Unknown tracking type.");
  type = newType;
}

void drDataTracker::setRange(int32_t range) {
  if (range < 0) FatalClientError("drDataTracker: Negative tracking range.");
  capacity = range;
  samples.assign(static_cast<size_t>(range), 0.0f);
  order.assign(static_cast<size_t>(range), 0);
  writePosition = 0;
  count = 0;
}

void drDataTracker::setUpperLimit(float limit) {
  upperLimit = limit;
  upperLimitOn = 1;
}

void drDataTracker::setLowerLimit(float limit) {
  lowerLimit = limit;
  lowerLimitOn = 1;
}

void drDataTracker::setWeight(float w) {
  if (w < 0.0f) FatalClientError("drDataTracker: Negative weight.");
  weight = w;
}

void drDataTracker::addSample(float v) {
  // A dropped sample leaves the ring and the result as they were.
  if (upperLimitOn && v > upperLimit) return;
  if (lowerLimitOn && v < lowerLimit) return;
  if (capacity == 0) return;

  // The position moves before the write, so a ring of 3 fills slots 1, 2, 0 and then overwrites
  // slot 1, the oldest.
  writePosition = (writePosition + 1) % capacity;
  if (count < capacity) ++count;
  samples[writePosition] = v;

  int32_t at = 0;
  while (at < count && order[at] != writePosition) ++at;
  if (at == count) {
    // A slot written for the first time joins the index as its last entry.
    at = count - 1;
    order[at] = writePosition;
  }
  // The other entries are still sorted, so only the new sample has to move, and just one of the
  // two loops moves it.
  while (at > 0 && samples[order[at - 1]] > samples[order[at]]) {
    std::swap(order[at - 1], order[at]);
    --at;
  }
  while (at + 1 < count && samples[order[at + 1]] < samples[order[at]]) {
    std::swap(order[at + 1], order[at]);
    ++at;
  }

  switch (type) {
    case kDefault:
      result = defaultValue;
      break;
    case kNewest:
      result = v;
      break;
    case kMean: {
      float sum = 0.0f;
      for (int32_t i = 0; i < count; ++i) sum += samples[order[i]];
      result = sum / static_cast<float>(count);
      break;
    }
    case kMedian:
      // With an even count this is the upper of the two middle samples: of 4 it takes the third
      // smallest.
      result = samples[order[count / 2]];
      break;
    default: {
      if (weight == 0.0f) {
        // The weights 1, 1/w, ... grow without bound: the largest sample is all that counts.
        result = samples[order[count - 1]];
        break;
      }
      float sum = 0.0f;
      float weights = 0.0f;
      float w = 1.0f;
      for (int32_t i = 0; i < count; ++i) {
        sum += samples[order[i]] * w;
        weights += w;
        w /= weight;
      }
      // Samples 1, 2, 4 with weight 2 give (1 + 2 x 0.5 + 4 x 0.25) / 1.75, about 1.71. A weight
      // of 1 gives the plain mean, and one below 1 favours the large samples.
      result = sum / weights;
      break;
    }
  }
}
