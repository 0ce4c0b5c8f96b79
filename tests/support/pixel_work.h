// The switch of Mesa's GL (the software driver the headless runs draw through) that puts a driver in
// front of it that draws nothing: every GL call a program makes is still made and checked by Mesa's GL
// layer (its state, its errors), but no vertex is transformed and no pixel written. It is for runs of
// which no pixel is read, checked or kept; on a race pass it saves two thirds of the time. Mesa reads it
// once per process, when the process first opens a GL display, so a test process that drew a run this
// way reads no pixels after it (readBackBuffer, gl_frame.h, refuses). Another GL ignores it.
#pragma once

namespace test_support {

inline constexpr const char* kPixelWorkSwitch = "GALLIUM_NOOP";
inline constexpr const char* kNoPixelWork = "1";

// Set when this process asked for a run without drawing (program_fixture.h's drawWithoutPixelWork).
inline bool gDrawingLeftOut = false;

}  // namespace test_support
