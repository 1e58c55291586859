#pragma once
/// The liveness flag an object shares with every weak reference to it (`Ref`) and with the
/// event listeners bound to it; it outlives the object.

#include <concepts>
#include <memory>

namespace engine {

struct Liveness {
    bool alive = true;
};

/// Anything that shares a liveness flag: scene objects and components (`Object`).
template <class T>
concept HasLiveness = requires(const T& owner) {
    { owner.Life() } -> std::convertible_to<std::shared_ptr<Liveness>>;
};

}  // namespace engine
