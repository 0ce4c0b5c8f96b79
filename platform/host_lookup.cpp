// Host-name look-up on its own thread, with the system's resolver (getaddrinfo) or a test's.
#include "platform/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// What one look-up thread and its caller share. The thread owns a reference, so a caller that gave up
// can drop its own and the thread still writes into live storage. Outside the anonymous namespace:
// HostLookupJob holds one.
struct HostLookupState {
  // Guards the fields below; the look-up thread fills them in one go and sets finished with them.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool found = false;
  int32_t errorCode = 0;
  uint32_t ip = 0;
};

namespace {

struct AbandonedLookup {
  std::shared_ptr<HostLookupState> state;
  std::thread thread;
};

struct Registry {
  std::mutex mutex;
  HostResolver resolver;
  // Holds the threads a caller gave up on, and also those of startHostLookup from the moment they
  // start.
  std::list<AbandonedLookup> abandoned;
  ~Registry() {
    // At program exit a look-up may still hang in the system's resolver: let it go rather than wait.
    for (AbandonedLookup& lookup : abandoned) {
      // A std::thread destroyed while still joinable ends the program through std::terminate.
      if (lookup.thread.joinable()) lookup.thread.detach();
    }
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

bool systemResolve(const char* name, uint32_t* ip, int32_t* errorCode) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(name, nullptr, &hints, &found);
  if (result != 0 || found == nullptr) {
    *errorCode = result != 0 ? result : EAI_NONAME;
    return false;
  }
  bool ok = false;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // Only the first IPv4 entry counts; its length is checked before a whole sockaddr_in is copied
    // out of it.
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      sockaddr_in address;
      std::memcpy(&address, entry->ai_addr, sizeof address);
      *ip = ntohl(address.sin_addr.s_addr);
      ok = true;
      break;
    }
  }
  ::freeaddrinfo(found);
  if (!ok) *errorCode = EAI_NONAME;
  return ok;
}

// Takes its arguments by value, so the thread does not depend on the caller's string or on a
// resolver replaced later.
void runLookup(std::shared_ptr<HostLookupState> state, std::string name, HostResolver resolver) {
  uint32_t ip = 0;
  int32_t errorCode = 0;
  bool found = false;
  if (resolver) {
    found = resolver(name.c_str(), &ip);
    if (!found) errorCode = EAI_NONAME;
  } else {
    found = systemResolve(name.c_str(), &ip, &errorCode);
  }
  // Locked only once the resolver has returned: a waiting caller needs this mutex to notice its
  // limit, so holding it through a hanging look-up would defeat the limit.
  std::lock_guard<std::mutex> lock(state->mutex);
  state->found = found;
  state->ip = found ? ip : 0;
  state->errorCode = errorCode;
  state->finished = true;
  state->done.notify_all();
}

HostResolver currentResolver() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.resolver;
}

}  // namespace

struct HostLookupJob {
  std::shared_ptr<HostLookupState> state;
  std::chrono::steady_clock::time_point deadline;
};

void setHostResolver(HostResolver resolver) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.resolver = std::move(resolver);
}

// Takes finished entries (or all of them) off the list under the lock and joins them after letting
// it go, so a slow join does not block others who need the registry. With waitForAll the count is
// 0, and threads whose handle is still held are joined as well; their answer stays readable
// through the handle.
int32_t reapHostLookups(bool waitForAll) {
  Registry& r = registry();
  std::list<AbandonedLookup> toJoin;
  int32_t running = 0;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.abandoned.begin(); it != r.abandoned.end();) {
      bool finished;
      {
        std::lock_guard<std::mutex> stateLock(it->state->mutex);
        finished = it->state->finished;
      }
      if (finished || waitForAll) {
        // The iterator moves on before its node changes lists; splicing relinks the node, so the
        // thread object itself is not moved.
        toJoin.splice(toJoin.end(), r.abandoned, it++);
      } else {
        ++running;
        ++it;
      }
    }
  }
  for (AbandonedLookup& lookup : toJoin) {
    if (lookup.thread.joinable()) lookup.thread.join();
  }
  return running;
}

HostLookupHandle startHostLookup(const char* name, int32_t timeoutMs) {
  reapHostLookups(false);
  auto job = std::make_shared<HostLookupJob>();
  job->state = std::make_shared<HostLookupState>();
  // Steady time is immune to changes of the system clock. A negative limit counts as 0.
  job->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::thread thread;
  try {
    thread = std::thread(runLookup, job->state, std::string(name != nullptr ? name : ""), currentResolver());
  } catch (const std::system_error&) {
    return nullptr;
  }
  // The registry owns the thread from the start: whoever holds the handle never joins it.
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.abandoned.push_back(AbandonedLookup{job->state, std::move(thread)});
  return job;
}

bool hostLookupDone(const HostLookupHandle& job, HostLookupAnswer* answer) {
  // A null handle is never done, so a caller must check startHostLookup's result before polling in
  // a loop.
  if (job == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(job->state->mutex);
    // The result is looked at before the deadline, so a late answer still counts if it is there
    // when asked: with a limit of 100 ms and a look-up of 150 ms, asking at 120 ms reports a
    // timeout and asking at 200 ms gives the answer.
    if (job->state->finished) {
      answer->found = job->state->found;
      answer->timedOut = false;
      answer->errorCode = job->state->errorCode;
      answer->ip = job->state->ip;
      return true;
    }
  }
  if (std::chrono::steady_clock::now() < job->deadline) return false;
  *answer = HostLookupAnswer{};
  answer->timedOut = true;
  return true;
}

HostLookupAnswer resolveHostWithTimeout(const char* name, int32_t timeoutMs) {
  reapHostLookups(false);
  HostLookupAnswer answer;
  HostResolver resolver = currentResolver();
  auto state = std::make_shared<HostLookupState>();
  std::thread thread;
  try {
    thread = std::thread(runLookup, state, std::string(name != nullptr ? name : ""), std::move(resolver));
  } catch (const std::system_error&) {
    answer.timedOut = true;
    return answer;
  }
  bool finished;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    // The predicate covers a look-up that finished before the wait began, and wake-ups without
    // cause.
    finished = state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                    [&] { return state->finished; });
    if (finished) {
      answer.found = state->found;
      answer.errorCode = state->errorCode;
      answer.ip = state->ip;
    }
  }
  if (finished) {
    thread.join();
    return answer;
  }
  answer.timedOut = true;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The thread is handed over still joinable; a later reapHostLookups joins it once it has
  // finished.
  r.abandoned.push_back(AbandonedLookup{std::move(state), std::move(thread)});
  return answer;
}

}  // namespace platform
