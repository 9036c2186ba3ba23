// Fundamental sequences: the first n elements alpha[0..n-1] of every limit
// ordinal of the notation (and of I), with the arrays they own. Owns the global
// ord_worklist, the chain of ordinals of the expansion that is running.
#pragma once
#include "core/growarray.h"
#include "ordinal/ord.h"

struct FundSeq {
  Ord* elems = nullptr;  // length elements; always a heap block
  uint32_t length = 0;
  GrowArray owned;       // 16-byte Ords whose top-level arrays the record owns
};

// The chain alpha_0 ... alpha_k from the top-level input down to the current
// one. Protocol: GrowArray_create(&ord_worklist, sizeof(Ord)) right before a
// top-level Ord_fundseq, GrowArray_release(&ord_worklist) right after it.
extern GrowArray ord_worklist;

// alpha: a limit ordinal in normal form, or I; n >= 1. The input is never
// changed and none of its arrays becomes owned by the record.
FundSeq Ord_fundseq(Ord alpha, uint32_t n);
// Releases the elements' and owned entries' top-level arrays (heap mode only),
// the elems block and the owned list.
void FundSeq_free(FundSeq s);
