#include "longreal/longreal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"

namespace {

constexpr int32_t BASE = 10000;
constexpr int32_t EXCESS = 5000;
// 1/ln 10000 and -ln 10000: the limb count and scale of a double.
constexpr double INV_LN_BASE = 0.10857362047581294;
constexpr double NEG_LN_BASE = -9.210340371976184;
// Beyond five limbs (about 5e15 pixels) a value is far off screen.
constexpr uint32_t ASDOUBLE_MAX_LIMBS = 5;
constexpr double FAR_OFF = 1e20;
constexpr uint32_t LOCAL_ACC = 128;

// ---- limb arrays ----
// The plotter makes and frees several numbers per visited interval, thousands
// per frame, nearly all a few dozen limbs long. Freed arrays are kept on a free
// list per size class (a multiple of LIMB_CLASS_STEP limbs) and handed out
// again, so that a steady frame takes no heap block for its numbers. Each list
// keeps at most LIMB_CLASS_KEEP arrays (what one frame's recursion holds at
// once is far less); longer numbers and the surplus go to the heap directly.
// Sanitizer builds skip the lists, so AddressSanitizer sees every array.
constexpr uint32_t LIMB_CLASS_STEP = 4;     // 8 bytes: room for the free-list link
constexpr uint32_t LIMB_CLASSES = 32;       // arrays of up to 128 limbs are recycled
constexpr uint32_t LIMB_CLASS_KEEP = 1024;  // at most 256 KB kept in all

struct FreeArray {
  FreeArray* next;
};
FreeArray* free_arrays[LIMB_CLASSES];
uint32_t free_array_count[LIMB_CLASSES];

#if defined(__SANITIZE_ADDRESS__)
constexpr bool RECYCLE_LIMBS = false;
#else
constexpr bool RECYCLE_LIMBS = true;
#endif

// Size class of an array of n >= 1 limbs: class c holds (c + 1) * LIMB_CLASS_STEP.
uint32_t limb_class(uint32_t n) { return (n - 1) / LIMB_CLASS_STEP; }

uint16_t* alloc_limbs(uint32_t n) {
  const uint32_t c = limb_class(n);
  if (!RECYCLE_LIMBS || c >= LIMB_CLASSES)
    return static_cast<uint16_t*>(mem_alloc(size_t(n) * sizeof(uint16_t)));
  if (FreeArray* a = free_arrays[c]) {
    free_arrays[c] = a->next;
    free_array_count[c]--;
    return reinterpret_cast<uint16_t*>(a);
  }
  // The whole class size, so that any number of the class can reuse it.
  return static_cast<uint16_t*>(mem_alloc(size_t(c + 1) * LIMB_CLASS_STEP * sizeof(uint16_t)));
}

void free_limbs(uint16_t* limbs, uint32_t n) {
  if (!limbs) return;
  const uint32_t c = n ? limb_class(n) : LIMB_CLASSES;
  if (!RECYCLE_LIMBS || c >= LIMB_CLASSES || free_array_count[c] >= LIMB_CLASS_KEEP) {
    std::free(limbs);
    return;
  }
  FreeArray* a = reinterpret_cast<FreeArray*>(limbs);
  a->next = free_arrays[c];
  free_arrays[c] = a;
  free_array_count[c]++;
}

// ---- arithmetic ----

int32_t floor_div(int32_t a, int32_t b) {
  int32_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// Fills count = n + 2 digits of x; returns the top digit before it is stored, so
// the caller can see whether it left 0..9999.
int64_t fill_digits(double x, int n, uint16_t* limbs) {
  double v = std::exp(n * NEG_LN_BASE) * x + EXCESS;
  int64_t top = 0;
  for (int i = n + 1; i >= 0; i--) {
    double d = std::floor(v);
    if (i == n + 1) top = int64_t(d);
    limbs[i] = uint16_t(d);
    v = (v - d) * BASE;
  }
  return top;
}

// A double's limbs. The plot converts the same few doubles (window edges, the
// minimum width) over and over; the last few conversions are kept, which also
// spares the comparisons their allocation.
constexpr uint32_t CONVERSION_MAX_LIMBS = 82;  // the largest double needs 80
constexpr int CONVERSION_SLOTS = 4;
struct Conversion {
  uint64_t bits;
  uint32_t count;
  uint16_t limbs[CONVERSION_MAX_LIMBS];
};
Conversion conversions[CONVERSION_SLOTS];
bool conversion_used[CONVERSION_SLOTS];
int conversion_next = 0;

void fill_conversion(double x, Conversion* c) {
  // No caller has a reason to pass these; zero keeps the limb count finite.
  if (!std::isfinite(x)) x = 0.0;
  double e = std::log(std::fmax(std::fabs(2 * x), 1.0)) * INV_LN_BASE;
  int n = int(std::floor(e));
  if (n < 0) n = 0;
  for (;;) {
    int64_t top = fill_digits(x, n, c->limbs);
    // The limb count comes from a logarithm that can land just below an integer
    // at +-5000 * 10000^n; the top digit then leaves its range at either end.
    if (top >= 0 && top < BASE) break;
    n++;
  }
  c->count = uint32_t(n + 2);
}

const Conversion& convert(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  for (int i = 0; i < CONVERSION_SLOTS; i++)
    if (conversion_used[i] && conversions[i].bits == bits) return conversions[i];
  Conversion& c = conversions[conversion_next];
  conversion_used[conversion_next] = true;
  conversion_next = (conversion_next + 1) % CONVERSION_SLOTS;
  c.bits = bits;
  fill_conversion(x, &c);
  return c;
}

// An operand as its canonical form would read, without allocating: a redundant
// top limb (as LongReal_fromdouble leaves for |x| < 0.5) is folded into the one
// below. The aligned comparison is exact only between canonical numbers.
struct Folded {
  const uint16_t* limbs;
  uint32_t count;
  uint16_t top;
  uint16_t digit(uint32_t i) const { return i + 1 == count ? top : i < count ? limbs[i] : 0; }
};

Folded fold(LongReal a) {
  Folded f{a.limbs, a.count, a.limbs[a.count - 1]};
  while (f.count >= 2) {
    uint16_t below = a.limbs[f.count - 2];
    if (f.top == EXCESS - 1 && below >= EXCESS) {
      f.top = uint16_t(below - EXCESS);
    } else if (f.top == EXCESS && below <= EXCESS - 1) {
      f.top = uint16_t(below + EXCESS);
    } else {
      break;
    }
    f.count--;
  }
  return f;
}

// The limb strings aligned: each side's digit also carries the other side's
// excess, so both have the same offset and the first differing digit decides.
int compare(LongReal la, LongReal lb) {
  const Folded a = fold(la), b = fold(lb);
  const uint32_t m = a.count > b.count ? a.count : b.count;
  for (uint32_t i = m; i-- > 0;) {
    uint32_t da = a.digit(i), db = b.digit(i);
    if (i + 1 == b.count && i + 1 != a.count) da += EXCESS;
    if (i + 1 == a.count && a.count != b.count) db += EXCESS;
    if (da != db) return uint16_t(da) < uint16_t(db) ? -1 : 1;
  }
  return 0;
}

int compare_double(LongReal a, double x) {
  const Conversion& c = convert(x);
  return compare(a, LongReal{c.count, const_cast<uint16_t*>(c.limbs)});
}

// Coefficient to four decimals: s ~ si + sf/10000 with sf in 0..9999.
void quantise(double s, int32_t* si, int32_t* sf) {
  *si = int32_t(std::floor(s + 0.00005));
  *sf = int32_t(std::floor((s - *si) * BASE + 0.5));
}

}  // namespace

double LongReal_coef(double s) {
  int32_t si, sf;
  quantise(s, &si, &sf);
  return si + sf / double(BASE);
}

LongReal LongReal_fromdouble(double x) {
  const Conversion& c = convert(x);
  LongReal r{c.count, alloc_limbs(c.count)};
  std::memcpy(r.limbs, c.limbs, c.count * sizeof(uint16_t));
  return r;
}

LongReal LongReal_lincomb(LongReal a, LongReal b, double s, double t) {
  int32_t si, sf, ti, tf;
  quantise(s, &si, &sf);
  quantise(t, &ti, &tf);
  const uint32_t la = a.count, lb = b.count;
  const uint32_t m = la > lb ? la : lb;
  // Positions stay short (one limb per factor 10000 of zoom): the accumulators
  // fit on the stack but for extreme numbers.
  int32_t local[LOCAL_ACC];
  int32_t* acc = m + 1 <= LOCAL_ACC ? local : static_cast<int32_t*>(mem_alloc((m + 1) * sizeof(int32_t)));
  const int16_t* ad = reinterpret_cast<const int16_t*>(a.limbs);
  const int16_t* bd = reinterpret_cast<const int16_t*>(b.limbs);
  // Below both tops every product exists: that part needs no bounds tests.
  const uint32_t both = (la < lb ? la : lb) - 1;
  uint32_t i = 0;
  for (; i < both; i++) acc[i] = ad[i] * si + ad[i + 1] * sf + bd[i] * ti + bd[i + 1] * tf;
  for (; i < m; i++) {
    int32_t v = 0;
    if (i < la) v += ad[i] * si;
    if (i + 1 < la) v += ad[i + 1] * sf;
    if (i < lb) v += bd[i] * ti;
    if (i + 1 < lb) v += bd[i + 1] * tf;
    acc[i] = v;
  }
  // Products below limb 0, rounded into it; a one-limb operand's limb 0 is its
  // excess top limb.
  int32_t a0 = ad[0] - (la == 1 ? EXCESS : 0);
  int32_t b0 = bd[0] - (lb == 1 ? EXCESS : 0);
  int32_t below = a0 * sf + b0 * tf;
  acc[0] += (below + EXCESS) / BASE;
  acc[la - 1] -= EXCESS * si;
  if (la > 1) acc[la - 2] -= EXCESS * sf;
  acc[lb - 1] -= EXCESS * ti;
  if (lb > 1) acc[lb - 2] -= EXCESS * tf;
  for (uint32_t i = 0; i + 1 < m; i++) {
    int32_t q = floor_div(acc[i], BASE);
    acc[i] -= BASE * q;
    acc[i + 1] += q;
  }
  uint32_t count = m;
  int32_t v = acc[m - 1];
  if (v + EXCESS < 0 || v + EXCESS >= BASE) {
    int32_t q = floor_div(v, BASE);
    acc[m - 1] = v - BASE * q;
    acc[m] = q + EXCESS;
    count = m + 1;
  } else {
    acc[m - 1] = v + EXCESS;
    // Fold a top limb that only repeats the sign of the limb below it.
    while (count >= 2) {
      int32_t top = acc[count - 1], below_top = acc[count - 2];
      if (top == EXCESS - 1 && below_top >= EXCESS) {
        acc[count - 2] -= EXCESS;
      } else if (top == EXCESS && below_top <= EXCESS - 1) {
        acc[count - 2] += EXCESS;
      } else {
        break;
      }
      count--;
    }
  }
  LongReal r{count, alloc_limbs(count)};
  for (uint32_t i = 0; i < count; i++) r.limbs[i] = uint16_t(acc[i]);
  if (acc != local) std::free(acc);
  return r;
}

double LongReal_asdouble(LongReal a) {
  const uint32_t top = a.count - 1;
  if (a.count > ASDOUBLE_MAX_LIMBS) return a.limbs[top] >= EXCESS ? FAR_OFF : -FAR_OFF;
  double scale = 0.0001, sum = 0.0;
  for (uint32_t i = 0; i < top; i++) {
    sum += a.limbs[i] * scale;
    scale *= BASE;
  }
  return (double(a.limbs[top]) - EXCESS) * scale + sum;
}

int LongReal_lt(LongReal a, LongReal b) { return compare(a, b) < 0; }
int LongReal_ltd(LongReal a, double x) { return compare_double(a, x) < 0; }
int LongReal_led(LongReal a, double x) { return compare_double(a, x) <= 0; }
int LongReal_gtd(LongReal a, double x) { return compare_double(a, x) > 0; }
int LongReal_ged(LongReal a, double x) { return compare_double(a, x) >= 0; }

void LongReal_free(LongReal a) { free_limbs(a.limbs, a.count); }
