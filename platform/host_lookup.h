// Host-name look-up under a time limit. Each look-up runs on its own thread; the caller waits at most
// the limit and then goes on without it. An abandoned look-up finishes by itself later, and its result
// is thrown away with it: it never reaches a later caller. Tests can put a resolver of their own in
// place of the system's (one that fails, or one that hangs until the test lets it go).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The first IPv4 address of a name (host byte order); false when the name has none.
using HostResolver = std::function<bool(const char* name, uint32_t* ip)>;

// Address family and length of what resolveHostWithTimeout returns (IPv4 only).
inline constexpr int32_t kHostAddressFamilyIpv4 = 2;
inline constexpr int32_t kHostAddressLengthIpv4 = 4;

struct HostLookupAnswer {
  bool found = false;
  bool timedOut = false;  // the limit passed before the look-up finished (or no thread could start)
  int32_t errorCode = 0;  // the resolver's error when it failed (the system's look-up error)
  uint32_t ip = 0;        // host byte order
};

// Looks `name` up on a new thread and waits at most `timeoutMs`.
HostLookupAnswer resolveHostWithTimeout(const char* name, int32_t timeoutMs);

// A look-up the caller does not wait for: it runs on its own thread, and the caller asks now and then
// whether it has ended. Dropping the handle abandons it; the thread still ends by itself (the answer
// goes with it) and is joined by reapHostLookups.
struct HostLookupJob;
using HostLookupHandle = std::shared_ptr<HostLookupJob>;

// Starts looking `name` up with a limit of `timeoutMs`; null when no thread could start.
HostLookupHandle startHostLookup(const char* name, int32_t timeoutMs);
// True once the look-up has ended or its limit has passed, with the outcome in *answer (timedOut set
// in the second case); false while it runs.
bool hostLookupDone(const HostLookupHandle& job, HostLookupAnswer* answer);

// Replaces the system's resolver for the look-ups that start from now on; an empty one restores it.
void setHostResolver(HostResolver resolver);

// Joins the threads of look-ups that were abandoned and have finished since; with `waitForAll` it
// waits for every one (a test whose resolver hangs releases it first). Returns how many are still
// running. Look-ups call this themselves, so finished threads never pile up.
int32_t reapHostLookups(bool waitForAll);

}  // namespace platform
