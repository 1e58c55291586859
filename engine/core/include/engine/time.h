#pragma once
/// Frame timing as the game sees it, and the clocks that drive it.

#include <cstdint>

namespace engine {

/// Timing of the current frame. Scaled values stand still while `timeScale` is 0.
struct Time {
    /// Seconds of scaled game time since start.
    double time = 0;
    /// Scaled seconds of this frame (the fixed step while inside a fixed step).
    float deltaTime = 0;
    /// Real seconds since start, unaffected by the time scale.
    double unscaledTime = 0;
    /// Real seconds of this frame.
    float unscaledDeltaTime = 0;
    /// Seconds of one fixed (physics) step, scaled time.
    float fixedDeltaTime = 0.02f;
    /// Scaled time at the current fixed step.
    double fixedTime = 0;
    /// Multiplier of game time; 0 pauses everything on scaled time. [Limits: >= 0]
    float timeScale = 1;
    /// Longest real frame the game accepts, seconds; a longer one is clamped (a hitch).
    float maximumDeltaTime = 1.f / 3.f;
    /// Frames completed since start; 0 during the first frame.
    std::int64_t frameCount = 0;
    /// True while the fixed-step hooks run.
    bool inFixedStep = false;
    /// True while a frame runs (false between frames, where tests and set-up code act).
    bool inFrame = false;
};

/// Source of real time in seconds. Nothing else in the engine reads the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    /// Real seconds since some fixed origin; never decreases.
    virtual double Now() = 0;
};

/// A clock that advances by exactly one step each time it is read: the headless runner's
/// deterministic clock.
class SteppedClock : public Clock {
public:
    explicit SteppedClock(double stepSeconds) : step_(stepSeconds) {}
    double Now() override { return now_ += step_; }
    void SetStep(double stepSeconds) { step_ = stepSeconds; }

private:
    double step_;
    double now_ = 0;
};

/// The machine's monotonic clock, for the windowed game.
class SteadyClock : public Clock {
public:
    SteadyClock();
    double Now() override;

private:
    std::int64_t origin_;
};

}  // namespace engine
