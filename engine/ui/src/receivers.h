#pragma once
/// Finding the receivers of pointer events on an object: the components of that one object
/// that implement a receiver interface, active and enabled. Kept in one place so that a
/// receiver registry of the core can take its place.

#include <array>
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
    // The receivers are gathered first (a call may add or remove components); an object's few
    // fit in a room of their own, so a press allocates nothing.
    constexpr std::size_t kRoom = 8;
    std::array<Ref<Component>, kRoom> first;
    std::vector<Ref<Component>> more;
    std::size_t count = 0;
    for (const auto& component : object->Components()) {
        if (!dynamic_cast<R*>(component.get())) continue;
        if (count < kRoom) {
            first[count] = Ref<Component>(component.get());
        } else {
            more.emplace_back(component.get());
        }
        ++count;
    }
    bool any = false;
    const auto callOn = [&](const Ref<Component>& target) {
        Component* component = target.Get();
        if (!component || !component->IsActiveAndEnabled()) return;
        if (R* receiver = dynamic_cast<R*>(component)) {
            call(*receiver);
            any = true;
        }
    };
    for (std::size_t i = 0; i < count && i < kRoom; ++i) callOn(first[i]);
    for (const Ref<Component>& target : more) callOn(target);
    return any;
}

}  // namespace engine::ui::detail
