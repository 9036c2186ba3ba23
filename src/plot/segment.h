// Recursive segment plotting: walks the whole number line [lo, hi] as the
// ordinals 0 .. psi_0(I), cutting limit intervals at their fundamental sequences
// and handing leaves to a callback. Owns segment_depth and the soft-wall flag.
#pragma once
#include <cstddef>
#include <cstdint>

#include "longreal/longreal.h"
#include "ordinal/fundseq.h"
#include "ordinal/ord.h"
#include "ordinal/ordval.h"
#include "plot/fit.h"

// One screen interval of the line, passed by value. The LongReals and Ords are
// borrowed from whoever made the record; a callback copies what it keeps.
// The recursion holds the ends as values sharing their context (vlower,
// vupper). A callback gets them built as plain lower and upper, except the
// viewer's own leaf passes (bandleaf, labelleaf, focusleaf), which read the
// lower end only through segment_leaf_* and find lower and upper empty.
struct Segment {
  LongReal lo;      // screen x of the interval's start (pixels)
  LongReal hi;      // screen x of its end
  float minwidth;   // narrower intervals are leaves
  float left;       // range of interest, pixels
  float right;
  Ord lower;        // ordinal at lo
  Ord upper;        // ordinal the interval runs up to (at hi)
  float ytop;       // strip line y at the left edge
  float ybottom;    // strip line y at the right edge
  float ticklen;    // stroke length
  OrdVal vlower;    // lower and upper as the recursion holds them (set by plotline and segment)
  OrdVal vupper;
};

using SegmentCallback = void (*)(Segment);

// Expansion depth cap: -1 no limit; owned by the navigation (keys A and S).
extern int32_t depth_limit;
// Expansions open on the current recursion path; 0 after every plotline.
extern int32_t segment_depth;

// Each cut keeps 0.7017 of what is left towards hi and gives 0.2983 to the piece:
// the pieces shrink geometrically, about log(D/minwidth)/0.354 of them.
constexpr double SEGMENT_CUT_NEAR = 0.29829617100000005;
constexpr double SEGMENT_CUT_FAR = 0.701703829;

// Bound of the cut-point counting loop: about 10^154 of zoom towards the right
// end of a limit interval. Reaching it ends the subdivision of that interval.
constexpr uint32_t SEGMENT_MAX_PASSES = 1000;
// Set by plotline when a counting loop of the run reached SEGMENT_MAX_PASSES,
// cleared at the start of the next run whose callback is the same; the view
// refuses to zoom in while the band run sets it.
extern int32_t segment_wall_reached;
// The flag as it stood after the last band run (plotline with bandleaf).
extern int32_t segment_wall_band;

// Whether the soft wall's warning, logged once per run, has been (tests reset it).
extern int32_t segment_wall_warned;
// Every retry of the fundamental-sequence fetch since the start of the run.
extern uint64_t segment_retry_count;

// While set, plotline keeps the expansion of every interval it visits from one
// call to the next (on the heap, also while an arena is active), so that a
// steady or slowly moving view expands only what newly comes into view. The
// results are those of the plain recursion. Off by default; the viewer turns
// it on.
extern int32_t segment_cache_enabled;
// While set (the viewer sets it), a plotline with the cache spreads a burst of
// first expansions over frames: once a frame's first expansions have taken
// their share of it (twice as much while the view stays), or, while the view moves, the frame's own work its share
// of the frame (from segment_frame_begin on; one first expansion a frame is
// made however late), the intervals still to be expanded are drawn as leaves
// and expanded in the next frames. While the view moves
// (segment_view_moving), the label run's texts of ordinals newly in view are
// spread so too: past their share a label is left out of the frame and made
// in the next; a view that stays makes them all. A view that stays is whole within a few
// frames, and the first frame after a clear and the focus run are always
// whole. segment_deferred_count counts the intervals and label texts left so.
extern int32_t segment_spread_enabled;
extern uint64_t segment_deferred_count;
// Starts the frame's clock for the share above; the frame loop calls it
// first thing in a frame, and the frame's sweep stops it. Without it only the
// expansions' and the label texts' own shares count.
void segment_frame_begin();
// Set by the frame loop: the frame's view is not the last frame's.
extern int32_t segment_view_moving;
// While held, a spreading plotline leaves every first expansion and label
// text for later, as if the frame's share were spent: a run outside the
// frame (the benchmarks' rerun of a frame's plot) does none of the next
// frame's work.
void segment_spread_hold(bool hold);
// While set, a plotline without the cache expands every interval with the
// engine's own Ord_fundseq instead of the plotter's context-sharing values
// (the same elements): the reference the tests compare the plotter with.
extern int32_t segment_engine_reference;
// Drops the kept expansions of intervals that no plotline visited since the
// last sweep; the frame loop sweeps once per frame. What a sweep drops is
// freed within a share of its time, the rest by the next sweeps.
void segment_cache_sweep();
// Kept expansions that sweeps dropped and that are not freed yet (nothing
// reaches them any more), counted as the subtrees or parts of them left: 0
// once all are freed.
std::size_t segment_cache_waiting();
// Drops and frees everything kept.
void segment_cache_clear();

// What is kept beside a kept expansion of an ordinal that is the lower end of
// leaves. During a leaf callback, segment_leaf_memo is that of the leaf's
// lower end (null without the cache); it stays valid until the next sweep.
struct LeafMemo;
extern LeafMemo* segment_leaf_memo;
// Ord_category of the current leaf's lower end (of lower outside a plot run).
uint32_t segment_leaf_category(Ord lower);
// The current leaf's lower end as the recursion holds it, and as a plain
// ordinal (built on the first call, valid until the callback returns).
OrdVal segment_leaf_value();
Ord segment_leaf_lower();
// segment_memo_markup and segment_memo_display of the current leaf's lower
// end, built as a plain ordinal only when the memo lacks the text.
char* segment_leaf_markup(bool* kept);
char* segment_leaf_display(const uint32_t* row, const FitPlace& place, bool* kept, FitInfo* info = nullptr);
// Texts of an ordinal whose memo is m (may be null), built no further than
// they can show. *kept tells whether the memo keeps the text; if not, the
// caller frees it.
// The default-row text of Ord_markup as far as a named ordinal's notation can
// match it: all of it, or a longer prefix than any notation when it is longer.
char* segment_memo_markup(LeafMemo* m, Ord lower, bool* kept);
// The marked-up text of lower under row that fits place (plot/fit.h): whole,
// compact or cut around an ellipsis; null when not even the ellipsis fits.
// With info, also what was chosen and from which plain text.
char* segment_memo_display(LeafMemo* m, Ord lower, const uint32_t* row, const FitPlace& place, bool* kept,
                           FitInfo* info = nullptr);

void plotline(SegmentCallback callback, Segment view);
// The first n elements of upper's fundamental sequence, with the work list made
// and released around the expansion.
FundSeq segment_fetch(Ord upper, uint32_t n);
void segment(SegmentCallback callback, uint32_t firstrun, Segment seg);
