#include "game/settings/sled_tuning.h"

#include "game/settings/surface_contact.h"

SledTuning gSledTuning;

namespace {

int32_t withinRange(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

void SledTuning::applyToPhysics() {
  RestoreBaseConstants();
  PropagateContactConstants();
}

void SledTuning::setModel(int32_t value) {
  model = withinRange(value, kModelCount);
  applyToPhysics();
}

void SledTuning::setLugHeight(int32_t value) {
  lugHeight = withinRange(value, kLugHeightCount);
  applyToPhysics();
}

void SledTuning::setStuds(int32_t value) {
  studs = withinRange(value, kStudsCount);
  applyToPhysics();
}

void SledTuning::setFrontCouple(int32_t value) {
  frontCouple = withinRange(value, kFrontCoupleCount);
  applyToPhysics();
}

void SledTuning::setStabilizerStiffness(int32_t value) {
  stabilizerStiffness = withinRange(value, kStabilizerStiffnessCount);
  applyToPhysics();
}

void SledTuning::setClutch(int32_t value) {
  clutch = withinRange(value, kClutchCount);
  applyToPhysics();
}
