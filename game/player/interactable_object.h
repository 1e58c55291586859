#pragma once
/// The base of level objects that react when the player touches them (map buttons, chests).
/// This holds what the player's trigger handling calls; required items, stored use, sounds
/// and effects come with the level's interactables.

#include "engine/component.h"

namespace parkour {

class PlayerPZ;

class InteractableObjectPZ : public engine::Component {
public:
    /// Whether touching the object does anything.
    bool interactable = true;

    void Awake() override { interactable = true; }

    /// The player touched the object: its own reaction, unless it is not interactable.
    void Interact(PlayerPZ& player) {
        if (interactable) BeInteract(player);
    }

protected:
    /// The object's own reaction to `player`.
    virtual void BeInteract(PlayerPZ& player) = 0;
};

}  // namespace parkour
