/*
 * Counts heap allocations by replacing the global operator new and delete and, outside the
 * sanitizer build, the C allocation functions. Each replacement feeds Count(), which takes a
 * backtrace, decides whether another library was involved, adds to one of two totals and files the
 * place it came from. That happens only on a thread that has called StartCountingAllocations() and
 * not yet stopped, whereas the operator new and per-thread malloc counters run all the time. A
 * per-thread flag keeps the counter's own allocations, and the malloc beneath an operator new,
 * from being counted again.
 */
#include "allocation_counting.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro, Clang answers through __has_feature. The test is nested because a compiler
// without __has_feature could not parse it in the same condition.
#define PARKOUR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARKOUR_TEST_SANITIZED 1
#endif
#endif

namespace parkour::test {
namespace {

// Callers beyond the 40th frame are not recorded, so a library found only out there goes
// unnoticed.
constexpr int kDepth = 40;
constexpr int kSitesKept = 64;
constexpr int kSitesShown = 6;
// Two allocations come from the same place when their innermost frames match.
constexpr int kSiteFrames = 8;

// Frames run from the innermost outwards, and only the first `depth` are valid.
struct Site {
    std::array<void*, kDepth> frames{};
    int depth = 0;
    long long count = 0;
    bool theirs = false;
};

// Plain statics only: they are used from inside the allocator.
thread_local bool countingHere = false;
thread_local bool inHook = false;
// Plain totals without a lock: they are right only while one thread at a time is counting.
long long ours = 0;
long long theirs = 0;
// Ours and a library's kept apart, so the driver's many places never crowd ours out.
struct Sites {
    std::array<Site, kSitesKept> kept;
    int count = 0;
};
std::array<Sites, 2> sites;  // [0] ours, [1] a library's
// Path of the module holding this code, null until counting first starts.
const char* executable = nullptr;
bool (*ignoring)() = nullptr;
std::atomic<long long> operatorNews{0};
// Initial-exec storage in the executable: reading it never allocates.
thread_local long long threadMallocs = 0;

// The C and C++ run-times, which allocate on behalf of whoever called them.
bool IsRuntime(const char* file) {
    // Matched as part of the path, so a versioned name such as "/libc.so.6" is found too.
    for (const char* name : {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/libasan.so",
                             "/libubsan.so", "/ld-linux"}) {
        if (std::strstr(file, name)) return true;
    }
    return false;
}

// One frame in a foreign library is enough, wherever it sits: our callback run by a library counts
// as the library's. Frames that dladdr cannot place are passed over.
bool MadeByAnotherLibrary(const Site& site) {
    for (int i = 0; i < site.depth; ++i) {
        Dl_info info{};
        if (!dladdr(site.frames[i], &info) || !info.dli_fname) continue;
        if (executable && std::strcmp(info.dli_fname, executable) == 0) continue;
        if (!IsRuntime(info.dli_fname)) return true;
    }
    return false;
}

// Depth must agree as well: stacks of 12 and 13 frames stay apart even when their 8 innermost are
// equal.
bool SamePlace(const Site& a, const Site& b) {
    if (a.depth != b.depth || a.theirs != b.theirs) return false;
    for (int i = 0; i < kSiteFrames && i < a.depth; ++i)
        if (a.frames[i] != b.frames[i]) return false;
    return true;
}

void Keep(const Site& site) {
    Sites& list = sites[site.theirs ? 1 : 0];
    for (int i = 0; i < list.count; ++i) {
        if (SamePlace(list.kept[i], site)) {
            ++list.kept[i].count;
            return;
        }
    }
    // With 64 places kept, a new one is left out of the list, though the totals have already
    // counted it.
    if (list.count == kSitesKept) return;
    list.kept[list.count] = site;
    list.kept[list.count++].count = 1;
}

void Count() {
    if (!countingHere || inHook || (ignoring && ignoring())) return;
    // Set before the backtrace, so an allocation made while recording returns at the check above
    // instead of recursing.
    inHook = true;
    Site site;
    site.depth = backtrace(site.frames.data(), kDepth);
    site.theirs = MadeByAnotherLibrary(site);
    ++(site.theirs ? theirs : ours);
    Keep(site);
    inHook = false;
}

void* Allocate(std::size_t size) {
    operatorNews.fetch_add(1, std::memory_order_relaxed);
    Count();
    inHook = true;  // the malloc under it is the same allocation
    // malloc(0) may return null, which the throwing operators would take for exhaustion.
    void* p = std::malloc(size ? size : 1);
    inHook = false;
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    operatorNews.fetch_add(1, std::memory_order_relaxed);
    Count();
    inHook = true;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes at 16
    // become (20 + 15) / 16 * 16 = 32.
    void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
    inHook = false;
    return p;
}

// Turns "app(_Z3foov+0x1a) [0x40]" into "foo()+0x1a) [0x40]". A line with no symbol between '('
// and '+', or one that does not demangle, comes back unchanged.
std::string Demangled(const char* line) {
    std::string text(line);
    const std::size_t open = text.find('(');
    const std::size_t plus = text.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !name) return text;
    std::string result = name + text.substr(plus);
    std::free(name);
    return result;
}

}  // namespace

void StartCountingAllocations() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&StartCountingAllocations), &info))
        executable = info.dli_fname;
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
    // Switched on last, so the warm-up above is not counted.
    countingHere = true;
}

void ResetCountedAllocations() {
    ours = theirs = 0;
    // Zeroing the counts is enough, as Keep() overwrites the old entries. The operator new and
    // per-thread malloc counters are left running.
    for (Sites& list : sites) list.count = 0;
}

void StopCountingAllocations() {
    countingHere = false;
}

AllocationCount CountedAllocations() {
    return {ours, theirs};
}

std::string AllocationSites(bool madeByAnotherLibrary) {
    const bool was = countingHere;
    // The vector and strings built here allocate; counting them would alter the list being
    // reported. The earlier state is restored at the end.
    countingHere = false;
    const Sites& list = sites[madeByAnotherLibrary ? 1 : 0];
    std::vector<Site> shown(list.kept.begin(), list.kept.begin() + list.count);
    // Stable, so places with equal counts stay in the order they were first seen.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Site& a, const Site& b) { return a.count > b.count; });
    if (shown.size() > kSitesShown) shown.resize(kSitesShown);
    std::ostringstream out;
    for (const Site& site : shown) {
        out << site.count << " allocations from:\n";
        // Returns a single block, freed once below, or null on failure, in which case only the
        // count line is printed.
        char** lines = backtrace_symbols(site.frames.data(), site.depth);
        // The first frame is the counter's own; the test framework's are left off.
        for (int i = 1; lines && i < site.depth && i < 16; ++i)
            out << "  " << Demangled(lines[i]) << "\n";
        std::free(lines);
    }
    countingHere = was;
    return out.str();
}

// Count() calls `ignore` before raising its guard, so the function must not allocate, or it would
// re-enter itself without end. Null turns the filter off.
void IgnoreAllocationsWhile(bool (*ignore)()) {
    ignoring = ignore;
}

// Covers all threads, whether or not counting is on; compare two readings to measure a stretch of
// code.
long long OperatorNewCount() {
    return operatorNews.load(std::memory_order_relaxed);
}

// Covers the calling thread only and includes the malloc beneath each operator new. It stays 0 in
// the sanitizer build, where nothing calls CountMalloc().
long long ThreadMallocCount() {
    return threadMallocs;
}

namespace {
// Counts a C heap allocation (outside the sanitizer build).
[[maybe_unused]] void CountMalloc() {
    ++threadMallocs;
    Count();
}
}  // namespace

bool CountsMalloc() {
#ifdef PARKOUR_TEST_SANITIZED
    return false;
#else
    return true;
#endif
}

}  // namespace parkour::test

// The replacements pair malloc with free; GCC sees them inlined at call sites and takes the
// pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (void* p = parkour::test::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = parkour::test::Allocate(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a null back to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return parkour::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return parkour::test::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = parkour::test::AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = parkour::test::AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
// Every form of delete can use free, because each operator new above takes its memory from malloc
// or aligned_alloc.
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
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#ifndef PARKOUR_TEST_SANITIZED
// Outside the sanitizer build malloc itself is counted, for the C code (the physics, the
// navigation library's allocator, SDL, the graphics driver) and the C++ run-time alike.
extern "C" {
// The C library's own entry points; calling malloc by name inside its replacement would recurse.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    parkour::test::CountMalloc();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    parkour::test::CountMalloc();
    return __libc_calloc(count, size);
}
// Each call counts as one allocation, even if the block shrinks or stays in place.
void* realloc(void* p, std::size_t size) {
    parkour::test::CountMalloc();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    parkour::test::CountMalloc();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    parkour::test::CountMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    parkour::test::CountMalloc();
    void* p = __libc_memalign(alignment, size);
    // The error is returned, and `out` is left untouched.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
#endif
