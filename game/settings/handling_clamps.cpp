/*
 * Brings the handling sets and weapon priorities of a settings record into their accepted values,
 * in place. A number out of range moves to the nearest limit, while one rejected weapon number
 * replaces the whole priority list.
 */
#include <algorithm>
#include <iterator>

#include "game/settings/game_settings.h"

namespace {

constexpr uint8_t kDefaultWeaponPriorities[kWeaponPriorityCount] = {7, 10, 9, 15, 5, 8, 11, 12, 4};

float unitRange(float value) { return std::clamp(value, 0.0f, 1.0f); }

void clampSet(ConfigHandlingSet& set) {
  set.stabilizationtype = std::clamp<int32_t>(set.stabilizationtype, 0, 2);
  set.rollprotectionstrength = std::clamp<int32_t>(set.rollprotectionstrength, 0, 3);
  set.rollprotectionangle = std::clamp<int32_t>(set.rollprotectionangle, 0, 1);
  // The loop takes addresses so that it can write back, and a float added to the set needs its own
  // entry here. 1.7 becomes 1.0.
  for (float* value : {&set.stabilizationstrength, &set.inertia, &set.rotationableinertia, &set.turnforce,
                       &set.helpturnforce, &set.trackturnforce, &set.pitchforce, &set.rollforce, &set.extrarollforce,
                       &set.harrierforce, &set.sideharrierforce, &set.brakeflaps, &set.keysimpact}) {
    *value = unitRange(*value);
  }
}

}  // namespace

void clampHandlingSettings(GameSettings& settings) {
  clampSet(settings.cfm1);
  clampSet(settings.cfm2);
  clampSet(settings.cfm3);
  const bool unknownWeapon = std::any_of(std::begin(settings.weaponOfPriority), std::end(settings.weaponOfPriority),
                                         [](uint8_t weapon) { return weapon == 6 || weapon == 13 || weapon == 14; });
  // The default list holds none of the three rejected numbers, so a repeated call changes nothing
  // more.
  if (unknownWeapon) std::copy(std::begin(kDefaultWeaponPriorities), std::end(kDefaultWeaponPriorities), settings.weaponOfPriority);
}
