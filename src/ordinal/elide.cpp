#include "ordinal/elide.h"

#include <algorithm>
#include <vector>


namespace {

// Longer cuts tried past the longest that the halving found.
constexpr size_t ELIDE_LOOK_PAST = 4;
// Up to this many cuts, every one is tried.
constexpr size_t ELIDE_TRY_ALL = 8;

bool opens(char c) { return c == '{' || c == '(' || c == '['; }
bool closes(char c) { return c == '}' || c == ')' || c == ']'; }
char closer_of(char c) { return c == '{' ? '}' : c == '(' ? ')' : ']'; }

// One way to cut: keep [0, head), the ellipsis, then [tail, n) (complete
// texts) or the closers of the groups open at head (a text's beginning).
struct Cut {
  size_t head;
  size_t tail;
  size_t length;  // of the result
};

// The closing position of the group opened at each position (the text's
// length for a group never closed, and at every other position).
std::vector<size_t> closers_of(std::string_view t) {
  std::vector<size_t> close(t.size(), t.size()), open;
  for (size_t i = 0; i < t.size(); i++) {
    if (opens(t[i])) {
      open.push_back(i);
    } else if (closes(t[i]) && !open.empty()) {
      close[open.back()] = i;
      open.pop_back();
    }
  }
  return close;
}

// Every cut at a term boundary: each position that starts a term of some group
// (the group's start, or just after a '+' at its level) paired with the end of
// that group. A group that is never closed ends with the text.
std::vector<Cut> cuts_of(std::string_view t, bool complete) {
  const size_t n = t.size();
  const std::vector<size_t> close = closers_of(t);
  // The last '+' at each group's own level (by opening position; the whole
  // text's is whole_last): the start of the group's last term, less one.
  std::vector<size_t> last_plus(n, n);
  size_t whole_last = n;
  std::vector<size_t> open;
  for (size_t i = 0; i < n; i++) {
    if (opens(t[i])) open.push_back(i);
    else if (closes(t[i]) && !open.empty()) open.pop_back();
    else if (t[i] == '+') (open.empty() ? whole_last : last_plus[open.back()]) = i;
  }
  std::vector<Cut> cuts;
  // (group's opening position or npos for the whole text)
  std::vector<size_t> stack;
  auto add = [&](size_t head) {
    size_t tail = n, kept_end = 0;
    if (complete) {
      tail = stack.empty() ? n : close[stack.back()];
      kept_end = n - tail;
    } else {
      kept_end = stack.size();
    }
    cuts.push_back(Cut{head, tail, head + 1 + kept_end});
  };
  // A cut after a term of a sum may keep the sum's last term too: the middle
  // terms go first, before any term is cut into.
  auto add_middle = [&](size_t head) {
    if (!complete) return;
    const size_t last = stack.empty() ? whole_last : last_plus[stack.back()];
    if (last == n || last < head) return;
    cuts.push_back(Cut{head, last, head + 1 + (n - last)});
  };
  add(0);
  for (size_t i = 0; i < n; i++) {
    if (opens(t[i])) {
      stack.push_back(i);
      add(i + 1);
    } else if (closes(t[i])) {
      if (!stack.empty()) stack.pop_back();
    } else if (t[i] == '+') {
      add(i + 1);
      add_middle(i + 1);
    }
  }
  return cuts;
}

std::string apply(std::string_view t, const Cut& c, bool complete) {
  std::string out(t.substr(0, c.head));
  out += ELIDE_MARK;
  if (complete) {
    out.append(t.substr(c.tail));
    return out;
  }
  std::vector<char> open;
  for (size_t i = 0; i < c.head; i++) {
    if (opens(t[i])) open.push_back(t[i]);
    else if (closes(t[i]) && !open.empty()) open.pop_back();
  }
  for (size_t k = open.size(); k-- > 0;) out += closer_of(open[k]);
  return out;
}

}  // namespace

std::string elide_cut(std::string_view plain, size_t head, bool complete) {
  if (complete && head >= plain.size()) return std::string(plain);
  head = std::min(head, plain.size());
  const std::vector<Cut> cuts = cuts_of(plain, complete);
  // The start of the term that head lies in, at head's own level.
  size_t depth = 0;
  std::vector<size_t> term_start{0};
  for (size_t i = 0; i < head; i++) {
    if (opens(plain[i])) {
      term_start.push_back(i + 1);
      depth++;
    } else if (closes(plain[i]) && depth > 0) {
      term_start.pop_back();
      depth--;
    } else if (plain[i] == '+') {
      term_start.back() = i + 1;
    }
  }
  for (const Cut& c : cuts)
    if (c.head == term_start.back()) return apply(plain, c, complete);
  return apply(plain, cuts[0], complete);
}

std::string elide_fit(std::string_view plain, ElideFits fits, void* ctx, bool complete) {
  return elide_fit_from(plain, 0, fits, ctx, complete);
}

std::string elide_fit_from(std::string_view plain, size_t keep, ElideFits fits, void* ctx, bool complete) {
  std::vector<Cut> cuts = cuts_of(plain, complete);
  if (keep > 0) {
    std::erase_if(cuts, [&](const Cut& c) { return c.head <= keep; });
    if (cuts.empty()) return std::string();
  }
  // Longer results keep more; among equally long ones the longer beginning.
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
    return a.length != b.length ? a.length < b.length : a.head < b.head;
  });
  if (!fits(apply(plain, cuts[0], complete), ctx)) return std::string();
  // Few cuts: the longest that fits, tried from the longest down.
  if (cuts.size() <= ELIDE_TRY_ALL) {
    for (size_t k = cuts.size(); k-- > 1;) {
      std::string t = apply(plain, cuts[k], complete);
      if (fits(t, ctx)) return t;
    }
    return apply(plain, cuts[0], complete);
  }
  size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(apply(plain, cuts[mid], complete), ctx))
      lo = mid;
    else
      hi = mid - 1;
  }
  // Width does not grow with length everywhere (scripts are narrower): a few
  // longer cuts past the one found may fit too.
  for (size_t k = lo + 1; k < cuts.size() && k <= lo + ELIDE_LOOK_PAST; k++)
    if (fits(apply(plain, cuts[k], complete), ctx)) lo = k;
  return apply(plain, cuts[lo], complete);
}

void elide_term_span(std::string_view t, size_t* a, size_t* b) {
  const size_t n = t.size();
  size_t from = std::min(*a, n), to = std::max(from, std::min(*b, n));
  // The innermost group holding [from, to): its opening is the deepest one
  // still open at from whose closing comes at or after to.
  std::vector<size_t> open;
  for (size_t i = 0; i < from; i++) {
    if (opens(t[i])) open.push_back(i);
    else if (closes(t[i]) && !open.empty()) open.pop_back();
  }
  // Depth reached going from `from` to `to`: groups closed on the way are
  // not around the span.
  size_t keep = open.size(), depth = open.size();
  for (size_t i = from; i < to; i++) {
    if (opens(t[i])) depth++;
    else if (closes(t[i]) && depth > 0) {
      depth--;
      keep = std::min(keep, depth);
    }
  }
  open.resize(keep);
  const size_t start = open.empty() ? 0 : open.back() + 1;
  // Back to the start of the term at the group's level, forward to its end.
  size_t lo = start;
  size_t level = 0;
  for (size_t i = start; i < from; i++) {
    if (opens(t[i])) level++;
    else if (closes(t[i]) && level > 0) level--;
    else if (t[i] == '+' && level == 0) lo = i + 1;
  }
  size_t hi = n;
  level = 0;
  // Opened inside the span but not closed before `to`: pass their closers.
  for (size_t i = start; i < n; i++) {
    if (opens(t[i])) level++;
    else if (closes(t[i])) {
      if (level == 0) {
        hi = i;
        break;
      }
      level--;
    } else if (t[i] == '+' && level == 0 && i >= to) {
      hi = i;
      break;
    }
  }
  *a = lo;
  *b = std::max(lo, hi);
}

size_t elide_group_end(std::string_view t, size_t at) {
  size_t level = 0;
  for (size_t i = at; i < t.size(); i++) {
    if (opens(t[i])) level++;
    else if (closes(t[i])) {
      if (level == 0) return i;
      level--;
    }
  }
  return t.size();
}

std::string elide_spine(std::string_view t, size_t at) {
  const size_t n = t.size();
  at = std::min(at, n);
  const std::vector<size_t> close = closers_of(t);
  std::vector<size_t> around;
  for (size_t i = 0; i < at; i++) {
    if (opens(t[i])) around.push_back(i);
    else if (closes(t[i]) && !around.empty()) around.pop_back();
  }
  // The '+' at the level of [from, to)'s start, last or first, or npos.
  auto plus_at_level = [&](size_t from, size_t to, bool last) {
    size_t found = std::string_view::npos, level = 0;
    for (size_t i = from; i < to; i++) {
      if (opens(t[i])) level++;
      else if (closes(t[i]) && level > 0) level--;
      else if (t[i] == '+' && level == 0) {
        found = i;
        if (!last) break;
      }
    }
    return found;
  };
  std::string out;
  // Down: from each level's start to the next opener around `at` (or at),
  // the terms before the one that leads on as one ellipsis.
  size_t from = 0;
  for (size_t k = 0; k <= around.size(); k++) {
    const size_t to = k < around.size() ? around[k] : at;
    const size_t q = plus_at_level(from, to, true);
    if (q != std::string_view::npos) {
      out += ELIDE_MARK;
      out.append(t.substr(q, to - q));
    } else {
      out.append(t.substr(from, to - from));
    }
    if (k < around.size()) out += t[to];
    from = to + 1;
  }
  // Up: from `at` to each closer of those groups (or the end), the terms
  // after the one that leads out as one ellipsis.
  from = at;
  for (size_t k = around.size() + 1; k-- > 0;) {
    const size_t to = k > 0 ? std::min(close[around[k - 1]], n) : n;
    const size_t q = plus_at_level(from, to, false);
    if (q != std::string_view::npos) {
      out.append(t.substr(from, q + 1 - from));
      out += ELIDE_MARK;
    } else {
      out.append(t.substr(from, to - from));
    }
    if (to >= n) break;
    if (k > 0) out += t[to];
    from = to + 1;
  }
  return out;
}
