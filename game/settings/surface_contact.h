// The friction records of the snow surfaces and the saved base values of the tunables the sled tuning
// rescales. The suspension step reads a record per surface class (the class a spring samples from the
// snow map), the deep-snow record and the default record; PropagateContactConstants refills them from
// the current tunables, and the sled tuning calls it after every change.
#pragma once

#include <cstdint>

struct SurfaceFriction {
  float skiFriction = 0.0f;
  float trackFriction = 0.0f;
  float looseGripSide = 0.0f;
  float looseGripFront = 0.0f;
  float looseGripSki = 0.0f;
  float sideFactor = 0.0f;
};

constexpr int32_t kSurfaceClassCount = 17;
extern SurfaceFriction gSurfaceContact[kSurfaceClassCount];  // by surface class 0-16
extern SurfaceFriction gDeepSnowContact;
extern SurfaceFriction gDefaultContact;

// The saved base values: pow_train_fric, ski_fric, gas_acc, acc_steer_red, tip_fact, trans_fact,
// side_factor and top_speed (their start values until the first save).
struct BaseConstants {
  float powTrainFric = 0.0f;
  float skiFric = 0.0f;
  float gasAcc = 0.0f;
  float accSteerRed = 0.0f;
  float tipFact = 0.0f;
  float transFact = 0.0f;
  float sideFactor = 0.0f;
  float topSpeed = 0.0f;
};
extern BaseConstants gBaseConstants;

// Copies the eight tunables into the backup, and back.
void SaveBaseConstants();
void RestoreBaseConstants();
// Refills every surface record from the current tunables (the deep-snow record takes the saved,
// untuned track friction).
void PropagateContactConstants();
