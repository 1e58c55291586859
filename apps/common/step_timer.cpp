/*
 * Measures how long the game's logic takes in each frame, with the sound's share kept apart. Three
 * StepMark subsystems placed in the engine's frame phases call Begin, SoundBegins and End on one
 * StepTimer, in that order. End stores the finished frame in a ring of recent frames and adds it
 * to totals that cover the whole run; Json reports both.
 */
#include "step_timer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace parkour::app {
namespace {

double Microseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::micro>(span).count();
}

double Milliseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double Tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

}  // namespace

void StepTimer::Begin() {
    const Clock::time_point now = Clock::now();
    // The interval runs from start to start, so the first frame has none to measure.
    if (frames_ > 0) interval_ = Milliseconds(now - start_);
    start_ = now;
    // Cleared so that a frame without a sound mark reports zero sound instead of measuring from an
    // older frame's mark.
    soundStart_ = {};
}

void StepTimer::SoundBegins() {
    soundStart_ = Clock::now();
}

void StepTimer::End() {
    const Clock::time_point now = Clock::now();
    const double us = Microseconds(now - start_);
    // Everything from the sound mark to this point counts as sound, so logic that ran in between
    // would be booked there too.
    const double soundUs =
        soundStart_ == Clock::time_point{} ? 0.0 : Microseconds(now - soundStart_);
    const Step step{us, soundUs, interval_};
    if (steps_.size() < kKept) {
        steps_.push_back(step);
    } else {
        // Once the ring is full, the newest frame replaces the oldest.
        steps_[next_] = step;
        next_ = (next_ + 1) % kKept;
    }
    ++frames_;
    totalStepUs_ += us;
    totalSoundUs_ += soundUs;
    totalIntervalMs_ += interval_;
}

std::string StepTimer::Json() const {
    double mean = 0, logicMean = 0, p99 = 0, p50 = 0, logicP50 = 0, interval = 0;
    std::size_t intervals = 0;
    // Without any frame the figures stay 0; the divisions and the index arithmetic below need at
    // least one.
    if (!steps_.empty()) {
        std::vector<double> sorted, logic;
        for (const Step& step : steps_) {
            sorted.push_back(step.us);
            logic.push_back(step.us - step.soundUs);
            mean += step.us;
            logicMean += step.us - step.soundUs;
            // Frames without a measured interval are left out of the mean's sum and its divisor
            // alike.
            if (step.intervalMs > 0) {
                interval += step.intervalMs;
                ++intervals;
            }
        }
        std::sort(sorted.begin(), sorted.end());
        mean /= static_cast<double>(sorted.size());
        logicMean /= static_cast<double>(sorted.size());
        // The nearest rank: 250 frames give ceil(247.5) - 1 = 247, the third slowest, while 10
        // frames give index 9, the slowest.
        const auto at = static_cast<std::size_t>(std::ceil(0.99 * sorted.size())) - 1;
        p99 = sorted[std::min(at, sorted.size() - 1)];
        p50 = sorted[sorted.size() / 2];
        // Only the middle element is needed, so a partial ordering is enough. The median is taken
        // over each frame's own difference, as subtracting one median from another would give a
        // different figure.
        std::nth_element(logic.begin(), logic.begin() + logic.size() / 2, logic.end());
        logicP50 = logic[logic.size() / 2];
    }
    nlohmann::json stats;
    stats["frames"] = frames_;
    stats["step_us_mean"] = Tenths(mean);
    stats["step_us_p99"] = Tenths(p99);
    stats["step_us_p50"] = Tenths(p50);
    stats["logic_us_mean"] = Tenths(logicMean);
    stats["logic_us_p50"] = Tenths(logicP50);
    stats["frame_ms_mean"] = intervals > 0 ? Tenths(interval / intervals) : 0.0;
    stats["step_us_total"] = Tenths(totalStepUs_);
    stats["sound_us_total"] = Tenths(totalSoundUs_);
    stats["frame_ms_total"] = Tenths(totalIntervalMs_);
    return stats.dump();
}

engine::PhaseMask StepMark::Phases() const {
    switch (point_) {
        case Point::Begin:
            return engine::PhaseBit(engine::FramePhase::Input);
        case Point::Sound:
            return engine::PhaseBit(engine::FramePhase::Audio);
        case Point::End:
            break;
    }
    return engine::PhaseBit(engine::FramePhase::Draw);
}

// First of all in the input and in the sound; before the world's drawing.
int StepMark::Priority() const {
    // Lower numbers run earlier within a phase. Draw work with a priority below the End mark's
    // would still be counted in the step.
    return point_ == Point::End ? engine::priority::kRenderer - 1000
                                : std::numeric_limits<int>::min();
}

void StepMark::Run(engine::FramePhase, float) {
    switch (point_) {
        case Point::Begin:
            return timer_.Begin();
        case Point::Sound:
            return timer_.SoundBegins();
        case Point::End:
            return timer_.End();
    }
}

// Call once per engine and timer: a second set of marks would make End count each frame twice.
void MarkSteps(engine::Engine& engine, StepTimer& timer) {
    engine.AddSubsystem<StepMark>(timer, StepMark::Point::Begin);
    engine.AddSubsystem<StepMark>(timer, StepMark::Point::Sound);
    engine.AddSubsystem<StepMark>(timer, StepMark::Point::End);
}

}  // namespace parkour::app
