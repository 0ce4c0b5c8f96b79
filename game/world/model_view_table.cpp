/*
 * Chooses the view of a multi-view model and gives the shape number for each of its parts. The
 * init functions fill the two global tables; selectView then reduces the poses to one squared
 * distance and three cosines and offers them to the views in index order. An accepted view raises
 * the bar for those after it, so the largest range that the distance has reached wins. The
 * distance and cosines of the last choice are left in globals, but storing the chosen view is up
 * to the caller.
 */
#include "game/world/model_view_table.h"

#include <cmath>

ModelViewTable gSledViewTable(kSledViews, kSledParts);
ModelViewTable gRiderViewTable(kRiderViews, kRiderParts);
int32_t gSledViewTableBase = 0;
float gLastViewDistanceSq = 0.0f;
float gLastViewCosines[3] = {0.0f, 0.0f, 0.0f};
int32_t gLastSelectedView = 0;

namespace {

// Degrees to radians with the constant the tables were made with, cosine taken in double.
float cosDegrees(float degrees) {
  return static_cast<float>(std::cos(static_cast<double>(degrees) / 180.0 * 3.14159));
}

}  // namespace

// The braces apply the member defaults, so a view has range -1 until setView defines it and
// selectView gives 0 on an unfilled table.
ModelViewTable::ModelViewTable(int16_t views, int16_t parts)
    : partEntries_(new PartEntry[static_cast<size_t>(views) * static_cast<size_t>(parts)]{}),
      viewEntries_(new ViewEntry[static_cast<size_t>(views)]{}),
      views_(views),
      parts_(parts) {}

ModelViewTable::~ModelViewTable() {
  delete[] partEntries_;
  delete[] viewEntries_;
}

void ModelViewTable::setView(int32_t view, float range, uint8_t testX, float lowX, float highX, uint8_t testY,
                             float lowY, float highY, uint8_t testZ, float lowZ, float highZ) {
  if (view < 0 || view >= views_) return;
  ViewEntry& e = viewEntries_[view];
  const uint8_t tests[3] = {testX, testY, testZ};
  const float lows[3] = {lowX, lowY, lowZ};
  const float highs[3] = {highX, highY, highZ};
  for (int axis = 0; axis < 3; ++axis) {
    e.test[axis] = tests[axis];
    // Cosine falls as the angle grows, so the high angle gives the low bound: 70 to 110 degrees
    // becomes about -0.342 to 0.342.
    e.lowCos[axis] = cosDegrees(highs[axis]);
    e.highCos[axis] = cosDegrees(lows[axis]);
  }
  e.range = range;
  e.rangeSq = range * range;
}

void ModelViewTable::setPart(int32_t view, int32_t part, int16_t shape, uint8_t a, uint8_t b) {
  if (view < 0 || view >= views_ || part < 0 || part >= parts_) return;
  // Parts of one view lie side by side: in the sled table, view 2, part 3 is entry 2 * 11 + 3 =
  // 25.
  partEntries_[view * parts_ + part] = PartEntry{shape, a, b};
}

int16_t ModelViewTable::getPart(int32_t view, int32_t part) const {
  if (view < 0 || view >= views_ || part < 0 || part >= parts_) return 0;
  return partEntries_[view * parts_ + part].shape;
}

bool ModelViewTable::ViewEntry::accepts(float m, const float* cosines, float* best, float h) const {
  if (range == -1.0f) return false;
  // Equal squared ranges pass, so of two such views the later one wins.
  if (rangeSq + h < *best) return false;
  // The margin keeps the current view a little longer: with range 600, h is 72000, so it holds
  // down to m = 288000, a distance of about 537 instead of 600.
  if (rangeSq - h > m) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (test[axis] == 0) continue;
    if (cosines == nullptr) return false;  // no direction to test
    if (!(cosines[axis] >= lowCos[axis] && cosines[axis] <= highCos[axis])) return false;
  }
  *best = rangeSq;
  return true;
}

bool ModelViewTable::accepts(int32_t view, float m, const float* cosines, float* best, float h) const {
  if (view < 0 || view >= views_) return false;
  return viewEntries_[view].accepts(m, cosines, best, h);
}

int32_t ModelViewTable::selectView(const Vector3& viewer, ModelPose& model, float zoom, float offset,
                                   int32_t current) const {
  const Vector3 d = Vector3::subtract(model.position, viewer);
  // A zoom of 4 divides the squared distance by 4, so a model 1000 away is judged as if it were
  // 500 away.
  const float s = Vector3::dot(d, d);
  // A zoom of 0 or less (or not a number) leaves the distance unscaled; positions that are not
  // numbers give view 0 without any comparison.
  const float m = (zoom > 0.0f ? s / zoom : s) + offset * offset;
  if (std::isnan(m)) return 0;
  const float length = std::sqrt(s);
  float cosines[3] = {0.0f, 0.0f, 0.0f};
  const bool directed = length > 0.0f && std::isfinite(length);
  if (directed) {
    const Vector3 u = Vector3::scale(d, 1.0f / length);
    const Vector3 units[3] = {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
      Vector3 a = units[axis];
      model.orientation.toWorld(a);
      // The axis is brought back to length 1 so that its dot product with the unit direction is a
      // plain cosine.
      const float n = std::sqrt(Vector3::dot(a, a));
      if (n > 0.0f) a = Vector3::scale(a, 1.0f / n);
      cosines[axis] = Vector3::dot(a, u);
    }
  }
  gLastViewDistanceSq = m;
  for (int axis = 0; axis < 3; ++axis) gLastViewCosines[axis] = cosines[axis];
  // Starts below any squared range, so that a view with range 0 can still be accepted.
  float best = -1.0f;
  int32_t chosen = -1;
  for (int32_t i = 0; i < views_; ++i) {
    const float h = i == current ? 0.2f * viewEntries_[i].rangeSq : 0.0f;
    if (viewEntries_[i].accepts(m, directed ? cosines : nullptr, &best, h)) chosen = i;
  }
  return chosen < 0 ? 0 : chosen;
}

void initSledViewTable(int32_t base) {
  constexpr float kRanges[kSledViews] = {600.0f, 800.0f, 2000.0f, 3000.0f, 5000.0f, 0.0f, 100000.0f};
  for (int32_t v = 0; v < kSledViews; ++v) {
    // View 5 has range 0, so it loses to any earlier view already accepted; it can be taken just
    // when the viewer is too near for those, and then within its three angle windows.
    if (v == 5) {
      gSledViewTable.setView(v, kRanges[v], 1, 70.0f, 110.0f, 1, 0.0f, 90.0f, 1, 85.0f, 120.0f);
    } else {
      gSledViewTable.setView(v, kRanges[v], 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    }
    for (int32_t j = 0; j < kSledParts; ++j) {
      // With base 2, part 3 of view 4 is shape 200 + 21 + 4 = 225. The highest offset is 7 * 10 +
      // 6 = 76, so the numbers of different bases do not overlap.
      gSledViewTable.setPart(v, j, static_cast<int16_t>(100 * base + 7 * j + v), 0, 0);
    }
  }
  gSledViewTableBase = base;
}

void initRiderModelViewTable() {
  constexpr float kRanges[kRiderViews] = {0.0f, 300.0f, 600.0f, 1000.0f, 1500.0f, 2000.0f};
  for (int32_t v = 0; v < kRiderViews; ++v) {
    // View 0 has range 0 and no direction test, so it accepts any distance and the later views
    // take over as the distance grows.
    gRiderViewTable.setView(v, kRanges[v], 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    gRiderViewTable.setPart(v, 0, static_cast<int16_t>(v), 0, 0);
  }
}
