#pragma once
/// Carried items lying on the course: running into one makes it the player's.

#include "engine/component.h"
#include "engine/object.h"
#include "items/items.h"
#include "player/player_triggers.h"

namespace parkour {

/// On an item lying in the world, with a trigger collider. The player who runs into it owns
/// one more of it (the stored count) and carries it: in the hand when its data is holdable,
/// else on the back. It is taken once; its trigger goes quiet as it is picked up.
class ItemPickupPZ : public engine::Component, public IPlayerEnterTriggerPZ {
public:
    /// The item picked up; this object's own when not set.
    engine::Ref<ItemPZ> item;

    void Awake() override;
    void OnPlayerEnter(PlayerPZ& player) override;
    bool IsTaken() const { return taken_; }

private:
    void SilenceTrigger();
    bool taken_ = false;
};

}  // namespace parkour
