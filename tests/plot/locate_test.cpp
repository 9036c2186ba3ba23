// The check every placement makes first, and the search in slices: what the
// line does not hold is refused with its own reason, a search capped in depth
// says so, and a search run a level at a time finds the very path (and so
// the very positions) the search run at once finds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/ord.h"
#include "plot/locate.h"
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

}  // namespace
