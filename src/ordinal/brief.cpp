// Sections: the text's groups; chains of steps and their runs; named sub-texts;
// runs of equal terms; markup_brief; writing a compact text out (brief_expand,
// brief_origin).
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
// Names come first, on the full text (what repeats is found there whole), then
// the maps of every piece, then names once more among the maps; the result is
// kept only where it is shorter than the maps alone.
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
  std::vector<uint64_t> prefix;
  const std::vector<uint64_t>& power;
  static uint64_t mul(uint64_t a, uint64_t b) {
    unsigned __int128 p = (unsigned __int128)a * b;
    uint64_t r = uint64_t(p & MOD) + uint64_t(p >> 61);
    return r >= MOD ? r - MOD : r;
  }
  static uint64_t reduce(uint64_t a) { return a >= MOD ? a - MOD : a; }  // a < 2 MOD
  // The powers of BASE, kept for every text of the thread: the longest so far.
  static const std::vector<uint64_t>& powers(size_t n) {
    thread_local std::vector<uint64_t> p{1};
    while (p.size() < n) p.push_back(mul(p.back(), BASE));
    return p;
  }
  explicit TextHash(std::string_view t) : prefix(t.size() + 1, 0), power(powers(t.size() + 2)) {
    for (size_t i = 0; i < t.size(); i++) prefix[i + 1] = reduce(mul(prefix[i], BASE) + uint8_t(t[i]) + 1);
  }
  uint64_t of(size_t from, size_t to) const { return reduce(prefix[to] + MOD - mul(prefix[from], power[to - from])); }
  // Text from..to with cut_from..cut_to taken out and a mark in its place.
  uint64_t without(size_t from, size_t cut_from, size_t cut_to, size_t to) const {
    uint64_t h = reduce(mul(of(from, cut_from), BASE) + 1);
    return reduce(mul(h, power[to - cut_to]) + of(cut_to, to));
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
  // Of a step that writes a map: its chain (a number in chains) and count;
  // NONE and 0 for every other step.
  std::vector<uint32_t> family;
  std::vector<uint64_t> count;
  std::vector<std::string> chains;  // a map's C, with its hole x
  std::vector<uint32_t> single;     // by chain: the one step it repeats (NONE: a block of several)
  std::unordered_map<std::string, uint32_t> chain_numbers;
  bool progressions = false;  // whether levels of stepping counts become one map

  uint32_t number(std::string pre, std::string post) {
    std::string key;
    key.reserve(pre.size() + post.size() + 1);
    key.append(pre).push_back('\0');
    key.append(post);
    auto [it, fresh] = numbers.emplace(std::move(key), uint32_t(steps.size()));
    if (fresh) {
      steps.push_back(Step{std::move(pre), std::move(post)});
      family.push_back(NONE);
      count.push_back(0);
    }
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
  const uint32_t s = ch.number(std::move(pre), ")");
  auto [it, fresh] = ch.chain_numbers.emplace(std::move(c), uint32_t(ch.chains.size()));
  if (fresh) {
    ch.chains.push_back(it->first);
    ch.single.push_back(block.size() == 1 ? block[0] : NONE);
  }
  ch.family[s] = it->second;
  ch.count[s] = k;
  return s;
}

// Levels of blocks of p steps, level l repeated levels[l] times, equal to the
// first level's block but at one place, where each level writes a map of one
// chain with its count stepping by a fixed difference: (C^704 D)^9 (C^702 D)^7
// (C^700 D)^4 ..., written {{C}^{[704,702,...]}(D)}^{[9,7,4,...]}.
struct Progression {
  size_t end = 0;                // the step after the last level
  size_t at = 0;                 // the place in the block
  uint64_t first = 0, second = 0;  // the counts of the first two levels
  std::vector<uint64_t> levels;
  uint64_t saved = 0;            // bytes, against the runs of each level as maps
};

bool progression_at(const Chain& ch, const std::vector<uint32_t>& seq, size_t p, const std::vector<uint64_t>& cost_before,
                    const std::vector<uint32_t>& match, size_t i, Progression* out) {
  const size_t n = seq.size();
  auto copies = [&](size_t at) { return uint64_t(1 + (at + p < n ? match[at] / p : 0)); };
  size_t next = i + size_t(copies(i)) * p;
  if (next + p > n) return false;
  size_t at = NONE;
  for (size_t t = 0; t < p; t++) {
    if (seq[i + t] == seq[next + t]) continue;
    if (at != NONE) return false;
    at = t;
  }
  if (at == NONE) return false;
  const uint32_t fam = ch.family[seq[i + at]];
  if (fam == NONE) return false;
  // The count of step st as a map of chain fam: the chain's one step counts 1.
  auto count_of = [&](uint32_t st) -> int64_t {
    if (ch.family[st] == fam) return int64_t(ch.count[st]);
    return st == ch.single[fam] ? 1 : -1;
  };
  const int64_t a = int64_t(ch.count[seq[i + at]]), second = count_of(seq[next + at]), d = second - a;
  if (second < 1) return false;
  std::vector<uint64_t> levels{copies(i)};
  // Level l's block: the first one's, with the count a + l d at `at`.
  auto level_at = [&](size_t from, size_t l) {
    if (from + p > n || a + int64_t(l) * d < 1) return false;
    for (size_t t = 0; t < p; t++) {
      const uint32_t st = seq[from + t];
      if (t == at ? count_of(st) != a + int64_t(l) * d : st != seq[i + t]) return false;
    }
    return true;
  };
  for (size_t l = 1; level_at(next, l); l++) {
    levels.push_back(copies(next));
    next += size_t(levels.back()) * p;
  }
  // Written out, as runs of each level's block, and as the progression.
  uint64_t full = cost_before[next] - cost_before[i], runs = full;
  size_t from = i;
  for (uint64_t k : levels) {
    const uint64_t block = cost_before[from + p] - cost_before[from];
    if (k >= 2 && k * block > block + BRIEF_MAP_BYTES + digits(k)) runs -= k * block - (block + BRIEF_MAP_BYTES + digits(k));
    from += size_t(k) * p;
  }
  uint64_t brief = cost_before[i + p] - cost_before[i] + 5 + digits(uint64_t(a + d)) + BRIEF_MAP_BYTES + levels.size() - 1;
  for (uint64_t k : levels) brief += digits(k);
  out->end = next;
  if (brief >= runs) return false;
  *out = Progression{next, at, uint64_t(a), uint64_t(a + d), std::move(levels), runs - brief};
  out->saved = full - brief;
  return true;
}

// The step that writes a progression found at seq[i].
uint32_t progression_step(Chain& ch, const std::vector<uint32_t>& seq, size_t i, size_t p, const Progression& g) {
  std::vector<uint32_t> block(seq.begin() + long(i), seq.begin() + long(i + p));
  const std::string& c = ch.chains[ch.family[block[g.at]]];
  block[g.at] = ch.number("{" + c + "}^{[" + std::to_string(g.first) + "," + std::to_string(g.second) + ",...]}(", ")");
  std::string pre = "{" + render(ch, collapse(ch, block), "x") + "}^{[";
  for (size_t l = 0; l < g.levels.size(); l++) pre += (l ? "," : "") + std::to_string(g.levels[l]);
  pre += "]}(";
  return ch.number(std::move(pre), ")");
}

// One left-to-right pass at period p: each run of k >= 2 copies of a block of
// p steps that shortens the text becomes one step, and so does each
// progression of levels that is shorter still than their runs (into *out when
// given). Returns the bytes saved.
uint64_t pass(Chain& ch, const std::vector<uint32_t>& seq, size_t p, const std::vector<uint64_t>& cost_before,
              std::vector<uint32_t>* match, std::vector<uint32_t>* out) {
  const size_t n = seq.size();
  // match[i]: how many steps from i on equal the steps p further on.
  match->assign(n, 0);
  for (size_t i = n - p; i-- > 0;) (*match)[i] = seq[i] == seq[i + p] ? (i + 1 < n - p ? (*match)[i + 1] : 0) + 1 : 0;
  uint64_t saved = 0;
  Progression g;
  // Levels found that save nothing are not looked through again from within:
  // the pass stays linear in the steps.
  size_t quiet = 0;
  for (size_t i = 0; i < n;) {
    g.end = 0;
    if (ch.progressions && i >= quiet && progression_at(ch, seq, p, cost_before, *match, i, &g)) {
      saved += g.saved;
      if (out) out->push_back(progression_step(ch, seq, i, p, g));
      i = g.end;
      continue;
    }
    quiet = std::max(quiet, g.end);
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
std::string brief_chain(std::string_view t, const std::vector<Group>& g, std::vector<std::string>* done, uint32_t h,
                        bool progressions) {
  Chain ch;
  ch.progressions = progressions;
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

// The compact form with maps alone.
// With progressions, levels of maps whose counts step are written as one map
// with a list of counts; the labels' texts keep one map per level.
std::string maps_only(std::string_view plain, bool progressions) {
  std::vector<Group> g;
  if (!groups_of(plain, &g)) return std::string(plain);
  choose_chains(plain, &g);
  // A group is done before its parent: chains are headed by the top text and
  // by every child off its parent's heavy path, done from the last opened on.
  std::vector<std::string> done(g.size());
  for (uint32_t k = uint32_t(g.size()); k-- > 0;) {
    if (k != 0 && g[g[k].parent].heavy == k) continue;
    done[k] = brief_chain(plain, g, &done, k, progressions);
  }
  return std::move(done[0]);
}


// ---- named sub-texts -------------------------------------------------------------
// A text written once under a name: the pieces are the main text and the
// definitions, names held inside them as NAME_MARK and one byte of number.
// A unit is a whole group content, or the terms of one before or after a '+'
// at its own level: pieces that stand for an ordinal (a sum of whole terms,
// by associativity the same read as text or as a sum), never followed by a
// coefficient and never right after a script mark. Round by round the unit
// whose copies cost most is named, until naming saves nothing.

// Marks a name inside the pieces; the byte after it is 0x80 + the name's number.
constexpr char NAME_MARK = '\x01';
// Most names one text gets: far more than the deep views need, and a bound on
// the rounds (each a pass over the text).
constexpr size_t BRIEF_MAX_NAMES = 96;
// Shortest unit worth a name.
constexpr size_t BRIEF_MIN_NAMED = 4;
// Bytes around a definition: " where " and " = " for the first, ", " and " = "
// for every other.
constexpr size_t BRIEF_WHERE_BYTES = 10, BRIEF_DEFINE_BYTES = 5;
// Names: one letter, then the letter with a number.
constexpr std::string_view NAME_LETTERS = "bcdfghjkmnpqrstuvwyz";

size_t name_length(size_t id) {
  return id < NAME_LETTERS.size() ? 1 : 1 + digits(id / NAME_LETTERS.size() + 1);
}

std::string name_of(size_t id) {
  std::string n(1, NAME_LETTERS[id % NAME_LETTERS.size()]);
  if (id >= NAME_LETTERS.size()) n += std::to_string(id / NAME_LETTERS.size() + 1);
  return n;
}

struct Unit {
  uint32_t piece;
  size_t at, len;
};

// Calls take(at, len) for every unit of text t; skip_whole leaves out t itself.
template <class Take>
void units_of(std::string_view t, bool skip_whole, Take take) {
  struct Level {
    size_t start, plus_from, term_at, dot;
  };
  std::vector<Level> open{Level{0, 0, 0, SIZE_MAX}};
  std::vector<size_t> plus;
  // A term's base before its coefficient: b.7 reads as the text does when b
  // is one term.
  auto end_term = [&](Level& l) {
    if (l.dot != SIZE_MAX) take(l.term_at, l.dot - l.term_at);
    l.dot = SIZE_MAX;
  };
  auto close = [&](const Level& l, size_t to, bool whole) {
    if (whole) take(l.start, to - l.start);
    for (size_t k = l.plus_from; k < plus.size(); k++) {
      take(l.start, plus[k] - l.start);
      take(plus[k] + 1, to - plus[k] - 1);
    }
    plus.resize(l.plus_from);
  };
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == NAME_MARK) {
      i++;
    } else if (c == '(' || c == '{') {
      open.push_back(Level{i + 1, plus.size(), i + 1, SIZE_MAX});
    } else if ((c == ')' || c == '}') && open.size() > 1) {
      end_term(open.back());
      close(open.back(), i, true);
      open.pop_back();
    } else if (c == '+') {
      Level& l = open.back();
      end_term(l);
      if (l.term_at != l.start) take(l.term_at, i - l.term_at);  // a term between two others
      plus.push_back(i);
      l.term_at = i + 1;
    } else if (c == '.') {
      open.back().dot = i;
    }
  }
  end_term(open.back());
  close(open.back(), t.size(), !skip_whole);
}

struct Candidate {
  size_t count = 0;
  Unit first;
};

// A context: a group's content with one of its descendants' contents taken
// out for the hole, used as NAME(X). Descendants looked at below a group.
constexpr size_t BRIEF_CONTEXT_DEPTH = 12;

// The bracket groups of a piece (marks skipped), the whole piece first.
std::vector<Group> piece_groups(std::string_view t) {
  std::vector<Group> g{Group{0, t.size()}};
  std::vector<uint32_t> open{0};
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == NAME_MARK) {
      i++;
    } else if (c == '(' || c == '{') {
      Group n;
      n.begin = i + 1;
      n.parent = open.back();
      open.push_back(uint32_t(g.size()));
      g.push_back(n);
    } else if ((c == ')' || c == '}') && open.size() > 1) {
      g[open.back()].end = i;
      open.pop_back();
    }
  }
  // Pieces are whole texts; one whose brackets do not pair gets no contexts.
  if (open.size() != 1) g.resize(1);
  return g;
}

struct Context {
  size_t count = 0;
  uint32_t piece = 0;
  size_t at = 0, hole_at = 0, hole_end = 0, end = 0;  // pre [at, hole_at), post [hole_end, end)
  size_t cost() const { return (hole_at - at) + (end - hole_end); }
};

// The byte closing the bracket opened at s[at] (marks skipped), or npos.
size_t closing(std::string_view s, size_t at) {
  int64_t depth = 0;
  for (size_t i = at; i < s.size(); i++) {
    if (s[i] == NAME_MARK) {
      i++;
    } else if (s[i] == '(' || s[i] == '{') {
      depth++;
    } else if ((s[i] == ')' || s[i] == '}') && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Where the counts a,b,... of a piece stand, and their listed maps: a name's
// text may hold such a count only with the map whose list gives its levels,
// since the count is read in that map's chain.
struct Progressions {
  std::vector<uint32_t> depth;  // brackets open before each byte (when any count a,b,... is there)
  struct Dots {
    size_t at;
    int64_t map_depth;  // the brackets open before its listed map's brace (-1: no such map)
  };
  std::vector<Dots> dots;
  explicit Progressions(std::string_view t) {
    if (t.find("...") == std::string_view::npos) return;
    depth.assign(t.size() + 1, 0);
    std::vector<size_t> open, close(t.size(), std::string_view::npos);
    for (size_t i = 0; i < t.size(); i++) {
      depth[i] = uint32_t(open.size());
      if (t[i] == NAME_MARK) {
        depth[++i] = uint32_t(open.size());
      } else if (t[i] == '(' || t[i] == '{') {
        open.push_back(i);
      } else if ((t[i] == ')' || t[i] == '}') && !open.empty()) {
        close[open.back()] = i;
        open.pop_back();
      }
    }
    depth[t.size()] = uint32_t(open.size());
    // Whether the map whose chain opens at t[b] has a list of counts.
    auto listed = [&](size_t b) {
      const size_t e = close[b];
      if (e == std::string_view::npos || t.compare(e + 1, 3, "^{[") != 0) return false;
      size_t q = e + 4;
      bool comma = false;
      for (; q < t.size() && ((t[q] >= '0' && t[q] <= '9') || t[q] == ','); q++) comma = comma || t[q] == ',';
      return comma && t.compare(q, 3, "...") != 0;
    };
    open.clear();
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] == NAME_MARK) {
        i++;
      } else if (t[i] == '(' || t[i] == '{') {
        open.push_back(i);
      } else if ((t[i] == ')' || t[i] == '}') && !open.empty()) {
        open.pop_back();
      } else if (t.compare(i, 3, "...") == 0) {
        int64_t d = -1;
        for (size_t k = open.size(); k-- > 0;) {
          const size_t b = open[k];
          if (t[b] == '{' && !(b > 0 && (t[b - 1] == '^' || t[b - 1] == '_')) && listed(b)) {
            d = int64_t(depth[b]);
            break;
          }
        }
        dots.push_back(Dots{i, d});
        i += 2;
      }
    }
  }
  // Whether every count a,b,... in [from, to) has its listed map's brace at a
  // depth in [low, high). Texts with many of them are passed over.
  bool within(size_t from, size_t to, int64_t low, int64_t high) const {
    if (dots.empty()) return true;
    auto it = std::lower_bound(dots.begin(), dots.end(), from, [](const Dots& d, size_t at) { return d.at < at; });
    for (size_t seen = 0; it != dots.end() && it->at < to; ++it) {
      if (++seen > 16 || it->map_depth < low || it->map_depth >= high) return false;
    }
    return true;
  }
  // A unit at [at, at + len): every listed map inside it.
  bool nameable(size_t at, size_t len) const { return dots.empty() || within(at, at + len, depth[at], INT64_MAX); }
  // A context of group content [a0, a1) around the hole's [d0, d1): its text
  // holds its listed maps, and what fills the hole has its own or lies in a
  // listed map's chain around the whole context.
  bool context(size_t a0, size_t d0, size_t d1, size_t a1) const {
    if (dots.empty()) return true;
    const int64_t da = depth[a0], dd = depth[d0];
    return within(a0, d0, da, INT64_MAX) && within(d1, a1, da, INT64_MAX) &&
           (within(d0, d1, dd, INT64_MAX) || within(d0, d1, -1, da));
  }
};

// The first byte of t[from, to) that is the hole x or a name that may bring
// one (open[k], or a context's name not applied); npos when none is. A map's
// chain {C} closed inside the range is passed over: its hole is its own (the
// reader fills it with the chain's next copy), so {b}^{[4]}(x) for a context b
// holds one hole, the x of its start. A chain's brace left open in the range
// counts as a hole: a cut there would put the hole inside the chain.
size_t hole_in(std::string_view t, size_t from, size_t to, const std::vector<char>& open, const std::vector<char>& ctx) {
  for (size_t i = from; i < to; i++) {
    if (t[i] == '{' && !(i > 0 && (t[i - 1] == '^' || t[i - 1] == '_'))) {
      const size_t end = closing(t, i);
      if (end == std::string_view::npos || end >= to) return i;
      i = end;
      continue;
    }
    if (t[i] == 'x') return i;
    if (t[i] == NAME_MARK && i + 1 < t.size()) {
      const size_t k = size_t(uint8_t(t[i + 1]) - 0x80);
      const bool applied = i + 2 < t.size() && t[i + 2] == '(';
      if ((k < open.size() && open[k]) || (k < ctx.size() && ctx[k] && !applied)) return i;
      i++;
    }
  }
  return std::string_view::npos;
}

bool holds_hole(std::string_view t, size_t from, size_t to, const std::vector<char>& open, const std::vector<char>& ctx) {
  return hole_in(t, from, to, open, ctx) != std::string_view::npos;
}

// Which names' texts may hold a hole where they are used: every name but the
// contexts (filled by their argument, or used up as a map's chain) whose text
// holds one; names use names on either side, so until nothing changes.
std::vector<char> open_names(const std::vector<std::string>& p, const std::vector<char>& ctx) {
  const size_t names = p.size() - 1;
  std::vector<char> open(names, 0);
  for (bool again = true; again;) {
    again = false;
    for (size_t k = 0; k < names; k++) {
      if (open[k] || (k < ctx.size() && ctx[k])) continue;
      if (holds_hole(p[k + 1], 0, p[k + 1].size(), open, ctx)) open[k] = again = 1;
    }
  }
  return open;
}

// Names the context whose copies cost most, when it saves more than the best
// unit (saving_unit): the copies without overlaps, replaced NAME( ... ).
bool name_context(std::vector<std::string>* pieces, std::vector<char>* ctx, int64_t saving_unit) {
  std::vector<std::string>& p = *pieces;
  const size_t id = p.size() - 1;
  const size_t l = name_length(id);
  const size_t overhead = (id == 0 ? BRIEF_WHERE_BYTES : BRIEF_DEFINE_BYTES) + l + 1;
  const std::vector<char> open = open_names(p, *ctx);
  std::unordered_map<uint64_t, Context> seen;
  std::vector<std::vector<Group>> groups(p.size());
  std::vector<Progressions> progressions;
  progressions.reserve(p.size());
  for (uint32_t k = 0; k < p.size(); k++) {
    groups[k] = piece_groups(p[k]);
    const std::vector<Group>& g = groups[k];
    TextHash h(p[k]);
    const Progressions& dots = progressions.emplace_back(p[k]);
    for (uint32_t d = 1; d < g.size(); d++) {
      if (g[d].begin < g[d].end && p[k][g[d].begin] == '[') continue;  // a map's count
      uint32_t a = g[d].parent;
      for (size_t up = 0; up < BRIEF_CONTEXT_DEPTH && a != NONE; up++, a = g[a].parent) {
        if (g[a].end < g[d].end || g[d].end < g[d].begin) break;
        const size_t cost = (g[d].begin - g[a].begin) + (g[a].end - g[d].end);
        if (cost < BRIEF_MIN_NAMED) continue;
        if (!dots.context(g[a].begin, g[d].begin, g[d].end, g[a].end)) continue;
        const uint64_t key = (h.without(g[a].begin, g[d].begin, g[d].end, g[a].end) * 0x9E3779B97F4A7C15ull) ^
                             (uint64_t(g[d].begin - g[a].begin) << 32) ^ cost ^ 0x5bd1e995ull;
        Context& c = seen[key];
        if (c.count++ == 0) c = Context{1, k, g[a].begin, g[d].begin, g[d].end, g[a].end};
      }
    }
  }
  auto saving = [&](size_t count, size_t cost) {
    return int64_t(count * cost) - int64_t(count * (l + 2) + cost + overhead);
  };
  std::vector<const Context*> order;
  for (const auto& [key, c] : seen) {
    if (c.count >= 2 && saving(c.count, c.cost()) > saving_unit) order.push_back(&c);
  }
  std::sort(order.begin(), order.end(), [&](const Context* a, const Context* b) {
    const int64_t sa = saving(a->count, a->cost()), sb = saving(b->count, b->cost());
    if (sa != sb) return sa > sb;
    return std::tie(a->piece, a->at, a->hole_at) < std::tie(b->piece, b->at, b->hole_at);
  });
  // The best few, checked byte for byte and without overlaps.
  size_t tried = 0;
  for (size_t o = 0; o < order.size() && tried < 8; o++) {
    const Context& c = *order[o];
    const std::string pre = p[c.piece].substr(c.at, c.hole_at - c.at);
    const std::string post = p[c.piece].substr(c.hole_end, c.end - c.hole_end);
    if (holds_hole(pre, 0, pre.size(), open, *ctx) || holds_hole(post, 0, post.size(), open, *ctx)) continue;
    tried++;
    struct Edit {
      uint32_t piece;
      size_t at, len;
      bool opening;
    };
    std::vector<Edit> edits;
    size_t copies = 0;
    for (uint32_t k = 0; k < p.size(); k++) {
      const std::vector<Group>& g = groups[k];
      std::vector<char> used(p[k].size() + 1, 0);
      for (uint32_t d = 1; d < g.size(); d++) {
        uint32_t a = g[d].parent;
        for (size_t up = 0; up < BRIEF_CONTEXT_DEPTH && a != NONE; up++, a = g[a].parent) {
          if (g[d].begin - g[a].begin != pre.size() || g[a].end - g[d].end != post.size()) continue;
          if (p[k].compare(g[a].begin, pre.size(), pre) != 0 || p[k].compare(g[d].end, post.size(), post) != 0) continue;
          if (!progressions[k].context(g[a].begin, g[d].begin, g[d].end, g[a].end)) continue;
          bool clash = false;
          for (size_t i = g[a].begin; i < g[d].begin && !clash; i++) clash = used[i];
          for (size_t i = g[d].end; i < g[a].end && !clash; i++) clash = used[i];
          if (clash) continue;
          for (size_t i = g[a].begin; i < g[d].begin; i++) used[i] = 1;
          for (size_t i = g[d].end; i < g[a].end; i++) used[i] = 1;
          edits.push_back(Edit{k, g[a].begin, pre.size(), true});
          edits.push_back(Edit{k, g[d].end, post.size(), false});
          copies++;
        }
      }
    }
    if (copies < 2 || saving(copies, pre.size() + post.size()) <= std::max<int64_t>(saving_unit, 0)) continue;
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
      return std::tie(a.piece, a.at) > std::tie(b.piece, b.at);
    });
    const std::string use{NAME_MARK, char(0x80 + id), '('};
    for (const Edit& e : edits) p[e.piece].replace(e.at, e.len, e.opening ? use : ")");
    p.push_back(pre + "x" + post);
    ctx->resize(p.size() - 1, 0);
    (*ctx)[id] = 1;
    return true;
  }
  return false;
}

// Names the unit that saves most among pieces (or, with ctx, the context
// when it saves more); false when none saves a byte.
bool name_one(std::vector<std::string>* pieces, std::vector<char>* ctx = nullptr) {
  std::vector<std::string>& p = *pieces;
  const size_t id = p.size() - 1;
  const size_t l = name_length(id);
  std::unordered_map<uint64_t, Candidate> seen;
  std::vector<TextHash> hashes;
  hashes.reserve(p.size());
  for (const std::string& s : p) hashes.emplace_back(s);
  auto key = [&](uint32_t k, size_t at, size_t len) {
    return hashes[k].of(at, at + len) * 0x9E3779B97F4A7C15ull ^ len;
  };
  for (uint32_t k = 0; k < p.size(); k++) {
    const Progressions dots(p[k]);
    units_of(p[k], k != 0, [&](size_t at, size_t len) {
      if (len < BRIEF_MIN_NAMED || p[k][at] == '[') return;  // a map's count is no text
      if (!dots.nameable(at, len)) return;
      Candidate& c = seen[key(k, at, len)];
      if (c.count++ == 0) c.first = Unit{k, at, len};
    });
  }
  const size_t overhead = (id == 0 ? BRIEF_WHERE_BYTES : BRIEF_DEFINE_BYTES) + l;
  auto saving = [&](const Candidate& c) -> int64_t {
    return int64_t(c.count * c.first.len) - int64_t(c.count * l + c.first.len + overhead);
  };
  const Candidate* best = nullptr;
  for (const auto& [h, c] : seen) {
    if (c.count < 2 || saving(c) <= 0) continue;
    if (!best || saving(c) > saving(*best) ||
        (saving(c) == saving(*best) && std::tie(c.first.piece, c.first.at, c.first.len) <
                                           std::tie(best->first.piece, best->first.at, best->first.len))) {
      best = &c;
    }
  }
  if (ctx) {
    ctx->resize(id, 0);
    if (name_context(pieces, ctx, best ? saving(*best) : 0)) return true;
  }
  if (!best) return false;
  const Unit u = best->first;
  const std::string text = p[u.piece].substr(u.at, u.len);
  const uint64_t want = key(u.piece, u.at, u.len);
  // The copies, checked byte for byte, without overlaps, replaced from the end.
  size_t copies = 0;
  std::vector<std::vector<size_t>> at(p.size());
  for (uint32_t k = 0; k < p.size(); k++) {
    units_of(p[k], k != 0, [&](size_t a, size_t len) {
      if (len == u.len && key(k, a, len) == want && p[k].compare(a, len, text) == 0) at[k].push_back(a);
    });
    std::sort(at[k].begin(), at[k].end());
    size_t end = 0;
    std::vector<size_t> kept;
    for (size_t a : at[k]) {
      if (a < end) continue;
      kept.push_back(a);
      end = a + u.len;
    }
    at[k].swap(kept);
    copies += at[k].size();
  }
  if (copies < 2) return false;
  const std::string mark{NAME_MARK, char(0x80 + id)};
  for (uint32_t k = 0; k < p.size(); k++) {
    for (size_t j = at[k].size(); j-- > 0;) p[k].replace(at[k][j], u.len, mark);
  }
  p.push_back(text);
  if (ctx) ctx->resize(p.size() - 1, 0);
  return true;
}


// ---- runs of equal terms ----------------------------------------------------------
// With the coefficients off a term repeated k times is written k times: T+T+T.
// Written with names that double, D1 = T+T, D2 = D1+D1, ..., the run is the
// sum of the D's of k's binary digits (and T for its last one), which is the
// same text.

struct Run {
  size_t at, end;   // the run: c copies of the term [at, term_end) joined by '+'
  size_t term_end;
  uint64_t copies;
};

// The maximal runs of at least two equal terms in t, by their start.
std::vector<Run> runs_in(std::string_view t) {
  TextHash h(t);
  struct Level {
    size_t term_at;             // the current term's first byte
    size_t prev_at, prev_end;   // the term before it
    size_t run_at;
    uint64_t copies;
  };
  std::vector<Run> out;
  std::vector<Level> open{Level{0, 0, 0, 0, 0}};
  auto end_term = [&](Level& l, size_t end) {
    const size_t len = end - l.term_at;
    bool same = l.copies > 0 && l.prev_end - l.prev_at == len && h.of(l.prev_at, l.prev_end) == h.of(l.term_at, end) &&
                t.compare(l.prev_at, len, t.substr(l.term_at, len)) == 0;
    if (same) {
      l.copies++;
    } else {
      if (l.copies >= 2) out.push_back(Run{l.run_at, l.prev_end, l.run_at + (l.prev_end - l.prev_at), l.copies});
      l.run_at = l.term_at;
      l.copies = 1;
    }
    l.prev_at = l.term_at;
    l.prev_end = end;
  };
  auto close_level = [&](Level& l) {
    if (l.copies >= 2) out.push_back(Run{l.run_at, l.prev_end, l.run_at + (l.prev_end - l.prev_at), l.copies});
  };
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == NAME_MARK) {
      i++;
    } else if (c == '(' || c == '{') {
      open.push_back(Level{i + 1, 0, 0, 0, 0});
    } else if ((c == ')' || c == '}') && open.size() > 1) {
      end_term(open.back(), i);
      close_level(open.back());
      open.pop_back();
    } else if (c == '+') {
      end_term(open.back(), i);
      open.back().term_at = i + 1;
    }
  }
  end_term(open.back(), t.size());
  close_level(open.back());
  std::sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.at < b.at; });
  return out;
}

std::string mark_of(size_t id) { return std::string{NAME_MARK, char(0x80 + id)}; }

// Writes the runs of equal terms of every piece with doubling names, where
// that is shorter; the doubling names of one term are shared. False when the
// names would pass BRIEF_MAX_NAMES.
void name_runs(std::vector<std::string>* pieces) {
  std::vector<std::string>& p = *pieces;
  std::unordered_map<std::string, std::vector<size_t>> doubles;  // term -> names of 2, 4, 8, ... copies
  for (size_t k = 0; k < p.size(); k++) {
    std::vector<Run> runs = runs_in(p[k]);
    std::vector<std::pair<size_t, int64_t>> done;  // rewrites made: where, bytes added
    auto shift = [&](size_t from, size_t to) {
      int64_t d = 0;
      for (const auto& [at, delta] : done) {
        if (at >= from && at < to) d += delta;
      }
      return d;
    };
    for (size_t r = runs.size(); r-- > 0;) {
      const Run& run = runs[r];
      // A definition that is a run is one of the doubling names.
      if (k > 0 && run.at == 0 && run.end == p[k].size()) continue;
      const size_t end = size_t(int64_t(run.end) + shift(run.at, run.end));
      const size_t term_end = size_t(int64_t(run.term_end) + shift(run.at, run.term_end));
      const std::string term = p[k].substr(run.at, term_end - run.at);
      if (term.find("...") != std::string::npos) continue;
      uint64_t highest = 0;
      while ((run.copies >> (highest + 1)) != 0) highest++;
      std::vector<size_t>& names = doubles[term];
      const size_t fresh = highest > names.size() ? highest - names.size() : 0;
      if (p.size() - 1 + fresh > BRIEF_MAX_NAMES) continue;
      // The cost of the names still to be made, against the run written out.
      size_t written = 0, made = 0;
      for (size_t j = 0; j <= highest; j++) {
        if (!((run.copies >> j) & 1)) continue;
        written += (written ? 1 : 0) + (j == 0 ? term.size() : name_length(p.size() - 1 + j));
      }
      for (size_t j = names.size(); j < highest; j++) {
        made += BRIEF_DEFINE_BYTES + 1 + name_length(p.size() - 1 + j) + (j == 0 ? 2 * term.size() + 1 : 5);
      }
      if (written + made >= end - run.at) continue;
      while (names.size() < highest) {
        const size_t id = p.size() - 1;
        p.push_back(names.empty() ? term + "+" + term : mark_of(names.back()) + "+" + mark_of(names.back()));
        names.push_back(id);
      }
      std::string text;
      for (size_t j = highest + 1; j-- > 0;) {
        if (!((run.copies >> j) & 1)) continue;
        if (!text.empty()) text += '+';
        text += j == 0 ? term : mark_of(names[j - 1]);
      }
      p[k].replace(run.at, end - run.at, text);
      done.push_back({run.at, int64_t(text.size()) - int64_t(end - run.at)});
    }
  }
}

// Numbers of the names in t, in order, with repeats.
std::vector<size_t> names_in(std::string_view t) {
  std::vector<size_t> r;
  for (size_t i = 0; i + 1 < t.size(); i++) {
    if (t[i] == NAME_MARK) r.push_back(size_t(uint8_t(t[++i]) - 0x80));
  }
  return r;
}

// t with each name k's mark replaced by with(k).
template <class With>
std::string replace_names(std::string_view t, With with) {
  std::string r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] == NAME_MARK && i + 1 < t.size()) {
      r += with(size_t(uint8_t(t[++i]) - 0x80));
    } else {
      r += t[i];
    }
  }
  return r;
}

// The named form: definitions used once written back in place, every piece's
// runs of steps written as maps, the names spelled in the order a reader
// meets them (each definition uses only names defined after it).
// The use NAME(X) of context k written back as its text with X for the hole;
// false when its text does not hold the hole x itself.
bool inline_context(std::vector<std::string>& p, size_t k, const std::vector<char>& ctx) {
  const std::string& def = p[k + 1];
  // The hole: the one byte outside the maps' chains that is x, and no name
  // that brings a hole beside it.
  const std::vector<char> open = open_names(p, ctx);
  const size_t hole = hole_in(def, 0, def.size(), open, ctx);
  if (hole == std::string::npos || def[hole] != 'x' ||
      hole_in(def, hole + 1, def.size(), open, ctx) != std::string::npos) {
    return false;
  }
  const std::string use{NAME_MARK, char(0x80 + k), '('};
  for (size_t j = 0; j < p.size(); j++) {
    if (j == k + 1) continue;
    std::string& s = p[j];
    for (size_t at = s.find(use); at != std::string::npos; at = s.find(use, at + 1)) {
      size_t i = at + 3;
      int64_t depth = 1;
      for (; i < s.size(); i++) {
        if (s[i] == NAME_MARK) {
          i++;
        } else if (s[i] == '(' || s[i] == '{') {
          depth++;
        } else if ((s[i] == ')' || s[i] == '}') && --depth == 0) {
          break;
        }
      }
      const std::string text = def.substr(0, hole) + s.substr(at + 3, i - at - 3) + def.substr(hole + 1);
      s.replace(at, i + 1 - at, text);
      return true;
    }
  }
  return false;
}

// Contexts applied in a row written as maps: the map {M(x)}^{[k]} as
// {M}^{[k]}, a map's start M(M(...X...)) taken into its count, and
// M(M(...M(X)...)) as {M}^{[k]}(X) where that is shorter.
void fold_applications(std::string& s, const std::vector<char>& ctx) {
  auto is_ctx = [&](size_t i) {
    if (i + 2 >= s.size() || s[i] != NAME_MARK || s[i + 2] == NAME_MARK) return false;
    const size_t k = size_t(uint8_t(s[i + 1]) - 0x80);
    return k < ctx.size() && ctx[k];
  };
  // Copies of the application at `at` nested one right inside the other,
  // their last ')' at end, end - 1, ...
  auto copies = [&](size_t at, const std::string& mark, size_t end) {
    size_t k = 0;
    while (at + 2 < s.size() && s.compare(at, 2, mark) == 0 && s[at + 2] == '(' && closing(s, at + 2) == end - k) {
      at += 3;
      k++;
    }
    return k;
  };
  for (size_t i = 0; i + 2 < s.size(); i++) {
    if (s[i] == NAME_MARK) {
      i++;
      continue;
    }
    if (s[i] == '{' && !(i > 0 && (s[i - 1] == '^' || s[i - 1] == '_')) && is_ctx(i + 1)) {
      const std::string mark = s.substr(i + 1, 2);
      if (s.compare(i + 3, 4, "(x)}") == 0) s.erase(i + 3, 3);
      if (s.compare(i + 3, 4, "}^{[") != 0) continue;
      const size_t count_at = i + 7, count_end = s.find(']', count_at);
      if (count_end == std::string::npos || s.compare(count_end, 3, "]}(") != 0) continue;
      // A list of counts takes no copies into its count.
      if (s.find_first_not_of("0123456789", count_at) < count_end) continue;
      const size_t start = count_end + 3, start_end = closing(s, count_end + 2);
      if (start_end == std::string::npos) continue;
      const size_t taken = copies(start, mark, start_end - 1);
      if (taken == 0) continue;
      const uint64_t k = std::stoull(s.substr(count_at, count_end - count_at)) + taken;
      s.erase(start_end - taken, taken);
      s.erase(start, 3 * taken);
      s.replace(count_at, count_end - count_at, std::to_string(k));
      continue;
    }
    if (is_ctx(i) && s[i + 2] == '(') {
      const std::string mark = s.substr(i, 2);
      const size_t end = closing(s, i + 2);
      if (end == std::string::npos) continue;
      const size_t k = copies(i, mark, end);
      const size_t name = name_length(size_t(uint8_t(s[i + 1]) - 0x80));
      if (k < 2 || k * (name + 2) <= name + 9 + digits(k)) continue;
      // The last copy's ')' stays as the map's.
      s.erase(end - k + 2, k - 1);
      const std::string head = "{" + mark + "}^{[" + std::to_string(k) + "]}(";
      s.replace(i, 3 * k, head);
      i += head.size() - 1;
    }
  }
}

void inline_single_uses(std::vector<std::string>& p, const std::vector<char>& ctx = {}) {
  const size_t names = p.size() - 1;
  std::vector<char> kept(names, 0);  // contexts used once that cannot be written back
  for (bool again = true; again;) {
    again = false;
    std::vector<size_t> uses(names, 0);
    for (const std::string& s : p) {
      for (size_t k : names_in(s)) uses[k]++;
    }
    for (size_t k = 0; k < names && !again; k++) {
      if (uses[k] != 1 || p[k + 1].empty() || kept[k]) continue;
      if (k < ctx.size() && ctx[k]) {
        if (!inline_context(p, k, ctx)) {
          kept[k] = 1;
          continue;
        }
      } else {
        for (std::string& s : p) {
          if (!names_in(s).empty()) {
            s = replace_names(s, [&](size_t j) { return j == k ? p[k + 1] : std::string{NAME_MARK, char(0x80 + j)}; });
          }
        }
      }
      p[k + 1].clear();
      again = true;
    }
  }
}

// maps: the main text's maps when no name was made yet.
// lists: levels of stepping counts written as lists in the pieces' maps.
std::string spell_named(std::vector<std::string> p, std::string maps, bool contexts, bool lists) {
  inline_single_uses(p);
  // Runs of steps as maps, then what repeats among the maps (a map's C, with
  // its hole) named as well.
  for (size_t k = 0; k < p.size(); k++) {
    if (k == 0 && p.size() == 1) {
      p[0] = std::move(maps);
    } else if (!p[k].empty()) {
      p[k] = maps_only(p[k], lists);
    }
  }
  std::vector<char> ctx(p.size() - 1, 0);
  while (p.size() <= BRIEF_MAX_NAMES && name_one(&p, contexts ? &ctx : nullptr)) {
  }
  // A name defined as a context applied to the hole alone is that context.
  for (size_t k = 0; k + 1 < p.size(); k++) {
    const std::string& d = p[k + 1];
    if (d.size() != 5 || d[0] != NAME_MARK || d.compare(2, 3, "(x)") != 0) continue;
    const size_t to = size_t(uint8_t(d[1]) - 0x80);
    if (to >= ctx.size() || !ctx[to]) continue;
    for (std::string& t : p) {
      t = replace_names(t, [&](size_t j) { return std::string{NAME_MARK, char(0x80 + (j == k ? to : j))}; });
    }
    p[k + 1].clear();
  }
  for (std::string& s : p) fold_applications(s, ctx);
  inline_single_uses(p, ctx);
  const size_t names = p.size() - 1;
  // Depth first from the main text: a definition before the ones it uses.
  std::vector<size_t> order, state(names, 0);
  std::vector<std::pair<size_t, size_t>> stack;  // name, next use to follow
  std::vector<std::vector<size_t>> uses(names);
  for (size_t k = 0; k < names; k++) uses[k] = names_in(p[k + 1]);
  std::vector<size_t> post;
  for (size_t root : names_in(p[0])) {
    if (state[root]) continue;
    state[root] = 1;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      auto& [k, next] = stack.back();
      if (next < uses[k].size()) {
        size_t j = uses[k][next++];
        if (!state[j]) {
          state[j] = 1;
          stack.push_back({j, 0});
        }
      } else {
        post.push_back(k);
        stack.pop_back();
      }
    }
  }
  order.assign(post.rbegin(), post.rend());
  std::vector<size_t> spelled(names, 0);
  for (size_t i = 0; i < order.size(); i++) spelled[order[i]] = i;
  auto spell = [&](size_t k) { return name_of(spelled[k]); };
  std::string r = replace_names(p[0], spell);
  for (size_t i = 0; i < order.size(); i++) {
    r += i == 0 ? " where " : ", ";
    r += name_of(i);
    r += " = ";
    r += replace_names(p[order[i] + 1], spell);
  }
  return r;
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

// A definition NAME = TEXT after where: the name's bytes and its text's.
struct Definition {
  size_t at = 0, len = 0;   // the name
  size_t from = 0, to = 0;  // its text
  Part part;                // the text read (it may hold a map's hole, as a map's C does)
  bool read = false, used = false;
};

struct Reader {
  std::string_view s;
  uint64_t limit;
  BriefExpansion* e;
  bool failed = false;
  std::string_view all;  // the whole compact text (s may end before its definitions)
  std::vector<Definition> names;
  std::unordered_map<std::string_view, size_t> by_name;  // a name's definition in names
  size_t reading = SIZE_MAX;  // the definition being read (SIZE_MAX: the main text)
  // In the chain of a map with a list of counts: the level read (UINT64_MAX:
  // none), and the counts a,b,... met in it.
  uint64_t level = UINT64_MAX;
  size_t progressions = 0;
  // The closing brace of every map's chain, by its opening one: a map's count
  // is looked at before its chain is read (once for each level of a list).
  std::unordered_map<size_t, size_t> map_close;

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

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A name at t[i]: a lowercase letter other than the hole x, alone (no letter
// beside it), with digits after it if need be: b, c, b2.
bool name_at(std::string_view t, size_t i) {
  char c = t[i];
  if (c < 'a' || c > 'z' || c == 'x') return false;
  if (i > 0 && letter(t[i - 1])) return false;
  size_t j = i + 1;
  while (j < t.size() && digit(t[j])) j++;
  return j == t.size() || !letter(t[j]);
}
size_t name_end(std::string_view t, size_t i) {
  size_t j = i + 1;
  while (j < t.size() && digit(t[j])) j++;
  return j;
}

// Whether t is one term without a coefficient: no '+' or '.' outside brackets.
bool one_term(std::string_view t) {
  int64_t depth = 0;
  for (char c : t) {
    if (c == '(' || c == '{') depth++;
    if (c == ')' || c == '}') depth--;
    if (depth == 0 && (c == '+' || c == '.')) return false;
  }
  return true;
}

// The definition of the name at s[at, at+len), where it may stand.
const Definition* use_name(Reader& r, size_t at, size_t len) {
  const std::string_view s = r.s, name = s.substr(at, len);
  if (at > 0 && (s[at - 1] == '^' || s[at - 1] == '_')) {
    r.fail(at, "a name in a script stands in braces, as in omega^{" + std::string(name) + "}");
    return nullptr;
  }
  if (auto found = r.by_name.find(name); found != r.by_name.end()) {
    const size_t k = found->second;
    Definition& n = r.names[k];
    if (!n.read || (r.reading != SIZE_MAX && k <= r.reading)) {
      r.fail(at, std::string(name) + " is used in its own definition or in one before it: a definition uses "
                                     "only the names defined after it");
      return nullptr;
    }
    if (at + len < s.size() && s[at + len] == '.' && !one_term(r.all.substr(n.from, n.to - n.from))) {
      r.fail(at + len, "a coefficient after a name that stands for more than one term, or for a term with a "
                       "coefficient, would multiply only its last part: write the coefficient in its definition");
      return nullptr;
    }
    n.used = true;
    return &n;
  }
  r.fail(at, std::string(name) + " is not defined: a name stands for the text given it after the text, as in "
                                 "omega^{b+1}+omega^{b} where b = omega.2");
  return nullptr;
}

// The byte closing the map's brace at r.s[at], or npos.
size_t chain_end(const Reader& r, size_t at) {
  const auto found = r.map_close.find(at);
  return found == r.map_close.end() || found->second >= r.s.size() ? std::string_view::npos : found->second;
}

// The numbers of a map's count after "^{[", at *j: k, or k1,...,km, and
// whether ",..." ends them (a progression). Each a decimal without leading
// zeros, read with saturation (a count of any length reads as at most
// BRIEF_SATURATED, never wraps).
bool read_counts(Reader& r, size_t* j, std::vector<uint64_t>* nums, std::vector<size_t>* columns, bool* dots) {
  nums->clear();
  columns->clear();
  *dots = false;
  for (;;) {
    const size_t from = *j;
    uint64_t k = 0;
    while (*j < r.s.size() && digit(r.s[*j])) {
      const uint64_t d = uint64_t(r.s[*j] - '0');
      k = k > (BRIEF_SATURATED - d) / 10 ? BRIEF_SATURATED : k * 10 + d;
      (*j)++;
    }
    if (*j == from) return r.fail(from, "a map's count is a decimal number, as in ^{[2]}");
    if (r.s[from] == '0') return r.fail(from, "a map's count is written without leading zeros");
    nums->push_back(k);
    columns->push_back(from);
    if (*j >= r.s.size() || r.s[*j] != ',') return true;
    if (r.s.substr(*j, 4) == ",...") {
      *dots = true;
      *j += 4;
      return true;
    }
    (*j)++;
  }
}

// A map at s[*pos] == '{': {C}^{[k]}(X), or {C}^{[k1,...,km]}(X), C applied
// k1 times around C applied k2 times ... around X, each level's C with the
// counts a,b,... in it at their level's value (a, b, 2b-a, ...).
bool read_map(Reader& r, size_t* pos, Part* out) {
  const size_t at = *pos;
  size_t j = at + 1;
  Part x;
  // A list of counts is read first: the chain is read once for each level.
  std::vector<uint64_t> levels;
  size_t levels_at = 0;
  if (const size_t e = chain_end(r, at); e != std::string_view::npos && r.s.substr(e + 1, 3) == "^{[") {
    size_t q = e + 4;
    bool comma = false;
    for (; q < r.s.size() && (digit(r.s[q]) || r.s[q] == ','); q++) comma = comma || r.s[q] == ',';
    // a,b,... is a count of a listed map's chain, not a list.
    if (comma && r.s.substr(q, 3) != "...") {
      levels_at = q = e + 4;
      std::vector<size_t> columns;
      bool dots = false;
      if (!read_counts(r, &q, &levels, &columns, &dots)) return false;
      if (dots) return r.fail(levels_at, "a list of counts ends at its last count, as in ^{[9,7,4]}; ',...' follows "
                                         "two counts a,b in a listed map's chain");
      uint64_t copies = 0;
      for (size_t l = 0; l < levels.size(); l++) {
        copies = std::min(BRIEF_SATURATED, copies + levels[l]);
        if (levels[l] == 0) return r.fail(columns[l], "each count of a list is at least 1");
      }
      // Every copy of C writes at least its bracket pair around the hole.
      if (copies > r.limit) {
        return r.fail(levels_at, "a map's counts pass " + std::to_string(r.limit) + ": " + too_long(r.limit));
      }
    }
  }
  std::vector<Part> chains(levels.empty() ? 1 : levels.size());
  const uint64_t outer_level = r.level;
  const size_t outer_progressions = r.progressions;
  uint64_t written = 0;
  for (size_t l = 0; l < chains.size(); l++) {
    Part& c = chains[l];
    j = at + 1;
    if (!levels.empty()) {
      r.level = l;
      r.progressions = 0;
    }
    if (!read_part(r, &j, '}', &c)) return false;
    j++;  // the '}' that read_part stopped at
    if (!c.hole) return r.fail(at, "the map {...} has no hole x: write {C}^{[k]}(X), C holding x once");
    if (!c.hole_nested) {
      return r.fail(c.hole_at, "the hole x of a map stands inside braces or parentheses, as in {omega^{x}}");
    }
    if (!levels.empty()) {
      if (r.progressions == 0) {
        return r.fail(levels_at, "a list of counts belongs to a chain holding counts a,b,... that step from level "
                                 "to level, as in {{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2,1]}(2)");
      }
      const uint64_t l_len = r.length(c.pre) + r.length(c.post);
      written = std::min(BRIEF_SATURATED, written + (l_len > BRIEF_SATURATED / levels[l] ? BRIEF_SATURATED : l_len * levels[l]));
      if (written > r.limit) return r.fail(at, too_long(r.limit));
    }
  }
  if (!levels.empty()) {
    r.level = outer_level;
    r.progressions = outer_progressions;
  }
  if (r.s.substr(j, 3) != "^{[") return r.fail(j, "a map {C} is followed by its count and its start: ^{[k]}(X)");
  j += 3;
  const size_t count_at = j;
  if (levels.empty()) {
    std::vector<uint64_t> nums;
    std::vector<size_t> columns;
    bool dots = false;
    if (!read_counts(r, &j, &nums, &columns, &dots)) return false;
    uint64_t k = nums[0];
    if (dots && nums.size() == 2) {
      // a,b,...: the value at the level of the listed map whose chain this is.
      if (r.level == UINT64_MAX) {
        return r.fail(count_at, "counts a,b,... stand in the chain of a map with a list of counts, one for each "
                                "level: {{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2,1]}(2)");
      }
      if (nums[0] == nums[1]) return r.fail(count_at, "counts a,b,... step from level to level: a and b differ");
      const int64_t a = int64_t(std::min<uint64_t>(nums[0], r.limit + 1)), b = int64_t(std::min<uint64_t>(nums[1], r.limit + 1));
      const int64_t v = a + int64_t(r.level) * (b - a);  // |b - a| and the level are within the bound
      if (v < 1) {
        return r.fail(count_at, "counts " + std::to_string(a) + "," + std::to_string(b) + ",... fall below 1 at level " +
                                    std::to_string(r.level + 1) + " of the list");
      }
      k = uint64_t(v);
      r.progressions++;
    } else if (dots || nums.size() > 1) {
      return r.fail(count_at, dots ? "',...' follows two counts a,b, as in ^{[704,702,...]}"
                                   : "a list of counts stands right after its chain");
    } else if (k < 2) {
      return r.fail(count_at, "a map's count is at least 2: applied once, write C with X in place of x");
    }
    // Every copy of C writes at least its bracket pair around the hole.
    if (k > r.limit) return r.fail(count_at, "a map's count passes " + std::to_string(r.limit) + ": " + too_long(r.limit));
    levels.push_back(k);
  } else {
    j = chain_end(r, at) + 4;
    while (j < r.s.size() && (digit(r.s[j]) || r.s[j] == ',')) j++;
  }
  if (r.s.substr(j, 2) != "]}") return r.fail(j, "expected ']}' after a map's count");
  j += 2;
  if (j >= r.s.size() || r.s[j] != '(') return r.fail(j, "expected '(' and the map's start after ^{[k]}");
  j++;
  if (!read_part(r, &j, ')', &x)) return false;
  *pos = j + 1;
  out->hole = x.hole;
  out->hole_at = x.hole_at;
  out->hole_nested = true;
  // Level by level from the outside: C_1 k1 times, C_2 k2 times, ..., X.
  const uint32_t pre = r.new_doc(), post = r.new_doc();
  for (size_t l = 0; l < chains.size(); l++) r.repeat(pre, chains[l].pre, levels[l]);
  r.repeat(pre, x.hole ? x.pre : x.text, 1);
  if (x.hole) r.repeat(post, x.post, 1);
  for (size_t l = chains.size(); l-- > 0;) r.repeat(post, chains[l].post, levels[l]);
  if (r.length(pre) + r.length(post) > r.limit) return r.fail(at, too_long(r.limit));
  if (x.hole) {
    out->pre = pre;
    out->post = post;
  } else {
    out->text = r.new_doc();
    r.repeat(out->text, pre, 1);
    r.repeat(out->text, post, 1);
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
    } else if (name_at(s, i)) {
      r.literal(cur, lit, i);
      size_t len = name_end(s, i) - i;
      const Definition* d = use_name(r, i, len);
      if (!d) return false;
      if (i + len < s.size() && s[i + len] == '(') {
        // NAME(X): the name's text with X in place of its hole.
        if (!d->part.hole) {
          return r.fail(i + len, std::string(s.substr(i, len)) + " has no hole x to put the text in parentheses "
                                                                 "in: NAME(X) stands for a name defined with x");
        }
        size_t j = i + len + 1;
        Part x;
        if (!read_part(r, &j, ')', &x)) return false;
        if (j + 1 < s.size() && s[j + 1] == '.' && !one_term(r.all.substr(d->from, d->to - d->from))) {
          return r.fail(j + 1, "a coefficient after NAME(X) whose text is more than one term would multiply only "
                               "its last part: write the coefficient inside");
        }
        if (x.hole) {
          const uint32_t pre = r.new_doc(), post = r.new_doc();
          r.repeat(pre, d->part.pre, 1);
          r.repeat(pre, x.pre, 1);
          r.repeat(post, x.post, 1);
          r.repeat(post, d->part.post, 1);
          if (!hole_here(x.hole_at, pre, post, true)) return false;
        } else {
          r.repeat(cur, d->part.pre, 1);
          r.repeat(cur, x.text, 1);
          r.repeat(cur, d->part.post, 1);
        }
        if (r.length(cur) + (out->hole ? r.length(out->pre) : 0) > r.limit) return r.fail(i, too_long(r.limit));
        i = j + 1;
        lit = i;
        continue;
      }
      if (d->part.hole) {
        if (!hole_here(d->part.hole_at, d->part.pre, d->part.post, d->part.hole_nested)) return false;
      } else {
        r.repeat(cur, d->part.text, 1);
      }
      i += len;
      lit = i;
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

// The byte of the word where at bracket depth 0 (the text's length: none).
size_t where_at(std::string_view t) {
  int64_t depth = 0;
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == '(' || c == '{') {
      depth++;
    } else if (c == ')' || c == '}') {
      depth--;
    } else if (depth == 0 && c == 'w' && t.substr(i, 5) == "where" && (i == 0 || !letter(t[i - 1])) &&
               (i + 5 == t.size() || !letter(t[i + 5]))) {
      return i;
    }
  }
  return t.size();
}

// NAME = TEXT, NAME = TEXT, ... after the word where at s[where]: the names
// and the bytes of their texts (a text runs up to a ',' outside brackets).
bool read_definitions(Reader& r, size_t where) {
  const std::string_view s = r.all;
  size_t i = where + 5;
  auto spaces = [&] {
    while (i < s.size() && s[i] == ' ') i++;
  };
  for (;;) {
    spaces();
    if (i >= s.size() || !name_at(s, i)) {
      return r.fail(i, r.names.empty() ? "expected a definition after where, as in where b = omega.2"
                                       : "expected a name after ',': a lowercase letter other than x, digits after it "
                                         "if need be");
    }
    Definition d;
    d.at = i;
    d.len = name_end(s, i) - i;
    if (!r.by_name.emplace(s.substr(d.at, d.len), r.names.size()).second) {
      return r.fail(i, std::string(s.substr(d.at, d.len)) + " is defined twice");
    }
    i += d.len;
    spaces();
    if (i >= s.size() || s[i] != '=') return r.fail(i, "expected '=' after the name, as in where b = omega.2");
    i++;
    spaces();
    d.from = i;
    int64_t depth = 0;
    while (i < s.size() && !(depth == 0 && s[i] == ',')) {
      if (s[i] == '(' || s[i] == '{') depth++;
      if (s[i] == ')' || s[i] == '}') depth--;
      i++;
    }
    d.to = i;
    while (d.to > d.from && s[d.to - 1] == ' ') d.to--;
    if (d.to == d.from) return r.fail(d.from, "expected the text that the name stands for after '='");
    r.names.push_back(d);
    if (i >= s.size()) return true;
    i++;  // the ','
  }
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

size_t brief_where_length(std::string_view t) {
  size_t i = 5;
  auto spaces = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) i++;
  };
  for (;;) {
    spaces();
    while (i < t.size() && t[i] != ' ' && t[i] != '\t' && t[i] != '=') i++;  // the name
    spaces();
    if (i >= t.size() || t[i] != '=') return i;
    i++;
    spaces();
    int64_t depth = 0;
    while (i < t.size() && !(depth <= 0 && (t[i] == ' ' || t[i] == '\t' || t[i] == ','))) {
      if (t[i] == '(' || t[i] == '{') depth++;
      if (t[i] == ')' || t[i] == '}') depth--;
      i++;
    }
    size_t end = i;
    spaces();
    if (i >= t.size() || t[i] != ',') return end;
    i++;
  }
}

// ---- markup_brief --------------------------------------------------------------------

namespace {
// Whether the compact text writes out as exactly plain.
bool writes_out_as(std::string_view compact, std::string_view plain) {
  BriefExpansion e = brief_expand(compact, plain.size(), UINT32_MAX);
  return e.ok && e.text == plain;
}
}  // namespace

namespace {
// The compact form from the names made on the full text, with lists of counts
// or without. Every form with names or lists is checked before it is kept:
// written out again, it is the same text, or the names without contexts are
// tried, and then the maps alone. A compact text that reads as another
// ordinal is never handed out.
std::string brief_from(std::string_view plain, const std::vector<std::string>& pieces, bool lists) {
  std::string maps = maps_only(plain, lists);
  if (lists && maps.find("...") != std::string::npos && !writes_out_as(maps, plain)) maps = maps_only(plain, false);
  std::string named = spell_named(pieces, maps, true, lists);
  if (named.size() < maps.size() && !writes_out_as(named, plain)) {
    named = spell_named(pieces, maps, false, lists);
    if (named.size() < maps.size() && !writes_out_as(named, plain)) return maps;
  }
  return named.size() < maps.size() ? named : maps;
}
}  // namespace

std::string markup_brief(std::string_view plain) {
  // A compact text, a hole function's or a text with names: as it is.
  if (brief_spelled(plain)) return std::string(plain);
  std::vector<std::string> pieces{std::string(plain)};
  name_runs(&pieces);
  bool named_more = false;
  while (pieces.size() <= BRIEF_MAX_NAMES && name_one(&pieces)) named_more = true;
  // Names may have made runs of equal terms of what differed before.
  if (named_more) name_runs(&pieces);
  // Lists of counts take the place of maps that names or contexts might have
  // shared: both forms are made, and the shorter kept (the one without lists
  // of equal length).
  std::string without = brief_from(plain, pieces, false);
  std::string with = brief_from(plain, pieces, true);
  return with.size() < without.size() ? with : without;
}

std::string markup_brief_maps(std::string_view plain) {
  if (brief_spelled(plain)) return std::string(plain);
  return maps_only(plain, false);
}

// ---- writing a compact text out ------------------------------------------------------

BriefExpansion brief_expand(std::string_view compact, size_t limit, uint32_t max_depth) {
  BriefExpansion e;
  e.compact_length = compact.size();
  Reader r{compact, limit, &e, false, compact, {}, {}, SIZE_MAX, UINT64_MAX, 0, {}};
  uint64_t depth = 0;
  std::vector<size_t> open;
  for (size_t i = 0; i < compact.size() && !r.failed; i++) {
    char c = compact[i];
    if (c == '(' || c == '{') {
      if (++depth > max_depth) r.fail(i, "nesting deeper than " + std::to_string(max_depth) + " levels");
      open.push_back(c == '{' && !(i > 0 && (compact[i - 1] == '^' || compact[i - 1] == '_')) ? i : SIZE_MAX);
    } else if ((c == ')' || c == '}') && depth > 0) {
      depth--;
      if (open.back() != SIZE_MAX && c == '}') r.map_close.emplace(open.back(), i);
      open.pop_back();
    }
  }
  const size_t where = r.failed ? compact.size() : where_at(compact);
  if (where < compact.size()) read_definitions(r, where);
  // The definitions from the last: each uses only the ones after it.
  for (size_t k = r.names.size(); k-- > 0 && !r.failed;) {
    Definition& d = r.names[k];
    r.s = compact.substr(0, d.to);
    r.reading = k;
    size_t pos = d.from;
    if (!read_part(r, &pos, 0, &d.part)) break;
    const uint64_t written = d.part.hole ? r.length(d.part.pre) + r.length(d.part.post) : r.length(d.part.text);
    if (written > r.limit) r.fail(d.at, "written out, the text would pass " + std::to_string(r.limit) + " bytes");
    d.read = true;
  }
  Part top;
  size_t pos = 0;
  size_t main_end = where;
  while (main_end > 0 && compact[main_end - 1] == ' ') main_end--;
  r.s = compact.substr(0, main_end);
  r.reading = SIZE_MAX;
  if (!r.failed && read_part(r, &pos, 0, &top)) {
    if (top.hole) {
      r.fail(top.hole_at, "x stands only as the hole of a map, as in {omega^{x}}^{[3]}(1)");
    } else if (r.length(top.text) > r.limit) {
      r.fail(where < compact.size() ? where : 0, "written out, the text would pass " + std::to_string(r.limit) + " bytes");
    } else {
      for (const Definition& d : r.names) {
        if (!d.used) r.fail(d.at, std::string(compact.substr(d.at, d.len)) + " is defined but never used");
      }
    }
    if (!r.failed) {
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
    if (c == '[' || c == ']' || c == 'x' || name_at(t, i)) return true;
    if (c == '{' && (i == 0 || (t[i - 1] != '^' && t[i - 1] != '_'))) return true;
  }
  return where_at(t) < t.size();
}
