/*
 * Expands an ordinal with Ord_fundseq, inside the lifetime of the shared ord_worklist, and settles
 * the pick so that a descent never rests on 0 unless top is 0.
 */
#include <cstdint>

#include "core/growarray.h"
#include "ordinal/fundseq.h"
#include "support/descent.h"

Ord descent_step_engine(Ord cur, Ord top, std::mt19937& rng) {
  const uint32_t n = rng() % 4 == 0 ? 2 + rng() % 39 : 2 + rng() % 8;
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(cur, n);
  GrowArray_release(&ord_worklist);
  Ord next = Ord_copy(s.elems[1 + rng() % (n - 1)]);
  FundSeq_free(s);
  Ord_free(cur);
  return descent_continue(next, top);
}

Ord descent_continue(Ord next, Ord top) {
  if (Ord_issucc(next)) {
    // Borrows next's terms less the last one, so the copy must precede the free.
    Ord limit = Ord_copy(Ord{next.count - 1, next.terms});
    Ord_free(next);
    next = limit;
  }
  if (next.count) return next;
  Ord_free(next);
  return Ord_copy(top);
}
