/*
 * Plays tweens by turning a played time into a cursor (cycle, time within it, finished or not),
 * the cursor into eased progress, and the progress into a value on the target. The manager calls
 * `Goto` on its top-level states at each step; a sequence calls `Goto` on its items in turn, at
 * times measured from their own starts. Handles share the state with the manager, so a callback
 * can kill the tween that is running it: code tests `alive` after calling out and stops when it is
 * false. Killing just marks a state dead, and `Release` frees its callbacks and items later, when
 * no step is using them.
 */
#include "engine/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "tween_state.h"

namespace engine::tween {
namespace detail {

// ---- One tween -------------------------------------------------------------------------

double TweenState::Total() const {
    // Infinity leaves the clamp in `Goto` without an upper bound. Otherwise the delay counts once,
    // not per cycle: delay 1, duration 2 and 3 loops give 7 seconds.
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + duration * loops;
}

// `played` is the time since the delay ended. At the very end the cursor stays on the last cycle
// instead of opening a new one: with duration 2 and 3 loops, 6 seconds give cycle 2 at time 2,
// finished.
Cursor TweenState::Locate(double played) const {
    if (duration <= 0) {
        if (loops >= 0) return {loops - 1, 0, true};
        return {completedLoops + 1, 0, false};  // an endless instant tween: one cycle a step
    }
    // The epsilon lets a sum of frame deltas that falls a hair short still reach the cycle's end.
    // The remainder can then be slightly negative, which the clamp below sets to 0.
    const double cycle = std::floor((played + kTimeEpsilon) / duration);
    if (loops >= 0 && cycle >= loops) return {loops - 1, duration, true};
    const double cycleTime = std::clamp(played - cycle * duration, 0.0, duration);
    return {static_cast<std::int64_t>(cycle), cycleTime, false};
}

bool TweenState::Call(const Callback& fn) {
    if (!fn) return false;
    // Hold the function while it runs: it may replace itself through its own handle.
    const Callback keep = fn;
    (*keep)();
    return true;
}

// Yoyo mirrors the time before easing, so a quarter into cycle 1 shows the eased value of 0.75.
// Incremental adds the whole cycles after easing: halfway through cycle 2, linear, gives a
// progress of 2.5. A zero duration counts as the cycle's end.
void TweenState::ApplyCursor(const Cursor& cursor) {
    const double raw = duration > 0 ? std::min(1.0, cursor.cycleTime / duration) : 1.0;
    const bool backward = loopType == LoopType::Yoyo && cursor.cycle % 2 == 1;
    const float cycleRaw = static_cast<float>(backward ? 1.0 - raw : raw);
    float progress = Evaluate(ease, cycleRaw);
    if (loopType == LoopType::Incremental) progress += static_cast<float>(cursor.cycle);
    Apply(progress, cycleRaw);
}

// Returns false when a callback killed the tween, and the caller must then stop. The cap keeps one
// huge step from running the callback for a vast number of short cycles; `completedLoops` still
// counts them all.
bool TweenState::FireCycleEnds(std::int64_t count) {
    count = std::min(count, kMaxCyclesPerStep);
    for (std::int64_t i = 0; i < count; ++i) {
        OnCycleEnd();
        if (!alive) return false;
        Call(onStepComplete);
        if (!alive) return false;
    }
    return true;
}

// A top-level tween is dead before `onComplete` runs, so the callback sees an inactive handle and
// cannot complete it twice. A nested one stays alive because its sequence may play it again in the
// next cycle.
void TweenState::Finish() {
    if (!nested) MarkDead();
    Call(onComplete);
}

void TweenState::Goto(double t) {
    t = std::clamp(t, 0.0, Total());
    const bool forward = t >= time;
    time = t;
    if (!started) {
        if (t < delay) return;
        // `Capture` runs once, on the first step that reaches the end of the delay. `started`
        // survives `Rewind`, so later cycles leave from the same start value.
        started = true;
        Capture();
    }
    // Rewound back into the delay by a sequence: show the start value.
    const Cursor cursor = t < delay ? Cursor{} : Locate(t - delay);
    ApplyCursor(cursor);
    if (!alive) return;
    Call(onUpdate);
    if (!alive) return;
    // A finished cursor names the last cycle, which is one less than the number of cycles done:
    // with 3 loops it says 2, but 3 are done.
    const std::int64_t done = cursor.finished ? loops : cursor.cycle;
    if (forward && done > completedLoops) {
        const std::int64_t passed = done - completedLoops;
        // Stored before the callbacks, so that `CompletedLoops` read inside them already includes
        // these cycles.
        completedLoops = done;
        if (!FireCycleEnds(passed)) return;
    } else {
        // Going backward lowers the count silently, which lets the next forward pass report the
        // same cycle ends again.
        completedLoops = done;
    }
    if (cursor.finished && !finished) {
        finished = true;
        Finish();
    } else if (!cursor.finished) {
        // Leaving the end re-arms the completion for the next time it is reached.
        finished = false;
    }
}

void TweenState::Rewind() {
    time = 0;
    completedLoops = 0;
    finished = false;
    entered = false;
    // A tween that has not started has no captured start value to show.
    if (started) ApplyCursor(Cursor{});
}

// Clears the progress marks for a new forward pass but keeps the time and leaves the target where
// it stands, unlike `Rewind`.
void TweenState::ResetPass() {
    entered = false;
    finished = false;
    completedLoops = 0;
}

// Dropping the callbacks also breaks ownership loops: a callback that captured its own tween's
// handle would otherwise keep the state alive for good.
void TweenState::Release() {
    MarkDead();
    onComplete.reset();
    onUpdate.reset();
    onStepComplete.reset();
}

void TweenState::CompleteNow() {
    if (!alive) return;
    if (TargetLost()) {
        MarkDead();
        return;
    }
    // An endless tween gets a finite end, the end of its current cycle: with 4 cycles done,
    // `loops` becomes 5. Without this `Total` would be infinite. The minimum keeps the count
    // within an int.
    if (loops < 0) loops = static_cast<int>(std::min<std::int64_t>(completedLoops + 1, INT_MAX));
    Goto(Total());
    if (alive && !nested) MarkDead();
}

void CallbackState::Release() {
    TweenState::Release();
    fn_.reset();
}

// ---- Sequences -------------------------------------------------------------------------

bool SequenceState::Add(const std::shared_ptr<TweenState>& self,
                        const std::shared_ptr<TweenState>& tween, double at) {
    if (!alive || started || nested) {
        Log::Warning(
            "A tween cannot be added to a sequence that has started, ended or been "
            "added to another sequence");
        return false;
    }
    if (!tween->alive || tween->nested || tween->started || tween->time > 0) {
        Log::Warning(
            "Only a new tween can be added to a sequence (this one has run, ended "
            "or belongs to another sequence)");
        return false;
    }
    if (tween.get() == this) {
        Log::Warning("A sequence cannot contain itself");
        return false;
    }
    // An endless item would have an infinite length, and the timeline would never reach its end.
    if (tween->loops < 0) {
        Log::Warning("An endless tween inside a sequence plays one cycle");
        tween->loops = 1;
    }
    tween->nested = true;
    tween->parent = self;
    // The length, with the tween's delay and loops, is read once here, so those must be set before
    // the tween is added.
    Item item{std::max(0.0, at), tween->Total(), tween};
    duration = std::max(duration, item.at + item.length);
    lastStart_ = item.at;
    // Taking over the first target lets `KillAll` for that object find the sequence, since items
    // are not searched themselves.
    if (!hasTarget && tween->hasTarget && tween->target) {
        target = tween->target;
        hasTarget = true;
    }
    // Keeps the items sorted by start, which `MoveLocal` needs for its early exit. Equal starts
    // keep the order in which they were added, because `upper_bound` inserts after them.
    const auto position = std::upper_bound(items_.begin(), items_.end(), item.at,
                                           [](double a, const Item& i) { return a < i.at; });
    items_.insert(position, std::move(item));
    return true;
}

// Maps a time within a cycle to a position on the timeline. With duration 4 and linear ease, 1
// second into a backward yoyo cycle is position 3. The clamp holds back and elastic eases inside
// the timeline.
double SequenceState::LocalAt(std::int64_t cycle, double cycleTime) const {
    if (duration <= 0) return 0;
    double raw = std::min(1.0, cycleTime / duration);
    if (loopType == LoopType::Yoyo && cycle % 2 == 1) raw = 1.0 - raw;
    return std::clamp(static_cast<double>(Evaluate(ease, static_cast<float>(raw))), 0.0, 1.0) *
           duration;
}

void SequenceState::MoveLocal(double from, double to) {
    // Items are never added once the sequence runs, so indices stay valid through callbacks.
    if (to >= from) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (item.at > to + kTimeEpsilon) break;  // frame deltas may sum a hair short
            TweenState& tween = *item.tween;
            // An item that the step jumped over lands exactly on its end: start 1, length 2 and
            // position 5 give 2, not 4.
            const double target = std::clamp(to - item.at, 0.0, item.length);
            // `entered` tells an item that has yet to run from one that is done. An item of zero
            // length is at time 0 in both cases, so comparing times alone would skip it.
            if (tween.entered && tween.time == target) continue;
            tween.entered = true;
            tween.Goto(target);
            if (!alive) return;
        }
    } else {
        // Later items go first, so when two share a target the earlier one has the last word, as
        // it should on the way back.
        for (std::size_t i = items_.size(); i-- > 0;) {
            const Item& item = items_[i];
            TweenState& tween = *item.tween;
            // An item the forward pass did not reach has nothing to undo.
            if (!tween.entered) continue;
            const double target = std::clamp(to - item.at, 0.0, item.length);
            if (tween.time == target) continue;
            tween.Goto(target);
            if (!alive) return;
        }
    }
}

void SequenceState::BeginCycle(std::int64_t cycle) {
    if (loopType == LoopType::Yoyo) {
        // A yoyo pass starts where the last one ended; the forward passes reach every tween
        // and callback again.
        if (cycle % 2 == 0) {
            for (auto& item : items_) item.tween->ResetPass();
        }
        return;
    }
    // Restart: later tweens first, so each target ends on its earliest start value.
    for (std::size_t i = items_.size(); i-- > 0;) {
        if (items_[i].tween->entered) items_[i].tween->Rewind();
    }
    local_ = 0;
}

bool SequenceState::RunForward(const Cursor& to) {
    std::int64_t cycle = cycle_;
    for (;;) {
        const bool last = cycle >= to.cycle;
        const double target = LocalAt(cycle, last ? to.cycleTime : duration);
        MoveLocal(local_, target);
        if (!alive) return false;
        local_ = target;
        if (last) break;
        // The end of a cycle that is not the last one.
        completedLoops = cycle + 1;
        if (!FireCycleEnds(1)) return false;
        ++cycle;
        if (to.cycle - cycle > kMaxCyclesPerStep) {
            // Skip whole cycles that a huge step passed over, keeping the yoyo direction.
            std::int64_t skip = to.cycle - cycle - kMaxCyclesPerStep;
            // An even skip keeps odd cycles odd, so a yoyo pass still runs in the right direction.
            if (loopType == LoopType::Yoyo && skip % 2 == 1) --skip;
            cycle += skip;
        }
        cycle_ = cycle;
        BeginCycle(cycle);
        if (!alive) return false;
    }
    cycle_ = cycle;
    completedLoops = cycle;
    return true;
}

void SequenceState::Goto(double t) {
    t = std::clamp(t, 0.0, Total());
    const bool forward = t >= time;
    time = t;
    if (!started) {
        if (t < delay) return;
        started = true;
        cycle_ = 0;
        local_ = 0;
    }
    // Inside the delay the default cursor puts the timeline at its beginning.
    const Cursor cursor = t < delay ? Cursor{} : Locate(t - delay);
    if (forward) {
        if (!RunForward(cursor)) return;
    } else {
        // Played backward only as part of an outer yoyo: set the positions, no callbacks.
        const double target = LocalAt(cursor.cycle, cursor.cycleTime);
        MoveLocal(local_, target);
        if (!alive) return;
        local_ = target;
        cycle_ = cursor.cycle;
        completedLoops = cursor.cycle;
    }
    Call(onUpdate);
    if (!alive) return;
    if (cursor.finished && !finished) {
        finished = true;
        // `RunForward` reports the ends of the cycles before the last one; the last end is
        // reported here, just before the completion.
        completedLoops = loops;
        if (forward && !FireCycleEnds(1)) return;
        Finish();
    } else if (!cursor.finished) {
        finished = false;
    }
}

// Later items are rewound first, so a shared target ends on its earliest start value. No value is
// applied here, as the items show their own.
void SequenceState::Rewind() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        if (items_[i].tween->entered) items_[i].tween->Rewind();
    }
    time = 0;
    completedLoops = 0;
    finished = false;
    entered = false;
    cycle_ = 0;
    local_ = 0;
}

void SequenceState::ResetPass() {
    TweenState::ResetPass();
    for (auto& item : items_) item.tween->ResetPass();
}

// One lost target among the items ends the whole sequence, since the manager tests this before
// each step.
bool SequenceState::TargetLost() const {
    if (TweenState::TargetLost()) return true;
    return std::any_of(items_.begin(), items_.end(),
                       [](const Item& item) { return item.tween->TargetLost(); });
}

// The items are marked but kept, because `MoveLocal` may still be walking the list when a callback
// kills the sequence. `Release` clears it later.
void SequenceState::MarkDead() {
    TweenState::MarkDead();
    for (auto& item : items_) item.tween->MarkDead();
}

void SequenceState::Release() {
    TweenState::Release();
    for (auto& item : items_) item.tween->Release();
    items_.clear();
}

}  // namespace detail

// ---- Handles ---------------------------------------------------------------------------

namespace {

void WarnNested() {
    Log::Warning("A tween inside a sequence is controlled through its sequence");
}

// An empty function becomes a null callback, which `Call` skips.
detail::Callback Wrap(Function<void()> fn) {
    if (!fn) return nullptr;
    return detail::MakeState<Function<void()>>(std::move(fn));
}

}  // namespace

bool Tween::Settable() const {
    return state_ && state_->alive;
}

Tween Tween::SetEase(Ease ease) {
    if (Settable()) state_->ease = ease;
    return *this;
}

Tween Tween::SetLoops(int count, LoopType type) {
    if (Settable()) {
        state_->loops = count < 0 ? -1 : std::max(1, count);
        state_->loopType = type;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) {
    // The comparison is false for NaN as well, so that also counts as no delay.
    if (Settable()) state_->delay = seconds > 0 ? seconds : 0.0;
    return *this;
}

Tween Tween::SetUnscaled(bool unscaled) {
    if (Settable()) state_->unscaled = unscaled;
    return *this;
}

Tween Tween::SetRelative(bool relative) {
    if (Settable()) state_->relative = relative;
    return *this;
}

Tween Tween::OnComplete(Function<void()> fn) {
    if (Settable()) state_->onComplete = Wrap(std::move(fn));
    return *this;
}

Tween Tween::OnUpdate(Function<void()> fn) {
    if (Settable()) state_->onUpdate = Wrap(std::move(fn));
    return *this;
}

Tween Tween::OnStepComplete(Function<void()> fn) {
    if (Settable()) state_->onStepComplete = Wrap(std::move(fn));
    return *this;
}

bool Tween::IsActive() const {
    return state_ && state_->alive;
}

bool Tween::IsPlaying() const {
    if (!IsActive()) return false;
    // A tween inside a sequence plays as the outermost sequence does.
    std::shared_ptr<detail::TweenState> root = state_;
    // The parent link does not own the sequence; if the sequence is gone, nothing drives this
    // tween and it is not playing.
    while (root->nested) {
        root = root->parent.lock();
        if (!root) return false;
    }
    return root->alive && !root->paused;
}

float Tween::Elapsed() const {
    // `time` includes the delay, so it is taken off first: delay 1, duration 2 and time 4 give 3
    // seconds played, which is 1 second into cycle 1.
    if (!state_ || !state_->started || state_->time < state_->delay) return 0;
    const detail::Cursor cursor = state_->Locate(state_->time - state_->delay);
    return static_cast<float>(cursor.cycleTime);
}

float Tween::Duration() const {
    return state_ ? static_cast<float>(state_->duration) : 0.f;
}

int Tween::CompletedLoops() const {
    return state_ ? static_cast<int>(std::min<std::int64_t>(state_->completedLoops, INT_MAX)) : 0;
}

void Tween::Pause() {
    if (!Settable()) return;
    if (state_->nested) return WarnNested();
    state_->paused = true;
}

void Tween::Play() {
    if (!Settable()) return;
    if (state_->nested) return WarnNested();
    state_->paused = false;
}

void Tween::Kill(bool complete) {
    if (!Settable()) return;
    if (state_->nested) return WarnNested();
    if (complete) {
        state_->CompleteNow();
    } else {
        // The manager drops the state and frees its callbacks in its next pass, not here, because
        // this call may come from one of those callbacks.
        state_->MarkDead();
    }
}

void Tween::Complete() {
    Kill(true);
}

// ---- Sequence handle -------------------------------------------------------------------

namespace {

// The cast is unchecked, so a `Sequence` handle must wrap a sequence state or be empty.
detail::SequenceState* AsSequence(const std::shared_ptr<detail::TweenState>& state) {
    return static_cast<detail::SequenceState*>(state.get());
}

}  // namespace

Sequence Sequence::Append(Tween tween) {
    if (state_ && tween.State()) {
        AsSequence(state_)->Add(state_, tween.State(), state_->duration);
    }
    return *this;
}

Sequence Sequence::Join(Tween tween) {
    if (state_ && tween.State()) {
        auto* sequence = AsSequence(state_);
        sequence->Add(state_, tween.State(), sequence->LastStart());
    }
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) {
    if (state_ && tween.State()) {
        // The inserted tween also becomes the one that a following `Join` starts with.
        AsSequence(state_)->Add(state_, tween.State(), atSeconds > 0 ? atSeconds : 0.0);
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    if (!state_) return *this;
    if (!state_->alive || state_->started || state_->nested) {
        Log::Warning(
            "An interval cannot be added to a sequence that has started, ended or "
            "been added to another sequence");
        return *this;
    }
    // The interval counts as the last thing added. On a 2 second timeline, an interval of 1 makes
    // a following `Join` start at 2 and a following `Append` at 3.
    AsSequence(state_)->LastStart() = state_->duration;
    if (seconds > 0) state_->duration += seconds;
    return *this;
}

Sequence Sequence::AppendCallback(Function<void()> fn) {
    if (!state_) return *this;
    auto call = detail::MakeState<detail::CallbackState>(std::move(fn));
    // The call is not registered with the manager; the sequence alone owns and drives it.
    AsSequence(state_)->Add(state_, call, state_->duration);
    return *this;
}

// This and the setters below repeat those of `Tween` to return a `Sequence`, so `Append` and the
// like can still follow in a chain.
Sequence Sequence::SetEase(Ease ease) {
    Tween::SetEase(ease);
    return *this;
}

Sequence Sequence::SetLoops(int count, LoopType type) {
    Tween::SetLoops(count, type);
    return *this;
}

Sequence Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}

Sequence Sequence::SetUnscaled(bool unscaled) {
    Tween::SetUnscaled(unscaled);
    return *this;
}

Sequence Sequence::OnComplete(Function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
}

Sequence Sequence::OnUpdate(Function<void()> fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
}

Sequence Sequence::OnStepComplete(Function<void()> fn) {
    Tween::OnStepComplete(std::move(fn));
    return *this;
}

// ---- Manager ---------------------------------------------------------------------------

TweenManager::~TweenManager() {
    // The list is emptied first, because releasing callbacks destroys what they captured, and
    // those destructors could reach this manager.
    auto tweens = std::move(tweens_);
    tweens_.clear();
    for (auto& state : tweens) state->Release();
}

// Tweens meant for a sequence are registered here too; `Advance` drops them once they are nested.
Tween TweenManager::Run(std::shared_ptr<detail::TweenState> state) {
    tweens_.push_back(state);
    return Tween(std::move(state));
}

void TweenManager::Advance() {
    const Time& time = engine_.GetTime();
    // Tweens made by callbacks during this pass land past `count` and start next frame. The
    // list only shrinks below, so the states stay alive through every callback.
    const std::size_t count = tweens_.size();
    // Walks by index because a callback that makes a tween can reallocate the list, which would
    // break iterators.
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenState* state = tweens_[i].get();
        if (!state->alive || state->nested) continue;
        if (state->TargetLost()) {
            state->MarkDead();
            continue;
        }
        if (state->paused) continue;
        const double delta = state->unscaled ? time.unscaledDeltaTime : time.deltaTime;
        // Standing still (time scale 0): leave the target alone rather than re-set it.
        if (delta <= 0 && state->started) continue;
        state->Goto(state->time + delta);
    }

    ended_.clear();
    std::erase_if(tweens_, [&](const std::shared_ptr<detail::TweenState>& state) {
        if (state->nested) return true;  // its sequence drives it
        if (state->alive) return false;
        ended_.push_back(state);
        return true;
    });
    // Released after the erase, not within it: destroying captured objects can run code that
    // changes `tweens_`. `ended_` holds the states until then.
    for (auto& state : ended_) state->Release();
    ended_.clear();
}

// Matches the target of the tween or sequence itself; a tween inside a sequence is not stopped on
// its own account.
int TweenManager::KillAll(const Object& target, bool complete) {
    return KillWhere(
        [&target](const detail::TweenState& state) { return state.target.Get() == &target; },
        complete);
}

int TweenManager::KillAll(bool complete) {
    return KillWhere([](const detail::TweenState&) { return true; }, complete);
}

// Marks states without removing them, so it can be called from a callback while `Advance` walks
// the same list.
int TweenManager::KillWhere(const std::function<bool(const detail::TweenState&)>& matches,
                            bool complete) {
    int killed = 0;
    // Completions may start new tweens; those are not among the ones asked for.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenState* state = tweens_[i].get();
        if (!state->alive || state->nested || !matches(*state)) continue;
        ++killed;
        if (complete) {
            state->CompleteNow();
        } else {
            state->MarkDead();
        }
    }
    return killed;
}

// Dead and nested states stay listed until the next pass, so the size of the list would count too
// many.
int TweenManager::Count() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& s) { return s->alive && !s->nested; }));
}

}  // namespace engine::tween
