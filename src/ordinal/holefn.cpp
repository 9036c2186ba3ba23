#include "ordinal/holefn.h"

#include <cstring>

#include "core/memstack.h"
#include "diag/report.h"
#include "ordinal/arith.h"

namespace {

// A new array of a's terms followed by b's terms (sharing all their parts).
Ord concat(Ord a, Ord b) {
  Ord r = MemStack_alloc(a.count + b.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  if (b.count) std::memcpy(r.terms + a.count, b.terms, sizeof(OrdTerm) * b.count);
  return r;
}

// Source and line of the one fatal error, as Ord_makeimpredfn reports it.
const char* const ORD_REPORT_SOURCE = "OrdBuchholz";
const int32_t ORD_MAKEIMPREDFN_LINE = 379;

}  // namespace

// Both walk down the spine of their first argument, as deep as it, in a loop
// that builds each level's array and points the level above at it.
Ord Ord_holefn_shared(Ord a) {
  Ord result{};
  Ord* into = &result;
  for (;;) {
    const OrdTerm& t = Ord_last(a);
    const uint32_t before = a.count - 1;
    Ord res = MemStack_alloc(a.count + (t.coef > 1 ? 1 : 0));
    *into = res;
    if (before) std::memcpy(res.terms, a.terms, sizeof(OrdTerm) * before);
    uint32_t at = before;
    if (t.coef > 1) res.terms[at++] = OrdTerm{t.coef - 1, t.sub, t.arg};
    OrdTerm& last = res.terms[at];
    if (t.arg.count != 0) {
      if (Ord_issucc(t.arg)) {
        report_inner(ORD_REPORT_SOURCE, ORD_MAKEIMPREDFN_LINE, REPORT_FATAL,
                     "Successor ordinal argument given to Ord_makeimpredfn", 0);
      }
      // psi_nu(beta) with beta a limit: the hole lies inside beta.
      last = OrdTerm{1, t.sub, Ord{}};
      into = &last.arg;
      a = t.arg;
    } else if (Ord_islimit(t.sub)) {
      // Omega_nu with nu a limit: the hole lies inside the subscript.
      last = OrdTerm{1, Ord{}, Ord{}};
      into = &last.sub;
      a = t.sub;
    } else {
      // Omega_(mu+1), or the finite term 1.
      last = OrdTerm{ORD_HOLE, Ord{}, Ord{}};
      return result;
    }
  }
}

Ord Ord_fill_shared(Ord f, Ord g) {
  Ord result{};
  Ord* into = &result;
  for (;;) {
    if (f.count == 0) return *into = Ord{}, result;
    const OrdTerm& t = Ord_last(f);
    if (t.coef == ORD_HOLE) {
      // The hole is the last term: g's terms take its place.
      Ord head{f.count - 1, f.terms};
      *into = concat(head, g);
      return result;
    }
    Ord res = MemStack_alloc(f.count);
    *into = res;
    std::memcpy(res.terms, f.terms, sizeof(OrdTerm) * f.count);
    OrdTerm& last = res.terms[f.count - 1];
    // A hole function's last term holds the hole in its argument, or in its
    // subscript when the argument is 0.
    if (t.arg.count != 0) {
      into = &last.arg;
      f = t.arg;
    } else {
      into = &last.sub;
      f = t.sub;
    }
  }
}
