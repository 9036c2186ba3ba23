// Hole functions that share: the hole function of an ordinal copying only the
// path to the hole and sharing everything beside it, and its filling, as the
// plotter's values (ordinal/ordval.h) build hole-function elements. Term
// arrays come from MemStack_alloc (the caller sets current_memstack or
// current_region) and are not released here. No state.
#pragma once

#include "ordinal/ord.h"

// The hole function of a (as Ord_makeimpredfn) sharing every part of a that
// does not lead to the hole, and f with its hole filled by g's terms (as
// Ord_subst, for such an f) copying only the path to the hole.
Ord Ord_holefn_shared(Ord a);
Ord Ord_fill_shared(Ord f, Ord g);
