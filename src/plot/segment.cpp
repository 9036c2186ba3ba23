// segment.cpp
//   [constants]  cut ratio and the counting bound
//   [cache]      expansions kept from frame to frame
//   [plotline]   the whole line, 0 .. psi_0(I)
//   [segment]    cull, leaf tests, count, fetch, skip, retry, pieces
#include "plot/segment.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "core/growarray.h"
#include "core/memstack.h"
#include "diag/report.h"
#include "ordinal/category.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "ordinal/ordval.h"
#include "plot/fit.h"
#include "plot/focus.h"
#include "plot/labels.h"
#include "plot/strip.h"
#include "text/draw.h"
#include "text/text_state.h"

int32_t segment_depth = 0;
int32_t segment_wall_reached = 0;
int32_t segment_wall_band = 0;
int32_t segment_wall_warned = 0;
uint64_t segment_retry_count = 0;

namespace {

constexpr double CUT_NEAR = SEGMENT_CUT_NEAR;
constexpr double CUT_FAR = SEGMENT_CUT_FAR;
const char* const SOURCE = "PlotSegment2";
const char* const WALL_TEXT =
    "segment(): more than 1000 converging ticks; the view is at its zoom limit and will not zoom in further";
const char* const RETRY_TEXT = "Retry loop needed in segment()";

// Whether a counting loop of the running plotline reached the bound.
int32_t wall_this_run = 0;


// p(j+1) = 0.2983 hi + 0.7017 p(j): the next cut towards hi.
LongReal next_cut(LongReal hi, LongReal p) { return LongReal_lincomb(hi, p, CUT_NEAR, CUT_FAR); }


// An interval's expansion: values sharing their context, or with the engine
// as the reference the engine's own record, whose elements they wrap.
struct ValSeq {
  OrdVal* elems = nullptr;  // length elements; a heap block
  uint32_t length = 0;
  FundSeq engine{};         // the engine's record (reference runs only)
};

void valseq_free(ValSeq& s) {
  std::free(s.elems);
  if (s.engine.elems) FundSeq_free(s.engine);
  s = ValSeq{};
}

// The elements share one frame chain (but for the first, often 0): the walk
// down it beside lower is done once for all of them.
uint32_t skipped(const ValSeq& s, OrdVal lower, uint32_t t) {
  if (t == 0) return 0;
  const OrdValBound b = OrdVal_bound(s.elems[t > 1 ? 1 : 0].ctx, lower);
  uint32_t i = 0;
  while (i < t && OrdVal_compare_bound(b, s.elems[i]) <= 0) i++;
  return i;
}

// Cut points of the open expansions, each level's above its parent's: the
// counting pass keeps its points so the pieces can reuse them.
std::vector<LongReal> cut_points;

// Point k of the level whose points start at base: p(0) = lo, p(k+1) = next cut.
LongReal cut_at(std::size_t base, uint32_t k, LongReal lo, LongReal hi) {
  if (k == 0) return lo;
  while (cut_points.size() < base + k) {
    LongReal last = cut_points.size() == base ? lo : cut_points.back();
    cut_points.push_back(next_cut(hi, last));
  }
  return cut_points[base + k - 1];
}

void drop_cuts(std::size_t base) {
  for (std::size_t k = base; k < cut_points.size(); k++) LongReal_free(cut_points[k]);
  cut_points.resize(base);
}

// Counts the cut points on screen and before stop, the tested point lagging
// one step behind (p0, p0, p1, p2, ...). Stops at the bound instead of going on.
uint32_t count_cuts(std::size_t base, LongReal lo, LongReal hi, LongReal stop, float right) {
  uint32_t n = 0;
  for (;;) {
    LongReal tested = cut_at(base, n < 2 ? 0 : n - 1, lo, hi);
    if (!LongReal_lt(tested, stop) || !LongReal_ltd(tested, right)) break;
    if (n > SEGMENT_MAX_PASSES) {
      wall_this_run = 1;
      if (!segment_wall_warned) {
        segment_wall_warned = 1;
        report_inner(SOURCE, 227, REPORT_WARNING, WALL_TEXT, 0);
      }
      break;
    }
    n++;
  }
  return n;
}

// ---- [cache] ----
// The interval reached by a path of piece choices from the whole line always
// has the same lower and upper ordinals: the upper of piece j is element i + j
// of the parent's sequence, its lower the element before (or the parent's
// lower). So the expansion of every interval can be kept from one frame to the
// next, keyed by that path, and a steady zoom only expands the intervals that
// come newly into view. Deep zooms reach ordinals nested a thousand levels,
// whose expansions cost as much as the levels; kept, they are paid for once.
// Expansions are computed on the general heap (never in the frame arena) and
// stay until a frame no longer visits their interval.
}  // namespace

// What the leaf passes compute of an ordinal that is the lower end of leaves:
// its category and its texts. An element of a kept expansion is the lower end
// of the same leaves frame after frame, so these are kept beside it.
struct LeafMemo {
  uint32_t category = 0;  // 0: not computed yet
  char* plain = nullptr;  // Ord_markup under the default row
  // Display texts; the key holds the row's seven flags and the line height the
  // markup was made for.
  std::vector<FitEntry> display;
};

namespace {

void memo_clear(LeafMemo* m) {
  std::free(m->plain);
  for (auto& d : m->display) fit_entry_free(&d);
  *m = LeafMemo{};
}

struct CacheNode {
  ValSeq seq;                     // seq.length elements of this interval's upper (0: none yet)
  OrdValSeq state;                // where the expansion ends, for more elements later
  std::vector<LeafMemo> memo;     // by element index, for the element as a lower end
  std::vector<CacheNode*> child;  // by element index of the upper
  uint32_t child_lo = 0;          // every child made stands in child[child_lo .. child_hi - 1]
  uint32_t child_hi = 0;
  uint32_t skip = 0;              // leading elements <= lower among the first seq.length
  uint64_t stamp = 0;             // generation of the last visit
  TermRegion region;              // the frames and term arrays of every sequence made, dropped at once
  CacheNode* parent = nullptr;    // the node whose element is this one's upper (freed after this one)
};

// Spreading: the first expansions of a frame take at most about this long
// (band and label runs together); intervals met after that are drawn as
// leaves and expanded in the next frames, which meet them first again.
constexpr double SPREAD_BUDGET_MS = 4.0;
// A view that stays has no motion to keep smooth: its frames make up for
// what a moving view's frames left, with twice the share.
constexpr double STEADY_SPREAD_BUDGET_MS = 8.0;
// Label texts newly in view (their whole text and compact form built and
// marked up) take at most about this long a frame; the rest are left out
// and made in the next frames, which meet them first again.
constexpr double LABEL_TEXT_BUDGET_MS = 1.5;
// While the view moves, neither starts once the frame's own work has taken
// this long since the frame loop began it (segment_frame_begin): what cannot
// wait (kept expansions grown, the focus run, the texts and their drawing)
// has the rest of the frame.
constexpr double FRAME_SHARE_MS = 6.0;
double spread_spent_ms = 0;  // first expansions of this frame so far
double label_spent_ms = 0;   // label texts newly made this frame so far
bool spread_now = false;     // the running plotline may leave expansions for later
bool spread_held = false;    // segment_spread_hold
bool frame_clock = false;    // segment_frame_begin was called since the last sweep
std::chrono::steady_clock::time_point frame_start;

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
// Whether a moving view's frame has used its share for what can wait, past
// `done` of it made already (the first of each frame is made however late:
// a slow engine whose frames pass the share by themselves still gets on). A
// view that stays has the expansions' and label texts' own shares only.
bool frame_share_spent(double done) {
  return done > 0 && segment_view_moving && frame_clock && since(frame_start) >= FRAME_SHARE_MS;
}

CacheNode* cache_root = nullptr;
Ord cache_top;  // psi_0(I) the root's sequence shares arrays with
LeafMemo zero_memo, top_memo;  // the lower ends 0 and psi_0(I) of the whole line
uint64_t cache_generation = 1;
// The cache was made since the last sweep: every run of that frame (the
// label run too, not only the band run that made it) is whole.
bool cache_fresh = false;

// The cache's tree is as deep as the view: the walks below keep their nodes
// to visit in heap memory, not on the native stack.
// Nodes to free, (node, children already queued), children above their
// node: a node goes after its children. The nodes that a sweep drops are
// freed within a share of each frame's time, the rest in the next frames
// (a zoom drops thousands of nodes a frame); nothing else holds them.
std::vector<std::pair<CacheNode*, bool>> free_todo;
// Time a sweep spends freeing dropped nodes, and the most nodes left to free
// for later (beyond them the sweep frees them all at once).
constexpr double SWEEP_FREE_BUDGET_MS = 0.5;
constexpr std::size_t SWEEP_FREE_MAX_LEFT = std::size_t(1) << 18;

void free_one(CacheNode* n) {
  // The frames and term arrays live in the region: only the element block goes one by one.
  valseq_free(n->seq);
  TermRegion_release(&n->region);
  for (LeafMemo& m : n->memo) memo_clear(&m);
  delete n;
}

// Frees queued nodes until none is left, or, with a budget, until it is
// spent (checked every few nodes) while few enough are left.
void free_queued(double budget_ms) {
  std::vector<std::pair<CacheNode*, bool>>& todo = free_todo;
  const auto c0 = std::chrono::steady_clock::now();
  uint32_t steps = 0;
  while (!todo.empty()) {
    if (budget_ms > 0 && (++steps & 15) == 0 && todo.size() <= SWEEP_FREE_MAX_LEFT &&
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count() >= budget_ms)
      return;
    auto [n, queued] = todo.back();
    if (!n) {
      todo.pop_back();
      continue;
    }
    if (!queued) {
      todo.back().second = true;
      for (uint32_t k = n->child_lo; k < n->child_hi; k++) todo.push_back({n->child[k], false});
      continue;
    }
    todo.pop_back();
    free_one(n);
  }
}

// Children share the parent's frames and arrays: they go first. Freeing a
// node reads nothing of its parent's, so a subtree dropped earlier may still
// wait when its parent goes.
void node_free(CacheNode* node) {
  free_todo.push_back({node, false});
  free_queued(0);
}

// Frees the children that the generation `keep` did not visit, within the
// sweep's share of time (the rest in the next sweeps). Only the range that
// holds children is looked at: a node near the view's far end has thousands
// of elements and a few children.
std::vector<CacheNode*> sweep_todo;  // reused from sweep to sweep

void node_sweep(CacheNode* root, uint64_t keep) {
  std::vector<CacheNode*>& todo = sweep_todo;
  todo.push_back(root);
  while (!todo.empty()) {
    CacheNode* node = todo.back();
    todo.pop_back();
    uint32_t lo = node->child_hi, hi = node->child_lo;
    for (uint32_t k = node->child_lo; k < node->child_hi; k++) {
      CacheNode*& c = node->child[k];
      if (!c) continue;
      if (c->stamp != keep) {
        free_todo.push_back({c, false});
        c = nullptr;
        continue;
      }
      todo.push_back(c);
      if (k < lo) lo = k;
      hi = k + 1;
    }
    if (lo >= hi) lo = hi = 0;
    node->child_lo = lo;
    node->child_hi = hi;
  }
  free_queued(SWEEP_FREE_BUDGET_MS);
}

// The first n elements of upper with every frame and term array in the
// current region: a kept sequence and a plain run's sequence alike are
// dropped with their region, and own nothing one by one.
ValSeq fetch_in_region(OrdVal upper, uint32_t n) {
  ValSeq s{};
  s.elems = static_cast<OrdVal*>(mem_calloc(n ? n : 1, sizeof(OrdVal)));
  s.length = n;
  OrdVal_fundseq(upper, n, s.elems);
  return s;
}

// At least t elements of upper in the node, and the skip count over them.
void node_ensure(CacheNode* node, OrdVal upper, OrdVal lower, uint32_t t) {
  if (node->seq.length >= t) return;
  MemStack* arena = current_memstack;
  current_memstack = nullptr;
  // Grow by a quarter at least, so a slow zoom does not expand every frame.
  uint32_t want = t;
  uint32_t grown = node->seq.length + node->seq.length / 4 + 4;
  if (want < grown) want = grown;
  TermRegion* outer = current_region;
  current_region = &node->region;
  // The first expansion walks down upper; later ones only add elements after
  // the last, so the kept ones (and what children share with them) stay.
  if (node->seq.length == 0)
    OrdVal_fundseq_start_in(upper, &node->state, node->parent ? &node->parent->state : nullptr,
                            node->parent ? &node->parent->region : nullptr);
  node->seq.elems = static_cast<OrdVal*>(mem_realloc(node->seq.elems, sizeof(OrdVal) * want));
  OrdVal_fundseq_more(&node->state, want, node->seq.elems);
  node->seq.length = want;
  current_region = outer;
  current_memstack = arena;
  if (node->child.size() < want) node->child.resize(want, nullptr);
  if (node->memo.size() < want) node->memo.resize(want);
  node->skip = skipped(node->seq, lower, want);
}

CacheNode* node_child(CacheNode* node, uint32_t k) {
  CacheNode*& c = node->child[k];
  if (!c) {
    c = new CacheNode();
    c->parent = node;
    if (node->child_lo == node->child_hi) {
      node->child_lo = k;
      node->child_hi = k + 1;
    } else {
      if (k < node->child_lo) node->child_lo = k;
      if (k + 1 > node->child_hi) node->child_hi = k + 1;
    }
  }
  return c;
}

void segment_node(SegmentCallback callback, uint32_t firstrun, Segment seg, CacheNode* node, LeafMemo* memo);

// The current leaf's lower end, and its plain form once built (in leaf_region).
OrdVal leaf_value;
bool leaf_active = false;
bool leaf_built = false;
Ord leaf_plain;
TermRegion leaf_region;

// Builds a value as a plain ordinal in leaf_region, which the leaf drops.
Ord build_plain(OrdVal v) {
  if (!v.ctx) return v.inner;
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = &leaf_region;
  Ord a = OrdVal_materialize(v);
  current_region = outer;
  current_memstack = arena;
  return a;
}

Ord leaf_lower() {
  if (!leaf_built) {
    leaf_plain = build_plain(leaf_value);
    leaf_built = true;
  }
  return leaf_plain;
}

// The viewer's leaf passes read the lower end through segment_leaf_* only.
bool reads_values(SegmentCallback callback) {
  return callback == bandleaf || callback == labelleaf || callback == focusleaf;
}

// Hands a leaf to the callback with its lower end's memo and value visible.
void leaf(SegmentCallback callback, Segment seg, LeafMemo* memo) {
  LeafMemo* outer = segment_leaf_memo;
  segment_leaf_memo = memo;
  leaf_value = seg.vlower;
  leaf_active = true;
  leaf_built = false;
  if (reads_values(callback)) {
    seg.lower = Ord{};
    seg.upper = Ord{};
  } else {
    seg.lower = leaf_lower();
    seg.upper = build_plain(seg.vupper);
  }
  callback(seg);
  leaf_active = false;
  leaf_built = false;
  TermRegion_release(&leaf_region);
  segment_leaf_memo = outer;
}

}  // namespace

int32_t segment_cache_enabled = 0;
int32_t segment_spread_enabled = 0;
int32_t segment_view_moving = 0;
uint64_t segment_deferred_count = 0;
int32_t segment_engine_reference = 0;
LeafMemo* segment_leaf_memo = nullptr;

uint32_t segment_leaf_category(Ord lower) {
  if (!leaf_active) return uint32_t(Ord_category(lower));
  LeafMemo* m = segment_leaf_memo;
  if (!m) return OrdVal_category(leaf_value);
  if (!m->category) m->category = OrdVal_category(leaf_value);
  return m->category;
}

OrdVal segment_leaf_value() { return leaf_active ? leaf_value : OrdVal{}; }

Ord segment_leaf_lower() { return leaf_active ? leaf_lower() : Ord{}; }

namespace {

// Longer than every notation of the named ordinals: a prefix this long that
// is cut matches none of them, as the whole text would not.
constexpr size_t NAME_MATCH_PREFIX = 64;

char* name_text(Ord lower) {
  bool cut = false;
  return Ord_markup_prefix(lower, ORD_DEFAULT_ROW, NAME_MATCH_PREFIX, nullptr, &cut);
}

// The lower end for a text: given plain, or built from a value when first needed.
struct Lower {
  Ord plain;
  OrdVal value;
  bool given;
  bool built = false;
  TermRegion region;
  Lower(Ord p, OrdVal v, bool g) : plain(p), value(v), given(g) {}
  Lower(const Lower&) = delete;
  Ord get() {
    if (given) return plain;
    if (!built) {
      MemStack* arena = current_memstack;
      TermRegion* outer = current_region;
      current_memstack = nullptr;
      current_region = &region;
      plain = OrdVal_materialize(value);
      current_region = outer;
      current_memstack = arena;
      built = true;
    }
    return plain;
  }
  ~Lower() { TermRegion_release(&region); }
};

char* memo_markup(LeafMemo* m, Lower& lower, bool* kept) {
  *kept = m != nullptr;
  if (!m) return name_text(lower.get());
  if (!m->plain) m->plain = name_text(lower.get());
  return m->plain;
}

Ord lower_of(void* ctx) { return static_cast<Lower*>(ctx)->get(); }

// The kept texts of entry e, fitted to place. A label run that may leave
// work for later makes the texts of an ordinal newly in view, while the view
// moves, only while the frame's share for them lasts; past it the label is left out this frame
// (null, nothing chosen) and counted in segment_deferred_count.
char* entry_display(FitEntry* e, Lower& lower, const uint32_t* row, const FitPlace& place, FitInfo* info) {
  if (!spread_now || e->made || !(segment_view_moving || spread_held)) return fit_text(e, lower_of, &lower, row, place, info);
  if (spread_held || label_spent_ms >= LABEL_TEXT_BUDGET_MS || frame_share_spent(label_spent_ms)) {
    segment_deferred_count++;
    if (info) *info = FitInfo{};
    return nullptr;
  }
  const auto c0 = std::chrono::steady_clock::now();
  char* t = fit_text(e, lower_of, &lower, row, place, info);
  label_spent_ms += since(c0);
  return t;
}

char* memo_display(LeafMemo* m, Lower& lower, const uint32_t* row, const FitPlace& place, bool* kept,
                   FitInfo* info) {
  *kept = m != nullptr;
  if (!m) return fit_text(nullptr, lower_of, &lower, row, place, info);
  uint64_t key = uint64_t(font_line_height) << 8;
  for (int k = 0; k < 7; k++)
    if (row[k]) key |= uint64_t(1) << k;
  for (auto& d : m->display)
    if (d.key == key) return entry_display(&d, lower, row, place, info);
  m->display.emplace_back();
  m->display.back().key = key;
  return entry_display(&m->display.back(), lower, row, place, info);
}

}  // namespace

char* segment_memo_markup(LeafMemo* m, Ord lower, bool* kept) {
  Lower l(lower, OrdVal{}, true);
  return memo_markup(m, l, kept);
}

char* segment_memo_display(LeafMemo* m, Ord lower, const uint32_t* row, const FitPlace& place, bool* kept,
                           FitInfo* info) {
  Lower l(lower, OrdVal{}, true);
  return memo_display(m, l, row, place, kept, info);
}

char* segment_leaf_markup(bool* kept) {
  Lower l(Ord{}, leaf_value, false);
  return memo_markup(segment_leaf_memo, l, kept);
}

char* segment_leaf_display(const uint32_t* row, const FitPlace& place, bool* kept, FitInfo* info) {
  Lower l(Ord{}, leaf_value, false);
  return memo_display(segment_leaf_memo, l, row, place, kept, info);
}

void segment_spread_hold(bool hold) { spread_held = hold; }

void segment_frame_begin() {
  frame_clock = true;
  frame_start = std::chrono::steady_clock::now();
}

void segment_cache_sweep() {
  spread_spent_ms = 0;
  label_spent_ms = 0;
  frame_clock = false;
  cache_fresh = false;
  if (!cache_root) return;
  node_sweep(cache_root, cache_generation);
  cache_generation++;
}

std::size_t segment_cache_waiting() {
  std::size_t n = 0;
  for (const auto& e : free_todo) n += e.first != nullptr;
  return n;
}

void segment_cache_clear() {
  node_free(cache_root);
  cache_root = nullptr;
  if (cache_top.count) {
    MemStack* arena = current_memstack;
    current_memstack = nullptr;
    Ord_free(cache_top);
    current_memstack = arena;
  }
  cache_top = Ord{};
  memo_clear(&zero_memo);
  memo_clear(&top_memo);
}

FundSeq segment_fetch(Ord upper, uint32_t n) {
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(upper, n);
  GrowArray_release(&ord_worklist);
  return s;
}

void plotline(SegmentCallback callback, Segment view) {
  CacheNode* root = nullptr;
  Ord top;
  // Never in the first frame after a clear (a picture of one frame is whole),
  // nor in the focus run (the read-out names what is under the centre line).
  spread_now = segment_cache_enabled && segment_spread_enabled && cache_root && cache_root->seq.length != 0 &&
               !cache_fresh && callback != focusleaf;
  if (segment_cache_enabled) {
    if (!cache_root) {
      cache_fresh = true;
      MemStack* arena = current_memstack;
      current_memstack = nullptr;
      cache_top = Ord_maketop();
      current_memstack = arena;
      cache_root = new CacheNode();
    }
    root = cache_root;
    top = cache_top;
  } else {
    top = Ord_maketop();
  }

  wall_this_run = 0;
  view.lower = Ord{};
  view.upper = top;
  view.vlower = OrdVal_plain(view.lower);
  view.vupper = OrdVal_plain(top);
  segment_node(callback, 0, view, root, root ? &zero_memo : nullptr);

  Segment end = view;
  end.lo = view.hi;
  end.lower = top;
  end.vlower = OrdVal_plain(top);
  leaf(callback, end, root ? &top_memo : nullptr);

  segment_wall_reached = wall_this_run;
  if (callback == bandleaf) segment_wall_band = wall_this_run;
  if (!root) Ord_free(top);
  spread_now = false;
}

void segment(SegmentCallback callback, uint32_t firstrun, Segment seg) {
  seg.vlower = OrdVal_plain(seg.lower);
  seg.vupper = OrdVal_plain(seg.upper);
  segment_node(callback, firstrun, seg, nullptr, nullptr);
}

namespace {

// A plain run's sequence: in the interval's own region, which its pieces'
// regions never outlive, or with the engine's own expansion as the reference.
ValSeq plain_fetch(OrdVal upper, uint32_t n, TermRegion* region) {
  if (segment_engine_reference) {
    // The engine's elements are plain, so every upper of a reference run is.
    ValSeq s{};
    s.engine = segment_fetch(upper.inner, n);
    s.elems = static_cast<OrdVal*>(mem_calloc(n ? n : 1, sizeof(OrdVal)));
    s.length = n;
    for (uint32_t k = 0; k < n; k++) s.elems[k] = OrdVal_plain(s.engine.elems[k]);
    return s;
  }
  // Also while an arena is active: the region is dropped as soon as the
  // interval is done, so a deep run reuses a little memory instead of filling
  // the arena with every expansion of the frame.
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = region;
  ValSeq s = fetch_in_region(upper, n);
  current_region = outer;
  current_memstack = arena;
  return s;
}

// Releases a plain run's sequence; the region goes too when given (a refetch
// keeps it, the old elements' arrays stay in it until the interval is done).
void plain_free(ValSeq& s, TermRegion* region) {
  valseq_free(s);
  if (region) TermRegion_release(region);
}

// An interval being expanded: what its pieces need from it, and what is
// released when the last one is done. The recursion into the pieces runs on
// a list of these in heap memory, as deep as the view: the native stack (the
// browser's is about 1 MB) holds one interval at a time.
struct Open {
  uint32_t firstrun;
  Segment seg;
  CacheNode* node;
  LeafMemo* memo;
  LongReal stop;
  std::size_t base;  // the interval's cut points in cut_points from here
  uint32_t t, i, j;  // elements fetched, skipped, next piece
  ValSeq s;
  TermRegion region;  // a plain run's term arrays of this interval
};

// A piece to plot: the arguments of a call of the recursion.
struct Piece {
  uint32_t firstrun;
  Segment seg;
  CacheNode* node;
  LeafMemo* memo;
};

// memo: what is kept of seg.lower, or null without the cache. Plots the
// interval if it is a leaf (or culls it) and returns false; else fills o for
// its pieces and returns true.
bool open_node(SegmentCallback callback, uint32_t firstrun, Segment seg, CacheNode* node, LeafMemo* memo, Open* o) {
  if (LongReal_led(seg.hi, seg.left) || LongReal_gtd(seg.lo, seg.right)) return false;
  recordwidth(seg);

  LongReal d = LongReal_lincomb(seg.hi, seg.lo, 1.0, -1.0);
  bool narrow = LongReal_ltd(d, seg.minwidth);
  LongReal_free(d);
  if (narrow) {
    leaf(callback, seg, memo);
    return false;
  }
  if (depth_limit >= 0 && depth_limit <= segment_depth) {
    leaf(callback, seg, memo);
    return false;
  }

  segment_depth++;
  // 0 and successors have no fundamental sequence: a leaf however wide.
  if (OrdVal_iszero(seg.vupper) || OrdVal_issucc(seg.vupper)) {
    leaf(callback, seg, memo);
    segment_depth--;
    return false;
  }
  // A frame that has spent its time on first expansions leaves the rest for
  // the next: the interval is a leaf until then.
  const bool first_expansion = node && node->seq.length == 0;
  if (first_expansion && spread_now && (spread_held || spread_spent_ms >= (segment_view_moving ? SPREAD_BUDGET_MS : STEADY_SPREAD_BUDGET_MS) ||
                                        frame_share_spent(spread_spent_ms))) {
    segment_deferred_count++;
    leaf(callback, seg, memo);
    segment_depth--;
    return false;
  }

  const double w = 2.0 / (int32_t(firstrun) + 2);
  LongReal min = LongReal_fromdouble(seg.minwidth);
  LongReal stop = LongReal_lincomb(seg.hi, min, 1.0, -1.0);
  LongReal_free(min);

  const std::size_t base = cut_points.size();
  const uint32_t n = count_cuts(base, seg.lo, seg.hi, stop, seg.right);

  uint32_t t = n + 2;
  ValSeq s;
  uint32_t i;
  TermRegion region;  // a plain run's term arrays of this interval
  if (node) {
    node->stamp = cache_generation;
    if (spread_now && node->seq.length < t) {
      // Growing a kept expansion cannot wait (its pieces are drawn now), but
      // its time counts against the frame's share.
      const auto c0 = std::chrono::steady_clock::now();
      node_ensure(node, seg.vupper, seg.vlower, t);
      spread_spent_ms += since(c0);
    } else {
      node_ensure(node, seg.vupper, seg.vlower, t);
    }
    s = node->seq;
    i = node->skip < t ? node->skip : t;
  } else {
    s = plain_fetch(seg.vupper, t, &region);
    i = skipped(s, seg.vlower, t);
  }
  // Many elements at or below lower: fetch again, far enough to cover the cuts.
  if (i > 2) {
    t = n + i;
    for (;;) {
      uint32_t again;
      if (node) {
        node_ensure(node, seg.vupper, seg.vlower, t);
        s = node->seq;
        again = node->skip < t ? node->skip : t;
      } else {
        plain_free(s, nullptr);
        s = plain_fetch(seg.vupper, t, &region);
        again = skipped(s, seg.vlower, t);
      }
      // Along zoom tours of every region this never fired for a steady view,
      // so each retry is still reported.
      segment_retry_count++;
      report_inner(SOURCE, 242, REPORT_WARNING, RETRY_TEXT, 0);
      if (n + again > t) {
        t = n + again;
        continue;
      }
      i = again;
      break;
    }
  }

  // The first cut: behind a successor the first piece takes the usual share;
  // behind a limit (or nothing) it widens with every first piece in a row.
  double near = CUT_NEAR, far = CUT_FAR;
  if (!(t > i && OrdVal_issucc(s.elems[i]))) {
    far = CUT_FAR * w;
    near = 1.0 - far;
  }
  // Past some 14,000 first pieces in a row the first piece's share rounds to
  // nothing at the coefficients' four decimals: the first piece would be the
  // whole interval again, under ever smaller uppers, without end (deep views
  // far past a target's end view ran out of stack so). Such an interval is a
  // leaf, as one at the depth limit.
  if (LongReal_coef(far) == 0) {
    drop_cuts(base);
    LongReal_free(stop);
    if (!node) plain_free(s, &region);
    leaf(callback, seg, memo);
    segment_depth--;
    return false;
  }
  // c(0) = lo, c(1) = the first cut, c(j+1) = next_cut(c(j)). When the first cut
  // is the counting pass's p(1) (same coefficients to four decimals), every c(j)
  // is p(j) and the counted points serve as they are.
  const bool same = LongReal_coef(near) == LongReal_coef(CUT_NEAR) && LongReal_coef(far) == LongReal_coef(CUT_FAR);
  if (!same) {
    drop_cuts(base);
    cut_points.push_back(LongReal_lincomb(seg.hi, seg.lo, near, far));
  }
  *o = Open{firstrun, seg, node, memo, stop, base, t, i, 0, s, region};
  return true;
}

// The next piece of an open interval, or false when it has no more.
bool next_piece(Open& o, Piece* out) {
  // The tested point lags like the count's: c(0), c(0), c(1), ...
  const Segment& seg = o.seg;
  const uint32_t j = o.j;
  LongReal tested = cut_at(o.base, j < 2 ? 0 : j - 1, seg.lo, seg.hi);
  if (!LongReal_lt(tested, o.stop) || !LongReal_ltd(tested, seg.right) || o.i + j >= o.t) return false;
  Segment piece = seg;
  piece.hi = cut_at(o.base, j + 1, seg.lo, seg.hi);
  piece.lo = cut_at(o.base, j, seg.lo, seg.hi);
  piece.vlower = j == 0 ? seg.vlower : o.s.elems[o.i + j - 1];
  piece.vupper = o.s.elems[o.i + j];
  CacheNode* child = o.node ? node_child(o.node, o.i + j) : nullptr;
  LeafMemo* child_memo = !o.node ? nullptr : j == 0 ? o.memo : &o.node->memo[o.i + j - 1];
  *out = Piece{j == 0 ? o.firstrun + 1 : 0, piece, child, child_memo};
  o.j++;
  return true;
}

// Releases what an expanded interval held once its last piece is done.
void close_node(Open& o) {
  drop_cuts(o.base);
  LongReal_free(o.stop);
  if (!o.node) plain_free(o.s, &o.region);
  segment_depth--;
}

// The open intervals of the running plot, reused from plot to plot; a run
// started meanwhile stands above base.
std::vector<Open> open_intervals;

void segment_node(SegmentCallback callback, uint32_t firstrun, Segment seg, CacheNode* node, LeafMemo* memo) {
  std::vector<Open>& open = open_intervals;
  const std::size_t base = open.size();
  // Filled aside and then kept: a leaf's callback may itself add to the list.
  Open o;
  if (!open_node(callback, firstrun, seg, node, memo, &o)) return;
  open.push_back(o);
  while (open.size() > base) {
    Piece p;
    if (!next_piece(open.back(), &p)) {
      close_node(open.back());
      open.pop_back();
      continue;
    }
    if (open_node(callback, p.firstrun, p.seg, p.node, p.memo, &o)) open.push_back(o);
  }
}

}  // namespace
