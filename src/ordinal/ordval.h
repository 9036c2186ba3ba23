// Ordinals that share their context: a plain inner part inside a chain of
// immutable frames linked from the innermost outwards, as the plotter holds
// the elements of fundamental sequences. All elements of one expansion share
// one frame chain, which extends the chain of the ordinal expanded, so a new
// element costs what changes and two values compare below what they share.
// The elements psi_p(F[x]) of hole functions are lazy (see OrdValSeq): made
// and expanded at a cost that does not grow with their index.
// Owns reused work lists, the block frames are taken from, top-down copies of
// the chains last read (and of the top frames of the last deep chain whose
// category was read), and the steps (and scratch region) of the last bound.
#pragma once
#include <cstdint>

#include "ordinal/ord.h"

// How a frame builds its ordinal around the one below it (x).
enum : uint32_t {
  FRAME_AFTER = 0,  // part + x: part is the terms before x (never 0)
  FRAME_ARG = 1,    // psi_part(x)
  FRAME_SUB = 2,    // Omega_x = psi_x(0); part unused
  FRAME_COPY = 3,   // copy.n frames in one: copy.steps[0] (outermost) .. [n-1] around x
};

// Depth of a chain's anchor: the category of a value is read from the frames
// down to it (and from the whole chain only where that does not decide).
constexpr uint32_t ORDFRAME_ANCHOR_DEPTH = 24;

// Comparisons of values recurse this many levels on the native stack and go
// on with an explicit stack in heap memory below (the browser's native stack
// is about 1 MB); a test sets 0 to take the explicit stack from the start.
constexpr uint32_t ORDVAL_NATIVE_LEVELS = 64;
extern uint32_t ordval_native_levels;

// Runs of at least this many steps are made as copy frames (a test sets 1).
constexpr uint32_t ORDVAL_COPY_MIN_STEPS = 8;
extern uint32_t ordval_copy_min_steps;

struct OrdFrame;
// The steps a FRAME_COPY stands for: frames of kinds AFTER, ARG, SUB whose
// kind and part are read (their other fields are unset).
struct OrdFrameCopy {
  uint32_t n;
  const OrdFrame* steps;
};
struct OrdFrame {
  const OrdFrame* up;      // the enclosing frame; null for the outermost
  uint32_t depth;          // 1 for the outermost; a copy's: that of its innermost step
  uint32_t kind;           // FRAME_*
  union {
    Ord part;              // AFTER, ARG
    OrdFrameCopy copy;     // COPY
  };
  uint64_t serial;         // unique per frame made: tells a reused address from the frame once there
  const OrdFrame* anchor;  // the frame of this chain at ORDFRAME_ANCHOR_DEPTH, or this one if shallower
};
// A copy frame stands for a run of steps that repeats along a spine (the steps
// of a hole function down to its hole), at the cost of one frame. Copies stand
// only below ORDFRAME_ANCHOR_DEPTH, so that the anchors and the frames above
// them are plain; a chain's pointers address plain frames or whole copies
// (a copy's innermost step), never a step inside a copy.
// With wasm32's 4-byte pointers a frame is 40 bytes.
static_assert(sizeof(OrdFrame) == (sizeof(void*) == 8 ? 48 : 40), "a frame takes the room of a term and its anchor");

// The ordinal ctx[inner]. With a null ctx it is inner itself. A value made by
// this module is canonical: below every frame stands a limit, and below an
// innermost FRAME_AFTER a single term, so the frames are exactly the steps the
// engine's expansion takes on the way down.
struct OrdVal {
  const OrdFrame* ctx = nullptr;
  Ord inner;
};

// The frames f stands for (1, or a copy's n), and the k-th of them from the
// outside: f itself, or a step of its copy (kind and part only).
inline uint32_t OrdFrame_nsteps(const OrdFrame* f) { return f->kind == FRAME_COPY ? f->copy.n : 1; }
inline const OrdFrame* OrdFrame_step(const OrdFrame* f, uint32_t k) { return f->kind == FRAME_COPY ? f->copy.steps + k : f; }
// A plain chain standing for f's steps 0 .. k on f->up (f itself when that is
// all of f), made with MemStack_bytes.
const OrdFrame* OrdFrame_cut(const OrdFrame* f, uint32_t k);

inline OrdVal OrdVal_plain(Ord a) { return OrdVal{nullptr, a}; }
inline int OrdVal_iszero(OrdVal v) { return !v.ctx && v.inner.count == 0; }
inline int OrdVal_issucc(OrdVal v) { return !v.ctx && Ord_issucc(v.inner); }

// The plain ordinal, built with MemStack_alloc and sharing the frames' and the
// inner part's arrays: term for term what the engine's expansion makes.
Ord OrdVal_materialize(OrdVal v);
// Ord_compare of the two ordinals; walks only what lies below the frames the
// two share.
int32_t OrdVal_compare(OrdVal a, OrdVal b);
// Many values in one frame chain against one lower end, the chain walked once:
// what the part of lower below the chain's frames is, and how the comparison
// ends when an inner part equals it.
// Values in frames of that chain below lower's (canonical elements whose
// innermost frames were popped) are served from the same walk.
struct OrdValStep {
  Ord rest;     // the part of lower beside this depth's inner part
  int32_t tie;  // the result for an inner part equal to rest
};
struct OrdValBound {
  const OrdFrame* ctx;
  OrdVal lower;
  uint32_t top;      // depth of the innermost frame ctx shares with lower.ctx (0 for none)
  uint32_t reached;  // the walk's steps are valid for depths top .. reached
  int32_t decided;   // below reached every value compares so with lower
};
// The walk's steps live in a reused list (and a part of lower, when it stands
// in another branch, in a reused region): one bound at a time.
OrdValBound OrdVal_bound(const OrdFrame* ctx, OrdVal lower);
// OrdVal_compare(a, b.lower), quick when a.ctx is on b.ctx's chain.
int32_t OrdVal_compare_bound(const OrdValBound& b, OrdVal a);
// Ord_category of the ordinal, read from the outer frames and the inner part.
uint32_t OrdVal_category(OrdVal v);
// Where an expansion ends: the kind of its innermost limit, with what makes
// each next element from the one before, so that more elements follow later
// without walking down again. Its parts live where the expansion's frames do.
enum : uint32_t {
  ORDSEQ_I = 0,     // 1, Omega_1, Omega_Omega_1, ...
  ORDSEQ_SUCC = 1,  // 0, psi_nu(p), psi_nu(p).2, ...
  ORDSEQ_HOLE = 2,  // 0, psi_p(F[0]), psi_p(F[psi_p(F[0])]), ...
};
// One step of the way down psi_p(F[x]) to x: a frame to make.
struct OrdValStepDown {
  uint32_t kind;  // FRAME_*
  Ord part;
};
// The hole-function elements are lazy: element i >= 2 is x1 = psi_p(F[0])
// inside the spine S(i-1), where S(0) is the elements' frames and S(k) adds
// to S(k-1) the steps of psi_p(F[.]) down to its hole, which the engine's
// expansion takes as it descends psi_p(F[x]) to x. Below the anchor depth a
// copy of those steps is one copy frame (their frames made once per sequence),
// elsewhere plain frames; so element i costs one frame (or the steps of one F
// near the top), its expansion walks x1 only, and the elements' chains share
// all but their last copy of F.
struct OrdValSeq {
  const OrdFrame* ctx = nullptr;  // the elements' frames (before canonical popping)
  uint32_t kind = ORDSEQ_I;
  Ord nu;                         // SUCC: the subscript
  Ord p;                          // SUCC: the argument's predecessor
  Ord last;                       // I, SUCC: the last element's inner part as made
  Ord x1;                         // HOLE: psi_p(F[0]), element 1's inner part
  const OrdValStepDown* steps = nullptr;  // HOLE: psi_p(F[.]) down to the hole
  uint32_t nsteps = 0;
  const OrdFrame* spine = nullptr;  // HOLE: S(length - 1) once length >= 2
  const OrdFrame* copy_steps = nullptr;  // HOLE: the steps as frames, once a copy stands for them
  const struct OrdValShared* shared = nullptr;  // HOLE: the expansion of x1 inside a copy, once made
  uint32_t length = 0;            // elements made so far
};
// OrdVal_fundseq in two steps: start walks down alpha (frames and term arrays
// from the current region, as below); more makes elems[st->length .. n-1]
// (the same values OrdVal_fundseq gives) in the current region, which must be
// the one start used or one that lives as long.
void OrdVal_fundseq_start(OrdVal alpha, OrdValSeq* st);
// The same for alpha an element of the sequence parent, whose frames and
// arrays live in parent_region (which outlives st's): x1 inside a copy of the
// parent's steps is expanded once, in parent_region, for all such elements.
struct TermRegion;
void OrdVal_fundseq_start_in(OrdVal alpha, OrdValSeq* st, OrdValSeq* parent, TermRegion* parent_region);
void OrdVal_fundseq_more(OrdValSeq* st, uint32_t n, OrdVal* elems);
// elems[0 .. n-1] = alpha[0 .. n-1], the elements of Ord_fundseq as values
// that share alpha's frames and one chain of new frames. alpha: a limit in
// normal form or I (canonical); n >= 1. Frames and term arrays come from
// MemStack_bytes / MemStack_alloc (the caller sets a region); nothing is
// released here. Not reentrant.
void OrdVal_fundseq(OrdVal alpha, uint32_t n, OrdVal* elems);
