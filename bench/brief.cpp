// brief.cpp: markup_brief over the long texts of deep views, Brief/<text>:
// the elements psi_0(Omega_2)[990] and psi_0(I)[990] (nests a thousand
// levels deep, as the labels at the soft wall), under the default row and
// with every notation off (texts about three times longer), and the text a
// zoom to the wall reaches through levels of different counts. bytes_per_second
// is of the full text; the viewer compresses each new label once.
// BriefLengths/<tops>: the lengths the compact form reaches on descents to the
// soft wall with mixed element choices (a small index, one drawn log-uniformly
// up to what is left of the zoom, or the deepest), every text under one of all
// the notation rows in turn; counters and a table on standard error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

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

// ---- lengths on mixed descents ---------------------------------------------------

constexpr double WALL_DECADES = 150;  // the soft wall, as the plotter reaches it
constexpr uint32_t MOST_CUTS = 1000;  // the plotter's bound on cut points
const double NEAR_DECADES = -std::log10(0.29829617100000005);
const double FAR_DECADES = -std::log10(0.701703829);

std::vector<Ord> first_elements(Ord alpha, uint32_t n) {
  std::vector<Ord> r;
  if (!Ord_islimit(alpha) && !Ord_isI(alpha)) return r;
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(alpha, n);
  GrowArray_release(&ord_worklist);
  for (uint32_t i = 0; i < n; i++) r.push_back(Ord_copy(s.elems[i]));
  FundSeq_free(s);
  return r;
}

// One descent: at each level element j, j chosen small (1 to 8, one time in
// two), log-uniform up to what is left of the wall (one in three), or the
// deepest (one in six); the
// texts of E_j and E_j+1 are kept, and the descent goes on from one of them.
void mixed_descent(Ord top, uint32_t seed, std::vector<Ord>* out) {
  std::mt19937 rng(seed);
  Ord current = Ord_copy(top);
  for (double decades = 0; decades + NEAR_DECADES < WALL_DECADES;) {
    const double most = std::min<double>(MOST_CUTS, (WALL_DECADES - decades - NEAR_DECADES) / FAR_DECADES);
    uint32_t j = 0;
    switch (rng() % 6) {
      case 0:
      case 1:
      case 2:
        j = 1 + rng() % 8;
        break;
      case 3:
      case 4:
        j = uint32_t(std::exp(std::uniform_real_distribution<double>(0, std::log(most + 1))(rng))) - 1;
        break;
      default:
        j = uint32_t(most);
    }
    j = std::min(j, uint32_t(most));
    std::vector<Ord> e = first_elements(current, j + 2);
    if (e.empty()) break;
    out->push_back(Ord_copy(e[j]));
    out->push_back(Ord_copy(e[j + 1]));
    Ord next = e[j + (rng() % 2)];
    Ord_free(current);
    current = Ord_issucc(next) ? Ord_copy(Ord{next.count - 1, next.terms}) : Ord_copy(next);
    for (Ord a : e) Ord_free(a);
    if (current.count == 0) break;
    decades += NEAR_DECADES + j * FAR_DECADES;
  }
  Ord_free(current);
}

struct LengthsJob {
  uint32_t seeds;
  std::vector<double> brief, ratio;
  size_t texts = 0;
  double seconds = 0, longest = 0;  // in markup_brief; the longest full text
};

void lengths_job(void* p) {
  LengthsJob* job = static_cast<LengthsJob*>(p);
  Ord tops[] = {Ord_maketop(), Ord_makeI()};
  size_t k = 0;
  for (uint32_t seed = 1; seed <= job->seeds; seed++) {
    for (Ord top : tops) {
      std::vector<Ord> ordinals;
      mixed_descent(top, 1000003u * seed + (Ord_isI(top) ? 1 : 0), &ordinals);
      for (Ord a : ordinals) {
        uint32_t row[ROW_FLAGS];
        const size_t r = k++ % (size_t(1) << ROW_FLAGS);
        for (uint32_t i = 0; i < ROW_FLAGS; i++) row[i] = (r >> (ROW_FLAGS - 1 - i)) & 1;
        size_t len = 0;
        char* t = Ord_markup_bounded(a, row, size_t(16) << 20, &len);
        job->texts++;
        if (t && len > 1000) {
          const auto start = std::chrono::steady_clock::now();
          const std::string b = markup_brief(std::string_view(t, len));
          job->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          job->longest = std::max(job->longest, double(len));
          if (std::getenv("BRIEF_DUMP") && b.size() > 200) std::fprintf(stderr, "LONG %zu %zu %s\n", len, r, b.c_str());
          job->brief.push_back(double(b.size()));
          job->ratio.push_back(double(b.size()) / double(len));
        }
        std::free(t);
        Ord_free(a);
      }
    }
  }
  for (Ord top : tops) Ord_free(top);
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void lengths(benchmark::State& state) {
  LengthsJob job{uint32_t(state.range(0)), {}, {}};
  for (auto _ : state) run_with_big_stack(lengths_job, &job);
  const double n = double(job.brief.size());
  const double short_ones = double(std::count_if(job.brief.begin(), job.brief.end(), [](double b) { return b <= 200; }));
  const double tenth = double(std::count_if(job.ratio.begin(), job.ratio.end(), [](double q) { return q <= 0.1; }));
  state.counters["long_texts"] = n;
  state.counters["brief_s"] = job.seconds;
  state.counters["longest_full"] = job.longest;
  state.counters["share_le_200"] = n ? short_ones / n : 0;
  state.counters["share_le_tenth"] = n ? tenth / n : 0;
  state.counters["compact_median"] = quantile(job.brief, 0.5);
  state.counters["compact_p90"] = quantile(job.brief, 0.9);
  state.counters["compact_max"] = quantile(job.brief, 1);
  state.counters["ratio_median"] = quantile(job.ratio, 0.5);
  state.counters["ratio_p90"] = quantile(job.ratio, 0.9);
  state.counters["ratio_max"] = quantile(job.ratio, 1);
  std::fprintf(stderr, "BriefLengths: %zu texts, %zu of more than 1000 characters\n", job.texts, job.brief.size());
}

const bool registered = (register_all(), benchmark::RegisterBenchmark("BriefLengths/mixed", lengths)
                                                 ->Arg(20)
                                                 ->Iterations(1)
                                                 ->Unit(benchmark::kMillisecond),
                         true);

}  // namespace
