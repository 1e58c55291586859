/*
 * Runs the shared use sequence of touchable level objects and keeps their used flag in the
 * settings store. A touch enters through Interact, which checks the gate, spends the required
 * item, lets the derived class react in BeInteract, and after that stores the use, plays the
 * feedback and takes the held item. Awake is where the stored flag is read back into interactable.
 */
#include "player/interactable_object.h"

#include "audio/audio_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "foundation/stored_settings.h"
#include "items/items.h"
#include "player/player.h"

namespace parkour {

// A missing store or a key never written reads as not used.
bool InteractDataPZ::IsInteracted() const {
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store && store->GetInt(InteractedKey(), 0) == 1;
}

void InteractDataPZ::SetIsInteracted(bool interacted) {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->SetInt(InteractedKey(), interacted ? 1 : 0);
    store->Save();
}

void InteractDataPZ::ResetData() {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->DeleteKey(InteractedKey());
    store->Save();
}

void InteractableObjectPZ::Awake() {
    // Set before the stored use is looked up, so an authored value is replaced here.
    interactable = true;
    if (!mainCollider)
        mainCollider = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
    // A stored use takes effect from the object's next creation on.
    if (saveState && data && data->IsInteracted()) interactable = false;
}

bool InteractableObjectPZ::CarriesRequiredItem(const PlayerPZ& player) const {
    if (!RequireItem) return true;
    const StorageManagerPZ* storage = player.Storage();
    return storage && storage->HasItem(RequireItem.get());
}

void InteractableObjectPZ::Interact(PlayerPZ& player) {
    if (!interactable || !CarriesRequiredItem(player)) return;
    // A failed consume does not stop the use: carrying the item is what opens the way.
    if (RequireItem && !RequireItem->InfinityQuantity) RequireItem->Consume(1);
    // The player and this object are used again after the call, so an override must leave both
    // alive until it returns.
    BeInteract(player);
    if (saveState && data) data->SetIsInteracted(true);
    PlayUseFeedback();
    if (ThrowItem) {
        if (StorageManagerPZ* storage = player.Storage()) storage->ConsumeHoldingItem();
    }
}

void InteractableObjectPZ::PlayUseFeedback() {
    if (interactSound) {
        if (WLExtension::AudioManager* audio = WLExtension::AudioManager::Ins())
            audio->PlaySFX(interactSound);
    }
    if (engine::anim::ParticleSystem* particles = effect.Get()) particles->Play();
    if (recylableEffect) {
        // The quaternion is the identity, so the effect ignores the object's own rotation.
        auto* spawned = engine::Instantiate(recylableEffect, GetTransform().Position(),
                                            glm::quat(1.f, 0.f, 0.f, 0.f));
        if (spawned) spawned->OnSpawn();
    }
}

}  // namespace parkour
