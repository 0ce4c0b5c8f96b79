// The error of the last failed system call, as the platform layer recorded it for the next error
// report (the engine's error text shows it). Per thread; 0 means none.
#pragma once

namespace platform {

// Called by platform code right after a system call failed, with its errno value (0 is ignored).
void recordOsError(int error);
// The recorded value, or 0.
int lastOsError();
// Forgets the recorded value (the error report does this once it has shown it).
void clearOsError();

}  // namespace platform
