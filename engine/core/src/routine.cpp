#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/time.h"

namespace engine {
namespace {

RoutineEntry& EntryOf(Routine::Handle h) {
    return *h.promise().entry;
}

void Suspend(Routine::Handle h, WaitKind kind) {
    RoutineEntry& entry = EntryOf(h);
    entry.wait = kind;
    const Time& time = entry.scheduler->GetTime();
    // A wait begun during a frame ends on a later frame; one begun between frames may end
    // on the next frame to run.
    entry.earliestFrame = time.frameCount + (time.inFrame ? 1 : 0);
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
    RoutineEntry& parentEntry = EntryOf(parent);
    RoutineScheduler& scheduler = *parentEntry.scheduler;
    RoutineEntry* child =
        scheduler.Adopt(std::move(*this), parentEntry.owner, parentEntry.hasOwner);
    const RoutineHandle childHandle{child->id};
    scheduler.RunUntilWait(*child);
    if (!scheduler.IsRunning(childHandle)) return false;  // ended at once: carry on without a wait
    Suspend(parent, WaitKind::OtherRoutine);
    parentEntry.waitingFor = childHandle.id;
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Suspend(h, WaitKind::NextFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Suspend(h, WaitKind::ScaledTime);
    EntryOf(h).until = EntryOf(h).scheduler->GetTime().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Suspend(h, WaitKind::RealTime);
    EntryOf(h).until = EntryOf(h).scheduler->GetTime().unscaledTime + seconds;
}

void SuspendOnCondition(Routine::Handle h, std::function<bool()> condition, bool whileTrue) {
    Suspend(h, WaitKind::Condition);
    EntryOf(h).condition = std::move(condition);
    EntryOf(h).conditionWhile = whileTrue;
}

bool WaitForRoutine::await_suspend(Routine::Handle h) const {
    RoutineEntry& entry = EntryOf(h);
    if (!entry.scheduler->IsRunning(other)) return false;
    Suspend(h, WaitKind::OtherRoutine);
    entry.waitingFor = other.id;
    return true;
}

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineEntry* RoutineScheduler::Adopt(Routine routine, const Ref<Component>& owner, bool hasOwner) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->scheduler = this;
    entry->handle = routine.Release();
    entry->owner = owner;
    entry->hasOwner = hasOwner;
    entry->handle.promise().entry = entry.get();
    RoutineEntry* raw = entry.get();
    byId_[raw->id] = raw;
    entries_.push_back(std::move(entry));
    return raw;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    RoutineEntry* entry = Adopt(std::move(routine), Ref<Component>(owner), owner != nullptr);
    const RoutineHandle handle{entry->id};
    RunUntilWait(*entry);
    return handle;
}

void RoutineScheduler::RunUntilWait(RoutineEntry& entry) {
    entry.running = true;
    entry.wait = WaitKind::None;
    entry.condition = nullptr;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done() || entry.stopped) Finish(entry);
}

void RoutineScheduler::Finish(RoutineEntry& entry) {
    if (!entry.handle) return;
    auto handle = entry.handle;
    entry.handle = {};
    entry.condition = nullptr;
    byId_.erase(entry.id);
    needsCompact_ = true;
    handle.destroy();  // may run destructors that stop further routines
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = byId_.find(handle.id);
    if (it == byId_.end()) return;
    RoutineEntry& entry = *it->second;
    entry.stopped = true;
    if (!entry.running) Finish(entry);
}

void RoutineScheduler::StopAll(const Component* owner) {
    // Index loop: finishing a routine can destroy locals that stop or start others.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& entry = *entries_[i];
        if (!entry.handle || !entry.hasOwner) continue;
        Component* target = entry.owner.Get();
        if (target != nullptr && target != owner) continue;
        entry.stopped = true;
        if (!entry.running) Finish(entry);
    }
}

void RoutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& entry = *entries_[i];
        entry.stopped = true;
        if (!entry.running) Finish(entry);
    }
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return byId_.count(handle.id) != 0;
}

bool RoutineScheduler::IsDue(const RoutineEntry& entry) const {
    if (time_.frameCount < entry.earliestFrame) return false;
    switch (entry.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledTime:
            return time_.time >= entry.until;
        case WaitKind::RealTime:
            return time_.unscaledTime >= entry.until;
        case WaitKind::Condition: {
            const bool holds = entry.condition && entry.condition();
            return entry.conditionWhile ? !holds : holds;
        }
        case WaitKind::OtherRoutine:
            return byId_.count(entry.waitingFor) == 0;
    }
    return true;
}

void RoutineScheduler::ResumeDue() {
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = *entries_[i];
        if (!entry.handle || entry.running) continue;
        if (entry.hasOwner && !entry.owner) {
            Finish(entry);  // its object is gone
            continue;
        }
        if (IsDue(entry)) RunUntilWait(entry);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase_if(entries_,
                  [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle && !e->running; });
}

}  // namespace engine
