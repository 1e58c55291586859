#pragma once
/// The interface's own registry of live components by type (canvases, graphics, buttons),
/// so that hit-testing and layout never search the scene. Components enter when they are
/// constructed and leave when they are destroyed, so no hook a subclass overrides can leave
/// a stale entry. Per thread, like the engines. Kept here so it can give way to a registry
/// of the core later.

#include <algorithm>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"

namespace engine::ui::detail {

template <class T>
class LiveList {
public:
    static std::vector<T*>& Items() {
        thread_local std::vector<T*> items;
        return items;
    }
    static void Add(T* item) { Items().push_back(item); }
    static void Remove(T* item) {
        auto& items = Items();
        const auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end()) items.erase(it);
    }
};

/// True when `component` is awake, enabled, on an active object of `engine`. Safe on a
/// component not attached yet (it is not awake).
inline bool LiveIn(const Component& component, const Engine& engine) {
    return component.IsActiveAndEnabled() && &component.GetEngine() == &engine;
}

}  // namespace engine::ui::detail
