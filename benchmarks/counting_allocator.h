#pragma once
// Replaces the global operator new and delete to count heap allocations, for benchmarks that
// report how many a frame makes. Include it in exactly one file of a benchmark executable.
#include <atomic>
#include <cstdlib>
#include <new>

namespace benchmarks {

inline std::atomic<long long> heapAllocations{0};

/// Heap allocations made through operator new so far.
inline long long HeapAllocationCount() {
    return heapAllocations.load(std::memory_order_relaxed);
}

}  // namespace benchmarks

// The replacements pair malloc with free; GCC sees them inlined at call sites and takes the
// pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    benchmarks::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    benchmarks::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
