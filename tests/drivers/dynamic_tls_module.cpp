// A library the dynamic TLS probe loads at run time: its thread-local lives in a block of dynamic TLS,
// which each thread's first use allocates.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
thread_local void* heldOnlyHere = nullptr;
}

// Allocates a block that only this thread's thread-local points to (or, with keep false, that nothing
// points to: a leak) and returns where the thread's block of dynamic TLS starts.
extern "C" std::uintptr_t holdInThreadLocal(bool keep) {
  void* block = std::malloc(24);
  std::memset(block, 0x5a, 24);
  heldOnlyHere = keep ? block : nullptr;
  return reinterpret_cast<std::uintptr_t>(&heldOnlyHere);
}
