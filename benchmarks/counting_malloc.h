#pragma once
// Counts the C heap allocations of each thread (malloc, calloc, realloc and the aligned
// ones), the graphics driver's included, by standing in for glibc's entry points. Include it
// in exactly one file of a benchmark executable; glibc only.
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace benchmarks {

// Initial-exec storage in the executable: reading it never allocates.
inline thread_local long long threadMallocs = 0;

/// C heap allocations made by the calling thread so far.
inline long long ThreadMallocCount() {
    return threadMallocs;
}

}  // namespace benchmarks

extern "C" {
void* malloc(std::size_t size) {
    ++benchmarks::threadMallocs;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++benchmarks::threadMallocs;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    ++benchmarks::threadMallocs;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    ++benchmarks::threadMallocs;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++benchmarks::threadMallocs;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    ++benchmarks::threadMallocs;
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
