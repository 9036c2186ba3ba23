// Running a function on a stack large enough for the deepest ordinals. The
// engine recurses once per nesting level of an ordinal, and zooming far into
// the line reaches ordinals nested a thousand levels and more; a default 8 MB
// stack (less under AddressSanitizer's large frames) is not enough for that.
#pragma once
#include <cstddef>

// Stack size for the frame loop and the calculator: address space is reserved,
// only the pages the recursion touches are used.
constexpr size_t BIGSTACK_BYTES = size_t(1) << 30;
// Smallest stack tried where BIGSTACK_BYTES cannot be reserved (a limit on
// address space): halving from the request down to this.
constexpr size_t BIGSTACK_MIN_BYTES = size_t(128) << 20;

// Runs fn(arg) on a fresh thread with a stack of `bytes` and waits for it; the
// calling thread does nothing meanwhile, so everything still runs on one thread
// at a time. Under a limit on address space asks for at most a quarter of it;
// where a stack cannot be had, tries half as much down to BIGSTACK_MIN_BYTES,
// and calls fn directly if no thread can be made. Called from a thread it made,
// runs fn there.
void run_with_big_stack(void (*fn)(void*), void* arg, size_t bytes = BIGSTACK_BYTES);
