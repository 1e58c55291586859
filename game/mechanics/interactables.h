#pragma once
/// Interactables of the course: map buttons that switch groups of togglers, the list of
/// interactables inside a trigger, and the chests and boxes authored in the level.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/receivers.h"
#include "engine/transform.h"
#include "mechanics/togglers.h"
#include "player/interactable_object.h"

namespace parkour {

class WorldDataPZ;

/// Opens its outside togglers and closes its inside ones while on. Whether it counts as on
/// is `objectParent`'s own active flag, which the button never changes. A button whose use
/// was stored starts with every toggler open, the way that use left them.
class MapButtonPZ : public InteractableObjectPZ {
public:
    bool autoClose = false;
    float timeWaitClose = 1.f;
    /// Switch back whenever the player revives (once `Init` ran).
    bool closeWhenPlayerRevive = false;
    engine::Ref<engine::GameObject> objectParent;
    std::vector<engine::Ref<TogglerPZ>> outsideToggles;
    std::vector<engine::Ref<TogglerPZ>> insideToggles;

    int TotalToggle() const {
        return static_cast<int>(outsideToggles.size() + insideToggles.size());
    }

    void Start() override;
    void Init(bool startState) override;
    /// Outside togglers to `isOn`, inside ones to the opposite, at once.
    void SetState(bool isOn);
    void FinishTurnOn() { SetState(false); }

protected:
    void BeInteract(PlayerPZ& player) override;

private:
    bool IsParentOn() const;
    bool UsedInAnEarlierRun() const;
    void OpenAllAtOnce();
    bool reviveSubscribed_ = false;
};

/// Keeps the interactables currently inside its trigger volume.
class InteractableTriggerPZ : public engine::Component, public engine::TriggerReceiver {
public:
    const std::vector<engine::Ref<InteractableObjectPZ>>& detectedObjects() const {
        return detectedObjects_;
    }
    bool HasObject() const;
    InteractableObjectPZ* PopInteractableItem();
    void OnWorldLoaded(WorldDataPZ*) { detectedObjects_.clear(); }

    void Awake() override { detectedObjects_.clear(); }
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void DropGone();
    std::vector<engine::Ref<InteractableObjectPZ>> detectedObjects_;
};

/// Interactables with only the common steps of a use.
class ChestPZ : public InteractableObjectPZ {
protected:
    void BeInteract(PlayerPZ&) override {}
};
class AttackableBoxPZ : public InteractableObjectPZ {
protected:
    void BeInteract(PlayerPZ&) override {}
};
/// Authored in the level with no behaviour of their own.
class ChestItemPZ : public engine::Component {};
class ChestBombItemPZ : public engine::Component {};
class ItemCreatorPZ : public engine::Component {};
class Speech : public engine::Component {};
class RaycastManagerPZ : public engine::Component {};
class PrefabCreatorPZ : public engine::Component {};

}  // namespace parkour
