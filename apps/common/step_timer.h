#pragma once
// The logic of a frame: from the start of its input to the start of its drawing, with the
// sound's part (the mix and its hand-over to the output) measured on its own. Three small
// subsystems mark the points; the drawing is left out, so the web page's figures, the desktop
// window's and the simulator's frames (which draw nothing) compare.
//
// The web page's clock is coarse unless the page is cross-origin isolated (100 µs in
// Chromium, with jitter), against steps of tens of microseconds: the running totals let a
// reader take the mean over thousands of steps, between two of its readings, rather than
// trust one step.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace parkour::app {

class StepTimer {
public:
    void Begin();
    void SoundBegins();
    void End();
    /// {"frames":N,"step_us_mean":..,"step_us_p99":..,"frame_ms_mean":..} over the last
    /// `kKept` steps (frame_ms_mean: the mean time from each of those frames to the one before,
    /// the drawing and the platform's own work included, which says how much game time a step
    /// covered), their medians with and without the sound ("step_us_p50", "logic_us_p50": a
    /// busy machine's pauses leave them be), the mean without it ("logic_us_mean"), and the
    /// totals since the first frame:
    /// "step_us_total", "sound_us_total" (the sound's part of it) and "frame_ms_total".
    std::string Json() const;
    /// Steps timed so far.
    long long Frames() const { return frames_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Step {
        double us;
        double soundUs;
        double intervalMs;  // 0 for the first frame
    };
    static constexpr std::size_t kKept = 600;  // ten seconds at 60 frames a second
    Clock::time_point start_{}, soundStart_{};
    double interval_ = 0;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    long long frames_ = 0;
    double totalStepUs_ = 0, totalSoundUs_ = 0, totalIntervalMs_ = 0;
};

/// One of the three points `StepTimer` is told of: first of all in the input phase and in the
/// sound's, and in the drawing phase just before the world is drawn.
class StepMark : public engine::Subsystem {
public:
    enum class Point { Begin, Sound, End };
    StepMark(StepTimer& timer, Point point) : timer_(timer), point_(point) {}
    engine::PhaseMask Phases() const override;
    int Priority() const override;
    void Run(engine::FramePhase, float) override;

private:
    StepTimer& timer_;
    Point point_;
};

/// Adds the three marks of `timer` to `engine`.
void MarkSteps(engine::Engine& engine, StepTimer& timer);

}  // namespace parkour::app
