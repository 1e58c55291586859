#include "engine/routine.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

/// Book-keeping of one started routine.
struct RoutineEntry {
    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerKey = nullptr;  // null: owned by nobody
    std::uint64_t startedBy = 0;          // the routine whose code started this one
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    bool conditionWhile = false;
    std::uint64_t waitingFor = 0;
    bool stopsWithAwaited = false;  // it started the routine it awaits
    std::vector<std::uint64_t, PoolAllocator<std::uint64_t>> waiters;
    std::int64_t earliestFrame = 0;  // first frame on which the wait may end
    bool scanned = false;            // its id is in the scheduler's frame/condition list
    bool running = false;
    bool stopped = false;

    bool OwnerGone() const { return ownerKey != nullptr && !owner; }

    static void* operator new(std::size_t size) { return block_pool::Take(size); }
    static void operator delete(void* entry, std::size_t size) noexcept {
        block_pool::Give(entry, size);
    }
};

namespace {

RoutineEntry& EntryOf(Routine::Handle h) {
    return *h.promise().entry;
}

bool IsScannedKind(WaitKind kind) {
    return kind == WaitKind::NextFrame || kind == WaitKind::Condition;
}

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle parent) {
    RoutineEntry& entry = EntryOf(parent);
    return entry.scheduler->SuspendForNested(entry, std::move(*this));
}

void NextFrame::await_suspend(Routine::Handle h) const {
    EntryOf(h).scheduler->SuspendForNextFrame(EntryOf(h));
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    EntryOf(h).scheduler->SuspendForTime(EntryOf(h), false, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    EntryOf(h).scheduler->SuspendForTime(EntryOf(h), true, seconds);
}

void SuspendOnCondition(Routine::Handle h, std::function<bool()> condition, bool whileTrue) {
    EntryOf(h).scheduler->SuspendForCondition(EntryOf(h), std::move(condition), whileTrue);
}

bool WaitForRoutine::await_suspend(Routine::Handle h) const {
    return EntryOf(h).scheduler->SuspendForRoutine(EntryOf(h), other);
}

// ---- Starting and running ---------------------------------------------------------------

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineEntry* RoutineScheduler::Find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

RoutineEntry& RoutineScheduler::Adopt(Routine routine, const Ref<Component>& owner,
                                      const Component* ownerKey) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->scheduler = this;
    entry->handle = routine.Release();
    entry->owner = owner;
    entry->ownerKey = ownerKey;
    entry->startedBy = running_;
    entry->handle.promise().entry = entry.get();
    if (ownerKey) byOwner_[ownerKey].push_back(entry->id);
    RoutineEntry& raw = *entry;
    byId_.emplace(raw.id, std::move(entry));
    return raw;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    RoutineEntry& entry = Adopt(std::move(routine), Ref<Component>(owner), owner);
    const RoutineHandle handle{entry.id};
    RunUntilWait(entry);
    return handle;
}

void RoutineScheduler::RunUntilWait(RoutineEntry& entry) {
    entry.running = true;
    entry.wait = WaitKind::None;
    entry.condition = nullptr;
    const std::uint64_t outer = std::exchange(running_, entry.id);
    entry.handle.resume();
    running_ = outer;
    entry.running = false;
    if (entry.handle.done()) {
        Finish(entry);
    } else if (entry.stopped) {
        StopEntry(entry);
    }
}

// ---- Waits ------------------------------------------------------------------------------

void RoutineScheduler::BeginWait(RoutineEntry& entry, WaitKind kind) {
    entry.wait = kind;
    // A wait begun during a frame ends on a later frame; one begun between frames may end
    // on the next frame to run.
    entry.earliestFrame = time_.frameCount + (time_.inFrame ? 1 : 0);
    if (IsScannedKind(kind) && !entry.scanned) {
        entry.scanned = true;
        newScanned_.push_back(entry.id);
    }
}

RoutineScheduler::Timers& RoutineScheduler::TimersOf(WaitKind kind) {
    return kind == WaitKind::RealTime ? realTimers_ : scaledTimers_;
}

void RoutineScheduler::SuspendForNextFrame(RoutineEntry& entry) {
    BeginWait(entry, WaitKind::NextFrame);
}

void RoutineScheduler::SuspendForTime(RoutineEntry& entry, bool realTime, float seconds) {
    const WaitKind kind = realTime ? WaitKind::RealTime : WaitKind::ScaledTime;
    BeginWait(entry, kind);
    // Clamping (NaN included) keeps the timer order strict.
    entry.until = (realTime ? time_.unscaledTime : time_.time) + std::max(0.f, seconds);
    TimersOf(kind).insert({entry.until, entry.id});
}

void RoutineScheduler::SuspendForCondition(RoutineEntry& entry, std::function<bool()> condition,
                                           bool whileTrue) {
    BeginWait(entry, WaitKind::Condition);
    entry.condition = std::move(condition);
    entry.conditionWhile = whileTrue;
}

bool RoutineScheduler::SuspendForRoutine(RoutineEntry& entry, RoutineHandle other) {
    if (other.id == entry.id) {
        Log::Error("A routine cannot wait for itself: it goes on at once");
        return false;
    }
    RoutineEntry* awaited = Find(other.id);
    if (!awaited) return false;
    BeginWait(entry, WaitKind::OtherRoutine);
    entry.waitingFor = awaited->id;
    entry.stopsWithAwaited = awaited->startedBy == entry.id;
    awaited->waiters.push_back(entry.id);
    return true;
}

bool RoutineScheduler::SuspendForNested(RoutineEntry& entry, Routine child) {
    RoutineEntry& nested = Adopt(std::move(child), entry.owner, entry.ownerKey);
    const RoutineHandle handle{nested.id};
    RunUntilWait(nested);
    // Ended at once: carry on without a wait. Otherwise the nested routine was started by
    // this one's code, so it is stopped with it.
    return SuspendForRoutine(entry, handle);
}

void RoutineScheduler::LeaveWait(RoutineEntry& entry) {
    if (entry.wait == WaitKind::ScaledTime || entry.wait == WaitKind::RealTime) {
        TimersOf(entry.wait).erase({entry.until, entry.id});
    } else if (entry.wait == WaitKind::OtherRoutine) {
        if (RoutineEntry* awaited = Find(entry.waitingFor)) std::erase(awaited->waiters, entry.id);
    }
    entry.wait = WaitKind::None;
}

void RoutineScheduler::WakeWaiters(const RoutineEntry& ended) {
    for (const std::uint64_t id : ended.waiters) {
        RoutineEntry* waiter = Find(id);
        if (!waiter || waiter->wait != WaitKind::OtherRoutine || waiter->waitingFor != ended.id)
            continue;
        waiter->wait = WaitKind::None;
        if (waiter->stopped) {
            Finish(*waiter);  // it was stopped and waited for its awaited routine to go first
        } else {
            ready_.push(waiter->id);
        }
    }
}

// ---- Stopping ---------------------------------------------------------------------------

void RoutineScheduler::StopEntry(RoutineEntry& entry) {
    entry.stopped = true;
    if (entry.wait == WaitKind::OtherRoutine && entry.stopsWithAwaited) {
        if (RoutineEntry* awaited = Find(entry.waitingFor)) {
            StopEntry(*awaited);  // when it ends, `entry` ends with it (WakeWaiters)
            return;
        }
    }
    if (!entry.running) Finish(entry);
}

void RoutineScheduler::Finish(RoutineEntry& entry) {
    // Held here until the end: destroying the frame may stop or start other routines.
    auto node = byId_.extract(entry.id);
    if (node.empty()) return;
    LeaveWait(entry);
    if (entry.ownerKey) {
        auto bucket = byOwner_.find(entry.ownerKey);
        if (bucket != byOwner_.end()) {
            std::erase(bucket->second, entry.id);
            if (bucket->second.empty()) byOwner_.erase(bucket);
        }
    }
    entry.condition = nullptr;
    std::exchange(entry.handle, {}).destroy();
    WakeWaiters(entry);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineEntry* entry = Find(handle.id)) StopEntry(*entry);
}

void RoutineScheduler::StopAll(const Component* owner) {
    auto bucket = byOwner_.find(owner);
    if (bucket == byOwner_.end()) return;
    // Taken out of the index first, so each stop leaves the owner's other entries alone.
    // Routines of an earlier, destroyed component at the same address are stopped too.
    const Ids ids = std::move(bucket->second);
    byOwner_.erase(bucket);
    for (const std::uint64_t id : ids) Stop({id});
}

void RoutineScheduler::StopEverything() {
    // Destructors of stopped routines may start new ones: stop those in another round.
    // Routines running right now stop at their next wait and stay counted until then.
    std::uint64_t firstUnseen = 0;
    std::vector<std::uint64_t> ids;
    while (firstUnseen != nextId_) {
        firstUnseen = nextId_;
        ids.clear();
        for (const auto& [id, entry] : byId_) ids.push_back(id);
        std::sort(ids.begin(), ids.end());  // in start order, as every pass runs them
        for (const std::uint64_t id : ids) Stop({id});
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return byId_.count(handle.id) != 0;
}

// ---- Resuming ---------------------------------------------------------------------------

void RoutineScheduler::CollectDueTimers(Timers& timers, double now) {
    for (auto it = timers.begin(); it != timers.end() && it->due <= now;) {
        RoutineEntry& entry = *Find(it->id);  // ended routines leave their timers at once
        if (entry.earliestFrame > time_.frameCount) {
            ++it;  // a zero wait begun this frame
            continue;
        }
        entry.wait = WaitKind::None;
        ready_.push(entry.id);
        it = timers.erase(it);
    }
}

// Frames come from the block pool: a freed frame waits for the next routine of its size.
void* Routine::promise_type::operator new(std::size_t size) {
    return block_pool::Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    block_pool::Give(frame, size);
}

void RoutineScheduler::MergeNewScanned() {
    if (newScanned_.empty()) return;
    std::sort(newScanned_.begin(), newScanned_.end());
    // Merged into a kept list rather than in place: an in-place merge allocates its buffer
    // every time.
    mergedScanned_.resize(scanned_.size() + newScanned_.size());
    std::merge(scanned_.begin(), scanned_.end(), newScanned_.begin(), newScanned_.end(),
               mergedScanned_.begin());
    std::swap(scanned_, mergedScanned_);
    newScanned_.clear();
}

void RoutineScheduler::ResumeReady(std::uint64_t id) {
    RoutineEntry* entry = Find(id);
    if (!entry || entry->wait != WaitKind::None || entry->running) return;
    if (entry->OwnerGone()) {
        StopEntry(*entry);
    } else {
        RunUntilWait(*entry);
    }
}

bool RoutineScheduler::IsScannedWaitOver(RoutineEntry& entry) {
    if (time_.frameCount < entry.earliestFrame) return false;
    if (entry.wait == WaitKind::NextFrame) return true;
    // Counted as running while the condition runs, so it cannot stop (and free) itself.
    entry.running = true;
    const bool holds = entry.condition && entry.condition();
    entry.running = false;
    if (entry.stopped) {
        StopEntry(entry);
        return false;
    }
    return entry.conditionWhile ? !holds : holds;
}

bool RoutineScheduler::VisitScanned(std::uint64_t id) {
    RoutineEntry* entry = Find(id);
    if (!entry) return false;
    if (!IsScannedKind(entry->wait) || entry->OwnerGone()) {
        entry->scanned = false;
        if (entry->OwnerGone()) StopEntry(*entry);
        return false;
    }
    if (!IsScannedWaitOver(*entry)) return Find(id) != nullptr;
    RunUntilWait(*entry);
    entry = Find(id);
    if (!entry) return false;
    entry->scanned = IsScannedKind(entry->wait);
    return entry->scanned;
}

void RoutineScheduler::ResumeDue() {
    MergeNewScanned();
    CollectDueTimers(scaledTimers_, time_.time);
    CollectDueTimers(realTimers_, time_.unscaledTime);
    // Walk the frame and condition waits and the ready routines together in start order.
    // Routines that begin frame or condition waits during the pass join the list afterwards.
    std::vector<std::uint64_t>& kept = keptScanned_;
    kept.clear();
    std::size_t next = 0;
    for (;;) {
        const bool scanLeft = next < scanned_.size();
        if (!ready_.empty() && (!scanLeft || ready_.top() < scanned_[next])) {
            const std::uint64_t id = ready_.top();
            ready_.pop();
            ResumeReady(id);
        } else if (scanLeft) {
            const std::uint64_t id = scanned_[next++];
            if (VisitScanned(id)) kept.push_back(id);
        } else {
            break;
        }
    }
    scanned_.swap(kept);
}

}  // namespace engine
