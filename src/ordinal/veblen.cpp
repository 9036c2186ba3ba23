// Sections: the correspondence; the shape of beta; the arguments.
#include "ordinal/veblen.h"

#include "core/limits.h"
#include "core/memstack.h"
#include "ordinal/arith.h"
#include "ordinal/markup.h"

// ---- the correspondence ------------------------------------------------------
//
// Omega = Omega_1. phi(a_n, ..., a_0) is the finitary Veblen function: phi(a)
// = omega^a; with a_n, ..., a_1 not all 0 and k >= 1 the lowest place with
// a_k > 0, phi(a_n, ..., a_k, 0, ..., 0, a_0) is the a_0-th common fixed point
// of every x -> phi(a_n, ..., a_{k+1}, b, x, 0, ..., 0) with b < a_k.
// Equivalently (Schuette), writing the arguments as the exponent
//   E = Omega^{n-1}.a_n + ... + Omega.a_2 + a_1     (an ordinal below Omega^omega)
// phi(a_n, ..., a_0) = phi_E(a_0), where phi_E enumerates the common fixed
// points of every phi_{E'} with E' < E. On countable arguments Buchholz's psi_0
// is the same function:
//   psi_0(Omega^E.(1 + b)) = phi_E(b)              for 1 <= E < Omega^omega
// provided b lies in C_0 of the argument (normal form), and for a leading part
// H of larger Omega-exponents (psi_0(H) a common fixed point of the phi_E'
// with E' <= E):
//   psi_0(H + Omega^E.c) = phi_E(psi_0(H) + c)     for c >= 1.
// Without H, c = 1 + b gives b = c - 1 for finite c and b = c otherwise: the
// predecessor step of the epsilon and Veblen forms (epsilon_b = phi_1(b),
// varphi_E(b) for E < Omega; n >= 2 here is E >= Omega).
//
// In the engine, beta < Omega^{Omega^omega} = psi_1(psi_1(psi_1(1))) is a sum
// of terms psi_1(x).k, and psi_1(x) = omega^{Omega + x}. Each x is a sum of
// terms psi_1(y).c followed by a countable tail q, and each such y < Omega.omega
// is Omega.d + r with d finite and r countable: in the engine psi_1(0).d
// followed by r. So
//   psi_1(y) = Omega.omega^y = Omega^{1+d}.omega^r     (omega^Omega = Omega)
//   Omega + x = Omega.(1 + S) + q,   S = sum of Omega^d.omega^r.c over x's terms
//   psi_1(x) = omega^{Omega.(1+S) + q} = Omega^{1+S}.omega^q
// and with E = 1 + S (= S once some d >= 1, that is E >= Omega):
//   a_{d+1} = sum of omega^r.c over the terms psi_1(Omega.d + r).c of x
//             (a place with no such term holds 0; n - 1 is the largest d)
//   a_0     = psi_0(H) + sum of omega^q.k over the run at the end of beta
//             (the terms psi_1(x').k whose x' differs from x only in the
//             countable tail q), or that sum's predecessor without H when it
//             is finite.
// omega^r.c is the index term (c, 0, r) of the epsilon and Veblen forms, with
// Ord_normterm writing an epsilon number r = psi_0(X) (omega^r = r) as
// (c, 0, X). Normal form of beta makes every argument lie below the term (each
// is built from members of C_0(beta) below psi_0(beta)), so no argument equals
// the whole term and the text is in Veblen normal form.

namespace {

// ---- the shape of beta ---------------------------------------------------------

Ord omega_level() {
  static OrdTerm one{1, Ord{}, Ord{}};
  return Ord{1, &one};
}

// psi_1(psi_1(psi_1(1))) = Omega^{Omega^omega}, the argument of the small
// Veblen ordinal.
Ord small_veblen_arg() {
  static OrdTerm one{1, Ord{}, Ord{}};
  static OrdTerm t1{1, Ord{1, &one}, Ord{1, &one}};
  static OrdTerm t2{1, Ord{1, &one}, Ord{1, &t1}};
  static OrdTerm t3{1, Ord{1, &one}, Ord{1, &t2}};
  return Ord{1, &t3};
}

bool is_level_one(Ord a) { return Ord_isnatural(a, 1); }

// The place d of a term psi_1(y) of x, y = psi_1(0).d + r.
uint32_t place_of(const OrdTerm& t) {
  const Ord y = t.arg;
  return y.count != 0 && y.terms[0].sub.count != 0 ? y.terms[0].coef : 0;
}

// r of y = psi_1(0).d + r.
Ord countable_part(Ord y) {
  if (y.count != 0 && y.terms[0].sub.count != 0) return Ord{y.count - 1, y.count > 1 ? y.terms + 1 : nullptr};
  return y;
}

// Number of leading terms of x with subscript 1 (the rest is the tail q).
uint32_t level_one_terms(Ord x) {
  uint32_t k = 0;
  while (k < x.count && x.terms[k].sub.count != 0) k++;
  return k;
}

Ord countable_tail(Ord b) {
  uint32_t z = b.count;
  while (z > 0 && b.terms[z - 1].sub.count == 0) z--;
  return Ord{b.count - z, b.count > z ? b.terms + z : nullptr};
}

}  // namespace

bool Ord_veblen_n_applies(Ord beta) {
  if (beta.count == 0) return false;
  const OrdTerm& l = Ord_last(beta);
  if (l.coef == ORD_HOLE || l.coef == ORD_I || !is_level_one(l.sub)) return false;
  const Ord x = l.arg;
  // E >= Omega: x's leading term is psi_1(Omega.d + r) with d >= 1.
  if (x.count == 0 || !is_level_one(x.terms[0].sub)) return false;
  const Ord y = x.terms[0].arg;
  if (y.count == 0 || !is_level_one(y.terms[0].sub) || y.terms[0].arg.count != 0) return false;
  if (Ord_compare(beta, small_veblen_arg()) >= 0) return false;
  return uint64_t(place_of(x.terms[0])) + 2 <= ORD_VEBLEN_MAX_ARGUMENTS;
}

uint32_t Ord_veblen_n_count(Ord beta) { return place_of(Ord_last(beta).arg.terms[0]) + 2; }

// ---- the arguments ---------------------------------------------------------------

Ord Ord_veblen_n_arg(Ord beta, uint32_t k) {
  const Ord x = Ord_last(beta).arg;
  const uint32_t hi = level_one_terms(x);
  if (k >= 1) {
    // a_k = sum of omega^r.c over x's terms psi_1(Omega.(k-1) + r).c.
    uint32_t first = 0;
    while (first < hi && place_of(x.terms[first]) > k - 1) first++;
    uint32_t end = first;
    while (end < hi && place_of(x.terms[end]) == k - 1) end++;
    Ord a = MemStack_alloc(end - first);
    for (uint32_t i = first; i < end; i++) {
      a.terms[i - first] = Ord_normterm(OrdTerm{x.terms[i].coef, Ord{}, countable_part(x.terms[i].arg)});
    }
    return a;
  }
  // a_0 = psi_0(H) + sum of omega^q.k over the run, or its predecessor.
  OrdTerm omega_term{1, omega_level(), Ord{}};
  Ord bound = Ord_add(x, Ord{1, &omega_term});
  uint32_t h = Ord_tail_run(beta, omega_level(), bound);
  Ord_freetop(bound);
  Ord r = MemStack_alloc(beta.count - h);
  for (uint32_t i = h; i < beta.count; i++) {
    r.terms[i - h] = Ord_normterm(OrdTerm{beta.terms[i].coef, Ord{}, countable_tail(beta.terms[i].arg)});
  }
  if (h == 0 && r.count == 1 && OrdTerm_isfinite(r.terms[0])) {
    Ord i = Ord_pred(r);
    Ord_freetop(r);
    return i;
  }
  OrdTerm head{1, Ord{}, Ord{h, h ? beta.terms : nullptr}};
  Ord i = Ord_add(h ? Ord{1, &head} : Ord{}, r);
  Ord_freetop(r);
  return i;
}

bool Ord_veblen_n_exact(Ord beta, bool power) {
  const Ord x = Ord_last(beta).arg;
  const uint32_t hi = level_one_terms(x);
  for (uint32_t i = 0; i < hi; i++) {
    if (!Ord_index_exact(countable_part(x.terms[i].arg), power)) return false;
  }
  OrdTerm omega_term{1, omega_level(), Ord{}};
  Ord bound = Ord_add(x, Ord{1, &omega_term});
  uint32_t h = Ord_tail_run(beta, omega_level(), bound);
  Ord_freetop(bound);
  for (uint32_t i = h; i < beta.count; i++) {
    if (!Ord_index_exact(countable_tail(beta.terms[i].arg), power)) return false;
  }
  return true;
}
