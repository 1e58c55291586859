#pragma once
/// Tweens: positions, rotations, scales, jumps, image fills and plain floats that change over
/// time, delayed calls, and sequences of them. The engine advances them at frame step 5.
///
/// - A tween starts advancing at the first tween step after it is made (the same frame when it
///   is made before step 5, the next frame when it is made from a tween callback).
/// - Its start value is read from the target when it actually starts, after its delay, so a
///   delayed move leaves from wherever the target stands by then. Later cycles of a looping
///   tween reuse that start value.
/// - Time is scaled game time (a tween stands still at time scale 0) unless `SetUnscaled`.
/// - A tween whose target has been destroyed is killed, without its completion, on its next
///   step; its target is never touched again.
/// - Callbacks may make, kill or complete tweens (their own included) and destroy objects.

#include <cstdint>
#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/engine.h"
#include "engine/function.h"

namespace engine {
class Object;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine

namespace engine::tween {

/// Easing curves of one cycle's progress.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
};

/// Eased progress for linear progress `t`. [Limits: t is clamped to 0..1; 0 and 1 give exactly
/// 0 and 1; the back and elastic curves overshoot in between]
float Evaluate(Ease ease, float t);

/// How a looping tween repeats: `Restart` jumps back to the start value each cycle, `Yoyo` runs
/// back and forth, `Incremental` continues from the last end, adding the same change again.
enum class LoopType { Restart, Yoyo, Incremental };

/// `Fast` turns the shortest way to the target rotation; `FastBeyond360` turns by the
/// difference of the euler angles, so 0 to 720 degrees about y spins twice.
enum class RotateMode { Fast, FastBeyond360 };

namespace detail {
class TweenState;
}

/// A handle to a running tween: cheap to copy, never keeps its target alive. An empty handle
/// is valid and does nothing. Setters return the handle so they chain; on a finished or killed
/// tween they do nothing.
class Tween {
public:
    /// An empty handle.
    Tween() = default;
    /// Wraps a tween made by a factory (engine internal).
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}

    /// Easing of each cycle; `OutQuad` unless set (`Linear` for sequences).
    Tween SetEase(Ease ease);
    /// Number of cycles and how they repeat. [Limits: -1 (any negative) for endless; 0 counts
    /// as 1; inside a sequence endless counts as 1]
    Tween SetLoops(int count, LoopType type = LoopType::Restart);
    /// Seconds to wait before starting, in the tween's own time. [Limits: >= 0]
    Tween SetDelay(float seconds);
    /// Runs on real time instead of scaled time (it moves while the game is paused).
    Tween SetUnscaled(bool unscaled = true);
    /// Takes the end value as an offset from the start value read when the tween starts.
    Tween SetRelative(bool relative = true);
    /// Called once after the last cycle; never when killed without completing.
    Tween OnComplete(Function<void()> fn);
    /// Called after every step that set the tween's value.
    Tween OnUpdate(Function<void()> fn);
    /// Called at the end of every cycle, the last one included (before `OnComplete`).
    Tween OnStepComplete(Function<void()> fn);

    /// True until the tween completes or is killed.
    bool IsActive() const;
    /// Active and not paused (a tween inside a sequence follows its sequence).
    bool IsPlaying() const;
    /// Seconds into the current cycle; 0 during the delay.
    float Elapsed() const;
    /// Seconds of one cycle, without the delay or the loops.
    float Duration() const;
    /// Cycles finished so far.
    int CompletedLoops() const;

    /// Stops advancing where it stands until `Play`.
    void Pause();
    /// Resumes after `Pause`.
    void Play();
    /// Stops the tween where it stands and runs no completion; with `complete` it jumps to its
    /// end and completes instead (an endless tween ends with its current cycle).
    void Kill(bool complete = false);
    /// Jumps to the end and runs the completion; the same as `Kill(true)`.
    void Complete();

    /// The shared state (engine internal).
    const std::shared_ptr<detail::TweenState>& State() const { return state_; }

protected:
    /// True when the handle points at a tween that has not finished.
    bool Settable() const;

    std::shared_ptr<detail::TweenState> state_;
};

/// A timeline of tweens and callbacks played as one tween. Tweens added to it are driven by
/// it, not on their own; add them right after making them, before the sequence starts (a
/// running sequence refuses additions). Its callbacks run on each forward pass. A tween inside
/// a sequence is controlled through the sequence: its own Pause, Play and Kill are refused.
class Sequence : public Tween {
public:
    /// An empty handle.
    Sequence() = default;
    /// Wraps a sequence made by `NewSequence` (engine internal).
    explicit Sequence(std::shared_ptr<detail::TweenState> state) : Tween(std::move(state)) {}

    /// Adds `tween` at the end of the timeline.
    Sequence Append(Tween tween);
    /// Adds `tween` to run together with the previously added one, starting with it.
    Sequence Join(Tween tween);
    /// Adds `tween` starting `atSeconds` into the timeline. [Limits: >= 0]
    Sequence Insert(float atSeconds, Tween tween);
    /// Adds a pause of `seconds` at the end. [Limits: >= 0]
    Sequence AppendInterval(float seconds);
    /// Adds a call at the end of the timeline.
    Sequence AppendCallback(Function<void()> fn);

    /// Easing of the whole timeline (`Linear` unless set).
    Sequence SetEase(Ease ease);
    /// Cycles of the whole timeline; `Incremental` plays as `Restart`. [Limits: -1 endless]
    Sequence SetLoops(int count, LoopType type = LoopType::Restart);
    /// Seconds to wait before starting. [Limits: >= 0]
    Sequence SetDelay(float seconds);
    /// Runs on real time instead of scaled time.
    Sequence SetUnscaled(bool unscaled = true);
    /// Called once after the last cycle; never when killed without completing.
    Sequence OnComplete(Function<void()> fn);
    /// Called after every step of the sequence.
    Sequence OnUpdate(Function<void()> fn);
    /// Called at the end of every cycle, the last one included.
    Sequence OnStepComplete(Function<void()> fn);
};

/// Owns the running tweens of one engine and advances them in the Tweens phase. Whoever
/// sets the engine up adds it (`engine.AddSubsystem<TweenManager>(engine)`); the factories
/// below reach it as `engine.Get<TweenManager>()`.
class TweenManager : public Subsystem {
public:
    explicit TweenManager(Engine& engine) : engine_(engine) {}
    /// Kills every tween it still runs (no completions); handles then do nothing.
    ~TweenManager() override;

    PhaseMask Phases() const override { return PhaseBit(FramePhase::Tweens); }
    int Priority() const override { return priority::kTweens; }
    void Run(FramePhase, float) override { Advance(); }
    /// Advances every running tween by this frame's scaled (or real) delta.
    void Advance();
    /// Kills the running tweens and sequences whose target is `target`; with `complete` they
    /// jump to their end and complete. Returns how many were killed.
    int KillAll(const Object& target, bool complete = false);
    /// Kills every running tween of this engine. Returns how many were killed.
    int KillAll(bool complete = false);
    /// Running tweens and sequences, not counting the tweens inside sequences.
    int Count() const;

    /// Starts driving a tween made by a factory (engine internal).
    Tween Run(std::shared_ptr<detail::TweenState> state);

private:
    int KillWhere(const std::function<bool(const detail::TweenState&)>& matches, bool complete);

    Engine& engine_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    std::vector<std::shared_ptr<detail::TweenState>> ended_;  // kept for each pass
};

// Factories. Each starts a tween on the tween manager of its target's engine (the running
// engine's when it has none); with no manager there, it logs an error and returns an empty
// handle. Durations are seconds. [Limits: durations and delays >= 0; less counts as 0, which
// jumps to the end on the first step]

/// Moves the target's world position to `to`.
Tween Move(Transform& target, const glm::vec3& to, float duration);
/// Moves the target's local position to `to`.
Tween LocalMove(Transform& target, const glm::vec3& to, float duration);
/// Turns the target's world rotation to the euler angles `eulerDegrees`; relative tweens turn
/// by those angles.
Tween Rotate(Transform& target, const glm::vec3& eulerDegrees, float duration,
             RotateMode mode = RotateMode::Fast);
/// Turns the target's local rotation to the euler angles `eulerDegrees`.
Tween LocalRotate(Transform& target, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
/// Scales the target's local scale to `to`.
Tween Scale(Transform& target, const glm::vec3& to, float duration);
/// Scales the target's local scale to `to` on every axis.
Tween Scale(Transform& target, float to, float duration);
/// Moves the target's world position to `end` along a straight line (with the tween's ease)
/// while rising `jumpPower` metres above it and back, `numJumps` times evenly in time; one
/// jump peaks halfway through. [Limits: numJumps >= 1]
Tween Jump(Transform& target, const glm::vec3& end, float jumpPower, int numJumps, float duration);
/// Runs a float from `from` to `to`, passing each value to `onValue`; `target` (optional) ties
/// the tween's life to an object.
Tween Value(float from, float to, float duration, Function<void(float)> onValue,
            Object* target = nullptr);
/// Runs the image's fill amount to `to`.
Tween Fill(ui::Image& image, float to, float duration);
/// Calls `fn` once after `delay` seconds (scaled, or real when `unscaled`); `target`
/// (optional) ties the call to an object so it is dropped when the object dies.
Tween DelayedCall(float delay, Function<void()> fn, bool unscaled = false,
                  Object* target = nullptr);
/// Starts an empty sequence; without a target it takes the target of the first tween added.
Sequence NewSequence(Object* target = nullptr);

/// Kills every running tween of `target` on its engine (see `TweenManager::KillAll`); 0 when
/// that engine has no tween manager.
int KillAll(Object& target, bool complete = false);
/// Kills every running tween of `engine`.
int KillAll(Engine& engine, bool complete = false);

}  // namespace engine::tween
