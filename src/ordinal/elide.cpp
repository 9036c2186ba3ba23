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

// Every cut at a term boundary: each position that starts a term of some group
// (the group's start, or just after a '+' at its level) paired with the end of
// that group. A group that is never closed ends with the text.
std::vector<Cut> cuts_of(std::string_view t, bool complete) {
  const size_t n = t.size();
  std::vector<size_t> close(n, n);
  std::vector<size_t> open;
  for (size_t i = 0; i < n; i++) {
    if (opens(t[i])) {
      open.push_back(i);
    } else if (closes(t[i]) && !open.empty()) {
      close[open.back()] = i;
      open.pop_back();
    }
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
  add(0);
  for (size_t i = 0; i < n; i++) {
    if (opens(t[i])) {
      stack.push_back(i);
      add(i + 1);
    } else if (closes(t[i])) {
      if (!stack.empty()) stack.pop_back();
    } else if (t[i] == '+') {
      add(i + 1);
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
  std::vector<Cut> cuts = cuts_of(plain, complete);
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
