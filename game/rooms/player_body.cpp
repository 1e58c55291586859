/*
 * Walks from a collider's transform up through its parents until an object carries the player's
 * tag.
 */
#include "rooms/player_body.h"

#include "engine/game_object.h"
#include "engine/physics.h"

namespace parkour {

bool IsPlayerCollider(const engine::Collider& collider) {
    for (const engine::Transform* at = &collider.GetTransform(); at; at = at->Parent()) {
        if (at->GetGameObject().CompareTag(kPlayerTag)) return true;
    }
    return false;
}

}  // namespace parkour
