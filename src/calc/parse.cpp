#include "calc/parse.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/growarray.h"
#include "core/memstack.h"
#include "ordinal/arith.h"

namespace {

struct Parser {
  const char* s;
  size_t len;
  size_t pos = 0;
  uint32_t depth = 0;
  bool failed = false;
  size_t err_col = 0;
  char msg[160] = {0};
  GrowArray made;  // every array built while parsing; released once the result is copied

  char peek() const { return pos < len ? s[pos] : 0; }
  bool at_end() const { return pos >= len; }
  bool fail(size_t at, const char* m) {
    if (!failed) {
      failed = true;
      err_col = at + 1;
      std::snprintf(msg, sizeof msg, "%s", m);
    }
    return false;
  }
  Ord keep(Ord a) {
    GrowArray_append(&made, &a);
    return a;
  }
  bool eat(const char* word) {
    size_t n = std::strlen(word);
    if (len - pos >= n && std::memcmp(s + pos, word, n) == 0) {
      pos += n;
      return true;
    }
    return false;
  }
};

// What a parsed piece is, beside its value: where the term I stands bare.
struct Piece {
  Ord value;
  bool bare_i = false;
  size_t i_at = 0;
};

bool parse_sum(Parser& p, Piece& out);

bool fail_unexpected(Parser& p) {
  char c = p.peek();
  if (c == '}') return p.fail(p.pos, "unbalanced braces: unexpected '}'");
  if (c == ')') return p.fail(p.pos, "unbalanced parentheses: unexpected ')'");
  char m[80];
  if (uint8_t(c) > 32 && uint8_t(c) < 127) {
    std::snprintf(m, sizeof m, "unexpected character '%c'", c);
  } else {
    std::snprintf(m, sizeof m, "unexpected byte 0x%02x", unsigned(uint8_t(c)));
  }
  return p.fail(p.pos, m);
}

bool parse_number(Parser& p, uint32_t& out) {
  size_t start = p.pos;
  uint64_t v = 0;
  if (!(p.peek() >= '0' && p.peek() <= '9')) return p.fail(p.pos, "expected a number");
  while (p.peek() >= '0' && p.peek() <= '9') {
    v = v * 10 + uint64_t(p.peek() - '0');
    if (v > CALC_MAX_NATURAL) return p.fail(start, "number above 4294967294");
    p.pos++;
  }
  out = uint32_t(v);
  return true;
}

bool no_bare_i(Parser& p, const Piece& x) {
  if (x.bare_i) return p.fail(x.i_at, "I may stand only alone or as the argument of psi_0");
  return true;
}

bool enter(Parser& p) {
  if (++p.depth > CALC_MAX_DEPTH) return p.fail(p.pos, "nesting deeper than 1000 levels");
  return true;
}

// A subscript: {A}, or a plain number as in psi_0 or Omega_2.
bool parse_subscript(Parser& p, Ord& out) {
  if (p.peek() == '{') {
    p.pos++;
    if (!enter(p)) return false;
    Piece sub;
    if (!parse_sum(p, sub) || !no_bare_i(p, sub)) return false;
    if (p.peek() != '}') return p.fail(p.pos, p.at_end() ? "unbalanced braces: '{' is never closed" : "unbalanced braces: expected '}'");
    p.pos++;
    p.depth--;
    out = sub.value;
    return true;
  }
  uint32_t k;
  if (!(p.peek() >= '0' && p.peek() <= '9')) return p.fail(p.pos, "expected '{' or a number after '_'");
  if (!parse_number(p, k)) return false;
  out = k ? p.keep(Ord_natural(k)) : Ord{};
  return true;
}

bool parse_atom(Parser& p, Piece& out) {
  size_t start = p.pos;
  char c = p.peek();
  if (c >= '0' && c <= '9') {
    uint32_t k;
    if (!parse_number(p, k)) return false;
    out.value = k ? p.keep(Ord_natural(k)) : Ord{};
    return true;
  }
  if (p.eat("psi_")) {
    Ord sub;
    if (!parse_subscript(p, sub)) return false;
    if (p.peek() != '(') return p.fail(p.pos, "expected '(' after the subscript of psi");
    p.pos++;
    if (!enter(p)) return false;
    Piece arg;
    if (!parse_sum(p, arg)) return false;
    if (arg.bare_i && sub.count != 0) return no_bare_i(p, arg);
    if (p.peek() != ')') return p.fail(p.pos, p.at_end() ? "unbalanced parentheses: '(' is never closed" : "unbalanced parentheses: expected ')'");
    p.pos++;
    p.depth--;
    out.value = p.keep(Ord_oneterm(1, sub, arg.value));
    return true;
  }
  if (p.eat("psi")) return p.fail(p.pos, "expected '_' after psi");
  if (p.eat("Omega")) {
    Ord sub = p.keep(Ord_natural(1));
    if (p.peek() == '_') {
      p.pos++;
      if (!parse_subscript(p, sub)) return false;
    }
    out.value = p.keep(Ord_oneterm(1, sub, Ord{}));
    return true;
  }
  if (p.eat("omega")) {
    out.value = p.keep(Ord_oneterm(1, Ord{}, p.keep(Ord_natural(1))));
    return true;
  }
  if (c == 'I') {
    p.pos++;
    Ord i = Ord_makeI();
    p.keep(i.terms[0].sub);
    out.value = p.keep(i);
    out.bare_i = true;
    out.i_at = start;
    return true;
  }
  if (c == '(') {
    p.pos++;
    if (!enter(p)) return false;
    if (!parse_sum(p, out)) return false;
    if (p.peek() != ')') return p.fail(p.pos, p.at_end() ? "unbalanced parentheses: '(' is never closed" : "unbalanced parentheses: expected ')'");
    p.pos++;
    p.depth--;
    return true;
  }
  if (p.at_end()) return p.fail(p.pos, "expected an ordinal, found the end of the text");
  return fail_unexpected(p);
}

// A.k = t.(c.k) + rest for A = t.c + rest: the lesser terms are absorbed.
bool parse_term(Parser& p, Piece& out) {
  if (!parse_atom(p, out)) return false;
  while (p.peek() == '.') {
    size_t at = p.pos++;
    if (!no_bare_i(p, out)) return false;
    uint32_t k;
    if (!parse_number(p, k)) return false;
    Ord a = out.value;
    if (a.count == 0) continue;
    if (k == 0) {
      out.value = Ord{};
      continue;
    }
    if (k == 1) continue;
    uint64_t c = uint64_t(a.terms[0].coef) * k;
    if (c > CALC_MAX_NATURAL) return p.fail(at, "coefficient above 4294967294");
    Ord r = p.keep(Ord_copyterms(a));
    r.terms[0].coef = uint32_t(c);
    out.value = r;
  }
  return true;
}

// A + B + ... as Ord_add would combine them from the left, in one pass: each
// summand absorbs the lesser terms before it and merges an equal one, so a long
// sum costs linear time instead of one copy of the whole sum per "+".
bool parse_sum(Parser& p, Piece& out) {
  if (!parse_term(p, out)) return false;
  if (p.peek() != '+') return true;
  std::vector<OrdTerm> acc(out.value.terms, out.value.terms + out.value.count);
  while (p.peek() == '+') {
    size_t at = p.pos++;
    Piece next;
    if (!parse_term(p, next)) return false;
    if (!no_bare_i(p, out) || !no_bare_i(p, next)) return false;
    Ord b = next.value;
    if (b.count == 0) continue;
    OrdTerm lead = b.terms[0];
    while (!acc.empty()) {
      int32_t r = Ord_compareterm(acc.back(), lead);
      if (r > 0) break;
      if (r == 0) {
        if (uint64_t(acc.back().coef) + lead.coef > CALC_MAX_NATURAL) {
          return p.fail(at, "sum whose coefficient passes 4294967294");
        }
        lead.coef += acc.back().coef;
      }
      acc.pop_back();
    }
    acc.push_back(lead);
    acc.insert(acc.end(), b.terms + 1, b.terms + b.count);
  }
  Ord sum = p.keep(MemStack_alloc(uint32_t(acc.size())));
  if (!acc.empty()) std::memcpy(static_cast<void*>(sum.terms), acc.data(), sizeof(OrdTerm) * acc.size());
  out.value = sum;
  out.bare_i = false;
  return true;
}

}  // namespace

CalcParse calc_parse(const char* text, size_t len) {
  Parser p;
  p.s = text;
  p.len = len;
  GrowArray_create(&p.made, sizeof(Ord));
  Piece top;
  CalcParse r;
  if (parse_sum(p, top) && !p.at_end()) fail_unexpected(p);
  if (!p.failed) {
    r.ok = 1;
    r.value = Ord_copy(top.value);
  } else {
    r.column = p.err_col;
    std::snprintf(r.message, sizeof r.message, "%s", p.msg);
  }
  for (uint32_t i = p.made.count; i-- > 0;) Ord_freetop(GrowArray_at<Ord>(&p.made, i));
  GrowArray_release(&p.made);
  return r;
}
