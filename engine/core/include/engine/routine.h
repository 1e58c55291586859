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
/// A routine runs at once until its first wait. Waits for frames, time and conditions end
/// on a later frame at the earliest (a wait begun during a frame never ends in that frame).
/// Waiting for another routine ends as soon as that routine ends: in the same pass when it
/// ends while routines resume (so a chain of nested routines unwinds within one frame),
/// otherwise in the next pass.
///
/// A routine started on a component stops when that component's object is deactivated or
/// destroyed, or by `StopRoutine`/`StopAllRoutines`; stopping destroys the coroutine frame
/// (its locals are destroyed). A routine that stops itself runs on until its next wait.
///
/// Stopping a routine also stops the routine it is waiting for when it started that one:
/// a nested routine (`co_await Child()`) always, and a routine awaited through
/// `WaitForRoutine` when it was started (by `StartRoutine`) from this routine's own code.
/// A routine merely waited on, started by anyone else, runs on. The awaited routine is
/// stopped first, innermost first, so its locals go before those of the routine that
/// started it. A routine started and not awaited is not stopped with its starter.

#include <compare>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <queue>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/block_pool.h"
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
        // Frames come from a pool of freed frames by size, so starting a routine allocates
        // nothing once one of its size has run before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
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

/// How a suspended routine waits (None: running, or ready to resume).
enum class WaitKind { None, NextFrame, ScaledTime, RealTime, Condition, OtherRoutine };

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
///
/// Each pass resumes the routines whose wait is over in start order. Timed waits are kept in
/// due order and routines are indexed by owner, so routines waiting on time and stopping
/// one component's routines cost nothing for the others; frame and condition waits are
/// checked once per pass.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `routine` (owned by `owner`, or by nobody when null) and runs it to its first wait.
    RoutineHandle Start(Routine routine, Component* owner);
    /// Stops one routine and the routine it awaits if it started that one; a routine that is
    /// running right now stops at its next wait.
    void Stop(RoutineHandle handle);
    /// Stops every routine owned by `owner` (costs only that owner's routines).
    void StopAll(const Component* owner);
    /// Stops every routine.
    void StopEverything();
    /// True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle handle) const;
    /// Resumes every routine whose wait is over (one pass, in start order); a routine whose
    /// awaited routine ends during the pass resumes in the same pass.
    void ResumeDue();
    /// Routines started and not yet ended (nested routines included).
    std::size_t Count() const { return byId_.size(); }

    const Time& GetTime() const { return time_; }

    // Used by the awaitables (engine internal).
    void SuspendForNextFrame(RoutineEntry& entry);
    void SuspendForTime(RoutineEntry& entry, bool realTime, float seconds);
    void SuspendForCondition(RoutineEntry& entry, std::function<bool()> condition, bool whileTrue);
    /// False when `other` is not running (the caller goes on without waiting).
    bool SuspendForRoutine(RoutineEntry& entry, RoutineHandle other);
    /// Starts `child` as a nested routine of `entry`; false when it ended at once.
    bool SuspendForNested(RoutineEntry& entry, Routine child);

private:
    struct TimerKey {
        double due;
        std::uint64_t id;
        auto operator<=>(const TimerKey&) const = default;
    };
    using Timers = std::set<TimerKey, std::less<TimerKey>, PoolAllocator<TimerKey>>;
    using Ids = std::vector<std::uint64_t, PoolAllocator<std::uint64_t>>;
    template <class K, class V>
    using PooledMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>,
                                         PoolAllocator<std::pair<const K, V>>>;

    RoutineEntry* Find(std::uint64_t id) const;
    RoutineEntry& Adopt(Routine routine, const Ref<Component>& owner, const Component* ownerKey);
    void RunUntilWait(RoutineEntry& entry);
    void StopEntry(RoutineEntry& entry);
    void Finish(RoutineEntry& entry);
    void LeaveWait(RoutineEntry& entry);
    void WakeWaiters(const RoutineEntry& ended);
    void BeginWait(RoutineEntry& entry, WaitKind kind);
    Timers& TimersOf(WaitKind kind);
    void CollectDueTimers(Timers& timers, double now);
    void MergeNewScanned();
    void ResumeReady(std::uint64_t id);
    bool VisitScanned(std::uint64_t id);
    bool IsScannedWaitOver(RoutineEntry& entry);

    const Time& time_;
    // Entries, map nodes and timers come from the block pool, so starting and ending routines
    // allocates nothing once the game has warmed up.
    PooledMap<std::uint64_t, std::unique_ptr<RoutineEntry>> byId_;
    PooledMap<const Component*, Ids> byOwner_;
    Timers scaledTimers_;
    Timers realTimers_;
    // Frame and condition waits, in start order; ids of ended routines are dropped lazily.
    std::vector<std::uint64_t> scanned_;
    std::vector<std::uint64_t> newScanned_;
    std::vector<std::uint64_t> keptScanned_;    // reused by each pass
    std::vector<std::uint64_t> mergedScanned_;  // reused by each merge
    // Routines whose wait is over, resumed lowest id (earliest started) first.
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> ready_;
    std::uint64_t running_ = 0;  // the innermost routine running right now
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
