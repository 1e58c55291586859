// The small ids fingers get, shared by the desktop's and the web's events: the lowest free
// one for each new finger, given back when it lifts.
#include <algorithm>

#include "engine/platform_events.h"

namespace engine::platform {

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
