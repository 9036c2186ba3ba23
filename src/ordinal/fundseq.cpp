#include "ordinal/fundseq.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/alloc.h"
#include "core/memstack.h"
#include "ordinal/arith.h"

GrowArray ord_worklist;

namespace {

FundSeq new_seq(uint32_t n) {
  FundSeq s;
  s.elems = static_cast<Ord*>(mem_calloc(n ? n : 1, sizeof(Ord)));
  s.length = n;
  GrowArray_create(&s.owned, sizeof(Ord));
  return s;
}

void own(FundSeq* s, Ord a) { GrowArray_append(&s->owned, &a); }

// A new array of a's terms followed by b's terms (sharing all their parts).
Ord concat(Ord a, Ord b) {
  Ord r = MemStack_alloc(a.count + b.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  if (b.count) std::memcpy(r.terms + a.count, b.terms, sizeof(OrdTerm) * b.count);
  return r;
}

// Element wrappers of the outer levels: each element moves to owned and is
// replaced by a new array built around it.
void wrap_after(FundSeq* s, Ord prefix) {
  for (uint32_t i = 0; i < s->length; i++) {
    own(s, s->elems[i]);
    s->elems[i] = concat(prefix, s->elems[i]);
  }
}

void wrap_in_arg(FundSeq* s, Ord nu) {
  for (uint32_t i = 0; i < s->length; i++) {
    own(s, s->elems[i]);
    s->elems[i] = Ord_oneterm(1, nu, s->elems[i]);
  }
}

void wrap_in_sub(FundSeq* s) {
  for (uint32_t i = 0; i < s->length; i++) {
    own(s, s->elems[i]);
    s->elems[i] = Ord_oneterm(1, s->elems[i], Ord{});
  }
}

}  // namespace

// The expansion descends the last term's spine as deep as the ordinal: the
// outer levels are kept here on the way down and wrap the innermost level's
// elements on the way back, a loop on the native stack. Reused from call to
// call: Ord_fundseq does not call itself.
namespace {

struct Wrap {
  enum Kind : uint32_t { AFTER, ARG, SUB } kind;
  Ord inner;   // AFTER: the array expanded one level down, owned by the sequence
  Ord outer;   // AFTER: what goes before each element (released after); ARG: the subscript
};
std::vector<Wrap> fundseq_wraps;

}  // namespace

FundSeq Ord_fundseq(Ord alpha, uint32_t n) {
  std::vector<Wrap>& wraps = fundseq_wraps;
  const size_t base = wraps.size();
  FundSeq s;
  for (;;) {
    GrowArray_append(&ord_worklist, &alpha);
    const OrdTerm& first = alpha.terms[0];

    // I[i]: 1, Omega, Omega_Omega, ... each subscript sharing the previous element.
    if (OrdTerm_isI(first)) {
      s = new_seq(n);
      s.elems[0] = Ord_natural(1);
      for (uint32_t i = 1; i < n; i++) s.elems[i] = Ord_oneterm(1, s.elems[i - 1], Ord{});
      break;
    }

    // (beta + gamma)[i] = beta + gamma[i].
    if (alpha.count >= 2) {
      Ord head = Ord_copyterms(Ord{alpha.count - 1, alpha.terms});
      Ord last = Ord_copyterms(Ord{1, alpha.terms + alpha.count - 1});
      wraps.push_back(Wrap{Wrap::AFTER, last, head});
      alpha = last;
      continue;
    }

    const Ord nu = first.sub, beta = first.arg;
    // (t.k)[i] = t.(k-1) + t[i].
    if (first.coef >= 2) {
      Ord l1 = Ord_oneterm(1, nu, beta);
      Ord l0 = Ord_oneterm(first.coef - 1, nu, beta);
      wraps.push_back(Wrap{Wrap::AFTER, l1, l0});
      alpha = l1;
      continue;
    }

    if (beta.count != 0) {
      // psi_nu(beta' + 1)[i] = psi_nu(beta').i
      if (Ord_issucc(beta)) {
        s = new_seq(n);
        Ord p = Ord_pred(beta);
        own(&s, p);
        s.elems[0] = Ord{};
        for (uint32_t i = 1; i < n; i++) s.elems[i] = Ord_oneterm(i, nu, p);
        break;
      }
      // psi_nu(beta)[i] = psi_nu(beta[i]) for a limit beta.
      wraps.push_back(Wrap{Wrap::ARG, Ord{}, nu});
      alpha = beta;
      continue;
    }

    // Omega_nu[i] = Omega_(nu[i]) for a limit nu.
    if (Ord_islimit(nu)) {
      wraps.push_back(Wrap{Wrap::SUB, Ord{}, Ord{}});
      alpha = nu;
      continue;
    }

    // Omega_(mu+1): find the collapsing term E = psi_sigma(...) with sigma < mu+1
    // that this Omega belongs to; its elements iterate x -> psi_mu(F[x]) from 0,
    // F being the hole function of the part of the chain just below E.
    const Ord* chain = GrowArray_items<Ord>(&ord_worklist);
    int64_t j = int64_t(ord_worklist.count) - 1;
    for (; j >= 0; j--) {
      const Ord& e = chain[j];
      if (e.count == 1 && e.terms[0].coef == 1 && Ord_compare(e.terms[0].sub, nu) < 0) break;
    }
    Ord f = Ord_makeimpredfn(chain[j + 1]);
    Ord p = Ord_pred(nu);
    s = new_seq(n);
    own(&s, p);
    s.elems[0] = Ord{};
    for (uint32_t i = 1; i < n; i++) {
      Ord g = Ord_subst(f, s.elems[i - 1], &s.owned);
      own(&s, g);
      s.elems[i] = Ord_oneterm(1, p, g);
    }
    Ord_free(f);
    break;
  }
  // The outer levels, innermost first.
  while (wraps.size() > base) {
    const Wrap w = wraps.back();
    wraps.pop_back();
    if (w.kind == Wrap::AFTER) {
      own(&s, w.inner);
      wrap_after(&s, w.outer);
      Ord_freetop(w.outer);
    } else if (w.kind == Wrap::ARG) {
      wrap_in_arg(&s, w.outer);
    } else {
      wrap_in_sub(&s);
    }
  }
  return s;
}

void FundSeq_free(FundSeq s) {
  for (uint32_t i = s.length; i-- > 0;) Ord_freetop(s.elems[i]);
  std::free(s.elems);
  for (uint32_t i = s.owned.count; i-- > 0;) Ord_freetop(GrowArray_at<Ord>(&s.owned, i));
  GrowArray_release(&s.owned);
}
