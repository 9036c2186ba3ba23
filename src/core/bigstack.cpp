#include "core/bigstack.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

namespace {

struct Call {
  void (*fn)(void*);
  void* arg;
};

// Set on a thread that run_with_big_stack made: calls from it run in place.
thread_local bool on_big_stack = false;

void* trampoline(void* p) {
  Call* c = static_cast<Call*>(p);
  on_big_stack = true;
  c->fn(c->arg);
  return nullptr;
}

}  // namespace

void run_with_big_stack(void (*fn)(void*), void* arg, size_t bytes) {
  // A big stack already holds the caller (the calculator's commands parse on
  // the stack their line runs on): another would only take address space.
  if (on_big_stack) {
    fn(arg);
    return;
  }
  Call call{fn, arg};
  // Under a limit on address space the stack takes at most a quarter of it, so
  // that the heap (and a GL driver's threads and code) keep the rest.
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    bytes = std::min(bytes, std::max(size_t(rl.rlim_cur / 4), BIGSTACK_MIN_BYTES));
  for (size_t size = bytes;; size /= 2) {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) == 0) {
      bool made = pthread_attr_setstacksize(&attr, size) == 0 &&
                  pthread_create(&thread, &attr, trampoline, &call) == 0;
      pthread_attr_destroy(&attr);
      if (made) {
        pthread_join(thread, nullptr);
        return;
      }
    }
    if (size / 2 < BIGSTACK_MIN_BYTES) break;
  }
  fn(arg);
}
