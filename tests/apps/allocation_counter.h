// Counts the heap allocations the main thread makes while counting is on, and keeps the call
// stacks of the first few. Linked into a test executable of its own: it replaces the global
// `operator new` and `delete` (and, outside the sanitizer build, whose run-time owns malloc,
// `malloc` itself), so no other test sees it.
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

}  // namespace parkour::test
