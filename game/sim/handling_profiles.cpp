/*
 * Turns handling settings into the forces, dampings and limits stored with each racer. There are
 * two ways in: a profile of adjustable values is derived into a record and copied to a racer, or a
 * fixed preset is written to him directly. Both end by giving the key deflections to the racer's
 * controls as well. A separate table, built by simulating speed changes with one racer's values,
 * answers how far a sled travels between two speeds.
 */
#include "game/sim/handling_profiles.h"

#include <algorithm>

#include "game/racer/game_object.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/sim_hooks.h"

// The adjustable values; gHandlingRecords holds what is derived from the same row. Change a row
// through SetHandlingProfile(), or the two no longer match.
HandlingProfile gHandlingProfiles[kHandlingProfileCount];
HandlingRecord gHandlingRecords[kHandlingProfileCount];
// Ten start speeds by ten target speeds by ten throttle values, indexed as start * 100 + target *
// 10 + throttle.
float gSpeedDistanceTable[1000];

namespace {

// Row numbers outside the table go to its first or last row.
int32_t validRow(int32_t row) { return std::clamp(row, 0, kHandlingProfileCount - 1); }

const HandlingProfile kBuiltInProfiles[5] = {
    {2, 0.5f, 3, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f},
    {2, 0.5f, 3, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f},
    {0, 0.5f, 2, 0, 0.5f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.8f},
    {1, 0.15f, 3, 1, 0.7f, 0.7f, 0.8f, 0.45f, 0.6f, 0.7f, 0.66f, 0.6f, 0.6f, 0.6f, 0.5f, 0.65f},
    {0, 0.0f, 0, 0, 0.95f, 0.5f, 0.7f, 0.25f, 0.45f, 0.7f, 0.75f, 0.5f, 0.0f, 0.0f, 0.25f, 0.55f},
};

// A preset's own values; helpTurnRate and extraRollForce are multiplied by the preset factor where
// the flags say so.
struct Preset {
  float thrust, thrustB, throttleHigh, throttleLow, linearDampingA, drag, linearDampingB, angularDampingAB,
      angularDampingC, turnForce, pitchForce, rollForce, sideHarrierForce, harrierForce, trackTurnForce,
      helpTurnForce, helpTurnRate, extraRollForce, stabilizationA, stabilizationB, brakeFlaps;
  bool helpTurnRateByFactor;
  bool extraRollByFactor;
  // In the order lean back, lean forward, steer left, steer right, as giveDeflection() hands them
  // out.
  int16_t deflection[4];
};

constexpr Preset kPresetA = {100000, 100000, 500, 30, 1.8f, 0.09f, 6, 11.6f, 3.36f, 1.2e8f, 453600032.0f,
                             1.155e9f, 2e7f, 5e7f, 1.35e9f, 0, 2e8f, 3.4e9f, 1, 1, 14, false, false,
                             {25, 228, 190, 63}};
constexpr Preset kPresetB = {50000, 100000, 500, 30, 6, 0.09f, 6, 11.6f, 11.2f, 3e8f, 6.3e8f, 8.4e8f, 0, 0,
                             1.35e9f, 7.5e8f, 2e8f, 3.4e9f, 1, 1, 14, false, false, {65, 191, 191, 65}};
constexpr Preset kPresetC = {250000, 100000, 500, 30, 12, 0.9f, 6, 11.6f, 11.2f, 1.5e8f, 7e8f, 1.05e9f, 0, 5e7f,
                             2.25e9f, 1.5e9f, 2e8f, 3.465e9f, 1, 1, 1, false, true, {0, 255, 255, 0}};
constexpr Preset kPresetD = {25000, 100000, 500, 10, 6, 0.09f, 6, 11.6f, 11.2f, 3e8f, 2.52e8f, 5.88e8f, 2e7f, 5e7f,
                             1.35e9f, 7.5e8f, 0, 3.4e9f, 1.6f, 2, 14, false, false, {0, 255, 255, 0}};
constexpr Preset kPresetE = {50000, 100000, 500, 10, 6, 0.09f, 6, 11.6f, 11.2f, 3e8f, 6.3e8f, 8.4e8f, 2e7f, 7e7f,
                             1.35e9f, 7.5e8f, 0, 3.4e9f, 1.3f, 1.6f, 14, false, false, {50, 203, 228, 25}};
constexpr Preset kPresetF = {100000, 100000, 500, 10, 6, 0.09f, 6, 11.6f, 11.2f, 4.5e8f, 9.45e8f, 1.68e9f, 3e7f,
                             5e7f, 1.8225e9f, 1.875e9f, -4.5e8f, 3.4e9f, 1.6f, 2, 14, true, false, {0, 255, 255, 0}};
constexpr Preset kPresetG = {100000, 100000, 500, 10, 6, 0.09f, 6, 11.6f, 11.2f, 3e8f, 5.04e8f, 8.4e8f, 2e7f, 5e7f,
                             1.8225e9f, 1.125e9f, 0, 3.4e9f, 1.6f, 2, 14, false, false, {0, 255, 255, 0}};
// Presets 5 and 8 are the same, and so are 6 and 7.
const Preset* const kPresets[kHandlingProfileCount] = {&kPresetA, &kPresetB, &kPresetC, &kPresetD, &kPresetE,
                                                       &kPresetF, &kPresetG, &kPresetG, &kPresetF};

// Maps a setting to a factor: 0 gives 0.5, 0.5 gives 1 and 1 gives 2. The middle setting therefore
// leaves the base constant unchanged.
float curve(float x) { return x * x + x / 2.0f + 0.5f; }
// A low inertia weakens the force along with the damping, but a factor of 1 or more does not
// strengthen it.
float scaledBy(float value, float factor) { return factor < 1.0f ? value * factor : value; }

// 0, 0.7, 0.93, 1.5 for levels 0-3; false for any other level.
bool rollProtectionOf(int32_t level, float* out) {
  static constexpr float kLevels[4] = {0.0f, 0.7f, 0.93f, 1.5f};
  if (level < 0 || level > 3) return false;
  *out = kLevels[level];
  return true;
}

// Fills a record from a profile; with every strength and inertia at 0.5 the factors are 1 and the
// constants apply as written. It does not set presetFactor, so CopyHandlingProfileToPlayer() has
// to preserve the racer's own.
void deriveRecord(const HandlingProfile& p, HandlingRecord& r) {
  const float I = 1.5f * p.inertia + 0.25f;
  const float R = 1.5f * p.rotationableinertia + 0.25f;
  r.stabilizationType = p.stabilizationtype;
  r.speedHigh = 22000.0f;
  r.speedLow = 400.0f;
  r.thrust = 6250.0f;
  r.thrustB = 6250.0f;
  r.throttleHigh = 500.0f;
  r.throttleLow = 5.0f;
  r.linearDampingA = I * 6.0f;
  r.drag = 0.09f;
  r.linearDampingB = I * 6.0f;
  r.angularDampingA = R * 11.6f;
  r.angularDampingB = R * 11.6f;
  r.angularDampingC = R * 11.2f;
  r.turnForce = scaledBy(curve(p.turnforce), R) * 18750000.0f;
  r.pitchForce = scaledBy(curve(p.pitchforce), R) * 59062500.0f;
  r.rollForce = scaledBy(curve(p.rollforce), R) * 78750000.0f;
  // Linear instead of curved, so a setting of 0 switches the force off; curve() would leave half
  // of it.
  r.sideHarrierForce = scaledBy(2.0f * p.sideharrierforce, I) * 1875000.0f;
  r.harrierForce = scaledBy(2.0f * p.harrierforce, I) * 3125000.0f;
  r.trackTurnForce = curve(p.trackturnforce) * 113906256.0f;
  r.helpTurnForce = scaledBy(2.0f * p.helpturnforce, R) * 93750000.0f;
  // Derived from the force already scaled above, so it must come after it.
  r.helpTurnRate = r.helpTurnForce * 0.0625f / 6.28319f;
  r.extraRollForce = curve(p.extrarollforce) * 212500000.0f;
  r.stabilizationA = curve(p.stabilizationstrength) * 1.6f;
  r.stabilizationB = curve(p.stabilizationstrength) * 2.0f;
  r.brakeFlaps = curve(p.brakeflaps) * 14.0f;
  // A level outside 0 to 3 leaves the record's former value in place.
  rollProtectionOf(p.rollprotectionstrength, &r.rollProtection);
  // 90 or 45 degrees, in radians.
  r.rollProtectionAngle = p.rollprotectionangle != 0 ? 1.5708f : 0.7854f;
  // Spreads the key deflection around the middle value 127: an impact of 0.65 gives 82.55, which
  // truncates to 44 and 209, and 1.0 gives the full 0 and 254.
  const float k = p.keysimpact * 127.0f;
  const auto low = static_cast<int16_t>(127.0f - k);
  const auto high = static_cast<int16_t>(k + 127.0f);
  r.fullDeflection[0] = low;
  r.fullDeflection[1] = high;
  r.fullDeflection[2] = high;
  r.fullDeflection[3] = low;
}

// The values exist twice, in the handling record and in the controls; writing both here keeps them
// equal.
void giveDeflection(GameObject* racer, const int16_t values[4]) {
  std::copy(values, values + 4, racer->sim.handling.fullDeflection);
  racer->controls.leanBackValue = values[0];
  racer->controls.leanForwardValue = values[1];
  racer->controls.steerLeftValue = values[2];
  racer->controls.steerRightValue = values[3];
}

// A fraction of the table's range as an index 0-9 (a NaN counts 0).
int32_t tableIndex(float q) {
  if (!(q >= 0.0f)) return 0;
  // Caught before the cast, because converting a float too large for the integer type is
  // undefined.
  if (q >= 9.0f) return 9;
  return static_cast<int32_t>(q);
}

}  // namespace

// Loads the built-in rows and the three rows from the game settings, so the settings must be read
// beforehand. Then it derives the records of the whole table, including any row not filled here.
void SetHandlingProfileDefaults() {
  for (int32_t row = 0; row < 5; ++row) gHandlingProfiles[row] = kBuiltInProfiles[row];
  gHandlingProfiles[5] = gGameSettings.cfm1;
  gHandlingProfiles[6] = gGameSettings.cfm2;
  gHandlingProfiles[7] = gGameSettings.cfm3;
  for (int32_t row = 0; row < kHandlingProfileCount; ++row) SetHandlingProfile(row, gHandlingProfiles[row]);
}

// Takes the profile by value, so a caller may pass an entry of the very table that is written.
void SetHandlingProfile(int32_t row, HandlingProfile values) {
  row = validRow(row);
  gHandlingProfiles[row] = values;
  deriveRecord(values, gHandlingRecords[row]);
}

void CopyHandlingProfileToPlayer(GameObject* racer, int32_t profile) {
  if (racer == nullptr) return;
  HandlingRecord& block = racer->sim.handling;
  const float presetFactor = block.presetFactor;
  block = gHandlingRecords[validRow(profile)];
  // The derived record carries no factor of its own, so the racer's is put back after the copy.
  block.presetFactor = presetFactor;
  giveDeflection(racer, block.fullDeflection);
}

// Writes the given type, speeds and factor first and then the preset. With a preset out of range
// it returns 0, but those first values are already set. The two unnamed floats have no effect.
int32_t ApplyHandlingProfile(int32_t preset, int32_t stabilizationType, int32_t rollProtectionLevel, float speedHigh,
                             float speedLow, float, float, float presetFactor, GameObject* racer) {
  if (racer == nullptr) return 0;
  HandlingRecord& h = racer->sim.handling;
  h.stabilizationType = stabilizationType;
  h.speedHigh = speedHigh;
  h.speedLow = speedLow;
  h.presetFactor = presetFactor;
  rollProtectionOf(rollProtectionLevel, &h.rollProtection);
  if (preset < 0 || preset >= kHandlingProfileCount) return 0;
  const Preset& p = *kPresets[preset];
  // Read after it was stored above, so this call's factor is the one used.
  const float F = h.presetFactor;
  h.thrust = p.thrust;
  h.thrustB = p.thrustB;
  h.throttleHigh = p.throttleHigh;
  h.throttleLow = p.throttleLow;
  h.linearDampingA = p.linearDampingA;
  h.drag = p.drag;
  h.linearDampingB = p.linearDampingB;
  h.angularDampingA = p.angularDampingAB;
  h.angularDampingB = p.angularDampingAB;
  h.angularDampingC = p.angularDampingC;
  h.turnForce = p.turnForce;
  h.pitchForce = p.pitchForce;
  h.rollForce = p.rollForce;
  h.sideHarrierForce = p.sideHarrierForce;
  h.harrierForce = p.harrierForce;
  h.trackTurnForce = p.trackTurnForce;
  h.helpTurnForce = p.helpTurnForce;
  h.helpTurnRate = p.helpTurnRateByFactor ? F * p.helpTurnRate : p.helpTurnRate;
  h.extraRollForce = p.extraRollByFactor ? F * p.extraRollForce : p.extraRollForce;
  h.stabilizationA = p.stabilizationA;
  h.stabilizationB = p.stabilizationB;
  h.brakeFlaps = p.brakeFlaps;
  h.rollProtectionAngle = 0.7854f;
  giveDeflection(racer, p.deflection);
  // Comes last because the table is computed from the values just written.
  if (preset == 2) BuildSpeedDistanceTable(racer);
  return 1;
}

// For each combination it simulates the change of speed in ticks of 1/30 s and stores the distance
// covered.
void BuildSpeedDistanceTable(const GameObject* racer) {
  if (racer == nullptr) return;
  const HandlingRecord& b = racer->sim.handling;
  const float h = b.speedHigh;
  // The range stays inside the speed limits: 400 and 22000 give 440 to 19800, in nine steps of
  // about 2151.
  const float lo = 1.1f * b.speedLow;
  const float span = 0.9f * h - lo;
  constexpr float kTick = 1.0f / 30.0f;
  for (int32_t i = 0; i < 10; ++i) {
    for (int32_t j = 0; j < 10; ++j) {
      for (int32_t k = 0; k < 10; ++k) {
        const float s0 = lo + span * static_cast<float>(i) / 9.0f;
        const float v = lo + span * static_cast<float>(j) / 9.0f;
        float t = b.throttleLow + (b.throttleHigh - b.throttleLow) * static_cast<float>(k) / 9.0f;
        const bool slowing = v < s0;
        float s = s0;
        float time = 0.0f;
        float d = 0.0f;
        do {
          time += kTick;
          // The throttle drops by 20 a tick when slowing and rises by 10 otherwise, within its
          // limits.
          t += slowing ? -20.0f : 10.0f;
          t = std::max(b.throttleLow, std::min(t, b.throttleHigh));
          // A zero top speed gives no power rather than a division by zero.
          const float power = h > 0.0f ? std::max(0.0f, (h - s) / h) : 0.0f;
          const float damping = slowing ? b.brakeFlaps * b.drag : b.drag;
          const float f = 1.0f - damping / 30.0f;
          // Damping above 30 would make the factor negative and reverse the sled, so the speed
          // stops at 0 instead.
          s = f < 0.0f ? 0.0f : f * s;
          s += power * b.thrust * t / 4000.0f / 30.0f;
          d += s / 30.0f;
        } while (s0 != v && time < 10.0f && (v > s0 ? s < v : s > v));
        gSpeedDistanceTable[i * 100 + j * 10 + k] = d;
      }
    }
  }
}

// Reads the distance to reach speed x from the present speed and throttle. The range must match
// the one in BuildSpeedDistanceTable(); the table is shared, so its distances belong to the racer
// it was last built for.
float LookUpSpeedDistance(GameObject* racer, float x) {
  if (racer == nullptr) return 0.0f;
  const HandlingRecord& b = racer->sim.handling;
  const float lo = 1.1f * b.speedLow;
  const float span = 0.9f * b.speedHigh - lo;
  const PhysicalObject* body = racerBody(racer);
  const float speed = body != nullptr ? body->velocity.y : 0.0f;
  // Rounds down to a step without blending: with limits of 400 and 22000, a speed of 5000 gives
  // 2.12 and so index 2.
  const int32_t start = tableIndex((speed - lo) * 9.0f / span);
  const int32_t target = tableIndex((x - lo) * 9.0f / span);
  const int32_t throttle =
      tableIndex((racer->controls.throttle - b.throttleLow) * 9.0f / (b.throttleHigh - b.throttleLow));
  return gSpeedDistanceTable[start * 100 + target * 10 + throttle];
}

// Copies one row over another and derives the target's record again; out is optional and receives
// the copied values.
void CopyHandlingProfileRow(HandlingProfile* out, int32_t source, int32_t target) {
  source = validRow(source);
  target = validRow(target);
  SetHandlingProfile(target, gHandlingProfiles[source]);
  if (out != nullptr) *out = gHandlingProfiles[target];
}

// Computer racers get preset 7. Network racers, racers in a replay and ship type 0 get preset 3 at
// the end, while types 1 to 3 have their own.
void ApplyHandlingPresetByShipType(GameObject* racer) {
  if (racer == nullptr) return;
  if (racer->kind == kRacerComputer) {
    ApplyHandlingProfile(7, 2, 3, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, racer);
    return;
  }
  if (racer->kind != kRacerNetwork && gReplayPlaying == 0) {
    switch (racer->sim.shipType) {
      case 0:
        break;
      case 1:
        ApplyHandlingProfile(6, 2, 3, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, racer);
        return;
      case 2:
        ApplyHandlingProfile(4, 0, 2, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, racer);
        return;
      case 3:
        // The 0.8 values land in the two unused parameters; the preset factor is 1 here as well.
        ApplyHandlingProfile(0, 1, 0, 22000.0f, 400.0f, 0.8f, 0.8f, 1.0f, racer);
        return;
      default:
        // An unknown ship type keeps the handling the racer already has.
        return;
    }
  }
  ApplyHandlingProfile(3, 2, 3, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, racer);
}
