// The command line of ordline: the viewer, optionally starting on a chosen
// view, or --png FILE for one picture of a view without any window. Owns
// app_options, this run's parsed command line (its --goto ordinal included).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/limits.h"
#include "longreal/longreal.h"
#include "ordinal/ord.h"
#include "plot/locate.h"

// A picture without --size: the window ordline opens on a 1920 x 1080 display.
constexpr int32_t OPTIONS_DEFAULT_WIDTH = 864, OPTIONS_DEFAULT_HEIGHT = 648;

struct AppOptions {
  std::string png_path;                 // --png FILE: one picture, no window; empty: the viewer
  int32_t width = 0, height = 0;        // --size WxH (only with --png); 0: the default
  std::string describe_path;            // --describe FILE (only with --png): the frame's texts as JSON
  bool has_goto = false;
  Ord goto_target{};                    // --goto: a fresh tree, released by options_release
  bool has_zoom = false;
  double zoom_decades = 0.0;            // --zoom 1eK: K
  std::vector<NotationRow> rows;        // --rows: row 0 first; empty keeps the default row
  bool has_depth = false;
  int32_t depth = -1;                   // --depth N
  bool help = false;                    // --help
};

extern AppOptions app_options;

// Parses argv[1..argc). The viewer ignores arguments it does not know (desktop
// launchers pass some); a --png run accepts only its own. On failure writes one
// line (no newline) into err and returns false.
bool options_parse(int argc, char** argv, AppOptions* o, char* err, size_t err_size);
void options_release(AppOptions* o);

// Why a view text was refused, as the go-to box shows it: the text decoded,
// the 1-based character column of the problem in it, and the reason.
struct ViewRefusal {
  std::string shown;
  size_t column = 0;
  std::string reason;
  std::string value;        // the refused part's value, decoded
  size_t value_column = 0;  // 1-based column in shown where that value starts
};

// The view as one text, as --view takes it and the web page's links hold it
// after the '#': "goto=ORD&zoom=1eK&rows=R,...&depth=N", any of the parts in
// any order, each value URL-encoded (%XX; a '+' is itself). Sets the options
// those four options would. On failure writes one line into err ("ordline:
// --view: column N: reason") and fills refusal when one is given.
bool options_parse_view(const char* text, AppOptions* o, char* err, size_t err_size,
                        ViewRefusal* refusal = nullptr);
// The text of a view for a link, read back by options_parse_view: the ordinal
// under the centre line (ordline-calc's syntax; none: no goto and no zoom),
// the zoom in decades over the home view, the notation rows and the depth limit.
std::string options_view_text(const char* goto_text, double decades, const std::vector<NotationRow>& rows,
                              int32_t depth);

// The usage text for --help.
extern const char* const OPTIONS_USAGE;

// Puts a started app (app_start has run at the final window size) on the view
// the options ask for: line ends, notation rows and depth limit. Returns false
// with one line in why when the ordinal cannot be placed on the line.
bool options_apply(const AppOptions& o, AppState* app, char* why, size_t why_size);

// The view --goto alone opens on, for a window of that size: where a flight to
// `target` ends (flight_final_view), so starting there and flying there agree.
// Refused with the reason in *why when given.
bool options_goto_view(Ord target, int32_t width, int32_t height, LongReal* left_x, LongReal* right_x,
                       PlaceCheck* why = nullptr);
// Zooms the line ends 10^decades about the centre line of a window of that
// width, exactly (in LongReal steps); replaces them, freeing the old ones.
void options_zoom_centre(int32_t width, double decades, LongReal* left_x, LongReal* right_x);
