// Sections: the text's groups; chains of steps and their runs; markup_brief;
// writing a compact text out (brief_expand, brief_origin).
//
// A text of Ord_markup is a tree of bracket groups: psi_{0}(Omega_{2}) is the
// top text with the groups {0} and (Omega_{2}), the latter holding {2}. A
// nesting step is a group's content with one child group's content replaced by
// the hole: psi_{0}(x), Omega_{x}, Omega_{2}+psi_{1}(x). Following from the top
// one child per group (the one with the most text, or one that repeats a
// recent step) turns a deep text into a chain of steps around a last content;
// every other child heads a chain of its own and is compressed first, so that
// equal side texts compare equal. A chain is a sequence of step numbers (equal
// texts, equal numbers); runs of a repeated block are replaced by one step
// that writes the map, round by round, until no run makes the text shorter.
// The work is linear in the text but for BRIEF_MAX_PERIOD passes per round.
#include "ordinal/brief.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr uint32_t NONE = UINT32_MAX;
// Longest block of steps tried as a period. Blocks that repeat inside blocks are
// found first and become one step each, so long periods shrink below this.
constexpr size_t BRIEF_MAX_PERIOD = 48;
// Bytes a map writes around its chain besides the count's digits: '{', the
// hole 'x', '}^{[', ']}(' and ')'.
constexpr size_t BRIEF_MAP_BYTES = 10;
// Lengths of written-out texts saturate here, far above any bound a caller sets.
constexpr uint64_t BRIEF_SATURATED = uint64_t(1) << 62;

// ---- the text's groups -----------------------------------------------------------

struct Group {
  size_t begin = 0, end = 0;  // the content: after the opening bracket, up to the closing one
  uint32_t parent = NONE, first_child = NONE, last_child = NONE, next = NONE;
  uint32_t heavy = NONE;  // the child the chain goes on into
};

// Hashes of the text's prefixes, to compare steps before they are built:
// a step's number comes from its text, the hash only chooses the way.
struct TextHash {
  static constexpr uint64_t MOD = (uint64_t(1) << 61) - 1;
  static constexpr uint64_t BASE = 1000003;
  std::vector<uint64_t> prefix, power;
  static uint64_t mul(uint64_t a, uint64_t b) {
    unsigned __int128 p = (unsigned __int128)a * b;
    uint64_t r = uint64_t(p & MOD) + uint64_t(p >> 61);
    return r >= MOD ? r - MOD : r;
  }
  explicit TextHash(std::string_view t) : prefix(t.size() + 1, 0), power(t.size() + 2, 1) {
    for (size_t i = 0; i < t.size(); i++) {
      prefix[i + 1] = (mul(prefix[i], BASE) + uint8_t(t[i]) + 1) % MOD;
      power[i + 1] = mul(power[i], BASE);
    }
    power[t.size() + 1] = mul(power[t.size()], BASE);
  }
  uint64_t of(size_t from, size_t to) const { return (prefix[to] + MOD - mul(prefix[from], power[to - from])) % MOD; }
  // Text from..to with cut_from..cut_to taken out and a mark in its place.
  uint64_t without(size_t from, size_t cut_from, size_t cut_to, size_t to) const {
    uint64_t h = (mul(of(from, cut_from), BASE) + 1) % MOD;
    return (mul(h, power[to - cut_to]) + of(cut_to, to)) % MOD;
  }
};

// Steps looked back on when choosing the child a chain goes on into.
constexpr size_t BRIEF_LOOK_BACK = 48;

// The groups of t, the whole text first; false when t is not a text of
// Ord_markup's vocabulary (a hole letter, the count's brackets, brackets that
// do not pair).
bool groups_of(std::string_view t, std::vector<Group>* g) {
  g->clear();
  g->push_back(Group{0, t.size()});
  std::vector<uint32_t> open{0};
  std::vector<char> closer{0};
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == 'x' || c == '[' || c == ']') return false;
    if (c == '(' || c == '{') {
      uint32_t me = uint32_t(g->size());
      uint32_t parent = open.back();
      Group n;
      n.begin = i + 1;
      n.parent = parent;
      g->push_back(n);
      Group& p = (*g)[parent];
      if (p.last_child == NONE) {
        p.first_child = me;
      } else {
        (*g)[p.last_child].next = me;
      }
      p.last_child = me;
      open.push_back(me);
      closer.push_back(c == '(' ? ')' : '}');
    } else if (c == ')' || c == '}') {
      if (open.size() == 1 || closer.back() != c) return false;
      (*g)[open.back()].end = i;
      open.pop_back();
      closer.pop_back();
    }
  }
  return open.size() == 1;
}

// Chooses the child each chain goes on into: the one with the most text (the
// first of equals), unless only another one repeats a step of the last
// BRIEF_LOOK_BACK: the innermost copy of a run often holds less text in its
// hole than beside it (epsilon_{Omega_{2}+psi_{0}(1)}), and the run should not
// end a copy early.
void choose_chains(std::string_view t, std::vector<Group>* gp) {
  std::vector<Group>& g = *gp;
  TextHash h(t);
  auto size = [&](uint32_t k) { return g[k].end - g[k].begin; };
  auto step = [&](uint32_t k, uint32_t c) { return h.without(g[k].begin, g[c].begin, g[c].end, g[k].end); };
  std::vector<uint32_t> heads{0};
  std::vector<uint64_t> recent;
  while (!heads.empty()) {
    uint32_t k = heads.back();
    heads.pop_back();
    recent.clear();
    while (g[k].first_child != NONE) {
      uint32_t best = g[k].first_child;
      for (uint32_t c = g[best].next; c != NONE; c = g[c].next) {
        if (size(c) > size(best)) best = c;
      }
      auto seen = [&](uint64_t s) { return std::find(recent.begin(), recent.end(), s) != recent.end(); };
      uint64_t s = step(k, best);
      if (!recent.empty() && !seen(s)) {
        for (uint32_t c = g[k].first_child; c != NONE; c = g[c].next) {
          if (c == best) continue;
          uint64_t other = step(k, c);
          if (seen(other)) {
            best = c;
            s = other;
            break;
          }
        }
      }
      for (uint32_t c = g[k].first_child; c != NONE; c = g[c].next) {
        if (c != best) heads.push_back(c);
      }
      g[k].heavy = best;
      if (recent.size() == BRIEF_LOOK_BACK) recent.erase(recent.begin());
      recent.push_back(s);
      k = best;
    }
  }
}

// ---- chains of steps and their runs ----------------------------------------------

// A step's text is pre, the hole, post.
struct Step {
  std::string pre, post;
};

struct Chain {
  std::vector<Step> steps;
  std::unordered_map<std::string, uint32_t> numbers;  // pre '\0' post -> step number

  uint32_t number(std::string pre, std::string post) {
    std::string key;
    key.reserve(pre.size() + post.size() + 1);
    key.append(pre).push_back('\0');
    key.append(post);
    auto [it, fresh] = numbers.emplace(std::move(key), uint32_t(steps.size()));
    if (fresh) steps.push_back(Step{std::move(pre), std::move(post)});
    return it->second;
  }
  size_t cost(uint32_t s) const { return steps[s].pre.size() + steps[s].post.size(); }
};

size_t digits(uint64_t k) {
  size_t d = 1;
  while (k >= 10) {
    k /= 10;
    d++;
  }
  return d;
}

// The text of the steps seq applied one inside the other around inner.
std::string render(const Chain& ch, const std::vector<uint32_t>& seq, std::string_view inner) {
  size_t n = inner.size();
  for (uint32_t s : seq) n += ch.cost(s);
  std::string r;
  r.reserve(n);
  for (uint32_t s : seq) r += ch.steps[s].pre;
  r += inner;
  for (size_t i = seq.size(); i-- > 0;) r += ch.steps[seq[i]].post;
  return r;
}

std::vector<uint32_t> collapse(Chain& ch, std::vector<uint32_t> seq);

// The step that writes block applied k times: {C}^{[k]}(x), C the block (its
// own runs compressed) around the map's hole.
uint32_t run_step(Chain& ch, const std::vector<uint32_t>& block, uint64_t k) {
  std::string c = render(ch, collapse(ch, block), "x");
  std::string pre;
  pre.reserve(c.size() + 24);
  pre += '{';
  pre += c;
  pre += "}^{[";
  pre += std::to_string(k);
  pre += "]}(";
  return ch.number(std::move(pre), ")");
}

// One left-to-right pass at period p: each run of k >= 2 copies of a block of
// p steps that shortens the text becomes one step (into *out when given).
// Returns the bytes saved.
uint64_t pass(Chain& ch, const std::vector<uint32_t>& seq, size_t p, const std::vector<uint64_t>& cost_before,
              std::vector<uint32_t>* match, std::vector<uint32_t>* out) {
  const size_t n = seq.size();
  // match[i]: how many steps from i on equal the steps p further on.
  match->assign(n, 0);
  for (size_t i = n - p; i-- > 0;) (*match)[i] = seq[i] == seq[i + p] ? (i + 1 < n - p ? (*match)[i + 1] : 0) + 1 : 0;
  uint64_t saved = 0;
  for (size_t i = 0; i < n;) {
    if (i + p < n && (*match)[i] >= p) {
      uint64_t k = 1 + (*match)[i] / p;
      uint64_t block = cost_before[i + p] - cost_before[i];
      uint64_t full = k * block, brief = block + BRIEF_MAP_BYTES + digits(k);
      if (full > brief) {
        saved += full - brief;
        if (out) out->push_back(run_step(ch, std::vector<uint32_t>(seq.begin() + long(i), seq.begin() + long(i + p)), k));
        i += size_t(k) * p;
        continue;
      }
    }
    if (out) out->push_back(seq[i]);
    i++;
  }
  return saved;
}

// Rounds: the shortest period whose runs save a byte is applied, until none
// does. Short blocks first make the repeats inside a long block one step each,
// so that the long block's copies compare equal step for step (tried against
// taking the period that saves the most: never longer on the deep views).
std::vector<uint32_t> collapse(Chain& ch, std::vector<uint32_t> seq) {
  std::vector<uint64_t> cost_before;
  std::vector<uint32_t> match, next;
  for (;;) {
    const size_t n = seq.size();
    cost_before.assign(n + 1, 0);
    for (size_t i = 0; i < n; i++) cost_before[i + 1] = cost_before[i] + ch.cost(seq[i]);
    size_t best = 0;
    for (size_t p = 1; p <= BRIEF_MAX_PERIOD && 2 * p <= n && best == 0; p++) {
      if (pass(ch, seq, p, cost_before, &match, nullptr) > 0) best = p;
    }
    if (best == 0) return seq;
    next.clear();
    pass(ch, seq, best, cost_before, &match, &next);
    seq.swap(next);
  }
}

// The compact text of the chain headed by group h (its side groups done).
std::string brief_chain(std::string_view t, const std::vector<Group>& g, std::vector<std::string>* done, uint32_t h) {
  Chain ch;
  std::vector<uint32_t> seq;
  std::string inner;
  for (uint32_t k = h;; k = g[k].heavy) {
    const Group& gr = g[k];
    std::string pre, post;
    std::string* to = &pre;
    size_t pos = gr.begin;
    for (uint32_t c = gr.first_child; c != NONE; c = g[c].next) {
      to->append(t.substr(pos, g[c].begin - pos));
      if (c == gr.heavy) {
        to = &post;
      } else {
        to->append((*done)[c]);
        std::string().swap((*done)[c]);
      }
      pos = g[c].end;
    }
    to->append(t.substr(pos, gr.end - pos));
    if (gr.heavy == NONE) {
      inner = std::move(pre);
      break;
    }
    seq.push_back(ch.number(std::move(pre), std::move(post)));
  }
  return render(ch, collapse(ch, std::move(seq)), inner);
}

// ---- writing a compact text out ----------------------------------------------------

// A text read between brackets: without a hole one piece list, with the hole
// the lists before and after it.
struct Part {
  uint32_t text = NONE, pre = NONE, post = NONE;
  size_t hole_at = 0;
  bool hole = false;
  bool hole_nested = false;  // the hole inside a bracket pair of this text
};

struct Reader {
  std::string_view s;
  uint64_t limit;
  BriefExpansion* e;
  bool failed = false;

  bool fail(size_t at, std::string m) {
    if (!failed) {
      failed = true;
      e->error_at = at;
      e->message = std::move(m);
    }
    return false;
  }
  uint32_t new_doc() {
    e->docs.emplace_back();
    return uint32_t(e->docs.size() - 1);
  }
  void literal(uint32_t d, size_t from, size_t to) {
    if (to <= from) return;
    BriefDoc& doc = e->docs[d];
    doc.items.push_back(BriefItem{from, to - from, 0, 0});
    doc.length = std::min(BRIEF_SATURATED, doc.length + (to - from));
  }
  void repeat(uint32_t d, uint32_t what, uint64_t count) {
    uint64_t l = e->docs[what].length;
    if (l == 0) return;
    e->docs[d].items.push_back(BriefItem{0, 0, what, count});
    uint64_t add = l > BRIEF_SATURATED / count ? BRIEF_SATURATED : l * count;
    e->docs[d].length = std::min(BRIEF_SATURATED, e->docs[d].length + add);
  }
  uint64_t length(uint32_t d) const { return e->docs[d].length; }
};

bool read_part(Reader& r, size_t* pos, char closer, Part* out);

std::string too_long(uint64_t limit) { return "written out, the text would pass " + std::to_string(limit) + " bytes"; }

// A map at s[*pos] == '{': {C}^{[k]}(X).
bool read_map(Reader& r, size_t* pos, Part* out) {
  const size_t at = *pos;
  size_t j = at + 1;
  Part c, x;
  if (!read_part(r, &j, '}', &c)) return false;
  j++;  // the '}' that read_part stopped at
  if (!c.hole) return r.fail(at, "the map {...} has no hole x: write {C}^{[k]}(X), C holding x once");
  if (!c.hole_nested) {
    return r.fail(c.hole_at, "the hole x of a map stands inside braces or parentheses, as in {omega^{x}}");
  }
  if (r.s.substr(j, 3) != "^{[") return r.fail(j, "a map {C} is followed by its count and its start: ^{[k]}(X)");
  j += 3;
  const size_t count_at = j;
  uint64_t k = 0;
  // Saturating: a count of any length reads as at most BRIEF_SATURATED, never wraps.
  while (j < r.s.size() && r.s[j] >= '0' && r.s[j] <= '9') {
    const uint64_t d = uint64_t(r.s[j] - '0');
    k = k > (BRIEF_SATURATED - d) / 10 ? BRIEF_SATURATED : k * 10 + d;
    j++;
  }
  if (j == count_at) return r.fail(count_at, "a map's count is a decimal number, as in ^{[2]}");
  if (r.s[count_at] == '0') return r.fail(count_at, "a map's count is written without leading zeros");
  if (k < 2) return r.fail(count_at, "a map's count is at least 2: applied once, write C with X in place of x");
  // Every copy of C writes at least its bracket pair around the hole.
  if (k > r.limit) return r.fail(count_at, "a map's count passes " + std::to_string(r.limit) + ": " + too_long(r.limit));
  if (r.s.substr(j, 2) != "]}") return r.fail(j, "expected ']}' after a map's count");
  j += 2;
  if (j >= r.s.size() || r.s[j] != '(') return r.fail(j, "expected '(' and the map's start after ^{[k]}");
  j++;
  if (!read_part(r, &j, ')', &x)) return false;
  *pos = j + 1;
  out->hole = x.hole;
  out->hole_at = x.hole_at;
  out->hole_nested = true;
  if (!x.hole) {
    out->text = r.new_doc();
    r.repeat(out->text, c.pre, k);
    r.repeat(out->text, x.text, 1);
    r.repeat(out->text, c.post, k);
    if (r.length(out->text) > r.limit) {
      return r.fail(at, too_long(r.limit));
    }
  } else {
    out->pre = r.new_doc();
    r.repeat(out->pre, c.pre, k);
    r.repeat(out->pre, x.pre, 1);
    out->post = r.new_doc();
    r.repeat(out->post, x.post, 1);
    r.repeat(out->post, c.post, k);
    if (r.length(out->pre) + r.length(out->post) > r.limit) {
      return r.fail(at, too_long(r.limit));
    }
  }
  return true;
}

// Reads from *pos up to closer at this level (0: the end of the text), leaving
// *pos on it.
bool read_part(Reader& r, size_t* pos, char closer, Part* out) {
  const std::string_view s = r.s;
  uint32_t cur = r.new_doc();
  std::vector<char> pending;  // closing brackets expected, innermost last
  std::vector<size_t> opened;
  size_t lit = *pos, i = *pos;
  auto hole_here = [&](size_t at, uint32_t pre_tail, uint32_t post_head, bool nested) {
    if (out->hole) return r.fail(at, "a map's hole x stands once in it");
    out->hole = true;
    out->hole_at = at;
    out->hole_nested = nested || !pending.empty();
    if (pre_tail != NONE) r.repeat(cur, pre_tail, 1);
    out->pre = cur;
    cur = r.new_doc();
    if (post_head != NONE) r.repeat(cur, post_head, 1);
    return true;
  };
  for (;;) {
    if (i >= s.size()) {
      if (!pending.empty()) {
        return r.fail(opened.back(), pending.back() == '}' ? "unbalanced braces: '{' is never closed"
                                                           : "unbalanced parentheses: '(' is never closed");
      }
      if (closer != 0) {
        return r.fail(*pos - 1, closer == '}' ? "unbalanced braces: '{' is never closed"
                                              : "unbalanced parentheses: '(' is never closed");
      }
      break;
    }
    char c = s[i];
    // The text's own end is its size: a NUL byte in it is no closer.
    if (pending.empty() && closer != 0 && c == closer) break;
    if (c == '(' || (c == '{' && i > 0 && (s[i - 1] == '^' || s[i - 1] == '_'))) {
      pending.push_back(c == '(' ? ')' : '}');
      opened.push_back(i);
      i++;
    } else if (c == '{') {
      r.literal(cur, lit, i);
      const size_t map_at = i;
      Part m;
      if (!read_map(r, &i, &m)) return false;
      if (m.hole) {
        if (!hole_here(m.hole_at, m.pre, m.post, true)) return false;
      } else {
        r.repeat(cur, m.text, 1);
      }
      // The bound holds for this whole text, not for each map: a sum of maps
      // each within it could otherwise pass it many times over.
      if (r.length(cur) + (out->hole ? r.length(out->pre) : 0) > r.limit) return r.fail(map_at, too_long(r.limit));
      lit = i;
    } else if (c == ')' || c == '}') {
      const char* what = c == '}' ? "unbalanced braces: " : "unbalanced parentheses: ";
      if (pending.empty()) return r.fail(i, std::string(what) + "unexpected '" + c + "'");
      if (pending.back() != c) {
        return r.fail(i, std::string(pending.back() == '}' ? "unbalanced braces: " : "unbalanced parentheses: ") +
                             "expected '" + pending.back() + "'");
      }
      pending.pop_back();
      opened.pop_back();
      i++;
    } else if (c == 'x') {
      r.literal(cur, lit, i);
      if (!hole_here(i, NONE, NONE, false)) return false;
      i++;
      lit = i;
    } else if (c == '[' || c == ']') {
      return r.fail(i, std::string("'") + c + "' stands only around a map's count, as in {omega^{x}}^{[3]}(1)");
    } else {
      i++;
    }
  }
  r.literal(cur, lit, i);
  if (out->hole) {
    out->post = cur;
  } else {
    out->text = cur;
  }
  *pos = i;
  return true;
}

void write_out(const BriefExpansion& e, std::string_view s, uint32_t d, std::string* to) {
  for (const BriefItem& it : e.docs[d].items) {
    if (it.count == 0) {
      to->append(s.substr(it.src, it.len));
    } else {
      for (uint64_t k = 0; k < it.count; k++) write_out(e, s, it.doc, to);
    }
  }
}

}  // namespace

// ---- markup_brief --------------------------------------------------------------------

std::string markup_brief(std::string_view plain) {
  std::vector<Group> g;
  if (!groups_of(plain, &g)) return std::string(plain);
  choose_chains(plain, &g);
  // A group is done before its parent: chains are headed by the top text and
  // by every child off its parent's heavy path, done from the last opened on.
  std::vector<std::string> done(g.size());
  for (uint32_t k = uint32_t(g.size()); k-- > 0;) {
    if (k != 0 && g[g[k].parent].heavy == k) continue;
    done[k] = brief_chain(plain, g, &done, k);
  }
  return std::move(done[0]);
}

// ---- writing a compact text out ------------------------------------------------------

BriefExpansion brief_expand(std::string_view compact, size_t limit, uint32_t max_depth) {
  BriefExpansion e;
  e.compact_length = compact.size();
  Reader r{compact, limit, &e};
  uint64_t depth = 0;
  for (size_t i = 0; i < compact.size() && !r.failed; i++) {
    char c = compact[i];
    if (c == '(' || c == '{') {
      if (++depth > max_depth) r.fail(i, "nesting deeper than " + std::to_string(max_depth) + " levels");
    } else if ((c == ')' || c == '}') && depth > 0) {
      depth--;
    }
  }
  Part top;
  size_t pos = 0;
  if (!r.failed && read_part(r, &pos, 0, &top)) {
    if (top.hole) {
      r.fail(top.hole_at, "x stands only as the hole of a map, as in {omega^{x}}^{[3]}(1)");
    } else {
      e.top = top.text;
      if (e.docs[e.top].length > limit) {
        r.fail(0, too_long(limit));
        e.docs.clear();
        return e;
      }
      e.text.reserve(size_t(e.docs[e.top].length));
      write_out(e, compact, e.top, &e.text);
      e.ok = 1;
    }
  }
  if (!e.ok) e.docs.clear();
  return e;
}

size_t brief_origin(const BriefExpansion& e, size_t offset) {
  if (offset >= e.text.size() || e.docs.empty()) return e.compact_length;
  uint64_t off = offset;
  uint32_t d = e.top;
  size_t last = 0;
  for (;;) {
    bool inside = false;
    for (const BriefItem& it : e.docs[d].items) {
      if (it.count == 0) {
        last = it.src + it.len;
        if (off < it.len) return it.src + size_t(off);
        off -= it.len;
        continue;
      }
      uint64_t l = e.docs[it.doc].length;
      if (off < l * it.count) {
        off %= l;
        d = it.doc;
        inside = true;
        break;
      }
      off -= l * it.count;
    }
    if (!inside) return last;
  }
}

bool brief_spelled(std::string_view t) {
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == '[' || c == ']' || c == 'x') return true;
    if (c == '{' && (i == 0 || (t[i - 1] != '^' && t[i - 1] != '_'))) return true;
  }
  return false;
}
