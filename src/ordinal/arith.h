// Ordinal arithmetic on normal forms (successor, predecessor, sum) and the hole
// functions x -> alpha[x] that fundamental sequences iterate. Stateless; every
// result is a new top-level term array whose ownership the comments state.
#pragma once
#include "core/growarray.h"
#include "ordinal/ord.h"

// a + 1. New top-level array; sub and arg shared with a.
Ord Ord_succ(Ord a);
// The predecessor of a successor; for 0 and limits a copy of a's terms (0 stays 0).
Ord Ord_pred(Ord a);
// The ordinal sum of two normal forms, in normal form. Coefficients of equal
// leading psi parts add in unsigned 32-bit arithmetic. New top-level array only.
Ord Ord_add(Ord a, Ord b);
// The hole function of a nonzero a: the innermost Omega_(mu+1) reached by
// following last terms (into the argument where it is nonzero, into a limit
// subscript where it is 0) is replaced by the hole. A fresh deep structure,
// released with Ord_free. A successor argument on the path is a fatal error.
Ord Ord_makeimpredfn(Ord a);
// f with every hole replaced by g's terms (spliced bytewise, sharing g's parts).
// Every subscript and argument array built is appended to owned (16-byte Ord
// elements, zeros included); the returned top-level array is not.
Ord Ord_subst(Ord f, Ord g, GrowArray* owned);
