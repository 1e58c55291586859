#pragma once
// The state behind a tween handle, shared by the handle, the manager and an owning sequence.
// Every kind of tween is a position in its own time: `Goto(t)` puts it there, sets the
// target's value and runs the callbacks of what it passed on the way forward.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/block_pool.h"
#include "engine/function.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace engine::tween::detail {

/// Times closer than this (seconds) count as equal, so that float frame deltas summing to a
/// hair under a duration still end the tween on that frame.
inline constexpr double kTimeEpsilon = 1e-5;
/// Most cycle ends reported in one step; a huge step past a tiny cycle skips the rest.
inline constexpr std::int64_t kMaxCyclesPerStep = 1000;

using Callback = std::shared_ptr<const Function<void()>>;

/// Tween states and their callbacks come from the block pool, so a tween made every
/// crossing or every press allocates nothing once one of its kind has run.
template <class T, class... A>
std::shared_ptr<T> MakeState(A&&... args) {
    return std::allocate_shared<T>(PoolAllocator<T>{}, std::forward<A>(args)...);
}

/// Where a tween stands within its cycles.
struct Cursor {
    std::int64_t cycle = 0;
    double cycleTime = 0;
    bool finished = false;
};

class TweenState {
public:
    virtual ~TweenState() = default;

    // Settings.
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 endless
    LoopType loopType = LoopType::Restart;
    double delay = 0;
    double duration = 0;
    bool unscaled = false;
    bool relative = false;
    Ref<Object> target;
    bool hasTarget = false;
    Callback onComplete;
    Callback onUpdate;
    Callback onStepComplete;

    // Progress.
    double time = 0;  // own time, delay included
    std::int64_t completedLoops = 0;
    bool alive = true;  // not completed or killed (a nested tween lives with its sequence)
    bool paused = false;
    bool started = false;   // start values read
    bool finished = false;  // reached the end of its last cycle
    bool entered = false;   // reached by its sequence in the current pass
    bool nested = false;    // driven by a sequence
    std::weak_ptr<TweenState> parent;

    /// Delay plus every cycle; infinite when endless.
    double Total() const;
    /// Where `played` seconds after the delay fall.
    Cursor Locate(double played) const;
    /// Moves to own time `t` (clamped to 0..Total), sets the value and fires the callbacks of
    /// what it passed going forward.
    virtual void Goto(double t);
    /// Back to the start without callbacks, as a restarting sequence does with its tweens.
    virtual void Rewind();
    /// Lets a new forward pass of the owning sequence reach it again.
    virtual void ResetPass();
    /// True when its target (or, for a sequence, any of its tweens' targets) has died.
    virtual bool TargetLost() const { return hasTarget && !target; }
    /// Inactive for good; nothing more runs.
    virtual void MarkDead() { alive = false; }
    /// Dead, and drops its callbacks (breaking cycles through captured handles).
    virtual void Release();
    /// Jumps to the end and completes (an endless tween ends with its current cycle); only
    /// marks it dead when its target has died.
    void CompleteNow();

protected:
    /// Reads the start values from the target.
    virtual void Capture() {}
    /// Sets the target's value: `progress` is the eased progress (beyond 1 in incremental
    /// loops), `cycleRaw` the linear progress within the cycle after yoyo mirroring.
    virtual void Apply(float /*progress*/, float /*cycleRaw*/) {}
    /// At the end of each cycle, before the step callback.
    virtual void OnCycleEnd() {}

    void ApplyCursor(const Cursor& cursor);
    /// Runs `count` cycle ends; false when the tween died in one.
    bool FireCycleEnds(std::int64_t count);
    /// Completion: dead first when top level, then the completion callback.
    void Finish();
    static bool Call(const Callback& fn);
};

/// A timeline of tweens and callbacks.
class SequenceState : public TweenState {
public:
    struct Item {
        double at = 0;
        double length = 0;
        std::shared_ptr<TweenState> tween;
    };

    SequenceState() { ease = Ease::Linear; }

    /// Adds a tween at `at` seconds; false (and logged) when it cannot be added.
    bool Add(const std::shared_ptr<TweenState>& self, const std::shared_ptr<TweenState>& tween,
             double at);
    double& LastStart() { return lastStart_; }

    void Goto(double t) override;
    void Rewind() override;
    void ResetPass() override;
    bool TargetLost() const override;
    void MarkDead() override;
    void Release() override;

private:
    /// Local timeline position of cycle `cycle` at `cycleTime` (mirrored and eased).
    double LocalAt(std::int64_t cycle, double cycleTime) const;
    /// Moves the timeline from `from` to `to`, driving the tweens in between.
    void MoveLocal(double from, double to);
    /// Plays forward to `to`, cycle by cycle; false when the sequence died on the way.
    bool RunForward(const Cursor& to);
    void BeginCycle(std::int64_t cycle);

    std::vector<Item, PoolAllocator<Item>> items_;  // by start time, insertion order among equals
    double lastStart_ = 0;
    std::int64_t cycle_ = 0;
    double local_ = 0;
};

/// A call made when a sequence reaches it.
class CallbackState : public TweenState {
public:
    explicit CallbackState(Function<void()> fn)
        : fn_(fn ? MakeState<Function<void()>>(std::move(fn)) : nullptr) {}
    void Release() override;

protected:
    void OnCycleEnd() override { Call(fn_); }

private:
    Callback fn_;
};

}  // namespace engine::tween::detail
