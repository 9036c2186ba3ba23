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

void answer_line(const std::string& a) {
  std::fwrite(a.data(), 1, a.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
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
    std::string answer;
    if (too_long) {
      answer = "error: column " + std::to_string(CALC_MAX_LINE + 1) + ": line longer than 1 MiB";
    } else {
      calc_command(line.data(), line.size(), &answer);
    }
    answer_line(answer);
    if (c == EOF) return 0;
  }
}

int run_args(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(CALC_USAGE, stdout);
    return 0;
  }
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  std::string answer;
  if (calc_command(line.data(), line.size(), &answer)) {
    answer_line(answer);
    return 0;
  }
  std::fprintf(stderr, "%s\n", answer.c_str());
  return 2;
}

void work(void* p) {
  Job* j = static_cast<Job*>(p);
  j->status = j->argc > 1 ? run_args(j->argc, j->argv) : run_stdin();
}

}  // namespace

int main(int argc, char** argv) {
  Job job{argc, argv, 0};
  run_with_big_stack(work, &job);
  return job.status;
}
