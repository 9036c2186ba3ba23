// Ordinal texts fitted to their place on screen: the whole text where it
// fits, its compact form where that fits, and otherwise the compact form cut
// to its beginning and end around an ellipsis (ordinal/elide.h), choosing
// the cut by trying it with the drawing's own walk (text_fits). A FitEntry
// keeps what one ordinal's texts under one row cost to build, so that a label
// seen again is fitted from kept texts; the plot keeps one beside each kept
// expansion. No state of its own.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ordinal/ord.h"
#include "text/draw.h"

// Where a text may go.
constexpr int FIT_KEEP_OUTS = 2;
struct FitPlace {
  float x = 0, y = 0;  // the pen (read-out: where a one-line text starts)
  float right = 0;     // a line's glyphs end at or left of it; a wrapped text wraps there
  TextBox keep_out[FIT_KEEP_OUTS];  // a line's glyphs overlap none of them
  // Wrapped texts (the read-out): a text of one line starts at y, its pen x
  // moved left so that it ends at end_x when it would pass it (never left of
  // 0); a longer one starts at x and is a block of up to max_lines lines that
  // ends at the bottom of keep_in, each line at least step below the last and
  // clear of the scripts of the line above. Every glyph lies within keep_in's
  // rows and left of right, and overlaps none of keep_out.
  bool wrapped = false;
  float end_x = 0;
  TextBox keep_in;
  float step = 0;
  int max_lines = 1;
  // The whole text or its compact form only: the caller cuts it itself
  // (the labels, beside their neighbours).
  bool whole_only = false;
};
bool fit_same_place(const FitPlace& a, const FitPlace& b);
// Where a wrapped place puts a marked-up text: its pen x, the pen y of each
// line and the box of its glyph cells. False when it does not fit.
constexpr int FIT_MAX_LINES = 3;
struct FitLines {
  float x = 0;
  float wrap_right = 0;  // where the lines wrap (0: one line)
  int count = 0;
  float y[FIT_MAX_LINES] = {};
  TextBox box;
};
bool fit_wrapped_lines(const FitPlace& p, const char* text, FitLines* out);

// Plain texts up to this length are built whole; longer ones only this far,
// and are then cut after their beginning (their end is not known).
constexpr size_t FIT_MAX_PLAIN = size_t(1) << 17;

struct FitEntry {
  uint64_t key = 0;           // the row's flags and the line height (set by the owner)
  bool made = false;          // the fields below are filled
  std::string plain;          // the whole plain text, or its beginning (incomplete); emptied once compact is made
                              // unless whole is kept
  bool complete = false;      // plain is the whole text
  char* whole = nullptr;      // the whole text marked up, when at most DISPLAY_MAX_PLAIN long
  bool compact_made = false;
  std::string compact;        // the compact form (or plain's beginning, incomplete)
  char* compact_marked = nullptr;  // marked up, when at most DISPLAY_MAX_PLAIN long
  char* shown = nullptr;      // the last cut text, marked up, and the room it was cut for
  float shown_room = 0;
  std::unordered_map<std::string, std::string> cuts;  // cuts tried: plain -> marked up
  size_t cut_bytes = 0;
  bool chosen_made = false;   // the text last chosen (one of the three, or null) and its place
  char* chosen = nullptr;
  FitPlace chosen_place;
};
void fit_entry_free(FitEntry* e);

// The lower end, built when the text is first needed.
using FitOrd = Ord (*)(void* ctx);

// What fit_text chose: the whole text, its compact form, a cut of the compact
// form (or nothing), and the plain text it came from, for fitting it again
// beside its neighbours (plot/labels.h).
enum class FitKind { none, whole, compact, cut };
struct FitInfo {
  FitKind kind = FitKind::none;
  std::string source;     // the whole plain text (kind whole), else the compact form
  bool complete = true;   // source is a whole text, not only its beginning
};

// The marked-up text of the ordinal under row that fits place (null: nothing
// fits, not even the ellipsis). With e the text is e's (kept); with e null a
// new heap block the caller frees. Runs the markup passes in the current font.
// With info, also says what was chosen.
char* fit_text(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place,
               FitInfo* info = nullptr);

// Fitting plain texts that are not an ordinal's whole text: both markup
// passes over plain (at most DISPLAY_MAX_PLAIN bytes), as a heap block the
// caller frees; whether a marked-up text fits place.
char* fit_marked(const std::string& plain);
bool fit_fits(const char* marked, const FitPlace& place);
// The longest cut of plain that keeps byte `keep` (ordinal/elide.h) and fits
// place written between before and after, as that whole plain text; empty
// when none does.
std::string fit_cut_between(const std::string& before, const std::string& plain, const std::string& after,
                            size_t keep, bool complete, const FitPlace& place);
