// A racer's handling block: the thirty-two values a handling profile or a fixed preset derives (the
// flight-model forces, dampings and limits, and the four full-deflection values that keys and buttons
// put on the axes). The handling code in the simulation fills it; the racer record holds one.
#pragma once

#include <cstdint>

struct HandlingRecord {
  int32_t stabilizationType = 0;
  float speedHigh = 0.0f;
  float speedLow = 0.0f;
  float presetFactor = 0.0f;  // set by the presets only
  float thrust = 0.0f;
  float thrustB = 0.0f;
  float throttleHigh = 0.0f;
  float throttleLow = 0.0f;
  float linearDampingA = 0.0f;
  float drag = 0.0f;
  float linearDampingB = 0.0f;
  float angularDampingA = 0.0f;
  float angularDampingB = 0.0f;
  float angularDampingC = 0.0f;
  float turnForce = 0.0f;
  float pitchForce = 0.0f;
  float rollForce = 0.0f;
  float sideHarrierForce = 0.0f;
  float harrierForce = 0.0f;
  float trackTurnForce = 0.0f;
  float helpTurnForce = 0.0f;
  float helpTurnRate = 0.0f;
  float extraRollForce = 0.0f;
  float stabilizationA = 0.0f;
  float stabilizationB = 0.0f;
  float brakeFlaps = 0.0f;
  float rollProtection = 0.0f;
  float rollProtectionAngle = 0.0f;
  // Full deflection: lean back, lean forward, steer left, steer right (the control block's order).
  int16_t fullDeflection[4] = {};
};
