#pragma once
/// Routines: game logic written as C++20 coroutines that wait for frames, time, conditions
/// or other routines. The engine resumes them once per frame, after the per-frame hooks.
///
///     Routine Blink() {
///         while (true) {
///             light->SetEnabled(!light->Enabled());
///             co_await WaitForSeconds(0.5f);
///         }
///     }
///     StartRoutine(Blink());
///
/// Because g++ 12 destroys the temporaries of a `co_await` expression twice, whatever is
/// awaited must hold nothing that frees memory: await named locals, trivially destructible
/// awaitables, or a nested routine called with trivially destructible arguments (pass strings
/// and shared pointers through named locals).
///
/// A routine runs at once until its first wait. Every wait resumes on a later frame at the
/// earliest. A routine started on a component stops when that component's object is
/// deactivated or destroyed, or by `StopRoutine`/`StopAllRoutines`; stopping destroys the
/// coroutine frame (its locals are destroyed). A routine that stops itself runs on until
/// its next wait.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
class RoutineScheduler;
struct Time;
struct RoutineEntry;

/// Names one started routine; an empty handle (id 0) names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// The return type of every routine function. Awaiting one from another routine runs it as
/// a nested routine and resumes the caller when it ends.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

/// How a suspended routine waits.
enum class WaitKind { None, NextFrame, ScaledTime, RealTime, Condition, OtherRoutine };

/// Book-keeping of one started routine (engine internal).
struct RoutineEntry {
    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle handle;
    Ref<Component> owner;
    bool hasOwner = false;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    bool conditionWhile = false;
    std::uint64_t waitingFor = 0;
    std::int64_t earliestFrame = 0;  // first frame on which the wait may end
    bool running = false;
    bool stopped = false;
};

/// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume once `seconds` of scaled game time have passed (never while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume once `seconds` of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Suspends `h` until `condition` holds (or, with `whileTrue`, until it stops holding).
void SuspendOnCondition(Routine::Handle h, std::function<bool()> condition, bool whileTrue);

/// Resume on the first later frame on which the condition returns `ResumeWhen`.
/// @warning g++ 12 destroys temporaries of a `co_await` expression twice. The condition must
/// therefore be trivially destructible (capture locals by reference or raw pointer, not
/// shared pointers or strings); this is checked at compile time.
template <bool ResumeWhen>
class ConditionWait {
public:
    template <class F>
    explicit ConditionWait(F condition) : condition_(std::move(condition)) {
        static_assert(
            std::is_trivially_destructible_v<F>,
            "capture by reference or raw pointer: g++ 12 destroys co_await temporaries twice");
    }
    bool await_ready() const noexcept { return false; }
    // Moving the condition out leaves nothing for a second destruction to free.
    void await_suspend(Routine::Handle h) {
        SuspendOnCondition(h, std::move(condition_), !ResumeWhen);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

/// Resume on the first later frame on which `condition` returns true.
using WaitUntil = ConditionWait<true>;
/// Resume on the first later frame on which `condition` returns false.
using WaitWhile = ConditionWait<false>;

/// Resume once another started routine has ended (at once if it is not running).
struct WaitForRoutine {
    RoutineHandle other;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Runs every routine of one engine. Owned by the engine; game code starts routines through
/// `Component::StartRoutine` or, for work not tied to an object, `Engine::StartRoutine`.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `routine` (owned by `owner`, or by nobody when null) and runs it to its first wait.
    RoutineHandle Start(Routine routine, Component* owner);
    /// Stops one routine; a routine that is running right now stops at its next wait.
    void Stop(RoutineHandle handle);
    /// Stops every routine owned by `owner`.
    void StopAll(const Component* owner);
    /// Stops every routine.
    void StopEverything();
    /// True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle handle) const;
    /// Resumes every routine whose wait is over (one pass, in start order).
    void ResumeDue();
    /// Routines started and not yet ended.
    std::size_t Count() const { return byId_.size(); }

    const Time& GetTime() const { return time_; }

    // Used by the awaitables.
    RoutineEntry* Adopt(Routine routine, const Ref<Component>& owner, bool hasOwner);
    void RunUntilWait(RoutineEntry& entry);

private:
    bool IsDue(const RoutineEntry& entry) const;
    void Finish(RoutineEntry& entry);
    void Compact();

    const Time& time_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::unordered_map<std::uint64_t, RoutineEntry*> byId_;
    std::uint64_t nextId_ = 1;
    bool needsCompact_ = false;
};

}  // namespace engine
