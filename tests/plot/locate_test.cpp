// The check every placement makes first, and the search in slices: what the
// line does not hold is refused with its own reason, a search capped in depth
// says so, and a search run a level at a time finds the very path (and so
// the very positions) the search run at once finds; and the search, which
// expands with values sharing their context and follows the target down
// their frames, finds the path the engine's own expansions give.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/ord.h"
#include "ordinal/fundseq.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "support/descent.h"

namespace {

Ord parse(const char* text) {
  CalcParse p = calc_parse(text, std::strlen(text));
  EXPECT_TRUE(p.ok) << text << ": " << p.message;
  return p.value;
}

TEST(LocateCheck, EachOrdinalTheLineDoesNotHoldHasItsOwnReason) {
  struct Case {
    const char* text;
    PlaceCheck want;
  };
  const Case cases[] = {
      {"0", PlaceCheck::OK},
      {"psi_{0}(I)", PlaceCheck::OK},
      {"999", PlaceCheck::OK},
      {"omega.999+5", PlaceCheck::OK},
      {"Omega", PlaceCheck::UNCOUNTABLE},
      {"Omega+psi_{0}(I)", PlaceCheck::UNCOUNTABLE},
      {"I", PlaceCheck::UNCOUNTABLE},
      {"psi_{1}(0)", PlaceCheck::UNCOUNTABLE},
      {"psi_{0}(I)+1", PlaceCheck::ABOVE_TOP},
      {"psi_{0}(I).2", PlaceCheck::ABOVE_TOP},
      {"1000", PlaceCheck::OK},  // 999 cuts into [0, omega): the last before the wall
      {"1001", PlaceCheck::BEYOND_WALL},
      {"5000", PlaceCheck::BEYOND_WALL},
      {"omega.4294967294", PlaceCheck::BEYOND_WALL},
      {"{omega^{x}}^{[3000]}(2)", PlaceCheck::BEYOND_WALL},
  };
  for (const Case& c : cases) {
    Ord o = parse(c.text);
    EXPECT_EQ(int(locate_check(o)), int(c.want)) << c.text;
    Ord_free(o);
  }
  // One wording for each, as every path that places shows it.
  EXPECT_EQ(locate_refusal(PlaceCheck::OK), "");
  EXPECT_NE(locate_refusal(PlaceCheck::UNCOUNTABLE).find("uncountable"), std::string::npos);
  EXPECT_NE(locate_refusal(PlaceCheck::ABOVE_TOP).find("above psi_{0}(I)"), std::string::npos);
  EXPECT_NE(locate_refusal(PlaceCheck::TOO_COSTLY).find("PLACE_MAX_WORK (1000000)"), std::string::npos);
  EXPECT_NE(locate_refusal(PlaceCheck::TOO_DEEP).find("PLACE_MAX_DEPTH (65536)"), std::string::npos);
}

struct Deep {
  std::vector<Ord> ords;
  static void make(void* p) {
    Deep* d = static_cast<Deep*>(p);
    Ord top = Ord_maketop();
    for (uint32_t seed : {3u, 11u, 29u}) {
      std::mt19937 rng(seed);
      Ord cur = Ord_copy(top);
      for (int k = 0; k < 50; k++) cur = descent_step(cur, top, rng);
      d->ords.push_back(cur);
    }
    Ord_free(top);
  }
};

TEST(LocateSearch, InSlicesItFindsThePathOfTheSearchAtOnceAndACapSaysSo) {
  Deep deep;
  run_with_big_stack(Deep::make, &deep);
  struct Job {
    Deep* deep;
    int same = 0, slices_max = 0, capped = 0, longest = 0;
  } job{&deep};
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        for (Ord t : j->deep->ords) {
          LocatePath once;
          if (locate_path(t, &once, PLACE_MAX_DEPTH) != PlaceCheck::OK) continue;
          j->longest = std::max(j->longest, int(once.steps.size()));
          LocateSearch s;
          locate_search_begin(&s, t);
          int slices = 1;
          while (!locate_search_run(&s, 0.0)) slices++;  // one level a call
          LocatePath sliced;
          const bool ok = locate_search_take(&s, &sliced) == PlaceCheck::OK;
          locate_search_free(&s);
          bool same = ok && sliced.at_upper == once.at_upper && sliced.steps.size() == once.steps.size() &&
                      Ord_compare(sliced.lower, once.lower) == 0;
          for (size_t k = 0; same && k < once.steps.size(); k++)
            same = sliced.steps[k].j == once.steps[k].j && sliced.steps[k].firstrun == once.steps[k].firstrun &&
                   sliced.steps[k].first_successor == once.steps[k].first_successor;
          j->same += same;
          j->slices_max = std::max(j->slices_max, slices);
          // Capped above the root, the search stops and says why.
          LocatePath capped;
          j->capped += locate_path(t, &capped, uint32_t(once.steps.size() / 2)) == PlaceCheck::TOO_DEEP;
          locate_path_free(&capped);
          // Stopped halfway, a search leaves nothing behind (the sanitizers check).
          LocateSearch half;
          locate_search_begin(&half, t);
          for (int k = 0; k < 3; k++) (void)locate_search_run(&half, 0.0);
          locate_search_free(&half);
          locate_path_free(&once);
          locate_path_free(&sliced);
        }
      },
      &job);
  EXPECT_EQ(job.same, 3);
  EXPECT_EQ(job.capped, 3);
  EXPECT_GT(job.longest, 20) << "deep targets";
  EXPECT_GT(job.slices_max, 20) << "one level a slice";
  for (Ord t : deep.ords) Ord_free(t);
}

// The search as the engine's own expansions give it: every level's elements
// made afresh (Ord_fundseq) and compared with the target as plain ordinals.
struct Reference {
  PlaceCheck result = PlaceCheck::OK;
  std::vector<LocateStep> steps;
  bool at_upper = true;
  bool same_lower = false;  // as the path's
};

Reference reference_path(Ord target, const LocatePath& path) {
  Reference ref;
  Ord top = Ord_maketop();
  Ord lower{}, upper = top;
  std::vector<FundSeq> held;
  uint32_t firstrun = 0;
  for (uint32_t depth = 0;; depth++) {
    if (Ord_compare(target, lower) == 0) {
      ref.at_upper = false;
      break;
    }
    if (Ord_compare(target, upper) == 0) break;
    if (upper.count == 0 || Ord_issucc(upper)) {
      ref.result = PlaceCheck::UNREACHED;
      break;
    }
    if (depth >= PLACE_MAX_DEPTH) {
      ref.result = PlaceCheck::TOO_DEEP;
      break;
    }
    FundSeq seq{};
    for (uint32_t t = 8;; t *= 2) {
      seq = segment_fetch(upper, t);
      if (Ord_compare(seq.elems[t - 1], target) >= 0) break;
      FundSeq_free(seq);
      seq = FundSeq{};
      if (t >= PLACE_MAX_REQUEST) break;
    }
    if (!seq.elems) {
      ref.result = PlaceCheck::BEYOND_WALL;
      break;
    }
    held.push_back(seq);
    uint32_t i = 0, j = 0;
    while (Ord_compare(seq.elems[i], lower) <= 0) i++;
    while (Ord_compare(seq.elems[i + j], target) < 0) j++;
    if (j >= SEGMENT_MAX_PASSES) {
      ref.result = PlaceCheck::BEYOND_WALL;
      break;
    }
    ref.steps.push_back(LocateStep{j, firstrun, Ord_issucc(seq.elems[i]) != 0});
    if (j != 0) lower = seq.elems[i + j - 1];
    upper = seq.elems[i + j];
    firstrun = j == 0 ? firstrun + 1 : 0;
  }
  ref.same_lower = ref.result == PlaceCheck::OK && Ord_compare(lower, path.lower) == 0;
  for (size_t k = held.size(); k-- > 0;) FundSeq_free(held[k]);
  Ord_free(top);
  return ref;
}

TEST(LocateSearch, FindsThePathTheEnginesOwnExpansionsGive) {
  // Descents of both kinds (the engine's mixes in far elements), and the
  // first elements of each one's sequence: targets that end at an element,
  // at an interval's start, inside a leaf, past the wall.
  struct Job {
    int compared = 0, placed = 0, refused = 0, at_lower = 0;
    std::vector<std::string> failures;
  } job;
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        Ord top = Ord_maketop();
        for (uint32_t seed = 1; seed <= 8; seed++) {
          std::mt19937 rng(seed);
          Ord cur = Ord_copy(top);
          std::vector<Ord> targets;
          for (int k = 0; k < 36; k++) {
            cur = seed % 2 ? descent_step(cur, top, rng) : descent_step_engine(cur, top, rng);
            if (k % 6 == 5) targets.push_back(Ord_copy(cur));
          }
          FundSeq s = segment_fetch(cur, 4);
          for (uint32_t e = 0; e < 4; e++) targets.push_back(Ord_copy(s.elems[e]));
          FundSeq_free(s);
          Ord_free(cur);
          for (Ord t : targets) {
            LocatePath path;
            const PlaceCheck got = locate_path(t, &path, PLACE_MAX_DEPTH);
            const Reference ref = reference_path(t, path);
            bool same = got == ref.result && path.steps.size() == ref.steps.size();
            if (same && got == PlaceCheck::OK) same = ref.same_lower && path.at_upper == ref.at_upper;
            for (size_t k = 0; same && k < ref.steps.size(); k++)
              same = path.steps[k].j == ref.steps[k].j && path.steps[k].firstrun == ref.steps[k].firstrun &&
                     path.steps[k].first_successor == ref.steps[k].first_successor;
            j->compared++;
            j->placed += got == PlaceCheck::OK;
            j->refused += got != PlaceCheck::OK;
            j->at_lower += got == PlaceCheck::OK && !path.at_upper;
            if (!same)
              j->failures.push_back("seed " + std::to_string(seed) + ": " + std::to_string(int(got)) + " vs " +
                                    std::to_string(int(ref.result)) + ", " + std::to_string(path.steps.size()) +
                                    " steps vs " + std::to_string(ref.steps.size()));
            locate_path_free(&path);
            Ord_free(t);
          }
        }
        Ord_free(top);
      },
      &job);
  for (const std::string& f : job.failures) ADD_FAILURE() << f;
  EXPECT_EQ(job.compared, 8 * 10);
  EXPECT_GT(job.placed, 40) << "most are placed";
}

}  // namespace
