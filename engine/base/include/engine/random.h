#pragma once
/// The game's one seedable random source, so a run can be repeated exactly.
///
/// Main thread only: its one sequence is not guarded, and draws from other threads would
/// make a run unrepeatable anyway. Work on a worker thread that needs randomness takes a
/// seed drawn on the main thread and keeps its own generator.

#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    /// Restarts the sequence from `seed`.
    static void Seed(std::uint64_t seed);
    /// Uniform float in the closed range [min, max] (order of the bounds does not matter).
    static float Range(float min, float max);
    /// Uniform int in the half-open range [min, max); returns `min` when max <= min.
    static int Range(int min, int max);
    /// Uniform float in [0, 1].
    static float Value();
    /// Uniform point inside the sphere of radius 1.
    static glm::vec3 InsideUnitSphere();
};

}  // namespace engine
