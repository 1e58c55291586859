#include "engine/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace engine::platform {
namespace {
// How often the readout's averages are renewed.
constexpr double kStatsPeriodSeconds = 0.5;

double Seconds(FramePacer::Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}
}  // namespace

#if defined(__EMSCRIPTEN__)
// The browser's frame callback paces the frames; sleeping would only stall the page.
constexpr bool kMayFallBackToSleep = false;
#else
constexpr bool kMayFallBackToSleep = true;
#endif

FramePacer::FramePacer(int fps, bool vsync)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::clamp(fps, 1, 1000)))),
      pacedByDisplay_(vsync || !kMayFallBackToSleep) {}

void FramePacer::BeginFrame() {
    if (!pacedByDisplay_) {
        const auto now = Clock::now();
        if (started_ && nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
        // A frame that ran late starts the pace again from now rather than rushing to catch up.
        nextFrame_ = std::max(nextFrame_, now) + period_;
    }
    const auto start = Clock::now();
    if (kMayFallBackToSleep && started_ && pacedByDisplay_) {
        // Vsync that holds frames makes them about a display refresh apart; much faster than
        // the wanted rate means it does not wait, so sleeping takes over.
        probeTotal_ += start - lastStart_;
        if (++probeFrames_ == kVsyncProbeFrames) {
            const auto average = probeTotal_ / kVsyncProbeFrames;
            if (average < period_ * 3 / 4) {
                pacedByDisplay_ = false;
                nextFrame_ = start + period_;
            }
        }
    }
    if (started_) periodFrameSeconds_ += Seconds(start - lastStart_);
    lastStart_ = start;
    frameStart_ = start;
    started_ = true;
}

void FramePacer::EndFrame() {
    Measure(frameStart_, Clock::now());
}

void FramePacer::Measure(Clock::time_point start, Clock::time_point end) {
    const double work = Seconds(end - start);
    ++stats_.frames;
    stats_.totalWorkSeconds += work;
    stats_.runWorstWorkSeconds = std::max(stats_.runWorstWorkSeconds, work);
    if (periodFrames_ == 0) periodStart_ = start;
    ++periodFrames_;
    periodWorkSeconds_ += work;
    periodWorstWork_ = std::max(periodWorstWork_, work);
    if (Seconds(end - periodStart_) < kStatsPeriodSeconds) return;
    stats_.workSeconds = periodWorkSeconds_ / periodFrames_;
    // Each frame of the period added the interval since the frame before it (the very first
    // frame has none, which the first period's average shrugs off).
    stats_.frameSeconds = periodFrameSeconds_ / periodFrames_;
    stats_.worstWorkSeconds = periodWorstWork_;
    ++stats_.renewals;
    periodFrames_ = 0;
    periodFrameSeconds_ = 0;
    periodWorkSeconds_ = 0;
    periodWorstWork_ = 0;
}

}  // namespace engine::platform
