// What the desktop's and the web's events share: the engine's input they feed, and the small
// ids fingers get (the lowest free one for each new finger, given back when it lifts).
#include <algorithm>

#include "engine/assert.h"
#include "engine/platform_events.h"

namespace engine::platform {

input::Input& PlatformEvents::RequireInput(Engine& engine) {
    auto* input = engine.Get<input::Input>();
    ENGINE_ASSERT(input, "the platform events need the engine's input");
    return *input;
}

int PlatformEvents::FingerId(std::int64_t touchId, std::int64_t sdlFinger, bool create) {
    for (const Finger& finger : fingers_) {
        if (finger.touchId == touchId && finger.sdlFinger == sdlFinger) return finger.id;
    }
    if (!create) return -1;
    int id = 1;
    while (
        std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
        ++id;
    fingers_.push_back({touchId, sdlFinger, id});
    return id;
}

void PlatformEvents::ReleaseFinger(std::int64_t touchId, std::int64_t sdlFinger) {
    std::erase_if(fingers_, [&](const Finger& f) {
        return f.touchId == touchId && f.sdlFinger == sdlFinger;
    });
}

}  // namespace engine::platform
