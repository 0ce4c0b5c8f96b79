// TEMPORARY STAND-IN for the racer visuals the rider's creation and pose use: the sled body and rider
// view models with their part instances and view choice, the model view tables, the track belt's
// texture switch, the racer's effect quads (spray, headlights, brake light) and the snow track marks'
// reset. The racer visuals, effect quads and track marks replace this file. Until then the sled body
// model is a set of plain, shapeless part instances (eleven parts in seven views for each of the
// three part sets, two mirrors and the belt's sub-instance) that are placed but never drawn; the rider
// model is one animated instance of the animation database's first model, posed for real (the key
// poses are baked once into the model) but not attached to a world; the quads are records that keep
// where they were put and whether they show.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/pos.h"
#include "engine/base/vector3.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/instance.h"

class Skins;
struct GameObject;

inline constexpr int32_t kSledPartSetCount = 3;   // part sets 1 to 3 (the sled model plus one)
inline constexpr int32_t kSledModelPartCount = 11;
inline constexpr int32_t kSledModelViewCount = 7;  // 0 to 5 by distance, 6 seen from the seat

class SledModel {
 public:
  virtual ~SledModel() = default;
  void setVisible(bool flag) { visible = flag ? 1 : 0; }
  bool isVisible() const { return visible != 0; }
  uint8_t visible = 1;
  int32_t view = 0;
};

class SledBodyModel : public SledModel {
 public:
  explicit SledBodyModel(int32_t sledKind);
  ~SledBodyModel() override;
  SledBodyModel(const SledBodyModel&) = delete;
  SledBodyModel& operator=(const SledBodyModel&) = delete;

  int32_t partCount() const { return kSledModelPartCount; }
  // The instance list of part set 1 to 3 (views x parts, view-major); null for other sets.
  qv_Instance* partList(int32_t set);
  // The two mirror instances and the belt's sub-instance of a part set; null for other sets.
  qv_Instance* mirror(int32_t set, int32_t index);
  qv_Instance* beltSubInstance(int32_t set);
  // Stores the viewer values the view choice uses.
  void setViewer(int32_t nearView, int32_t farView);
  // Selects a view (0 to 6).
  void setView(int32_t newView);
  // Chooses the view from the camera (the stand-in keeps view 0 unless the view is the seat's).
  void update(const qv_Pos* camera, const Vector3& position, const OrientedObject& orientation);
  // Writes the value into every part instance's client reference.
  void setPartParam(int32_t parameter, intptr_t value);
  void destroyInstances();

  int32_t sledKind = 0;
  int32_t viewerNear = 0;
  int32_t viewerFar = 0;
  int32_t updates = 0;  // SledBodyModel::update calls (tests)

 private:
  qv_Instance* parts_ = nullptr;    // sets x views x parts
  qv_Instance* extras_ = nullptr;   // sets x (two mirrors, the belt's sub-instance)
};

class RiderModel : public SledBodyModel {
 public:
  RiderModel(anim_Database* database, int32_t riderKind);
  ~RiderModel() override;
  // The animated instance of the current view (the stand-in's one instance), or null.
  anim_AnimatedInstance* currentInstance() { return animated_; }
  // Chooses the view from the camera and places the model at the rider position.
  void update(const qv_Pos* camera, const Vector3& riderPosition);
  void destroyInstances();
  int32_t riderKind = 0;

 private:
  anim_AnimatedInstance* animated_ = nullptr;
};

SledBodyModel* createSledBodyModel(int32_t sledKind, Skins* skins);
RiderModel* createRiderModel(anim_Database* database, int32_t riderKind, Skins* skins);

// The model view tables: which view entry a sled part set or the rider uses near and far.
void initSledViewTable(int32_t viewSet);
void initRiderModelViewTable();
extern int32_t gSledViewTables[4][2];
extern int32_t gRiderModelViewTable[2];
// The database's key poses have been baked into the rider models (cleared when the database is
// loaded or freed).
extern uint8_t gRiderPosesBaked;

// The track belt's texture switch by speed: nothing here.
void animateTrackBelt(qv_Instance* belt, float speed);

// An effect quad of a racer: where it was last put and whether it shows.
struct EffectQuad {
  int32_t texture = 0;
  uint8_t flat = 0;
  uint8_t visible = 1;
  Vector3 base;
  Vector3 top;
  float width = 0.0f;
  float height = 0.0f;
  float alpha = 0.0f;
  int32_t placements = 0;
};
EffectQuad* CreateUprightQuadShape(int32_t texture);
EffectQuad* CreateFlatQuadShape(int32_t texture);
void freeEffectQuad(EffectQuad* quad);
// Places an upright quad between the two points (alpha input clamped to 4..25) and shows it.
void PlaceRacerUprightQuad(EffectQuad* quad, const qv_Pos& base, const qv_Pos& top, float dx, float dy, float dz,
                           float alpha);
// Places a flat quad at the position with the size and shows it.
void PlaceRacerGlowQuad(EffectQuad* quad, const Vector3& position, float width, float height);

// The racer's slot of the snow track marks restarts (no mark joins the old position to the new).
void resetSledTrackMarks(GameObject* racer);
extern int32_t gTrackMarkResets;
