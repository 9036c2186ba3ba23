/*
 * Each step fetches a run of elements, copies the chosen one before run and old ordinal are freed,
 * and lets descent_continue deal with successors and 0.
 */
#include "support/descent.h"

#include "plot/segment.h"

namespace {

// Takes cur over and returns element k of its first n, as a new copy.
Ord element(Ord cur, uint32_t n, uint32_t k) {
  FundSeq s = segment_fetch(cur, n);
  Ord next = Ord_copy(s.elems[k]);
  FundSeq_free(s);
  Ord_free(cur);
  return next;
}

}  // namespace

Ord descent_pick(Ord cur, std::mt19937& rng) {
  // At least 2, so the modulus n - 1 is never 0.
  const uint32_t n = 2 + rng() % 8;
  return element(cur, n, 1 + rng() % (n - 1));
}

Ord descent_step(Ord cur, Ord top, std::mt19937& rng) { return descent_continue(descent_pick(cur, rng), top); }

Ord descent_step_mixed(Ord cur, Ord top, std::mt19937& rng) {
  uint32_t n = 2 + rng() % 8, k = 1 + rng() % (n - 1);
  const uint32_t kind = rng() % 4;
  if (kind == 0) n = 3, k = 1 + rng() % 2;
  if (kind == 1) k = n - 1;
  // With n = 10, k is 9, 8 or 7.
  if (kind == 3) n = 10 + rng() % 31, k = n - 1 - rng() % 3;
  return descent_continue(element(cur, n, k), top);
}
