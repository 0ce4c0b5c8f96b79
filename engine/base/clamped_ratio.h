// Two small clamped factors of the sled body, also used by the cameras, the remote-racer
// extrapolation, the rider pose and the 3D sound updates to approach a value frame by frame.
#pragma once

// max(0, 1 - a * k): a fall-off that ends at 0.
float ClampedFalloff(const float* k, float a);
// min(1, a / k): the share of a distance to cover in a step of `a` when the whole takes `k`.
float ClampedRatio(const float* k, float a);
