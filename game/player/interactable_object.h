#pragma once
/// The base of level objects that react when the player touches them (map buttons, doors,
/// chests): an optional required item, the object's own reaction, a use remembered across
/// game runs, and a sound and effects on use.

#include <memory>
#include <string>

#include "data/base_data.h"
#include "engine/anim.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "foundation/recyclable_object.h"
#include "player/character_types.h"

namespace engine::audio {
class AudioClip;
}

namespace parkour {

class PlayerPZ;
class ItemDataPZ;

/// Whether an interactable was used, stored under "<ID>_INTERACTED" (1 or 0).
class InteractDataPZ : public WLExtension::BaseData {
public:
    bool IsInteracted() const;
    /// Stores the flag and saves at once.
    void SetIsInteracted(bool interacted);
    /// Forgets the stored flag.
    void ResetData();
    /// Made once per ID, so saving a pickup allocates nothing for its key.
    const std::string& InteractedKey() const {
        if (interactedKeyFor_ != ID || interactedKey_.empty()) {
            interactedKeyFor_ = ID;
            interactedKey_ = ID + "_INTERACTED";
        }
        return interactedKey_;
    }

private:
    mutable std::string interactedKey_;
    mutable std::string interactedKeyFor_;
};

class ListInteractDataPZ : public WLExtension::ListBaseData<InteractDataPZ> {};

class InteractableObjectPZ : public engine::Component {
public:
    /// Authoring data: the kind of action and where the player acts from.
    ActionType actionType = ActionType::Click;
    engine::Ref<engine::Transform> ActionPoint;
    /// The object's collider; the one on the object when not authored.
    engine::Ref<engine::Collider> mainCollider;
    /// Remember a use across game runs.
    bool saveState = false;
    std::shared_ptr<InteractDataPZ> data;
    /// An item the player must carry on the back, or none.
    std::shared_ptr<ItemDataPZ> RequireItem;
    /// The player gives up the held item on use.
    bool ThrowItem = false;
    engine::Ref<engine::anim::ParticleSystem> effect;
    engine::TemplateRef<WLExtension::RecyclableObject> recylableEffect;
    std::shared_ptr<engine::audio::AudioClip> interactSound;
    /// Whether touching the object does anything.
    bool interactable = true;

    void Awake() override;

    /// The player touched the object: the required item, the object's own reaction, the
    /// stored use, the sound and effects, the held item given up.
    void Interact(PlayerPZ& player);
    /// Puts the object into a start state; nothing by default.
    virtual void Init(bool) {}

protected:
    /// The object's own reaction to `player`.
    virtual void BeInteract(PlayerPZ& player) = 0;

private:
    bool CarriesRequiredItem(const PlayerPZ& player) const;
    void PlayUseFeedback();
};

}  // namespace parkour
