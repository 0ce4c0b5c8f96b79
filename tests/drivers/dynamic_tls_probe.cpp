// Puts memory where only dynamic TLS holds it, for the sanitizer build's leak check to judge at exit
// (tests/scripts/dynamic_tls_roots_test.sh):
//
//   dynamic_tls_probe <module> held|dropped
//
// Loads <module> (dynamic_tls_module.cpp) at run time; the main thread and then new threads, which stay
// alive to the end, each allocate a block through it that only their thread-local points to ("held")
// or that nothing points to ("dropped"). Threads are added until one thread's block of dynamic TLS
// starts 16 bytes into a page, where clang 14's sanitizer runtime, guessing the block's bounds, reads
// the allocator's bookkeeping instead (scripts/run-test-program.sh). Prints the number of threads and
// exits 0 then; 3 when no block landed there.
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using HoldInThreadLocal = std::uintptr_t (*)(bool keep);
HoldInThreadLocal holdInThreadLocal = nullptr;
bool keep = true;
sem_t held;
std::uintptr_t lastBlock = 0;

// Overwrites the stack below the caller, so that no stale copy of a block's address stays there (the
// leak check reads the threads' stacks too).
__attribute__((noinline)) void wipeStack() {
  volatile char area[16384];
  for (auto& byte : area) byte = 0;
}

void* holdAndStay(void*) {
  lastBlock = holdInThreadLocal(keep);
  wipeStack();
  sem_post(&held);
  for (;;) pause();
}

bool startsSixteenBytesIntoAPage(std::uintptr_t address) { return address % 4096 == 16; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "held") != 0 && std::strcmp(argv[2], "dropped") != 0)) {
    std::fprintf(stderr, "usage: dynamic_tls_probe <module> held|dropped\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "dynamic_tls_probe: %s\n", dlerror());
    return 2;
  }
  holdInThreadLocal = reinterpret_cast<HoldInThreadLocal>(dlsym(module, "holdInThreadLocal"));
  keep = std::strcmp(argv[2], "held") == 0;
  sem_init(&held, 0, 0);
  bool landed = startsSixteenBytesIntoAPage(holdInThreadLocal(keep));
  int threads = 0;
  while (!landed && threads < 4096) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, holdAndStay, nullptr) != 0) break;
    pthread_attr_destroy(&attributes);
    sem_wait(&held);
    ++threads;
    landed = startsSixteenBytesIntoAPage(lastBlock);
  }
  wipeStack();
  if (!landed) {
    std::printf("dynamic_tls_probe: no block of dynamic TLS started 16 bytes into a page (%d threads)\n",
                threads);
    std::fflush(stdout);
    return 3;
  }
  // Flushed before the exit-time leak check, whose failure ends the process without flushing.
  std::printf("dynamic_tls_probe: a block of dynamic TLS starts 16 bytes into a page (%d threads)\n", threads);
  std::fflush(stdout);
  return 0;
}
