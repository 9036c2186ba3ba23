// Fundamental sequences as plain ordinals built in a region: the elements of
// Ord_fundseq, with every term array from the allocator's current arena or
// region and none owned one by one, so the caller drops them all at once. The
// hole functions copy only the path to the hole and share everything beside
// it; the plotter's values (ordinal/ordval.h) fill them the same way.
// Owns a reused work list (the chain of the running expansion).
#pragma once
#include <cstdint>

#include "ordinal/ord.h"

// elems[0 .. n-1] = alpha[0 .. n-1], equal term for term to Ord_fundseq's.
// alpha: a limit ordinal in normal form, or I; n >= 1. The term arrays come
// from MemStack_alloc (the caller sets current_memstack or current_region) and
// share alpha's parts; nothing is released here. Not reentrant.
void Ord_fundseq_region(Ord alpha, uint32_t n, Ord* elems);
// The hole function of a (as Ord_makeimpredfn) sharing every part of a that
// does not lead to the hole, and f with its hole filled by g's terms (as
// Ord_subst, for such an f) copying only the path to the hole.
Ord Ord_holefn_shared(Ord a);
Ord Ord_fill_shared(Ord f, Ord g);
