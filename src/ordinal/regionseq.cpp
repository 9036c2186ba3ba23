#include "ordinal/regionseq.h"

#include <cstring>
#include <vector>

#include "core/memstack.h"
#include "diag/report.h"
#include "ordinal/arith.h"

namespace {

// The chain alpha_0 ... alpha_k from the top-level input down to the current
// one, as Ord_fundseq keeps it in ord_worklist.
std::vector<Ord> chain;

// A new array of a's terms followed by b's terms (sharing all their parts).
Ord concat(Ord a, Ord b) {
  Ord r = MemStack_alloc(a.count + b.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  if (b.count) std::memcpy(r.terms + a.count, b.terms, sizeof(OrdTerm) * b.count);
  return r;
}

void expand(Ord alpha, uint32_t n, Ord* e) {
  chain.push_back(alpha);
  const OrdTerm& first = alpha.terms[0];

  // I[i]: 1, Omega, Omega_Omega, ... each subscript sharing the previous element.
  if (OrdTerm_isI(first)) {
    e[0] = Ord_natural(1);
    for (uint32_t i = 1; i < n; i++) e[i] = Ord_oneterm(1, e[i - 1], Ord{});
    return;
  }

  // (beta + gamma)[i] = beta + gamma[i]: gamma is a view of alpha's last term.
  if (alpha.count >= 2) {
    const Ord head{alpha.count - 1, alpha.terms};
    expand(Ord{1, alpha.terms + alpha.count - 1}, n, e);
    for (uint32_t i = 0; i < n; i++) e[i] = concat(head, e[i]);
    return;
  }

  const Ord nu = first.sub, beta = first.arg;
  // (t.k)[i] = t.(k-1) + t[i]; t.1 and t.(k-1) live on this frame while needed.
  if (first.coef >= 2) {
    OrdTerm l1{1, nu, beta};
    OrdTerm l0{first.coef - 1, nu, beta};
    expand(Ord{1, &l1}, n, e);
    for (uint32_t i = 0; i < n; i++) e[i] = concat(Ord{1, &l0}, e[i]);
    return;
  }

  if (beta.count != 0) {
    // psi_nu(beta' + 1)[i] = psi_nu(beta').i
    if (Ord_issucc(beta)) {
      Ord p = Ord_pred(beta);
      e[0] = Ord{};
      for (uint32_t i = 1; i < n; i++) e[i] = Ord_oneterm(i, nu, p);
      return;
    }
    // psi_nu(beta)[i] = psi_nu(beta[i]) for a limit beta.
    expand(beta, n, e);
    for (uint32_t i = 0; i < n; i++) e[i] = Ord_oneterm(1, nu, e[i]);
    return;
  }

  // Omega_nu[i] = Omega_(nu[i]) for a limit nu.
  if (Ord_islimit(nu)) {
    expand(nu, n, e);
    for (uint32_t i = 0; i < n; i++) e[i] = Ord_oneterm(1, e[i], Ord{});
    return;
  }

  // Omega_(mu+1): the collapsing term E = psi_sigma(...) with sigma < mu+1 that
  // this Omega belongs to; x -> psi_mu(F[x]) iterated from 0, F the hole
  // function of the part of the chain just below E.
  int64_t j = int64_t(chain.size()) - 1;
  for (; j >= 0; j--) {
    const Ord& c = chain[size_t(j)];
    if (c.count == 1 && c.terms[0].coef == 1 && Ord_compare(c.terms[0].sub, nu) < 0) break;
  }
  const Ord f = Ord_holefn_shared(chain[size_t(j + 1)]);
  const Ord p = Ord_pred(nu);
  e[0] = Ord{};
  for (uint32_t i = 1; i < n; i++) e[i] = Ord_oneterm(1, p, Ord_fill_shared(f, e[i - 1]));
}

// Source and line of the one fatal error, as Ord_makeimpredfn reports it.
const char* const ORD_REPORT_SOURCE = "OrdBuchholz";
const int32_t ORD_MAKEIMPREDFN_LINE = 379;

}  // namespace

Ord Ord_holefn_shared(Ord a) {
  const OrdTerm& t = Ord_last(a);
  const uint32_t before = a.count - 1;
  Ord res = MemStack_alloc(a.count + (t.coef > 1 ? 1 : 0));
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
    last = OrdTerm{1, t.sub, Ord_holefn_shared(t.arg)};
  } else if (Ord_islimit(t.sub)) {
    // Omega_nu with nu a limit: the hole lies inside the subscript.
    last = OrdTerm{1, Ord_holefn_shared(t.sub), Ord{}};
  } else {
    // Omega_(mu+1), or the finite term 1.
    last = OrdTerm{ORD_HOLE, Ord{}, Ord{}};
  }
  return res;
}

Ord Ord_fill_shared(Ord f, Ord g) {
  if (f.count == 0) return Ord{};
  const OrdTerm& t = Ord_last(f);
  if (t.coef == ORD_HOLE) {
    // The hole is the last term: g's terms take its place.
    Ord head{f.count - 1, f.terms};
    return concat(head, g);
  }
  Ord res = MemStack_alloc(f.count);
  std::memcpy(res.terms, f.terms, sizeof(OrdTerm) * f.count);
  OrdTerm& last = res.terms[f.count - 1];
  // A hole function's last term holds the hole in its argument, or in its
  // subscript when the argument is 0.
  if (t.arg.count != 0) {
    last.arg = Ord_fill_shared(t.arg, g);
  } else {
    last.sub = Ord_fill_shared(t.sub, g);
  }
  return res;
}

void Ord_fundseq_region(Ord alpha, uint32_t n, Ord* elems) {
  chain.clear();
  expand(alpha, n, elems);
  chain.clear();
}
