/*
 * Tests the expansion of an ordinal into the first n elements of its fundamental sequence from two
 * sides: the elements as printed and ordered, and the memory behind them. Each expansion goes
 * through expand and is given back with FundSeq_free. The ownership tests compare global
 * allocation counters around that pair of calls, once on the heap and once with current_memstack
 * set to an arena.
 */
#include "ordinal/fundseq.h"

#include <gtest/gtest.h>

#include "core/memstack.h"
#include "ord_helpers.h"

namespace {

// ord_worklist is a global that Ord_fundseq works with, so it is created and released around each
// call; the returned sequence is the caller's to free.
FundSeq expand(Ord a, uint32_t n) {
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(a, n);
  GrowArray_release(&ord_worklist);
  return s;
}

std::string seq_text(const FundSeq& s) {
  std::string t;
  for (uint32_t i = 0; i < s.length; i++) t += (i ? " " : "") + ord_text(s.elems[i]);
  return t;
}

struct SeqCase {
  const char* alpha;
  uint32_t n;
  const char* elems;
};

// Each row asks for n elements starting at index 0. In omega.2 the first omega stays and the last
// becomes 0, 1, 2 and so on; asking psi_{0}(Omega_{2}) for 1 gives just the first of its five.
const SeqCase SEQUENCES[] = {
    {"omega", 5, "0 1 2 3 4"},
    {"psi_{0}(2)", 5, "0 omega omega.2 omega.3 omega.4"},
    {"omega.2", 5, "omega omega+1 omega+2 omega+3 omega+4"},
    {"psi_{0}(Omega)", 5, "1 omega omega^{omega} omega^{omega^{omega}} omega^{omega^{omega^{omega}}}"},
    {"psi_{0}(Omega+1)", 5, "0 epsilon_{0} epsilon_{0}.2 epsilon_{0}.3 epsilon_{0}.4"},
    {"psi_{0}(Omega.2)", 4,
     "epsilon_{0} omega^{epsilon_{0}.2} omega^{omega^{epsilon_{0}.2}} omega^{omega^{omega^{epsilon_{0}.2}}}"},
    {"psi_{0}(psi_{1}(Omega))", 3, "epsilon_{0} epsilon_{epsilon_{0}} epsilon_{epsilon_{epsilon_{0}}}"},
    {"psi_{0}(Omega_{2})", 5,
     "1 epsilon_{0} varphi_{2}(0) psi_{0}(omega^{omega^{Omega.2}}) psi_{0}(omega^{omega^{omega^{Omega.2}}})"},
    {"psi_{0}(Omega_{omega})", 4, "omega epsilon_{0} psi_{0}(Omega_{2}) psi_{0}(Omega_{3})"},
    {"I", 4, "1 Omega Omega_{Omega} Omega_{Omega_{Omega}}"},
    {"psi_{0}(I)", 4, "omega epsilon_{0} psi_{0}(Omega_{Omega}) psi_{0}(Omega_{Omega_{Omega}})"},
    {"psi_{1}(Omega_{2})", 3, "Omega omega^{Omega.2} omega^{omega^{Omega.2}}"},
    {"psi_{0}(Omega_{Omega_{2}})", 3,
     "omega psi_{0}(Omega_{omega^{Omega+1}}) psi_{0}(Omega_{psi_{1}(Omega_{omega^{Omega+1}})})"},
    {"psi_{0}(Omega_{2})", 1, "1"},
    {"psi_{0}(Omega).3+omega", 3, "epsilon_{0}.3 epsilon_{0}.3+1 epsilon_{0}.3+2"},
};

TEST(FundSeq, ElementsAsPrinted) {
  OrdPool P;
  for (const SeqCase& c : SEQUENCES) {
    FundSeq s = expand(P(c.alpha), c.n);
    EXPECT_EQ(s.length, c.n);
    EXPECT_EQ(seq_text(s), c.elems) << c.alpha;
    FundSeq_free(s);
  }
}

TEST(FundSeq, ElementsOfIAndTheTopOrdinalLieBelowThem) {
  OrdPool P;
  for (const char* text : {"I", "psi_{0}(I)"}) {
    Ord a = P(text);
    FundSeq s = expand(a, 8);
    for (uint32_t i = 0; i < s.length; i++) {
      EXPECT_EQ(Ord_compare(s.elems[i], a), -1) << text << "[" << i << "] = " << ord_text(s.elems[i]);
      // Element 0 has no predecessor; from 1 on the sequence must strictly increase.
      if (i) {
        EXPECT_EQ(Ord_compare(s.elems[i - 1], s.elems[i]), -1) << text << "[" << i << "]";
      }
    }
    FundSeq_free(s);
  }
}

// Inputs that take every case of the expansion: I, sums, coefficients, successor
// and limit arguments, limit subscripts, and Omega_(mu+1) at the end of chains.
const char* const OWNERSHIP_INPUTS[] = {
    "I",
    "psi_{0}(I)",
    "omega",
    "omega.5",
    "psi_{0}(Omega).2+omega.3",
    "psi_{0}(Omega_{2}+1)",
    "Omega_{omega}",
    "psi_{0}(Omega_{Omega_{Omega_{2}}})",
    "psi_{0}(Omega_{4}+psi_{3}(Omega_{4}+psi_{2}(Omega_{4}+psi_{1}(Omega_{4}))))",
    "psi_{0}(Omega_{2}.2+psi_{1}(Omega_{2}.2+psi_{1}(Omega_{2}))+Omega.3)",
    "psi_{2}(Omega_{3}.2)+psi_{1}(Omega_{2})+psi_{0}(Omega)",
    "psi_{0}(Omega_{psi_{1}(Omega_{2})})",
};

TEST(FundSeqOwnership, HeapModeReleasesEveryArrayExactlyOnceAndLeavesTheInputAlone) {
  OrdPool P;
  for (const char* text : OWNERSHIP_INPUTS) {
    Ord a = P(text);
    std::set<const void*> input_arrays;
    ord_arrays(a, &input_arrays);
    std::string before;
    ord_snapshot(a, &before);

    // Read after the input is parsed and snapshotted, so the differences below count the expansion
    // alone.
    uint64_t allocs = memstack_heap_allocs, frees = memstack_heap_frees;
    FundSeq s = expand(a, 12);
    uint64_t made = memstack_heap_allocs - allocs, temporaries = memstack_heap_frees - frees;

    // Every array still alive is the top-level array of exactly one element or entry.
    std::multiset<const void*> tops;
    // An element with count 0 has no array to own and is skipped; the multiset keeps duplicates,
    // which a set would hide.
    for (uint32_t i = 0; i < s.length; i++) {
      if (s.elems[i].count) tops.insert(s.elems[i].terms);
    }
    for (uint32_t i = 0; i < s.owned.count; i++) {
      const Ord& e = GrowArray_at<Ord>(&s.owned, i);
      if (e.count) tops.insert(e.terms);
    }
    for (const void* p : tops) {
      EXPECT_EQ(tops.count(p), 1u) << text << ": an array is owned twice";
      EXPECT_EQ(input_arrays.count(p), 0u) << text << ": an input array is owned";
    }
    // With 10 arrays made and 4 already freed, 6 are still alive, and all 6 must turn up in tops.
    EXPECT_EQ(tops.size(), made - temporaries) << text;

    FundSeq_free(s);
    // Freeing the sequence must bring the frees level with the allocations: fewer is a leak, more
    // a double release.
    EXPECT_EQ(memstack_heap_frees - frees, made) << text;
    std::string after;
    ord_snapshot(a, &after);
    EXPECT_EQ(before, after) << text;
  }
}

TEST(FundSeqOwnership, ArenaModeReleasesNothing) {
  OrdPool P;
  MemStack arena;
  MemStack_create(&arena);
  for (const char* text : OWNERSHIP_INPUTS) {
    Ord a = P(text);
    std::string before;
    ord_snapshot(a, &before);
    // Switched on only after the input is parsed, so the input lies outside the arena and outlasts
    // the reset below.
    current_memstack = &arena;
    uint64_t allocs = memstack_heap_allocs, frees = memstack_heap_frees;
    FundSeq s = expand(a, 12);
    for (uint32_t i = 0; i < s.length; i++) {
      const char* p = reinterpret_cast<const char*>(s.elems[i].terms);
      if (s.elems[i].count) {
        // The range is that of chunk 0, so the elements have to fit in the first chunk; the reset
        // after each input makes room again.
        EXPECT_TRUE(p >= arena.chunk_start[0] && p < arena.chunk_end[0]) << text;
      }
    }
    FundSeq_free(s);
    // Compared after FundSeq_free, which must therefore leave arena arrays alone.
    EXPECT_EQ(memstack_heap_allocs, allocs) << text;
    EXPECT_EQ(memstack_heap_frees, frees) << text;
    current_memstack = nullptr;
    MemStack_reset(&arena);
    std::string after;
    ord_snapshot(a, &after);
    EXPECT_EQ(before, after) << text;
  }
  MemStack_release(&arena);
}

}  // namespace
