// Ordinal values in the extended Buchholz notation: a finite sum of terms
// coef * psi_sub(arg), most significant first. Values are immutable; operations
// build new top-level term arrays and share subscripts and arguments by pointer.
#pragma once
#include <cstdint>

struct OrdTerm;

struct Ord {
  uint32_t count = 0;          // number of terms; 0 is the ordinal 0
  OrdTerm* terms = nullptr;    // null when count is 0
};

struct OrdTerm {
  uint32_t coef;  // k >= 1, or ORD_HOLE / ORD_I
  Ord sub;        // subscript nu
  Ord arg;        // argument alpha
};

// 64-bit pointers; the browser build's wasm32 has 4-byte ones (8 and 20 bytes).
static_assert(sizeof(Ord) == (sizeof(void*) == 8 ? 16 : 8), "an Ord occupies 16 bytes in lists");
static_assert(sizeof(OrdTerm) == (sizeof(void*) == 8 ? 40 : 20), "a term occupies 40 bytes of arena space");

// Placeholder x of a hole function; never part of an ordinal value.
constexpr uint32_t ORD_HOLE = 0;
// The term I, the least ordinal with Omega_I = I; only the argument of psi_0(I).
constexpr uint32_t ORD_I = 0xFFFFFFFFu;

// ---- comparison, copies and release ----------------------------------------

// Comparison, copy and release recurse on the native stack down to this many
// levels and go on with explicit stacks in heap memory below: the browser runs
// wasm on a native stack of about 1 MB, and ordinals nest 20,000 levels deep.
constexpr uint32_t ORD_NATIVE_LEVELS = 128;
// ORD_NATIVE_LEVELS, also for Ord_subst; a test sets 0 to take the explicit
// stacks everywhere.
extern uint32_t ord_native_levels;

// Three-way comparison, -1, 0 or 1, in the order of the ordinals. The term I
// (coefficient ORD_I with a non-empty subscript) is above every other term:
// its subscript as a natural number would otherwise put it below Omega_omega.
int32_t Ord_compare(Ord a, Ord b);
// Compares the psi parts (subscript, then argument) of two terms, I first.
int32_t Ord_compareterm(const OrdTerm& a, const OrdTerm& b);
// Deep copy: every term array of the result is new.
Ord Ord_copy(Ord a);
// New top-level array of copies of a's terms; sub and arg shared with a.
Ord Ord_copyterms(Ord a);
// Deep release of every term array reachable from a (nothing while an arena is active).
void Ord_free(Ord a);
// Release of the top-level term array only (nothing while an arena is active).
void Ord_freetop(Ord a);

// ---- small predicates (1 or 0) ----------------------------------------------

inline int Ord_iszero(Ord a) { return a.count == 0; }
// A finite term: empty subscript and argument, coefficient times psi_0(0) = 1.
inline int OrdTerm_isfinite(const OrdTerm& t) { return t.sub.count == 0 && t.arg.count == 0; }
// The term I; a finite term whose coefficient happens to be ORD_I is not I.
inline int OrdTerm_isI(const OrdTerm& t) { return t.coef == ORD_I && t.sub.count != 0; }
inline const OrdTerm& Ord_last(Ord a) { return a.terms[a.count - 1]; }
inline int Ord_issucc(Ord a) { return a.count != 0 && OrdTerm_isfinite(Ord_last(a)); }
inline int Ord_islimit(Ord a) { return a.count != 0 && !OrdTerm_isfinite(Ord_last(a)); }
// a is the natural number k >= 1: one finite term with coefficient k.
inline int Ord_isnatural(Ord a, uint32_t k) {
  return a.count == 1 && OrdTerm_isfinite(a.terms[0]) && a.terms[0].coef == k;
}
inline int Ord_isI(Ord a) { return a.count == 1 && OrdTerm_isI(a.terms[0]); }

// ---- builders (term arrays from MemStack_alloc1) ------------------------------

// The one-term ordinal coef * psi_sub(arg), sharing sub and arg.
Ord Ord_oneterm(uint32_t coef, Ord sub, Ord arg);
// The natural number n (0 for n = 0).
Ord Ord_natural(uint32_t n);
// The term I; its subscript is a fresh natural 4294967295. Release with Ord_free.
Ord Ord_makeI();
// psi_0(I), the top of the line: the term (1, 0, I); three one-term arrays.
Ord Ord_maketop();
