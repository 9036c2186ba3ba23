#include "support/descent.h"

#include "plot/segment.h"

Ord descent_pick(Ord cur, std::mt19937& rng) {
  const uint32_t n = 2 + rng() % 8;
  FundSeq s = segment_fetch(cur, n);
  Ord next = Ord_copy(s.elems[1 + rng() % (n - 1)]);
  FundSeq_free(s);
  Ord_free(cur);
  return next;
}

Ord descent_step(Ord cur, Ord top, std::mt19937& rng) {
  Ord next = descent_pick(cur, rng);
  if (Ord_issucc(next)) {
    Ord limit = Ord_copy(Ord{next.count - 1, next.terms});
    Ord_free(next);
    next = limit;
  }
  return next.count ? next : Ord_copy(top);
}
