// Model view tables: which shapes a multi-view model shows in each of its views, and the choice of a
// view from the viewer's distance and direction. A view has a range (the distance from which it
// applies; -1 = not defined) and, per model axis, an optional window of cosines between that axis and
// the direction from the viewer to the model. Two tables are global: the sled body's (7 views x 11
// parts) and the rider's (6 views x 1 part, each the animation database's model of that number).
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

// A position with three Euler angles: the viewer's and the model's poses handed to the models.
struct ModelPose {
  Vector3 position;
  OrientedObject orientation;
};

class ModelViewTable {
 public:
  struct PartEntry {
    int16_t shape = 0;
    uint8_t a = 0;  // two bytes stored with the part and never read
    uint8_t b = 0;
  };
  struct ViewEntry {
    uint8_t test[3] = {0, 0, 0};   // test the model's x, y, z axis
    float lowCos[3] = {0, 0, 0};   // lowest and highest allowed cosine per axis
    float highCos[3] = {0, 0, 0};
    float range = -1.0f;           // -1: view not defined
    float rangeSq = 1.0f;
    // Whether this entry takes the viewer at effective squared distance m with the three cosines
    // (cosines null: no direction), given the best squared range so far (raised when accepted); h is
    // the current view's margin (0 for other views).
    bool accepts(float m, const float* cosines, float* best, float h) const;
  };

  ModelViewTable(int16_t views, int16_t parts);
  ~ModelViewTable();
  ModelViewTable(const ModelViewTable&) = delete;
  ModelViewTable& operator=(const ModelViewTable&) = delete;

  // Angles in degrees, low and high per axis; a view out of range is ignored.
  void setView(int32_t view, float range, uint8_t testX, float lowX, float highX, uint8_t testY, float lowY,
               float highY, uint8_t testZ, float lowZ, float highZ);
  void setPart(int32_t view, int32_t part, int16_t shape, uint8_t a, uint8_t b);
  // 0 for a view or part out of range.
  int16_t getPart(int32_t view, int32_t part) const;
  // Whether view `view` takes the viewer (see ViewEntry::accepts); false for a view out of range.
  bool accepts(int32_t view, float m, const float* cosines, float* best, float h) const;
  // The view for the viewer position and model pose (0 when none accepts). A viewer at the model's
  // own position gives no direction: views with a direction test are then never taken.
  int32_t selectView(const Vector3& viewer, ModelPose& model, float zoom, float offset, int32_t current) const;

  const ViewEntry& view(int32_t i) const { return viewEntries_[i]; }
  int16_t viewCount() const { return views_; }
  int16_t partCount() const { return parts_; }

 private:
  PartEntry* partEntries_;
  ViewEntry* viewEntries_;
  int16_t views_;
  int16_t parts_;
};

inline constexpr int16_t kSledViews = 7;
inline constexpr int16_t kSledParts = 11;
inline constexpr int16_t kRiderViews = 6;
inline constexpr int16_t kRiderParts = 1;

extern ModelViewTable gSledViewTable;
extern ModelViewTable gRiderViewTable;

// Fills the sled table from a base: part j of view v is shape 100 x base + 7 x j + v; views 0 to 6 with
// the ranges 600, 800, 2000, 3000, 5000, 0 (seen from the side and above only) and 100000.
void initSledViewTable(int32_t base);
// Views 0 to 5 with the ranges 0, 300, 600, 1000, 1500, 2000; view v shows animation model v.
void initRiderModelViewTable();
// The sled view table's base, as the last initSledViewTable call left it (0 before any).
extern int32_t gSledViewTableBase;

// The last sled body model's view choice, for the physics debug pages: effective squared distance,
// the three cosines and the view.
extern float gLastViewDistanceSq;
extern float gLastViewCosines[3];
extern int32_t gLastSelectedView;
