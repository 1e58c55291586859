#pragma once
/// Paces the game's frames on the real clock: at most `fps` frames a second, waiting on the
/// display's vertical sync where it really holds frames back, else sleeping until the next
/// frame's turn. Also measures the frames for the on-screen readout.
///
/// Some drivers accept vsync and then do not wait (offscreen, virtual displays): the pacer
/// watches the first frames and falls back to sleeping when they come too fast.

#include <chrono>
#include <cstdint>

namespace engine::platform {

/// Frame times over the last second or so, for the readout and the benchmarks.
struct FrameStats {
    /// Average seconds from one frame's start to the next (what the player sees).
    double frameSeconds = 0;
    /// Average seconds of work per frame: running and drawing it, without the pacing wait.
    double workSeconds = 0;
    /// The longest work of a frame in the last period, seconds.
    double worstWorkSeconds = 0;
    /// Frames measured so far, all their work and the longest work of one of them, seconds:
    /// a hitch shows here after the last period has forgotten it.
    std::int64_t frames = 0;
    double totalWorkSeconds = 0;
    double runWorstWorkSeconds = 0;
    /// Times the averages were renewed (about twice a second).
    std::int64_t renewals = 0;
};

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// `fps` [Limits: 1..1000]; `vsync`: the window accepted a swap interval.
    FramePacer(int fps, bool vsync);

    /// Waits until the next frame may start, then marks its start.
    void BeginFrame();
    /// Marks the end of the frame's work (after it was presented).
    void EndFrame();

    /// True while the display's vsync paces the frames (no sleeping).
    bool PacedByDisplay() const { return pacedByDisplay_; }
    const FrameStats& Stats() const { return stats_; }

    /// Frames watched before deciding that vsync does not wait.
    static constexpr int kVsyncProbeFrames = 30;

private:
    void Measure(Clock::time_point start, Clock::time_point end);

    Clock::duration period_;
    bool pacedByDisplay_;
    Clock::time_point nextFrame_{};
    Clock::time_point frameStart_{};
    Clock::time_point lastStart_{};
    bool started_ = false;
    int probeFrames_ = 0;
    Clock::duration probeTotal_{};
    // The running period of the readout.
    Clock::time_point periodStart_{};
    int periodFrames_ = 0;
    double periodFrameSeconds_ = 0;
    double periodWorkSeconds_ = 0;
    double periodWorstWork_ = 0;
    FrameStats stats_;
};

}  // namespace engine::platform
