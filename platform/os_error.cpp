/*
 * Keeps the latest nonzero error number per thread; recording zero leaves the earlier one.
 */
#include "platform/os_error.h"

namespace platform {

namespace {
thread_local int tLastOsError = 0;
}

void recordOsError(int error) {
  if (error != 0) tLastOsError = error;
}

int lastOsError() { return tLastOsError; }

void clearOsError() { tLastOsError = 0; }

}  // namespace platform
