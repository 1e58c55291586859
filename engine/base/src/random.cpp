/*
 * Draws all numbers from one shared 64-bit state, so a repeated seed needs the same sequence of
 * calls to repeat a run. A float draw advances the state once and a point in the sphere three
 * times per attempt, so an added draw shifts everything after it.
 */
#include "engine/random.h"

#include <glm/geometric.hpp>

namespace engine {
namespace {

// splitmix64: small, fast and identical on every platform, unlike the standard distributions.
struct Source {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

Source& TheSource() {
    static Source source;
    return source;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    TheSource().state = seed;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    const auto bits = static_cast<std::uint32_t>(TheSource().Next() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    // An empty range returns without advancing the sequence.
    if (max <= min) return min;
    // Widened first because the span may not fit an int. For Range(3, 7) the span is 4, the
    // remainder is 0 to 3, and the result 3 to 6.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(TheSource().Next() % span));
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        // Points of the cube outside the sphere are redrawn, which keeps the density even; about
        // two attempts are needed on average. For example, (0.9, 0.9, 0) gives 1.62 and is
        // rejected.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

}  // namespace engine
