#include <sys/resource.h>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/app.h"
#include "app/export.h"
#include "app/options.h"
#include "core/bigstack.h"

namespace {

struct Run {
  int argc;
  char** argv;
  int status;
};

// On the big stack, as the ordinals of --goto may nest deeply.
void run(void* p) {
  Run* r = static_cast<Run*>(p);
  // The command line is read before any window opens: a bad one ends the run here.
  char err[512];
  if (!options_parse(r->argc, r->argv, &app_options, err, sizeof err)) {
    std::fprintf(stderr, "%s\n", err);
    r->status = 2;
  } else if (app_options.help) {
    std::fputs(OPTIONS_USAGE, stdout);
    r->status = 0;
  } else if (!app_options.png_path.empty()) {
    r->status = export_run(app_options);
  } else {
    r->status = app_main();
  }
  options_release(&app_options);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Under a limit on address space, glibc's 64 MB heap arena for each of the
  // software rasteriser's threads takes most of it, and Mesa waits forever for
  // a thread it could not start (seen at 1 GiB): two arenas leave the room.
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 2);
#endif
  Run r{argc, argv, 0};
  run_with_big_stack(run, &r);
  return r.status;
}
