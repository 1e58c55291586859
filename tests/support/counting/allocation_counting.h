// Counts heap allocations for the allocation tests and the benchmarks: every `operator new`
// of every thread, every C heap allocation of each thread, and, while a thread has counting
// on, the call stacks of the places that allocated. It replaces the global `operator new` and
// `delete` (and, outside the sanitizer build, whose run-time owns malloc, `malloc` and its
// kin), so it is linked (the `parkour_allocation_counting` objects) only into executables of
// their own.
#pragma once

#include <cstddef>
#include <string>

namespace parkour::test {

struct AllocationCount {
    /// Allocations whose call stack passes through no shared library but the C and C++
    /// run-times: made by our code (directly or through the standard library).
    long long ours = 0;
    /// Allocations made inside another shared library (the graphics driver, SDL).
    long long theirs = 0;
};

/// Starts (or resumes) counting on the calling thread (the frame loop's); allocations on
/// other threads are not counted.
void StartCountingAllocations();
/// Stops counting; what was counted stays until `ResetCountedAllocations`.
void StopCountingAllocations();
void ResetCountedAllocations();
AllocationCount CountedAllocations();
/// The call stacks of the places that made most of the allocations counted, ours or (with
/// `madeByAnotherLibrary`) a library's, each with its count, one frame a line.
std::string AllocationSites(bool madeByAnotherLibrary = false);
/// True when `malloc` is counted too; false in the sanitizer build (only `operator new`).
bool CountsMalloc();
/// While `ignore` returns true the counting thread's allocations are not counted (the test's
/// own input script, say); null counts everything.
void IgnoreAllocationsWhile(bool (*ignore)());

/// Every `operator new` so far, on every thread, counting on or off.
long long OperatorNewCount();
/// The C heap allocations (malloc, calloc, realloc and the aligned ones) the calling thread
/// made so far, an `operator new`'s included, the graphics driver's too; 0 in the sanitizer
/// build.
long long ThreadMallocCount();

}  // namespace parkour::test
