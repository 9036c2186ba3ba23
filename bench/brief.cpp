// brief.cpp: markup_brief over the long texts of deep views, Brief/<text>:
// the elements psi_0(Omega_2)[990] and psi_0(I)[990] (nests a thousand
// levels deep, as the labels at the soft wall), under the default row and
// with every notation off (texts about three times longer), and the text a
// zoom to the wall reaches through levels of different counts. bytes_per_second
// is of the full text; the viewer compresses each new label once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/bigstack.h"
#include "core/growarray.h"
#include "ordinal/brief.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"

namespace {

// Element n of alpha's fundamental sequence, then element m of that one's (of
// its limit part for a successor), ...
std::string element_text(Ord alpha, std::initializer_list<uint32_t> path, const uint32_t* row) {
  Ord a = Ord_copy(alpha);
  for (uint32_t n : path) {
    if (Ord_issucc(a)) {
      Ord limit = Ord_copy(Ord{a.count - 1, a.terms});
      Ord_free(a);
      a = limit;
    }
    if (a.count == 0) break;
    GrowArray_create(&ord_worklist, sizeof(Ord));
    FundSeq s = Ord_fundseq(a, n + 1);
    GrowArray_release(&ord_worklist);
    Ord next = Ord_copy(s.elems[n]);
    FundSeq_free(s);
    Ord_free(a);
    a = next;
  }
  char* t = Ord_markup(a, row);
  std::string r(t);
  std::free(t);
  Ord_free(a);
  return r;
}

const uint32_t ALL_OFF[ROW_FLAGS] = {0, 0, 0, 0, 0, 0};

void run(benchmark::State& state, const std::string& text) {
  std::string b;
  for (auto _ : state) {
    b = markup_brief(text);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["full_chars"] = double(text.size());
  state.counters["brief_chars"] = double(b.size());
}

Ord psi0_omega2() { return Ord_oneterm(1, Ord{}, Ord_oneterm(1, Ord_natural(2), Ord{})); }

void register_all() {
  struct Case {
    const char* name;
    Ord (*top)();
    std::initializer_list<uint32_t> path;
    const uint32_t* row;
  };
  static const Case cases[] = {
      {"psi0_Omega2_n990", psi0_omega2, {990}, ORD_DEFAULT_ROW},
      {"psi0_Omega2_n990_rows_off", psi0_omega2, {990}, ALL_OFF},
      {"psi0I_n990", Ord_maketop, {990}, ORD_DEFAULT_ROW},
      {"psi0I_zoom", Ord_maketop, {300, 2, 150, 1, 60, 3, 20}, ORD_DEFAULT_ROW},
  };
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("Brief/") + c.name).c_str(), [&c](benchmark::State& st) {
      // Deep elements are built and written by recursion: on the big stack.
      struct Job {
        const Case* c;
        std::string text;
      } job{&c, {}};
      run_with_big_stack(
          [](void* p) {
            Job* j = static_cast<Job*>(p);
            Ord top = j->c->top();
            j->text = element_text(top, j->c->path, j->c->row);
            Ord_free(top);
          },
          &job);
      run(st, job.text);
    })->Unit(benchmark::kMicrosecond);
  }
}

const bool registered = (register_all(), true);

}  // namespace
