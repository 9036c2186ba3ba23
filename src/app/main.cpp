#include "app/app.h"
#include "core/bigstack.h"

namespace {
int status = 0;
void run(void*) { status = app_main(); }
}  // namespace

int main(int, char**) {
  run_with_big_stack(run, nullptr);
  return status;
}
