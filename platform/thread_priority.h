// Scheduling of the calling thread.
#pragma once

namespace platform {

// Gives the calling thread the lowest scheduling priority the system allows an ordinary program
// (background work that must not slow the frame loop). False when the system refused.
bool lowerCurrentThreadPriority();

}  // namespace platform
