#include "engine/input.h"

#include <algorithm>

namespace engine::input {

void Input::QueueKeyPress(std::string_view key) {
    queuedKeys_.emplace(key);
}

void Input::SetAxis(std::string_view name, glm::vec2 value) {
    axes_[std::string(name)] = value;
}

void Input::AddDelta(std::string_view name, glm::vec2 delta) {
    queuedDeltas_[std::string(name)] += delta;
}

void Input::QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    queuedTouches_.push_back({fingerId, phase, position});
}

bool Input::GetKeyDown(std::string_view key) const {
    return keysDown_.count(std::string(key)) != 0;
}

glm::vec2 Input::GetAxis(std::string_view name) const {
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? glm::vec2(0.f) : it->second;
}

glm::vec2 Input::GetDelta(std::string_view name) const {
    auto it = deltas_.find(std::string(name));
    return it == deltas_.end() ? glm::vec2(0.f) : it->second;
}

void Input::Run(FramePhase, float) {
    keysDown_ = std::move(queuedKeys_);
    queuedKeys_.clear();
    deltas_ = std::move(queuedDeltas_);
    queuedDeltas_.clear();

    // Fingers lifted last frame are gone; the others stand still unless an event moves them.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.f);
    }
    for (const auto& event : queuedTouches_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == event.fingerId; });
        if (event.phase == TouchPhase::Began || it == touches_.end()) {
            if (it != touches_.end()) touches_.erase(it);
            touches_.push_back({event.fingerId, event.position, glm::vec2(0.f), TouchPhase::Began});
            continue;
        }
        it->deltaPosition += event.position - it->position;
        it->position = event.position;
        if (it->phase != TouchPhase::Began) it->phase = event.phase;
    }
    queuedTouches_.clear();
}

}  // namespace engine::input
