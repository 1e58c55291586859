#include "mechanics/pickups.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/player.h"

namespace parkour {

namespace {

/// Hangs the carried items on the player's current model, or on the player itself when the
/// model has no such slot, so a picked item always follows the player.
void PointStorageAtModel(PlayerPZ& player, StorageManagerPZ& storage) {
    engine::Transform* hand = &player.GetTransform();
    engine::Transform* back = &player.GetTransform();
    const CharacterGraphicPZ* graphic = player.Graphic();
    if (const CharacterModelPZ* model = graphic ? graphic->Model() : nullptr) {
        if (model->HandSlot) hand = model->HandSlot.Get();
        if (model->BackPackSlot) back = model->BackPackSlot.Get();
    }
    storage.SetNewSlot(hand, back);
}

}  // namespace

void ItemPickupPZ::Awake() {
    if (!item) item = engine::Ref<ItemPZ>(GetComponent<ItemPZ>());
}

void ItemPickupPZ::OnPlayerEnter(PlayerPZ& player) {
    ItemPZ* picked = item.Get();
    StorageManagerPZ* storage = player.Storage();
    if (taken_ || !picked || !picked->Data || !storage || !player.IsAlive()) return;
    taken_ = true;
    SilenceTrigger();
    picked->Data->Collect(1);
    PointStorageAtModel(player, *storage);
    if (picked->Data->Holdable) {
        // The hand keeps an item where it hangs, so it is brought to the hand first.
        if (const ItemHolderPZ* hand = storage->holder.Get(); hand && hand->Slot())
            picked->GetTransform().SetPosition(hand->Slot()->Position());
        storage->ReplaceHolding(picked);
    } else {
        storage->Collect(picked);
    }
}

void ItemPickupPZ::SilenceTrigger() {
    // The item now rides with the player; its trigger would only keep reporting the player.
    if (auto* trigger = GetComponent<engine::Collider>()) trigger->SetEnabled(false);
}

}  // namespace parkour
