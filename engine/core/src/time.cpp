/*
 * Measures seconds since construction on a monotonic clock, unaffected by wall-clock changes.
 */
#include "engine/time.h"

#include <chrono>

namespace engine {
namespace {
std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SteadyClock::SteadyClock() : origin_(NowNanoseconds()) {}

double SteadyClock::Now() {
    // Subtracting as integers first keeps precision that large raw counts could lose as doubles.
    return static_cast<double>(NowNanoseconds() - origin_) * 1e-9;
}

}  // namespace engine
