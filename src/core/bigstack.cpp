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
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) == 0) {
    bool made = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                pthread_create(&thread, &attr, trampoline, &call) == 0;
    pthread_attr_destroy(&attr);
    if (made) {
      pthread_join(thread, nullptr);
      return;
    }
  }
  fn(arg);
}
