#include "ordinal/normal_form.h"

namespace {

struct GWalk {
  Ord nu;
  Ord alpha;
  Ord* offender;
  OrdCompareMemo* memo;
};

// Ord_compare, each pair of arrays compared once per memo. Values that share
// an array are decided at once, as Ord_compare does.
int32_t compare_memo(Ord a, Ord b, OrdCompareMemo* m) {
  if (a.terms == b.terms) return a.count == b.count ? 0 : (a.count < b.count ? -1 : 1);
  if (a.count == 0 || b.count == 0) return a.count == b.count ? 0 : (a.count == 0 ? -1 : 1);
  const OrdCompareMemo::Key key{a.terms, b.terms, uint64_t(a.count) << 32 | b.count};
  if (auto it = m->results.find(key); it != m->results.end()) return it->second;
  int32_t r = a.count < b.count ? -1 : 0;
  for (uint32_t i = 0; i < a.count; i++) {
    if (i == b.count) {
      r = 1;
      break;
    }
    const OrdTerm& s = a.terms[i];
    const OrdTerm& t = b.terms[i];
    const int si = OrdTerm_isI(s), ti = OrdTerm_isI(t);
    int32_t c = si != ti ? (si ? 1 : -1) : compare_memo(s.sub, t.sub, m);
    if (c == 0) c = compare_memo(s.arg, t.arg, m);
    if (c == 0 && s.coef != t.coef) c = s.coef < t.coef ? -1 : 1;
    if (c != 0) {
      r = c;
      break;
    }
  }
  m->results.emplace(key, int8_t(r));
  return r;
}

int32_t compare(const GWalk& w, Ord a, Ord b) { return w.memo ? compare_memo(a, b, w.memo) : Ord_compare(a, b); }

// Checks the elements of G_nu reached from node. covered, when set, is the
// subscript v of a term psi_v(zeta) above node with zeta < alpha already shown
// and every link from zeta down to node at least v: what G_v(zeta) holds lies
// below zeta (psi_v(zeta) is in normal form), so only elements reached through
// a term whose subscript is below v are left to compare.
bool walk(const GWalk& w, Ord node, const Ord* covered) {
  // No link in [nu, v) can exist below: everything left is covered.
  if (covered && Ord_compare(*covered, w.nu) <= 0) return true;
  for (uint32_t i = 0; i < node.count; i++) {
    const OrdTerm& t = node.terms[i];
    // I (only ever psi_0's argument) and finite terms add nothing.
    if (OrdTerm_isI(t) || OrdTerm_isfinite(t)) continue;
    if (Ord_compare(t.sub, w.nu) < 0) continue;
    bool known = covered && Ord_compare(t.sub, *covered) >= 0;
    if (known) {
      if (!walk(w, t.arg, covered)) return false;
    } else {
      if (compare(w, t.arg, w.alpha) >= 0) {
        *w.offender = t.arg;
        return false;
      }
      if (!walk(w, t.arg, &t.sub)) return false;
    }
    // The subscript's elements are covered only along links at least v.
    if (!walk(w, t.sub, known ? covered : nullptr)) return false;
  }
  return true;
}

bool normal(Ord a, bool i_allowed, OrdNormalFault* f) {
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (t.coef == ORD_HOLE) {
      *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_HOLE};
      return false;
    }
    if (OrdTerm_isI(t)) {
      if (!i_allowed || a.count != 1) {
        *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_I};
        return false;
      }
      continue;
    }
    if (i + 1 < a.count && Ord_compareterm(t, a.terms[i + 1]) <= 0) {
      *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_ORDER};
      return false;
    }
    if (!normal(t.sub, false, f)) return false;
    bool top = Ord_isI(t.arg) && t.sub.count == 0;
    if (!normal(t.arg, top, f)) return false;
    Ord offender;
    if (!top && !Ord_psi_isnormal(t.sub, t.arg, &offender)) {
      *f = OrdNormalFault{&t, offender, OrdNormalFault::ORD_FAULT_COLLAPSE};
      return false;
    }
  }
  return true;
}

}  // namespace

int Ord_psi_isnormal(Ord nu, Ord alpha, Ord* offender, OrdCompareMemo* memo) {
  if (Ord_isI(alpha)) {
    *offender = alpha;
    return nu.count == 0;
  }
  GWalk w{nu, alpha, offender, memo};
  return walk(w, alpha, nullptr) ? 1 : 0;
}

int Ord_isnormal(Ord a, OrdNormalFault* fault) {
  OrdNormalFault f;
  if (normal(a, true, &f)) return 1;
  if (fault) *fault = f;
  return 0;
}
