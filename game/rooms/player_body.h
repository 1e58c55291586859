#pragma once
/// How the rooms, which sit below the player, tell the player's colliders from the rest
/// without knowing the player: the player's object carries the tag `kPlayerTag`.

namespace engine {
class Collider;
}

namespace parkour {

/// The tag of the player's object; the player sets it on its object when it wakes.
inline constexpr const char* kPlayerTag = "Player";

/// True when `collider` is on the player's object or on an object below it.
bool IsPlayerCollider(const engine::Collider& collider);

}  // namespace parkour
