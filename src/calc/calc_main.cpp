// ordline-calc: one command from the arguments, or one per line from standard
// input. Runs on a thread with a large stack, since the texts of deep
// fundamental sequences are written by recursion as deep as the ordinals.
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/calc.h"
#include "core/bigstack.h"

namespace {

struct Job {
  int argc;
  char** argv;
  int status;
};

// --json: every answer one line of JSON instead of the plain one.
bool json = false;

void answer_line(const std::string& a) {
  std::fwrite(a.data(), 1, a.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string plain(const CalcResult& r) {
  return r.ok ? r.value : "error: column " + std::to_string(r.column) + ": " + r.error;
}

int run_stdin() {
  std::string line;
  for (;;) {
    line.clear();
    bool too_long = false, any = false;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
      any = true;
      if (line.size() < CALC_MAX_LINE) {
        line.push_back(char(c));
      } else {
        too_long = true;
      }
    }
    if (c == EOF && !any) return 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CalcResult r;
    if (too_long) {
      r.column = CALC_MAX_LINE + 1;
      r.error = "line longer than " + std::to_string(CALC_MAX_LINE) + " bytes";
    } else {
      calc_run(line.data(), line.size(), &r);
    }
    answer_line(json ? calc_json(r) : plain(r));
    if (c == EOF) return 0;
  }
}

// argv[first..argc) is one command, its words joined by single spaces.
int run_args(int argc, char** argv, int first) {
  if (argc == first + 1 && (std::strcmp(argv[first], "--help") == 0 || std::strcmp(argv[first], "-h") == 0)) {
    std::fputs(CALC_USAGE, stdout);
    return 0;
  }
  std::string line;
  for (int i = first; i < argc; i++) {
    if (i > first) line += ' ';
    line += argv[i];
  }
  CalcResult r;
  calc_run(line.data(), line.size(), &r);
  if (json) {
    answer_line(calc_json(r));
  } else if (r.ok) {
    answer_line(r.value);
  } else {
    std::fprintf(stderr, "%s\n", plain(r).c_str());
  }
  return r.ok ? 0 : 2;
}

void work(void* p) {
  Job* j = static_cast<Job*>(p);
  int first = 1;
  if (j->argc > 1 && std::strcmp(j->argv[1], "--json") == 0) {
    json = true;
    first = 2;
  }
  j->status = j->argc > first ? run_args(j->argc, j->argv, first) : run_stdin();
}

}  // namespace

int main(int argc, char** argv) {
  Job job{argc, argv, 0};
  run_with_big_stack(work, &job);
  return job.status;
}
