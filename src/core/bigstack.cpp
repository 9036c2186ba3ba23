#include "core/bigstack.h"

#include <pthread.h>

namespace {

struct Call {
  void (*fn)(void*);
  void* arg;
};

void* trampoline(void* p) {
  Call* c = static_cast<Call*>(p);
  c->fn(c->arg);
  return nullptr;
}

}  // namespace

void run_with_big_stack(void (*fn)(void*), void* arg, size_t bytes) {
  Call call{fn, arg};
  // Under a limit on address space the full reservation may be refused; a
  // smaller one still holds far deeper recursion than the caller's own stack.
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
