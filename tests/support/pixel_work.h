// The switch of Mesa's software GL driver (llvmpipe, which the headless runs draw through) that leaves
// out the per-pixel work of each draw: texturing, shading, blending, depth and alpha tests. Every GL call
// a program makes is made and checked as before; only the pixels the driver writes differ, so it is for
// runs of which no pixel is read, checked or kept. The driver reads it when a program opens its GL
// display. On a race pass it saves more than half of the time; another driver ignores it.
#pragma once

namespace test_support {

inline constexpr const char* kPixelWorkSwitch = "LP_PERF";
inline constexpr const char* kNoPixelWork = "no_tex,no_blend,no_depth,no_alphatest,no_shade";

}  // namespace test_support
