// Reading a frame through its description (ordline --png FILE --describe
// OUT.json): the JSON read back into records, and the properties a frame must
// have, each checked against the description and, where it concerns pixels,
// the picture. Every check returns the problems it found, one line each (none:
// it holds), so a test can report them all and a new property is one more
// function here.
#pragma once
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/picture.h"

struct FrameText {
  std::string kind;  // "label", "name", "context", "readout", "legend", "rows", "goto", "message"
  bool has_ordinal = false;
  std::string ordinal;
  bool has_row = false;
  std::string row;
  std::string shown;
  Box box{0, 0, 0, 0};
  std::vector<Box> lines;
  int min_glyph_px = 0;
};

struct FrameRead {
  int width = 0, height = 0;
  std::vector<FrameText> texts;
  std::vector<Box> strip;  // per column: rows [y0, y1) (x0, x1 unused); y0 >= y1: none
};

// Reads the JSON of a description; false with the reason in *err.
bool frame_parse(const std::string& json, FrameRead* out, std::string* err);
bool frame_load(const std::string& path, FrameRead* out, std::string* err);

// What one run of ordline --png --describe made.
struct FrameRun {
  int status = -1;
  std::string err;     // its standard error
  Screenshot picture;  // width 0 when unreadable
  FrameRead frame;
  std::string problem;  // why the run gave no picture or description
};
// Runs ordline --png dir/name.png --describe dir/name.json with args, without
// a display, under a memory limit and a kill timeout (deep views may be slow).
FrameRun frame_run(const std::vector<std::string>& args, const std::string& dir, const std::string& name,
                           int timeout_s = 120);

// ---- properties ----
// (a) Completeness: every lit pixel lies on the strip, on the centre line
// (column W/2) or in some text's line box (boxes hold the glyphs' ink).
std::vector<std::string> frame_complete(const FrameRead& d, const Screenshot& pic);
// (b) The boxes match the pixels: a text's box is the union of its lines, and
// every line box, as far as it lies in the window, holds a lit pixel.
std::vector<std::string> frame_boxes_lit(const FrameRead& d, const Screenshot& pic);
// (c) Faithfulness: the pieces of every shown text that names an ordinal,
// between its "..." marks, appear in order in the ordinal's full text or in
// its compact text under the text's row (the engine in-process); a text cut
// from the beginning of a text longer than FIT_MAX_PLAIN may end in the
// closers of its open groups, found in order; a name is the named ordinal's.
std::vector<std::string> frame_faithful(const FrameRead& d);
// (d) The read-out names the ordinal `target` (as ordline-calc reads it).
std::vector<std::string> frame_readout_names(const FrameRead& d, const std::string& target);
// No two texts among the labels, names, context, read-out, legend and rows
// overlap (the legend's or the rows' own texts among themselves excepted): a
// box reaches where its ink's blur may light pixels, about two pixels past
// the ink, so two texts overlap where their boxes less that meet on lit
// pixels. The lines of one text do not overlap either, and no label, name or
// context line that shows in the window crosses its edge.
std::vector<std::string> frame_no_overlap(const FrameRead& d, const Screenshot& pic);
// Distinct ordinals never show the same text under one row.
std::vector<std::string> frame_distinct(const FrameRead& d);
// No glyph of a text in the window is below px_at_960 pixels, scaled by the
// window's height over 960.
std::vector<std::string> frame_min_glyph(const FrameRead& d, double px_at_960 = 8.0);

// The problems as one text for a failure message (the first few, and how many).
std::string problems_text(const std::vector<std::string>& problems, size_t most = 8);
