// Sections: words of a line; the commands; calc_command.
#include "calc/calc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/parse.h"
#include "core/growarray.h"
#include "core/memstack.h"
#include "ordinal/brief.h"
#include "ordinal/category.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"

// The Greek letters are written as UTF-8 bytes in hex escapes. A hex escape runs on over every hex
// digit after it, so each must be followed by a space, a backslash or another character that is no
// hex digit.
const char* const CALC_USAGE =
    "usage:\n"
    "ordline-calc fs ORD [N] [--brief]\n"
    "                             the first N elements (default 5, at most 100000) of ORD's fundamental sequence,\n"
    "                             each as the default-row text, on one line, separated by single spaces;\n"
    "                             with --brief each in its compact form (below)\n"
    "ordline-calc show ORD [ROW]  ORD's text under ROW: seven digits 0/1 for the columns n, alpha.n, omega^alpha,\n"
    "                             epsilon_alpha, varphi_alpha(beta), Omega_alpha, varphi(alpha,beta,gamma)\n"
    "                             (default 1111110); six digits leave the last column off\n"
    "ordline-calc brief ORD [ROW] the same text in its compact form (below): each run of k >= 2 copies of one\n"
    "                             chain of nesting steps written once with its count, and each part that\n"
    "                             repeats written once under a name, where that is shorter\n"
    "ordline-calc cat ORD         the category number and its legend text, e.g. \"9 Bachmann-Howard ordinals\";\n"
    "                             categories are defined for countable ordinals only, so an uncountable ORD\n"
    "                             (leading term with a nonzero subscript, or I) answers an error\n"
    "ordline-calc cmp A B         -1, 0 or 1\n"
    "ordline-calc                 reads such commands from standard input, one per line (at most 32 MiB, room for\n"
    "                             any text the calculator writes), and answers each with exactly one line on\n"
    "                             standard output, in order\n"
    "ordline-calc --json ...      the same, one command or standard input, each answer one line of JSON:\n"
    "                             {\"ok\": true, \"value\": \"...\"} (fs: \"value\": [\"...\", ...], one string an element)\n"
    "                             or {\"ok\": false, \"error\": \"...\", \"column\": C}; exit status as without it\n"
    "\n"
    "ORD is written as the viewer writes it under any row: 0, a natural number up to 4294967294, psi_{A}(B),\n"
    "Omega, Omega_{A}, omega, omega^{A}, epsilon_{A}, varphi_{A}(B), I (alone or as psi_{0}(I)), sums A+B with the\n"
    "largest term first (equal terms repeated, as omega+omega, add up), and A.k (A times k); parentheses group.\n"
    "A script may be one token without braces (omega^2, psi_0(1), Omega_omega), and the Greek letters may be typed\n"
    "in UTF-8: \xCF\x89 \xCE\xB5 \xCF\x86 \xCF\x88 \xCE\xA9. A form reads as the ordinal the viewer writes so, and every term must be in\n"
    "Buchholz normal form: a form the viewer never writes for that ordinal, a term outside the normal form\n"
    "(psi_{0}(psi_{0}(Omega))) or a sum not combined (1+omega) is refused, with what to write instead.\n"
    "Braces and parentheses nest at most 20000 levels deep.\n"
    "\n"
    "Compact form: {C}^{[k]}(X) is C applied k times to X, C a text with one hole x inside its braces or\n"
    "parentheses (x stands for the text inside), k a decimal >= 2 without leading zeros, X a text; maps nest,\n"
    "and a '{' right after ^ or _ opens a script, every other one a map. {psi_{0}(Omega_{Omega_{x}})}^{[3]}(2)\n"
    "is psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{2}})}})}}). A compact ORD is read as\n"
    "its full text, which may be at most 2 MiB long and 20000 levels deep, and must be one the viewer writes.\n"
    "Names: T where b = D, c = E, ... is T with each name written as the text after its '=': omega^{b+7}+\n"
    "omega^{b+6}.7 where b = omega^{7}.8+omega^{6} is omega^{omega^{7}.8+omega^{6}+7}+omega^{omega^{7}.8+omega^{6}+6}.7.\n"
    "A name is a lowercase letter other than x, alone, digits after it if need be (b, c, b2); a definition may\n"
    "use maps, a map's hole x, and the names defined after it; a name takes a coefficient (b.3) only where it\n"
    "stands for one term without one. A name defined with the hole x is applied as NAME(X), its text with X in\n"
    "place of x: psi_{0}(b(b(3))+b(2)) where b = Omega_{x} is psi_{0}(Omega_{Omega_{3}}+Omega_{2}), and\n"
    "{b}^{[3]}(2) is b(b(b(2))). On a command line a definition ends at a space or a ',' outside brackets.\n"
    "Levels: {C}^{[k1,k2,...,km]}(X) is C applied k1 times around C applied k2 times ... around X, each count\n"
    "at least 1, where C holds a count a,b,... that steps with the level (a, then b, 2b-a, ...), read in C alone:\n"
    "{{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2,1]}(2) is {{Omega_{x}}^{[5]}(psi_{0}(x))}^{[2]}({Omega_{x}}^{[3]}(\n"
    "psi_{0}(2))).\n"
    "Errors name the column in characters, counted from the start of the command line, its words joined by\n"
    "single spaces.\n";

// A new value for either of these two constants stops the build here until the wording above is
// brought into line with it.
static_assert(CALC_MAX_DEPTH == 20000, "the usage text states the bound on nesting");
static_assert(CALC_MAX_EXPANDED == size_t(2) << 20, "the usage text states the bound on written-out texts");

namespace {

// ---- words of a line -------------------------------------------------------

struct Word {
  // Points into the command line, with no terminating NUL of its own, so it is read only together
  // with len and only while the line lives.
  const char* s;
  size_t len;
  // Counted in bytes, not characters; Failure::fail turns it into characters when an error is
  // reported.
  size_t col;  // 1-based
};

struct Failure {
  CalcResult* r;
  const char* line;  // the command line, whose byte columns the errors give
  // Takes a 1-based byte column and stores a character column, by counting the bytes before it
  // that do not continue a UTF-8 sequence. With "cat ωx" an error at the x comes in as byte column
  // 7 and goes out as column 6. A column one past the end of the line is allowed, since only the
  // bytes before it are read. Returning 0 lets a command fail with a single return statement.
  int fail(size_t col, const char* msg) {
    // Counted in characters: a Greek letter typed in UTF-8 is one.
    size_t chars = 1;
    for (size_t i = 0; i + 1 < col; i++) chars += (uint8_t(line[i]) & 0xC0) != 0x80;
    r->ok = 0;
    r->column = chars;
    r->error = msg;
    return 0;
  }
};

// The length is compared first, so memcmp stays inside the word and a mere prefix of a name does
// not match.
bool word_is(const Word& w, const char* s) { return w.len == std::strlen(s) && std::memcmp(w.s, s, w.len) == 0; }

// The arena of the commands; made on first use, reset after every command.
MemStack* calc_arena() {
  static MemStack arena;
  static bool made = false;
  if (!made) {
    MemStack_create(&arena);
    made = true;
  }
  return &arena;
}

size_t arena_used() {
  uint32_t used, total;
  MemStack_usage(calc_arena(), &used, &total);
  return used;
}

// Parses an ordinal word; columns in its errors are counted in the line.
bool parse_word(const Word& w, Ord* out, Failure& f) {
  // Both columns start at 1, hence the minus one: a word at column 8 with its error at column 3 is
  // reported at 10.
  CalcParse p = calc_parse(w.s, w.len);
  if (!p.ok) {
    f.fail(w.col + p.column - 1, p.message);
    return false;
  }
  *out = p.value;
  return true;
}

// ---- the commands --------------------------------------------------------------

int cmd_fs(const Word* w, size_t n, Failure& f) {
  Ord a;
  if (!parse_word(w[1], &a, f)) return 0;
  // A last word --brief writes each element in its compact form.
  bool brief = n >= 3 && word_is(w[n - 1], "--brief");
  // Dropping the flag from the count lets the checks below treat the rest alike: "fs X 3 --brief"
  // goes on as three words. A flag anywhere but last is not recognised, so "fs X --brief 3" still
  // has four words and fails at the 3.
  if (brief) n--;
  uint32_t count = CALC_DEFAULT_ELEMENTS;
  if (n == 4) return f.fail(w[3].col, "unexpected argument; usage: fs ORD [N] [--brief]");
  if (n == 3) {
    uint64_t v = 0;
    bool digits = w[2].len > 0;
    for (size_t i = 0; i < w[2].len && digits; i++) {
      char c = w[2].s[i];
      digits = c >= '0' && c <= '9';
      // Accumulation stops once the value is past the limit, so a very long run of digits cannot
      // wrap round to a small number. The loop still looks at the remaining characters, and a
      // letter among them is refused.
      if (digits && v <= CALC_MAX_ELEMENTS) v = v * 10 + uint64_t(c - '0');
    }
    if (!digits || v < 1 || v > CALC_MAX_ELEMENTS) return f.fail(w[2].col, "N must be a number from 1 to 100000");
    count = uint32_t(v);
  }
  // Zero and successors are turned away before Ord_fundseq is called, so it is asked for limit
  // ordinals only.
  if (a.count == 0) return f.fail(w[1].col, "0 has no fundamental sequence");
  if (Ord_issucc(a)) return f.fail(w[1].col, "a successor ordinal has no fundamental sequence");

  // The elements' texts are not known before they are built, and a deep
  // sequence's grow fast: build 16, then twice as many each round, until all N
  // fit or the answer or the arena passes its bound.
  size_t base = arena_used();
  // The last round is cut to exactly the count asked for: N = 100 builds 16, 32, 64 and then 100
  // elements, while N = 5 takes a single round of 5. Each round starts again from the first
  // element.
  for (uint32_t k = count < 16 ? count : 16;; k = k * 2 < count ? k * 2 : count) {
    // The worklist is a global that exists only around this call; releasing it at once means
    // neither a further round nor an early return leaves it allocated.
    GrowArray_create(&ord_worklist, sizeof(Ord));
    FundSeq s = Ord_fundseq(a, k);
    GrowArray_release(&ord_worklist);
    std::vector<std::string> texts;
    size_t total = 0;  // the answer's length, the elements joined by spaces
    bool too_long = false;
    for (uint32_t i = 0; i < k && !too_long; i++) {
      size_t len = 0;
      // The total never passes CALC_MAX_ANSWER, because an element is added only after it was
      // checked against the room, so this subtraction cannot wrap.
      size_t room = CALC_MAX_ANSWER - total;
      // A compact element stands for its full text, which is read back only
      // up to CALC_MAX_EXPANDED bytes.
      char* t = Ord_markup_bounded(s.elems[i], ORD_DEFAULT_ROW, brief ? CALC_MAX_EXPANDED : room, &len);
      if (!t) {
        too_long = true;
      } else {
        std::string e(t, len);
        if (brief) e = markup_brief(e);
        // Every element but the first also needs one byte for the space before it. In brief mode
        // this is the first check of the compact text against the room, as the call above was
        // bounded by the size of the full text instead.
        if (e.size() + (i ? 1 : 0) > room) {
          too_long = true;
        } else {
          total += e.size() + (i ? 1 : 0);
          texts.push_back(std::move(e));
        }
      }
      std::free(t);
    }
    // The texts are copies of their own, so the sequence can go before the outcome of the round is
    // decided, and each way out below is covered by this one call.
    FundSeq_free(s);
    if (too_long) return f.fail(w[1].col, "answer longer than 16 MiB");
    if (k == count) {
      // The total already counts the separators, so the joined answer needs one allocation. It has
      // to be built before the texts are moved into the list that calc_json reads.
      f.r->value.reserve(total);
      for (size_t i = 0; i < texts.size(); i++) {
        if (i) f.r->value += ' ';
        f.r->value += texts[i];
      }
      f.r->values = std::move(texts);
      f.r->is_list = true;
      return 1;
    }
    // The next round holds at least twice the elements, each at least as big.
    if ((arena_used() - base) * 4 > CALC_MAX_ARENA) {
      return f.fail(w[1].col, "the expansion needs more than 512 MiB of ordinal terms");
    }
    // The reset discards the parsed ordinal along with the round's terms, so it must be parsed
    // anew before the next round uses it.
    MemStack_reset(calc_arena());
    if (!parse_word(w[1], &a, f)) return 0;
  }
}

// ORD's full text under the row of word 2 (the default row without one).
int full_text(const Word* w, size_t n, Failure& f) {
  Ord a;
  if (!parse_word(w[1], &a, f)) return 0;
  // The default row, which also fills what a shorter ROW leaves out: six digits set the first six
  // columns and the seventh stays 0.
  uint32_t row[ROW_FLAGS] = {1, 1, 1, 1, 1, 1, 0};
  if (n == 3) {
    if (w[2].len != ROW_FLAGS && w[2].len != ROW_FLAGS_SHORT) return f.fail(w[2].col, "ROW must be seven (or six) digits 0 or 1");
    for (size_t i = 0; i < w[2].len; i++) {
      char c = w[2].s[i];
      if (c != '0' && c != '1') return f.fail(w[2].col + i, "ROW must be seven (or six) digits 0 or 1");
      row[i] = uint32_t(c - '0');
    }
  }
  size_t len = 0;
  char* t = Ord_markup_bounded(a, row, CALC_MAX_ANSWER, &len);
  if (!t) return f.fail(w[1].col, "answer longer than 16 MiB");
  f.r->value.assign(t, len);
  std::free(t);
  return 1;
}

int cmd_show(const Word* w, size_t n, Failure& f) { return full_text(w, n, f); }

int cmd_brief(const Word* w, size_t n, Failure& f) {
  // The size limit falls on the full text. An ordinal whose full text is too long is refused even
  // where its compact form would be short.
  if (!full_text(w, n, f)) return 0;
  f.r->value = markup_brief(f.r->value);
  return 1;
}

int cmd_cat(const Word* w, Failure& f) {
  Ord a;
  if (!parse_word(w[1], &a, f)) return 0;
  // Zero has no terms, so the count is tested before the first term is read. Terms stand largest
  // first, which is why the leading one alone decides.
  if (a.count && (a.terms[0].sub.count != 0 || OrdTerm_isI(a.terms[0]))) {
    return f.fail(w[1].col, "categories are defined for countable ordinals only, and this one is uncountable");
  }
  uint32_t c = Ord_category(a);
  char b[16];
  std::snprintf(b, sizeof b, "%u ", c);
  f.r->value = b;
  f.r->value += ORD_CATEGORY_NAMES[c];
  return 1;
}

int cmd_cmp(const Word* w, Failure& f) {
  Ord a, b;
  // Parsing stops at the first bad operand, so when both are wrong the error is the one in A.
  if (!parse_word(w[1], &a, f) || !parse_word(w[2], &b, f)) return 0;
  f.r->value = std::to_string(Ord_compare(a, b));
  return 1;
}

int cmd_cat_words(const Word* w, size_t, Failure& f) { return cmd_cat(w, f); }
int cmd_cmp_words(const Word* w, size_t, Failure& f) { return cmd_cmp(w, f); }

struct Command {
  const char* name;
  // Both bounds count the command's own name: fs allows four for the name, ORD, N and --brief.
  size_t min_words, max_words;
  const char* usage;
  int (*run)(const Word* w, size_t n, Failure& f);
};
const Command COMMANDS[] = {
    {"fs", 2, 4, "usage: fs ORD [N] [--brief]", cmd_fs},
    {"show", 2, 3, "usage: show ORD [ROW]", cmd_show},
    {"brief", 2, 3, "usage: brief ORD [ROW]", cmd_brief},
    {"cat", 2, 2, "usage: cat ORD", cmd_cat_words},
    {"cmp", 3, 3, "usage: cmp A B", cmd_cmp_words},
};

int dispatch(const Word* w, size_t n, Failure& f) {
  for (const Command& c : COMMANDS) {
    if (!word_is(w[0], c.name)) continue;
    if (n < c.min_words) {
      // The column is the one just after the last word, where the argument should have stood: 4
      // for a bare "cat".
      return f.fail(w[n - 1].col + w[n - 1].len, (std::string("missing argument; ") + c.usage).c_str());
    }
    // The first surplus word is at index max_words. The largest maximum is 4 and calc_run keeps
    // five words, so that word is there to be named.
    if (n > c.max_words) return f.fail(w[c.max_words].col, (std::string("unexpected argument; ") + c.usage).c_str());
    return c.run(w, n, f);
  }
  return f.fail(w[0].col, "unknown command (fs, show, brief, cat or cmp)");
}

}  // namespace

int calc_run(const char* line, size_t len, CalcResult* result) {
  *result = CalcResult{};
  Failure f{result, line};
  // Tabs separate words; any other control character (a NUL above all) is refused where it stands.
  for (size_t i = 0; i < len; i++) {
    const uint8_t c = uint8_t(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char why[64];
      std::snprintf(why, sizeof why, "unexpected byte 0x%02x", unsigned(c));
      return f.fail(i + 1, why);
    }
  }
  // Four words at most are meaningful; one more is kept to name as unexpected.
  Word w[5];
  size_t n = 0;
  for (size_t i = 0; i < len && n < 5;) {
    if (line[i] == ' ' || line[i] == '\t') {
      i++;
      continue;
    }
    size_t start = i;
    while (i < len && line[i] != ' ' && line[i] != '\t') i++;
    // An ordinal with names goes on through its definitions: ... where b = ..., c = ...
    if (n >= 2 && i - start == 5 && std::memcmp(line + start, "where", 5) == 0) {
      // The definitions join the word before them, which grows to cover the text from its own
      // start to here, and n stays as it is, so a ROW or second operand after them still counts as
      // the next word. The length returned must be above zero, or the scan would not advance.
      i = start + brief_where_length(std::string_view(line + start, len - start));
      Word& ord = w[n - 1];
      ord.len = size_t(line + i - ord.s);
      continue;
    }
    w[n++] = Word{line + start, i - start, start + 1};
  }
  // Must come before dispatch, which reads the first word unconditionally.
  if (n == 0) return f.fail(1, "empty command");
  MemStack* saved = current_memstack;
  // The commands build their ordinals on the current arena, so it is switched for the call and the
  // caller's is put back afterwards. The reset is done here once for success and failure alike;
  // the result keeps only strings, which outlive it.
  current_memstack = calc_arena();
  result->ok = dispatch(w, n, f);
  MemStack_reset(calc_arena());
  current_memstack = saved;
  return result->ok;
}

// The answer is filled either way, with the value or with a line such as "error: column 1: empty
// command"; the return value tells which.
int calc_command(const char* line, size_t len, std::string* answer) {
  CalcResult r;
  if (calc_run(line, len, &r)) {
    *answer = std::move(r.value);
    return 1;
  }
  *answer = "error: column " + std::to_string(r.column) + ": " + r.error;
  return 0;
}

namespace {

// Length of the well-formed UTF-8 sequence at s[0..n), or 0 where it is not one.
size_t utf8_sequence(const unsigned char* s, size_t n) {
  unsigned char c = s[0];
  // Lead bytes C0 and C1 could only start overlong forms, and those from F5 up only code points
  // past the end of Unicode, so they give 0 just as a stray continuation byte does.
  size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
  if (len == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F))) return 0;
  if (len == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F))) return 0;
  return len;
}

void json_string(const std::string& s, std::string* out) {
  out->push_back('"');
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(char(c));
      i++;
    } else if (c < 0x20 || c == 0x7F) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out->append(u);
      i++;
    } else if (size_t len = utf8_sequence(p + i, s.size() - i)) {
      out->append(s, i, len);
      i += len;
    } else {
      // Only one byte is consumed, and the scan tries again at the next. A three-byte sequence cut
      // off after two bytes therefore becomes two replacement characters.
      out->append("\\ufffd");
      i++;
    }
  }
  out->push_back('"');
}

}  // namespace

std::string calc_json(const CalcResult& r) {
  std::string out;
  if (!r.ok) {
    out = "{\"ok\": false, \"error\": ";
    json_string(r.error, &out);
    out += ", \"column\": " + std::to_string(r.column) + "}";
    return out;
  }
  out = "{\"ok\": true, \"value\": ";
  // The flag decides, not the number of elements, so fs with N = 1 still answers with an array.
  if (r.is_list) {
    out += '[';
    for (size_t i = 0; i < r.values.size(); i++) {
      if (i) out += ", ";
      json_string(r.values[i], &out);
    }
    out += ']';
  } else {
    json_string(r.value, &out);
  }
  out += '}';
  return out;
}
