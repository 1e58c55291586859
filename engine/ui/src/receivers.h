#pragma once
/// Finding the receivers of pointer events on an object: the components of that one object
/// that implement a receiver interface, active and enabled. Kept in one place so that a
/// receiver registry of the core can take its place.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine::ui::detail {

/// True when an active and enabled component of `object` implements R.
template <class R>
bool HasReceiver(const GameObject& object) {
    for (const auto& component : object.Components()) {
        if (component->IsActiveAndEnabled() && dynamic_cast<R*>(component.get())) return true;
    }
    return false;
}

/// `start` or its nearest ancestor with an R receiver, or null.
template <class R>
GameObject* FindReceiverObject(GameObject* start) {
    for (GameObject* object = start; object; object = object->Parent()) {
        if (HasReceiver<R>(*object)) return object;
    }
    return nullptr;
}

/// Calls `call(receiver)` for each active and enabled R of `object`, in component order.
/// A receiver may destroy or disable the others meanwhile; those are skipped.
template <class R, class Call>
bool Execute(GameObject* object, Call&& call) {
    if (!object) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& component : object->Components()) {
        if (dynamic_cast<R*>(component.get())) targets.emplace_back(component.get());
    }
    bool any = false;
    for (const Ref<Component>& target : targets) {
        Component* component = target.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        if (R* receiver = dynamic_cast<R*>(component)) {
            call(*receiver);
            any = true;
        }
    }
    return any;
}

}  // namespace engine::ui::detail
