// TEMPORARY STAND-IN: see racer_visuals_standin.h.
#include "game/world/racer_visuals_standin.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/scene/world.h"

int32_t gSledViewTables[4][2] = {};
int32_t gRiderModelViewTable[2] = {};
uint8_t gRiderPosesBaked = 0;
int32_t gTrackMarkResets = 0;

namespace {

constexpr int32_t kPartsPerSet = kSledModelViewCount * kSledModelPartCount;
constexpr int32_t kExtrasPerSet = 3;

// The world the stand-in's instances are attached to (so that they can be moved); never rendered.
qv_World gVisualsWorld{};

qv_World* visualsWorld() {
  if (gVisualsWorld.state != kWorldCreated) {
    qv_InitWorld(&gVisualsWorld);
    qv_NewWorld(&gVisualsWorld);
  }
  return &gVisualsWorld;
}

void attach(qv_Instance* instance) {
  qv_AttachInstanceToWorld(visualsWorld(), instance);
  qv_ClearError();
}

void detach(qv_Instance* instance) {
  // Every instance here went onto the dynamic list; the pose update may have cleared the flag since.
  instance->flags |= kInstanceDisplaceable;
  if (instance->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gVisualsWorld, instance);
  qv_ClearError();
}

void initPlainInstances(qv_Instance* list, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    qv_InitInstance(&list[i]);
    list[i].flags |= kInstanceNoShape;
    qv_NewInstance(&list[i]);
    attach(&list[i]);
  }
}

void releasePlainInstances(qv_Instance* list, int32_t count) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    detach(&list[i]);
    qv_ReleaseInstance(&list[i]);
    qv_ClearError();
  }
}

}  // namespace

SledBodyModel::SledBodyModel(int32_t kind) : sledKind(kind) {
  parts_ = new qv_Instance[kSledPartSetCount * kPartsPerSet]{};
  extras_ = new qv_Instance[kSledPartSetCount * kExtrasPerSet]{};
  initPlainInstances(parts_, kSledPartSetCount * kPartsPerSet);
  initPlainInstances(extras_, kSledPartSetCount * kExtrasPerSet);
}

SledBodyModel::~SledBodyModel() { destroyInstances(); }

qv_Instance* SledBodyModel::partList(int32_t set) {
  if (parts_ == nullptr || set < 1 || set > kSledPartSetCount) return nullptr;
  return parts_ + (set - 1) * kPartsPerSet;
}

qv_Instance* SledBodyModel::mirror(int32_t set, int32_t index) {
  if (extras_ == nullptr || set < 1 || set > kSledPartSetCount || index < 0 || index > 1) return nullptr;
  return extras_ + (set - 1) * kExtrasPerSet + index;
}

qv_Instance* SledBodyModel::beltSubInstance(int32_t set) {
  if (extras_ == nullptr || set < 1 || set > kSledPartSetCount) return nullptr;
  return extras_ + (set - 1) * kExtrasPerSet + 2;
}

void SledBodyModel::setViewer(int32_t nearView, int32_t farView) {
  viewerNear = nearView;
  viewerFar = farView;
}

void SledBodyModel::setView(int32_t newView) { view = std::clamp(newView, 0, kSledModelViewCount - 1); }

void SledBodyModel::update(const qv_Pos*, const Vector3&, const OrientedObject&) {
  ++updates;
  if (view == 6) view = 0;
}

void SledBodyModel::setPartParam(int32_t, intptr_t value) {
  if (parts_ != nullptr) {
    for (int32_t i = 0; i < kSledPartSetCount * kPartsPerSet; ++i) parts_[i].clientRef = value;
  }
  if (extras_ != nullptr) {
    for (int32_t i = 0; i < kSledPartSetCount * kExtrasPerSet; ++i) extras_[i].clientRef = value;
  }
}

void SledBodyModel::destroyInstances() {
  releasePlainInstances(parts_, kSledPartSetCount * kPartsPerSet);
  releasePlainInstances(extras_, kSledPartSetCount * kExtrasPerSet);
  delete[] parts_;
  delete[] extras_;
  parts_ = nullptr;
  extras_ = nullptr;
}

RiderModel::RiderModel(anim_Database* database, int32_t kind) : SledBodyModel(0), riderKind(kind) {
  anim_Model* model = anim_DatabaseGetModel(database, 0);
  if (model == nullptr) return;
  animated_ = new anim_AnimatedInstance{};
  anim_ModelInstance(animated_, model, 1);
  if (gErrorCode != 0) {
    delete animated_;
    animated_ = nullptr;
    return;
  }
  if (gRiderPosesBaked == 0 || model->bakedPoseCount == 0) {
    if (anim_ModelBakePoses(model, animated_)) gRiderPosesBaked = 1;
  }
  attach(&animated_->instance);
}

RiderModel::~RiderModel() { destroyInstances(); }

void RiderModel::update(const qv_Pos*, const Vector3& riderPosition) {
  ++updates;
  view = 0;
  if (animated_ != nullptr) qv_SetInstancePos(&animated_->instance, riderPosition.x, riderPosition.y, riderPosition.z);
}

void RiderModel::destroyInstances() {
  if (animated_ != nullptr) {
    detach(&animated_->instance);
    anim_ReleaseModelInstance(animated_);
    delete animated_;
    animated_ = nullptr;
  }
}

SledBodyModel* createSledBodyModel(int32_t sledKind, Skins*) { return new SledBodyModel(sledKind); }

RiderModel* createRiderModel(anim_Database* database, int32_t riderKind, Skins*) {
  return new RiderModel(database, riderKind);
}

void initSledViewTable(int32_t viewSet) {
  if (viewSet < 0 || viewSet > 3) return;
  gSledViewTables[viewSet][0] = 0;
  gSledViewTables[viewSet][1] = 3;
}

void initRiderModelViewTable() {
  gRiderModelViewTable[0] = 0;
  gRiderModelViewTable[1] = 3;
}

void animateTrackBelt(qv_Instance*, float) {}

EffectQuad* CreateUprightQuadShape(int32_t texture) {
  EffectQuad* quad = new EffectQuad;
  quad->texture = texture;
  return quad;
}

EffectQuad* CreateFlatQuadShape(int32_t texture) {
  EffectQuad* quad = new EffectQuad;
  quad->texture = texture;
  quad->flat = 1;
  return quad;
}

void freeEffectQuad(EffectQuad* quad) { delete quad; }

void PlaceRacerUprightQuad(EffectQuad* quad, const qv_Pos& base, const qv_Pos& top, float, float, float, float alpha) {
  if (quad == nullptr) return;
  quad->base = Vector3{base.x, base.y, base.z};
  quad->top = Vector3{top.x, top.y, top.z};
  quad->alpha = std::clamp(alpha, 4.0f, 25.0f);
  quad->visible = 1;
  ++quad->placements;
}

void PlaceRacerGlowQuad(EffectQuad* quad, const Vector3& position, float width, float height) {
  if (quad == nullptr) return;
  quad->base = position;
  quad->width = width;
  quad->height = height;
  quad->visible = 1;
  ++quad->placements;
}

void resetSledTrackMarks(GameObject*) { ++gTrackMarkResets; }
