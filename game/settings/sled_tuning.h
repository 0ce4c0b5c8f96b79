// The player's sled choice: the model and five tuning options, one global instance (gSledTuning).
//
// Options and their ranges (the numbering shared with the tuning presets and the network):
//   model 0 = 440, 1 = 600, 2 = 800; lugHeight 0..2 (1, 1 1/2, 2 inch); studs 0 = on, 1 = off;
//   frontCouple 0..2 (15, 30, 45 degrees); stabilizerStiffness 0..2 (soft, medium, hard);
//   clutch 0..2 (pack 1..3).
// The values come from the configuration file, the set-up pages, championships, presets and other
// players, so a setter keeps each option within its range: a value outside it is stored as 0 (the
// same rule as the tuning-preset store). Every setter then derives the six handling factors from the
// six options (each from 0.2 to 1.0 for every valid combination) and rescales the physics constants
// from their saved base values, so the physics always matches all six options and never compounds.
//
// The global starts zero-filled until the vehicle physics set-up sets its defaults; the base constants
// must have been saved (SaveBaseConstants) before the first setter runs.
#pragma once

#include <cstdint>

class SledTuning {
 public:
  static constexpr int32_t kModelCount = 3;
  static constexpr int32_t kLugHeightCount = 3;
  static constexpr int32_t kStudsCount = 2;
  static constexpr int32_t kFrontCoupleCount = 3;
  static constexpr int32_t kStabilizerStiffnessCount = 3;
  static constexpr int32_t kClutchCount = 3;

  void setModel(int32_t value);
  void setLugHeight(int32_t value);
  void setStuds(int32_t value);
  void setFrontCouple(int32_t value);
  void setStabilizerStiffness(int32_t value);
  void setClutch(int32_t value);

  int32_t getModel() const { return model; }
  int32_t getLugHeight() const { return lugHeight; }
  int32_t getStuds() const { return studs; }
  int32_t getFrontCouple() const { return frontCouple; }
  int32_t getStabilizerStiffness() const { return stabilizerStiffness; }
  int32_t getClutch() const { return clutch; }

  // The handling factors.
  float getAcceleration() const { return acceleration; }
  float getTopSpeed() const { return topSpeed; }
  float getTraction() const { return traction; }
  float getSteering() const { return steering; }
  float getSnowLift() const { return snowLift; }
  float getStability() const { return stability; }
  // The steering the tuning page shows: steering + 0.3 x (1 - stability).
  float getSteeringRating() const;

  // Derives the factors from the options, then applyToPhysics.
  void computeFactors();
  // From the restored base constants: gas_acc x (A + 0.5), pow_train_fric x (R + 0.5), acc_steer_red x
  // (S + 0.5) at most 1, tip_fact (the suspension factor) x (1 - B), trans_fact x (1 - L), top_speed x
  // (T + 0.5), ski_fric x (1.3333334 - B / 3), track_speed_limit from those; then the contact constants.
  void applyToPhysics();

  // The local player's sled colour choice (0..4); sent beside the model, not part of the tuning.
  int32_t sledColour = 0;

 private:
  int32_t model = 0;
  int32_t lugHeight = 0;
  int32_t studs = 0;
  int32_t frontCouple = 0;
  int32_t stabilizerStiffness = 0;
  int32_t clutch = 0;

  float acceleration = 0.0f;
  float topSpeed = 0.0f;
  float traction = 0.0f;
  float steering = 0.0f;
  float snowLift = 0.0f;
  float stability = 0.0f;
};

extern SledTuning gSledTuning;
