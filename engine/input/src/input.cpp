/*
 * Gathers key, delta, touch, focus and pause input between frames and publishes it in one step, so
 * the state readers see does not change halfway through a frame. The Queue methods and AddDelta
 * only write to queues; Run turns these into published state and empties them. SetAxis is the
 * exception: it writes the published value at once. Touches feed two views, a list of fingers with
 * phases and a stream of pointer events (down, drag, up, click). Axis names map to small indices
 * shared by the process under one lock, and these index the axis and delta vectors directly.
 */
#include "engine/input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "engine/assert.h"

namespace engine::input {
namespace {

// A name's position is the numeric value of its Key, and lookups in both directions rely on that,
// so this order must change together with the enum.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "A",          "B",         "C",          "D",           "E",
    "F",          "G",         "H",          "I",           "J",
    "K",          "L",         "M",          "N",           "O",
    "P",          "Q",         "R",          "S",           "T",
    "U",          "V",         "W",          "X",           "Y",
    "Z",          "Digit0",    "Digit1",     "Digit2",      "Digit3",
    "Digit4",     "Digit5",    "Digit6",     "Digit7",      "Digit8",
    "Digit9",     "Space",     "Return",     "Escape",      "Tab",
    "Backspace",  "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",  "UpArrow",    "DownArrow",   "LeftArrow",
    "RightArrow",
};

// Axis names of the whole process. The deque never moves its strings, so the map's views
// stay valid.
struct AxisNames {
    std::mutex mutex;
    std::deque<std::string> names;
    std::unordered_map<std::string_view, std::uint16_t> indices;
};

AxisNames& Axes() {
    // Built on first use, so an AxisId constructed during static initialization of another source
    // file still finds a working table.
    static AxisNames axes;
    return axes;
}

constexpr std::uint16_t kMaxAxisIndex = std::numeric_limits<std::uint16_t>::max();

bool IsEnd(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? kKeyNames[index] : std::string_view();
}

std::optional<Key> KeyFromName(std::string_view name) {
    const auto found = std::find(kKeyNames.begin(), kKeyNames.end(), name);
    if (found == kKeyNames.end()) return std::nullopt;
    return static_cast<Key>(found - kKeyNames.begin());
}

AxisId::AxisId(std::string_view name) {
    AxisNames& axes = Axes();
    std::lock_guard lock(axes.mutex);
    if (const auto found = axes.indices.find(name); found != axes.indices.end()) {
        index_ = found->second;
        return;
    }
    // Past the limit every further name shares the last index rather than wrapping around.
    if (!ENGINE_ASSERT(axes.names.size() < kMaxAxisIndex, "too many axis names")) {
        // The last stored name gets index 65534, so 65535 belongs to no stored name and Name()
        // returns an empty view for it.
        index_ = kMaxAxisIndex;
        return;
    }
    index_ = static_cast<std::uint16_t>(axes.names.size());
    const std::string& stored = axes.names.emplace_back(name);
    // The key must view the stored copy, since the caller's text may be gone after the constructor
    // returns.
    axes.indices.emplace(stored, index_);
}

std::string_view AxisId::Name() const {
    AxisNames& axes = Axes();
    std::lock_guard lock(axes.mutex);
    return index_ < axes.names.size() ? std::string_view(axes.names[index_]) : std::string_view();
}

// ---- Queueing --------------------------------------------------------------------------

void Input::QueueKeyPress(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (ENGINE_ASSERT(index < kKeyCount, "not a key")) queuedKeys_.set(index);
}

void Input::QueueKeyDown(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (!ENGINE_ASSERT(index < kKeyCount, "not a key")) return;
    queuedDowns_.set(index);
    // A down after an up in the same frame wins: up, down leaves the key held. QueueKeyUp does not
    // clear a queued down in turn, so a quick tap still gets reported.
    queuedUps_.reset(index);
}

void Input::QueueKeyUp(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (ENGINE_ASSERT(index < kKeyCount, "not a key")) queuedUps_.set(index);
}

void Input::SetAxis(AxisId axis, glm::vec2 value) {
    if (axis.Index() >= axes_.size()) axes_.resize(axis.Index() + std::size_t{1}, glm::vec2(0.f));
    axes_[axis.Index()] = value;
}

void Input::AddDelta(AxisId axis, glm::vec2 delta) {
    if (axis.Index() >= queuedDeltas_.size())
        queuedDeltas_.resize(axis.Index() + std::size_t{1}, glm::vec2(0.f));
    // Several deltas in one frame add up, unlike SetAxis, where the last value wins and stays
    // until it is set again.
    queuedDeltas_[axis.Index()] += delta;
}

void Input::QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    // Stationary is worked out in PublishTouches for fingers without an event, so a queued one
    // would add nothing.
    if (phase == TouchPhase::Stationary) return;
    queuedTouches_.push_back({fingerId, phase, position});
}

void Input::QueueFocus(bool hasFocus) {
    queuedStates_.push_back({true, hasFocus});
}

void Input::QueuePause(bool paused) {
    queuedStates_.push_back({false, paused});
}

glm::vec2 Input::GetAxis(AxisId axis) const {
    return axis.Index() < axes_.size() ? axes_[axis.Index()] : glm::vec2(0.f);
}

glm::vec2 Input::GetDelta(AxisId axis) const {
    return axis.Index() < deltas_.size() ? deltas_[axis.Index()] : glm::vec2(0.f);
}

// ---- Publishing ------------------------------------------------------------------------

void Input::Run(FramePhase, float) {
    // A key that went down counts as pressed only when it was not held already.
    keysDown_ = queuedKeys_ | (queuedDowns_ & ~keysStayDown_);
    // Down and up in one frame: the key counts as pressed and held for this frame, but
    // keysStayDown_ drops it, so the next frame shows it released. A QueueKeyPress key never
    // enters keysStayDown_ and also lasts one frame.
    keysHeld_ = (keysStayDown_ & ~queuedUps_) | queuedDowns_ | queuedKeys_;
    keysStayDown_ = (keysStayDown_ | queuedDowns_) & ~queuedUps_;
    queuedKeys_.reset();
    queuedDowns_.reset();
    queuedUps_.reset();
    // The queue of the last frame becomes the next queue, emptied: no allocation per frame.
    deltas_.swap(queuedDeltas_);
    std::fill(queuedDeltas_.begin(), queuedDeltas_.end(), glm::vec2(0.f));
    PublishTouches();
    PublishStates();
}

void Input::PublishTouches() {
    pointerEvents_.clear();
    // Fingers lifted last frame are gone; the others stand still unless an event moves them.
    std::erase_if(touches_, [](const Touch& t) { return IsEnd(t.phase); });
    for (auto& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.f);
    }
    // A finger that landed and lifted within one frame was shown as Began; its end appears now,
    // one frame later, and it leaves the list the frame after. This must follow the reset to
    // Stationary, and the list is cleared before new events can add to it.
    for (const TouchEnd& end : lateEnds_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == end.fingerId; });
        if (it != touches_.end()) it->phase = end.phase;
    }
    lateEnds_.clear();
    for (const auto& event : queuedTouches_) ApplyTouch(event);
    queuedTouches_.clear();
}

void Input::ApplyTouch(const QueuedTouch& event) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == event.fingerId; });
    const bool known = it != touches_.end() && !IsEnd(it->phase);
    if (!known && IsEnd(event.phase)) return;  // nothing to end
    if (event.phase == TouchPhase::Began || !known) {
        // A new contact (a move of an unknown finger starts one too) replaces an old one.
        if (it != touches_.end()) touches_.erase(it);
        // With down, up, down in one frame, the first contact's postponed end would otherwise end
        // the new contact next frame.
        std::erase_if(lateEnds_, [&](const TouchEnd& e) { return e.fingerId == event.fingerId; });
        touches_.push_back({event.fingerId, event.position, glm::vec2(0.f), TouchPhase::Began});
        AddPointerEvent({event.fingerId, TouchPhase::Began, event.position});
        return;
    }
    // Moves within a frame accumulate: x going 10, 14, 20 gives 4 + 6 = 10.
    it->deltaPosition += event.position - it->position;
    it->position = event.position;
    // Began stays visible for its whole frame, even when the finger moves or lifts in it.
    if (it->phase != TouchPhase::Began) {
        it->phase = event.phase;
    } else if (IsEnd(event.phase)) {
        lateEnds_.push_back({event.fingerId, event.phase});
    }
    AddPointerEvent(event);
}

void Input::AddPointerEvent(const QueuedTouch& event) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const Pointer& p) { return p.id == event.fingerId; });
    if (event.phase == TouchPhase::Began) {
        if (it != pointers_.end()) {
            // The platform restarted a finger it never lifted: the old contact goes up.
            pointerEvents_.push_back({PointerEventType::Up, it->id, it->lastReported, {}});
            pointers_.erase(it);
        }
        pointers_.push_back({event.fingerId, event.position, event.position, false});
        pointerEvents_.push_back({PointerEventType::Down, event.fingerId, event.position, {}});
        return;
    }
    // Pointers are dropped as soon as they go up, while touches_ keeps the finger longer, so a
    // known touch may have no pointer here.
    if (it == pointers_.end()) return;
    Pointer& pointer = *it;
    if (event.phase != TouchPhase::Canceled) {
        // The lifting position counts as a last move, so a swipe is never a click.
        if (!pointer.dragging &&
            glm::distance(event.position, pointer.downPosition) >= kDragThresholdPixels)
            pointer.dragging = true;
        // lastReported starts at the down position, so the first drag also carries the distance
        // covered before the threshold: down at x 100, dragging from x 130 reports 30.
        if (pointer.dragging && event.position != pointer.lastReported) {
            pointerEvents_.push_back({PointerEventType::Drag, pointer.id, event.position,
                                      event.position - pointer.lastReported});
            pointer.lastReported = event.position;
        }
    }
    if (!IsEnd(event.phase)) return;
    pointerEvents_.push_back({PointerEventType::Up, pointer.id, event.position, {}});
    // A click follows its Up, and only for a finger that lifted without ever dragging; a canceled
    // one gets Up alone.
    if (event.phase == TouchPhase::Ended && !pointer.dragging)
        pointerEvents_.push_back({PointerEventType::Click, pointer.id, event.position, {}});
    pointers_.erase(it);
}

void Input::PublishStates() {
    // Listeners may queue more states; those are published next frame.
    publishing_.swap(queuedStates_);
    for (const QueuedState& state : publishing_) {
        bool& current = state.focus ? hasFocus_ : paused_;
        if (current == state.value) continue;
        // Stored before the listeners run, so one that reads the state sees the new value. Losing
        // and regaining focus in one frame still reports both changes, in order.
        current = state.value;
        (state.focus ? OnApplicationFocus : OnApplicationPause).Invoke(state.value);
    }
    publishing_.clear();
}

}  // namespace engine::input
