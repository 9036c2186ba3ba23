#include "ordinal/category.h"

const char* const ORD_CATEGORY_NAMES[ORD_CATEGORIES + 1] = {
    "",
    "Zero",
    "Successor ordinals",
    "Limit ordinals",
    "Powers of omega",
    "Towers of omega",
    "epsilon ordinals",
    "Veblen ordinals",
    "Feferman-Schutte ordinals",
    "Bachmann-Howard ordinals",
    "Buchholz ordinals",
};

namespace {

// The thresholds Omega, Omega^2 = psi_1(Omega) and Omega^Omega = psi_1(psi_1(Omega)),
// in static storage (constant-initialised): an arena reset must never reclaim
// what these point at, and nothing ever releases them.
OrdTerm cat_one[1] = {{1, Ord{}, Ord{}}};
OrdTerm cat_omega_big[1] = {{1, Ord{1, cat_one}, Ord{}}};
OrdTerm cat_psi1_omega[1] = {{1, Ord{1, cat_one}, Ord{1, cat_omega_big}}};
OrdTerm cat_psi1_psi1_omega[1] = {{1, Ord{1, cat_one}, Ord{1, cat_psi1_omega}}};
const Ord CAT_PSI1_OMEGA{1, cat_psi1_omega};
const Ord CAT_PSI1_PSI1_OMEGA{1, cat_psi1_psi1_omega};

}  // namespace

int Ord_istower(Ord a) {
  for (;;) {
    if (a.count == 0) return 1;
    if (a.count != 1 || a.terms[0].coef != 1 || a.terms[0].sub.count != 0) return 0;
    a = a.terms[0].arg;
  }
}

uint32_t Ord_category(Ord a) {
  if (a.count == 0) return 1;
  if (OrdTerm_isfinite(Ord_last(a))) return 2;
  if (a.count > 1 || a.terms[0].coef != 1) return 3;
  const OrdTerm& t = a.terms[0];
  // psi_nu(0) alone is uncountable and has no category; it is sorted by its own
  // subscript rather than read past the end of an empty argument.
  const OrdTerm& b = t.arg.count ? Ord_last(t.arg) : t;
  const Ord s = b.sub;
  if (s.count == 0) return (t.sub.count == 0 && Ord_istower(t.arg)) ? 5 : 4;
  if (s.count > 1 || !OrdTerm_isfinite(s.terms[0])) return 10;
  if (s.terms[0].coef != 1) return 9;
  OrdTerm p{1, s, b.arg};
  Ord po{1, &p};
  if (Ord_compare(po, CAT_PSI1_OMEGA) < 0) return 6;
  if (Ord_compare(po, CAT_PSI1_PSI1_OMEGA) >= 0) return 8;
  return 7;
}
