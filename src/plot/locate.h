// Where an ordinal lies on screen for given line ends, found by descending the
// same cut rule as segment (ignoring the screen), the check every placement
// makes first (countable, at most psi_0(I), before the counting wall, within
// the placement bounds of core/limits.h), and views centred on an ordinal at
// a chosen zoom. No state: a LocatePath is the caller's.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/memstack.h"
#include "longreal/longreal.h"
#include "ordinal/fundseq.h"
#include "ordinal/ord.h"
#include "ordinal/ordval.h"

// Expansions a descent may take unless the caller asks for more (up to
// PLACE_MAX_DEPTH): enough for every named ordinal and the views near them.
constexpr uint32_t PLACE_DEPTH_DEFAULT = 64;

// Why an ordinal can or cannot be placed on the line.
enum class PlaceCheck {
  OK,
  UNCOUNTABLE,  // the line holds the countable ordinals only
  ABOVE_TOP,    // above psi_0(I), the line's right end
  BEYOND_WALL,  // past the plotter's counting wall: no zoom shows it
  TOO_COSTLY,   // the search would pass PLACE_MAX_WORK
  TOO_DEEP,     // the target lies more expansions down than the search may go (PLACE_MAX_DEPTH at most)
  UNREACHED,    // inside a leaf interval (below a successor): on no view
};

// The reason in one line, the same for every path that places an ordinal
// (--goto, --view, the go-to box, links, flights); empty for OK.
std::string locate_refusal(PlaceCheck c);

// One level of a descent: the piece j of the interval's cut (0: the first,
// which takes a larger share behind a limit), the interval's firstrun, and
// whether the element the first cut stops at is a successor. These decide
// the cut points from the interval's ends alone.
struct LocateStep {
  uint32_t j;
  uint32_t firstrun;
  bool first_successor;
};

// The way from an interval (the whole line, or the last interval of another
// path) down to a target: the steps, and which end of the last interval the
// target sits at. Any line ends give the target's x by replaying the cuts
// alone (LongReal arithmetic, no ordinal work). `lower` is the ordinal at the
// last interval's start, owned by the path (the target is at its end).
struct LocatePath {
  std::vector<LocateStep> steps;
  bool at_upper = true;
  uint32_t firstrun = 0;  // of the last interval
  Ord lower{};
  uint64_t work = 0;  // elements of fundamental sequences the search requested
  bool borrowed = false;  // lower is another's (locate_path_sequence): not freed with the path
};
void locate_path_free(LocatePath* p);

// Checks target first (countable, at most psi_0(I)) and then finds its path
// from the whole line, refusing at the counting wall and at the bounds.
[[nodiscard]] PlaceCheck locate_path(Ord target, LocatePath* path, uint32_t max_depth = PLACE_DEPTH_DEFAULT);
// The path of e from the last interval of base, whose end is base's target
// `upper` (so for the elements of upper's fundamental sequence, the descent
// starts where base's ends). False when e does not lie in that interval
// (e at or below base.lower, or above upper) or cannot be placed in it: the
// caller then takes locate_path from the whole line.
[[nodiscard]] bool locate_path_below(const LocatePath& base, Ord upper, Ord e, LocatePath* path,
                                     uint32_t max_depth = PLACE_DEPTH_DEFAULT);
// The paths from base's last interval of the first n elements of the
// fundamental sequence of base's target (elems, as segment_fetch gives them):
// found from the cut alone, no descent. inside[k] is false for the elements
// below that interval's start, which need locate_path from the whole line.
// The paths' lower ends are borrowed from elems and base (deep ordinals are
// not copied for every element): free the paths before those go.
void locate_path_sequence(const LocatePath& base, const Ord* elems, uint32_t n, LocatePath* paths, bool* inside);
// The ends of the interval a path starts from are (lo, hi); *x receives the
// target's x (a fresh LongReal). The ends of its last interval with
// locate_path_ends (fresh LongReals).
void locate_path_x(const LocatePath& path, LongReal lo, LongReal hi, LongReal* x);
void locate_path_ends(const LocatePath& path, LongReal lo, LongReal hi, LongReal* last_lo, LongReal* last_hi);

// The search for a path in slices, for a caller that keeps frames coming
// while it runs (the go-to box): begun (the first checks at once), run for a
// while at a time, its result taken, and freed (also when stopped halfway).
// It borrows target until it is freed; its arrays live in a region of its own.
// The intervals' ends are values sharing their context (ordinal/ordval.h), as
// the plotter holds them: an element costs what its expansion changes, and
// the elements of a level are compared with the target and the interval's
// start below what they share.
struct LocateSearch {
  Ord target{};
  Ord top{};
  OrdVal lower{}, upper{};  // the interval reached, in the region
  bool at_lower = false, at_upper = false;  // the target is that end
  uint32_t firstrun = 0, depth = 0, max_depth = 0;
  uint64_t work = 0;
  std::vector<OrdVal> elems;  // one level's elements (their parts in the region)
  std::vector<int8_t> order;  // each element against the target
  // The target as a value in the elements' chain: the frames of that chain
  // it lies inside, outermost first, each with the target's part below it
  // (views into target's arrays). Its comparisons with the elements then
  // walk only what lies below the frames the two share.
  std::vector<std::pair<const OrdFrame*, Ord>> inside;
  TermRegion region;
  LocatePath path;
  PlaceCheck result = PlaceCheck::OK;
  bool done = false;
};
void locate_search_begin(LocateSearch* s, Ord target, uint32_t max_depth = PLACE_MAX_DEPTH);
// Runs levels for about `seconds` (one at least); true once the search is done.
bool locate_search_run(LocateSearch* s, double seconds);
// The result of a done search; its path moves to *path (empty unless OK).
PlaceCheck locate_search_take(LocateSearch* s, LocatePath* path);
void locate_search_free(LocateSearch* s);

// The check alone: locate_path without keeping the path.
[[nodiscard]] PlaceCheck locate_check(Ord target);

// Screen x of `target` (0 <= target <= psi_0(I)) on the line [left_x, right_x].
// Returns 0 when target cannot be placed (locate_check).
[[nodiscard]] int locate_ordinal(Ord target, LongReal left_x, LongReal right_x, LongReal* x,
                                 uint32_t max_depth = PLACE_DEPTH_DEFAULT);

// Whether target lies past the plotter's counting wall (SEGMENT_MAX_PASSES
// cut points into some interval on its way down): beyond the zoom limit of
// the line, so no view shows it.
[[nodiscard]] int locate_beyond_wall(Ord target, uint32_t max_depth = PLACE_DEPTH_DEFAULT);

// Line ends whose zoom is 10^decades times that of the home view (0.1 W to
// 0.9 W) and on which `target` lies at width/2 + offset pixels. The ends are
// zoomed in steps and re-centred after each, so rounding never grows with the
// zoom. Returns 0 when the target cannot be placed, the reason in *why when
// given (locate_check's, found before any other work).
[[nodiscard]] int locate_view(Ord target, int32_t width, double decades, double offset, LongReal* left_x,
                              LongReal* right_x, uint32_t max_depth = PLACE_DEPTH_DEFAULT,
                              PlaceCheck* why = nullptr);

// Moves both ends by one exact shift so that `target` lies at screen x `at`.
[[nodiscard]] int locate_recentre(Ord target, LongReal* left_x, LongReal* right_x, double at,
                                  uint32_t max_depth = PLACE_DEPTH_DEFAULT);
