// The view as one text (--view, the web page's links): what it sets against
// the four options it stands for, its refusals with the column in the text
// shown, and the text of a view read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "ordinal/ord.h"

namespace {

bool parse_args(std::vector<std::string> args, AppOptions* o, std::string* err) {
  args.insert(args.begin(), "ordline");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  char buf[600] = {0};
  const bool ok = options_parse(int(argv.size()), argv.data(), o, buf, sizeof buf);
  *err = buf;
  return ok;
}

void expect_same_view(const AppOptions& a, const AppOptions& b, const std::string& what) {
  EXPECT_EQ(a.has_goto, b.has_goto) << what;
  if (a.has_goto && b.has_goto) {
    EXPECT_EQ(Ord_compare(a.goto_target, b.goto_target), 0) << what;
  }
  EXPECT_EQ(a.has_zoom, b.has_zoom) << what;
  EXPECT_DOUBLE_EQ(a.zoom_decades, b.zoom_decades) << what;
  ASSERT_EQ(a.rows.size(), b.rows.size()) << what;
  for (size_t i = 0; i < a.rows.size(); i++)
    for (int j = 0; j < 7; j++) EXPECT_EQ(a.rows[i].flag[j], b.rows[i].flag[j]) << what << " row " << i;
  EXPECT_EQ(a.has_depth, b.has_depth) << what;
  EXPECT_EQ(a.depth, b.depth) << what;
}

TEST(ViewText, ReadsAsTheOptionsItStandsFor) {
  struct Case {
    const char* view;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"goto=psi_%7B0%7D(Omega_%7B2%7D)&zoom=1e6&rows=111111,101111&depth=-1",
       {"--goto", "psi_{0}(Omega_{2})", "--zoom", "1e6", "--rows", "111111,101111", "--depth", "-1"}},
      {"goto=psi_{0}(Omega_{2})", {"--goto", "psi_{0}(Omega_{2})"}},  // braces as typed
      // Six switches are a row from before the seventh column, which stays off.
      {"rows=1111111,101111", {"--rows", "1111111,1011110"}},
      {"rows=0000001", {"--rows", "0000001"}},
      {"depth=7&zoom=1e2.5", {"--zoom", "1e2.5", "--depth", "7"}},
      {"goto=omega+1", {"--goto", "omega+1"}},  // a '+' is itself, not a space
      {"goto=omega%2B1", {"--goto", "omega+1"}},
      {"goto=%CE%B5_0", {"--goto", "epsilon_{0}"}},  // UTF-8 Greek, encoded
      {"&&zoom=1e3&", {"--zoom", "1e3"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    AppOptions by_view, by_args;
    std::string err;
    ASSERT_TRUE(parse_args({"--view", c.view}, &by_view, &err)) << c.view << ": " << err;
    ASSERT_TRUE(parse_args(c.args, &by_args, &err)) << err;
    expect_same_view(by_view, by_args, c.view);
    options_release(&by_view);
    options_release(&by_args);
  }
}

TEST(ViewText, RefusalsNameTheColumnInTheTextShown) {
  struct Case {
    const char* view;
    size_t column;
    const char* reason;  // start of the reason
    std::string shown;
    const char* value = nullptr;  // the refused part's value as the go-to box would hold it alone
    size_t value_column = 0;
  };
  using namespace std::string_literals;  // shown texts may hold a NUL
  const Case cases[] = {
      {"goto=psi_(&zoom=1e3", 10, "goto: expected", "goto=psi_(&zoom=1e3", "psi_(", 6},
      {"goto=%CE%B5_0&zoom=1e", 15, "zoom 1e: expected 1eK", "goto=\xCE\xB5_0&zoom=1e", "1e", 15},
      {"depth=3&rows=12", 14, "rows 12: expected rows of seven (or six) switches", "depth=3&rows=12", "12", 14},
      {"depth=-2", 7, "depth -2: expected a whole number", "depth=-2", "-2", 7},
      {"zoom=1e2&colour=red", 10, "colour: unknown part", "zoom=1e2&colour=red", "red", 17},
      {"zoom", 1, "zoom: expected NAME=VALUE", "zoom", "", 6},
      {"goto=%zz&depth=1", 6, "goto: a broken %XX escape", "goto=%zz&depth=1", "%zz", 6},
      {"zoom=1e2&goto=%CE%B5_%7B0%7D(", 20, "goto: ", "zoom=1e2&goto=\xCE\xB5_{0}(", "\xCE\xB5_{0}(", 15},
      // Columns count characters in keys too.
      {"\xCF\x89\xCF\x89=%zz", 4, "\xCF\x89\xCF\x89: a broken %XX escape", "\xCF\x89\xCF\x89=%zz"},
      {"depth=1&\xCF\x89=1", 9, "\xCF\x89: unknown part", "depth=1&\xCF\x89=1"},
      // A decoded control character ends no value early.
      {"zoom=1e6%00junk", 9, "zoom: unexpected byte 0x00", "zoom=1e6\0junk"s},
      {"depth=5%00junk", 8, "depth: unexpected byte 0x00", "depth=5\0junk"s},
      {"rows=111111%00junk", 12, "rows: unexpected byte 0x00", "rows=111111\0junk"s},
      {"goto=%CE%B5_%7B0%7D%0A", 11, "goto: unexpected byte 0x0a", "goto=\xCE\xB5_{0}\n"},
      // Typed as they are, in a key or a value, and named without the text
      // around them, so that the refusal stays one line.
      {"depth=1&\xCF\x89\n\n=1", 10, "unexpected byte 0x0a", "depth=1&\xCF\x89\n\n=1"},
      {"zoom\n", 5, "unexpected byte 0x0a", "zoom\n"},
      {"goto=%CE%B5_\t0", 8, "unexpected byte 0x09", "goto=\xCE\xB5_\t0"},
      {"goto=%zz\x7f", 9, "unexpected byte 0x7f", "goto=%zz\x7f"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    char err[600] = {0};
    ViewRefusal why;
    EXPECT_FALSE(options_parse_view(c.view, &o, err, sizeof err, &why)) << c.view;
    EXPECT_EQ(why.column, c.column) << c.view;
    EXPECT_EQ(why.reason.rfind(c.reason, 0), 0u) << c.view << ": " << why.reason;
    EXPECT_EQ(why.shown, c.shown) << c.view;
    if (c.value) {
      EXPECT_EQ(why.value, c.value) << c.view;
      EXPECT_EQ(why.value_column, c.value_column) << c.view;
    }
    EXPECT_EQ(std::string(err), "ordline: --view: column " + std::to_string(c.column) + ": " + why.reason);
    EXPECT_EQ(std::string(err).find('\n'), std::string::npos);
    options_release(&o);
  }
}

TEST(ViewText, TheTextOfAViewReadsBack) {
  std::vector<NotationRow> rows(2);
  for (int j = 0; j < 7; j++) {
    rows[0].flag[j] = 1;
    rows[1].flag[j] = j != 1 && j != 6;
  }
  const std::string text = options_view_text("psi_{0}(Omega_{2}+omega)", 6.25, rows, 5);
  EXPECT_EQ(text, "goto=psi_%7B0%7D(Omega_%7B2%7D+omega)&zoom=1e6.25&rows=1111111,1011110&depth=5");
  AppOptions back, want;
  std::string err;
  ASSERT_TRUE(parse_args({"--view", text}, &back, &err)) << err;
  ASSERT_TRUE(parse_args({"--goto", "psi_{0}(Omega_{2}+omega)", "--zoom", "1e6.25", "--rows", "1111111,101111",
                          "--depth", "5"},
                         &want, &err));
  expect_same_view(back, want, text);
  options_release(&back);
  options_release(&want);

  // Whole decades lose their point; no ordinal at the centre leaves the view
  // to its rows and depth; the zoom never goes below the home view's.
  EXPECT_EQ(options_view_text("omega", 3.0, {}, -1), "goto=omega&zoom=1e3&depth=-1");
  EXPECT_EQ(options_view_text(nullptr, 3.0, rows, -1), "rows=1111111,1011110&depth=-1");
  EXPECT_EQ(options_view_text("1", -0.2, {}, 2), "goto=1&zoom=1e0&depth=2");
  // A compact text with names (as Ctrl+C and the page's address write a long
  // one) goes through a link and reads back as its ordinal.
  const std::string named = options_view_text("omega^{b+1}+omega^{b} where b = omega^{2}.3+omega", 2.0, {}, -1);
  EXPECT_EQ(named, "goto=omega%5E%7Bb+1%7D+omega%5E%7Bb%7D%20where%20b%20%3D%20omega%5E%7B2%7D.3+omega&zoom=1e2&depth=-1");
  AppOptions linked, typed;
  ASSERT_TRUE(parse_args({"--view", named}, &linked, &err)) << err;
  ASSERT_TRUE(parse_args({"--goto", "omega^{omega^{2}.3+omega+1}+omega^{omega^{2}.3+omega}", "--zoom", "1e2", "--depth",
                          "-1"},
                         &typed, &err))
      << err;
  expect_same_view(linked, typed, named);
  options_release(&linked);
  options_release(&typed);
  // Separators and spaces inside a value are escaped.
  EXPECT_EQ(options_view_text("a&b=c d", 1.0, {}, -1), "goto=a%26b%3Dc%20d&zoom=1e1&depth=-1");
}

}  // namespace
